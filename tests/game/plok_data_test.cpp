// The game's DATA table as the game reads it into plok_map: the playfield with
// its walls and floor, the points, the colours, the seven shapes and the
// screen layout.
#include <gtest/gtest.h>

#include <string>

#include "game/plok_game.h"

namespace {

// Each test gets plok_map dimensioned 14 by 174 and filled by LoadPlayfieldData; the checks read x
// from 0 to 13 and y up to 173.
class PlokData : public ::testing::Test {
protected:
    void SetUp() override {
        plok_map.Dim(14, 174);
        LoadPlayfieldData();
    }
    // At2 takes x first, then y.
    static int At(int x, int y) { return static_cast<int>(plok_map.At2(x, y)); }
};

TEST_F(PlokData, PlayfieldPointsAndColours) {
    for (int y = 0; y <= 19; ++y) {
        for (int x = 0; x <= 13; ++x) {
            // Wall value 8: rows 1 to 16 at columns 1 and 12 are the sides, and row 17 from column
            // 1 to 12 is the floor; every other cell of rows 0 to 19, the well's inside included,
            // is 0.
            bool wall = (y >= 1 && y <= 16 && (x == 1 || x == 12)) || (y == 17 && x >= 1 && x <= 12);
            EXPECT_EQ(At(x, y), wall ? 8 : 0) << x << " " << y;
        }
    }
    const int points[] = {0, 10, 50, 400, 1000};
    // Row 20 holds, in columns 0 to 4, the points for removing 0 to 4 rows at once.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(At(i, 20), points[i]);
    // Rows 21 to 29 hold a red, green, blue triple for each cell value 0 to 8.
    const int colours[9][3] = {{48, 0, 48},   {255, 0, 0},   {0, 255, 0},   {0, 0, 255},    {255, 0, 255},
                               {255, 255, 0}, {0, 255, 255}, {255, 128, 0}, {128, 128, 128}};
    for (int v = 0; v < 9; ++v)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(At(c, 21 + v), colours[v][c]) << v;
}

TEST_F(PlokData, Shapes) {
    // Each shape's four rotations, rows top down, '.' empty.
    const char* shapes[7][4] = {
        {".... .44. .44. ....", ".... .44. .44. ....", ".... .44. .44. ....", ".... .44. .44. ...."},
        {".1.. .1.. .1.. .1..", ".... 1111 .... ....", ".1.. .1.. .1.. .1..", ".... 1111 .... ...."},
        {".2.. .2.. .22. ....", ".... 222. 2... ....", ".22. ..2. ..2. ....", ".... ..2. 222. ...."},
        {"..3. ..3. .33. ....", ".... 3... 333. ....", ".... .33. .3.. .3..", ".... 333. ..3. ...."},
        {".5.. .55. ..5. ....", ".... .55. 55.. ....", ".5.. .55. ..5. ....", ".... .55. 55.. ...."},
        {"..6. .66. .6.. ....", ".... 66.. .66. ....", "..6. .66. .6.. ....", ".... 66.. .66. ...."},
        {".7.. 777. .... ....", ".7.. .77. .7.. ....", ".... 777. .7.. ....", ".7.. 77.. .7.. ...."},
    };
    for (int b = 0; b < 7; ++b) {
        for (int u = 0; u < 4; ++u) {
            std::string drawn;
            for (int py = 0; py < 4; ++py) {
                if (py) drawn += ' ';
                for (int px = 0; px < 4; ++px) {
                    // Shape b, rotation u starts at row 30 + 16*b + 4*u; for example, shape 2,
                    // rotation 1 is rows 66 to 69.
                    int v = At(px, 30 + 16 * b + 4 * u + py);
                    drawn += v ? static_cast<char>('0' + v) : '.';
                }
                // Columns 4 to 13 of every shape row stay 0.
                for (int px = 4; px <= 13; ++px) EXPECT_EQ(At(px, 30 + 16 * b + 4 * u + py), 0);
            }
            EXPECT_EQ(drawn, shapes[b][u]) << "shape " << b << " rotation " << u;
        }
    }
}

TEST_F(PlokData, BackgroundTilesAndPanels) {
    for (int k = 0; k < 30; ++k) {
        // The tiles form a 6 by 5 checkerboard; for example, k = 7 is column 1, row 1, whose sum 2
        // is even, so its colour value is 64.
        int c = ((k % 6) + (k / 6)) % 2 == 0 ? 64 : 92;
        const int tile[7] = {32 * (k % 6), 32 * (k / 6), 32, 32, c, 0, c};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(At(i, 142 + k), tile[i]) << k;
    }
    // Rows 172 and 173 use the same seven fields as a tile: x, y, width, height and a colour
    // triple.
    const int well[7] = {41, 5, 73, 103, 48, 0, 48};
    const int next[7] = {125, 23, 25, 25, 48, 0, 48};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(At(i, 172), well[i]);
        EXPECT_EQ(At(i, 173), next[i]);
    }
}

}  // namespace
