// The stylus: raw window positions to screen positions in both orientations,
// setting the position, and the accumulated movement.
#include "platform/wince/stylus.h"

#include <gtest/gtest.h>

#include "tests/platform/wince/wince_test_support.h"

namespace {

class StylusTest : public wincetest::PocketDevice {
protected:
    // A 320 x 240 landscape game on a portrait display, or its portrait twin.
    void Game(bool landscape) {
        gWinCeDisplay.landscape = landscape ? 1 : 0;
        gWinCeDisplay.width = landscape ? 320 : 240;
        gWinCeDisplay.height = landscape ? 240 : 320;
        gWinCeDisplay.nativeWidth = 240;
        gWinCeDisplay.nativeHeight = 320;
    }
    static void Raw(int x, int y, bool accumulate = false) {
        gStylus.rawX = x;
        gStylus.rawY = y;
        UpdateStylus(gStylus, accumulate ? 1 : 0);
    }
};

TEST_F(StylusTest, ScreenPositionsFromRawOnes) {
    struct Case {
        bool landscape;
        int rawX, rawY, x, y;
    };
    // The copy puts screen column x on display row W - 1 - x: a tap shows at
    // the pixel under it, the top row at x = 319, never 320.
    for (const Case c : {Case{true, 10, 300, 19, 10}, Case{true, 0, 0, 319, 0}, Case{true, 239, 319, 0, 239},
                         Case{false, 10, 300, 10, 300}, Case{false, 239, 319, 239, 319}}) {
        Game(c.landscape);
        Raw(c.rawX, c.rawY);
        EXPECT_EQ(gStylus.screenX, c.x) << c.rawX << "," << c.rawY;
        EXPECT_EQ(gStylus.screenY, c.y) << c.rawX << "," << c.rawY;
    }
}

TEST_F(StylusTest, SettingThePositionGivesTheRawOneThatLeadsBack) {
    Game(true);
    SetStylusPosition(gStylus, 100, 50);
    EXPECT_EQ(gStylus.rawX, 50);
    EXPECT_EQ(gStylus.rawY, 219);
    const int movement = gStylus.movementX;
    UpdateStylus(gStylus, 0);
    EXPECT_EQ(gStylus.screenX, 100);
    EXPECT_EQ(gStylus.screenY, 50);
    EXPECT_EQ(gStylus.movementX, movement);
    Game(false);
    SetStylusPosition(gStylus, 100, 50);
    EXPECT_EQ(gStylus.rawX, 100);
    EXPECT_EQ(gStylus.rawY, 50);
}

TEST_F(StylusTest, MovementAccumulatesOnlyWhileDragged) {
    Game(false);
    Raw(100, 10);
    Raw(130, 10, true);
    Raw(100, 10, true);
    EXPECT_EQ(gStylus.movementX, 0) << "there and back";
    Raw(10, 10);  // a new press: no movement
    Raw(20, 10, true);
    Raw(50, 10);
    Raw(60, 10, true);
    EXPECT_EQ(gStylus.movementX, 20);
    ResetStylus(gStylus);
    EXPECT_EQ(gStylus.movementX, 20) << "never reset";
    EXPECT_EQ(gStylus.screenX, 0);
}

}  // namespace
