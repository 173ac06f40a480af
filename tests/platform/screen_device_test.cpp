// The screen role's own logic: the pixel writers' arithmetic and the software
// bodies of the primitives that a screen without drawing hardware inherits, on a
// small screen in memory.  Lines, the blend mode and the clipping of fills are
// also what the handheld's display runs, and its tests pin them there.
#include "platform/screen_device.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

// A screen that only has its back buffer.
class MemoryScreen final : public ScreenDevice {
public:
    MemoryScreen(int w, int h) : pixels_(static_cast<std::size_t>(w) * h, kBackground) {
        width = clipWidth = w;
        height = clipHeight = h;
        backBuffer = pixels_.data();
    }
    bool OpenForContext(int&, int&) override { return true; }
    void Flip() override {}

    std::uint16_t At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width + x]; }
    // The pixels that are no longer the background.
    std::set<std::pair<int, int>> Drawn() const {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) != kBackground) out.insert({x, y});
        return out;
    }

    static constexpr std::uint16_t kBackground = 0x0841;

private:
    std::vector<std::uint16_t> pixels_;
};

using Pixels = std::set<std::pair<int, int>>;

// The writers of every program share this arithmetic; the handheld's display
// tests pin them through its writers as well.
TEST(PixelWriters, MixAndAddPerChannel) {
    const struct {
        int a;
        std::uint16_t src, dst, result;
    } cases[] = {
        {255, 0xFFFF, 0xFFFF, 0xFFFF},   // white onto white stays white
        {64, 0xFFFF, 0x0000, 0x39E7},    // a quarter of white, each channel cut to its bits
        {200, 0x0841, 0xF000, 0xF020},   // red stays where it is, the others barely move
        {-64, 0x0000, 0xFFFF, 0xBDF7},   // three quarters of the destination
        {-192, 0xF81F, 0x07E0, 0xB9F7},  // three quarters of the source
    };
    for (const auto& c : cases) {
        const std::uint16_t got = c.a < 0 ? MixPixel565(c.src, c.dst, c.a) : AddPixel565(c.src, c.dst, c.a);
        EXPECT_EQ(got, c.result) << std::hex << c.a << " " << c.src << " onto " << c.dst;
    }
    std::uint16_t pixel = 0x1234;
    ScreenDevice::WritePixelPlain(&pixel, 0xABCD);
    EXPECT_EQ(pixel, 0xABCD);
}

TEST(ScreenDeviceBase, FilledRectanglesAreClippedToTheViewportAndTheScreen) {
    const struct {
        const char* name;
        int ox, oy, cw, ch;
        int x, y, w, h;
        Pixels pixels;
    } cases[] = {
        {"plain", 0, 0, 8, 6, 1, 2, 2, 1, {{1, 2}, {2, 2}}},
        {"negative width ends before x", 0, 0, 8, 6, 5, 0, -10, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"negative height", 0, 0, 8, 6, 0, 3, 1, -2, {{0, 1}, {0, 2}}},
        {"zero width", 0, 0, 8, 6, 1, 1, 0, 3, {}},
        {"relative to the origin, cut at the clip", 2, 1, 3, 2, 1, 0, 9, 9, {{3, 1}, {4, 1}, {3, 2}, {4, 2}}},
        {"clip past the screen", 6, 4, 100, 100, 0, 0, 9, 9, {{6, 4}, {7, 4}, {6, 5}, {7, 5}}},
        {"wholly left of the viewport", 2, 0, 4, 4, -5, 0, 3, 3, {}},
    };
    for (const auto& c : cases) {
        MemoryScreen screen(8, 6);
        screen.originX = c.ox;
        screen.originY = c.oy;
        screen.clipWidth = c.cw;
        screen.clipHeight = c.ch;
        screen.FillRect(c.x, c.y, c.w, c.h, 0xF800);
        EXPECT_EQ(screen.Drawn(), c.pixels) << c.name;
    }
}

TEST(ScreenDeviceBase, RowCopiesSkipTheKeyAndFollowThePitch) {
    // A 5 x 3 picture in rows of 6 pixels; 0xF810 is its key.
    const std::uint16_t picture[] = {1, 2, 3, 4, 5, 99, 6, 0xF810, 8, 9, 10, 99, 11, 12, 13, 0xF810, 15, 99};
    MemoryScreen plain(8, 6);
    plain.CopyRect(picture, 12, 1, 1, 2, 3, 3, 2, ScreenDevice::kNoKey);
    EXPECT_EQ(plain.Drawn(), (Pixels{{2, 3}, {3, 3}, {4, 3}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(plain.At(2, 3), 0xF810);
    EXPECT_EQ(plain.At(4, 3), 9);
    EXPECT_EQ(plain.At(2, 4), 12);

    MemoryScreen keyed(8, 6);
    keyed.CopyRect(picture, 12, 1, 1, 2, 3, 3, 2, 0xF810);
    EXPECT_EQ(keyed.Drawn(), (Pixels{{3, 3}, {4, 3}, {2, 4}, {3, 4}}));
    EXPECT_EQ(keyed.At(3, 3), 8);
    EXPECT_EQ(keyed.At(3, 4), 13);
}

TEST(ScreenDeviceBase, ClearingBlackensTheWholeBackBuffer) {
    MemoryScreen screen(8, 6);
    screen.originX = 3;
    screen.clipWidth = 1;
    screen.ClearBackBuffer();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(screen.At(x, y), 0) << x << "," << y;
}

TEST(ScreenDeviceBase, WithoutABackBufferNothingIsTouched) {
    MemoryScreen screen(8, 6);
    screen.backBuffer = nullptr;
    screen.ClearBackBuffer();
    screen.FillRect(0, 0, 8, 6, 1);
    screen.PlotLine(0, 0, 7, 5, 1);
    const std::uint16_t picture[] = {1, 2};
    screen.CopyRect(picture, 4, 0, 0, 0, 0, 2, 1, ScreenDevice::kNoKey);
    EXPECT_TRUE(screen.Drawn().empty());
}

}  // namespace
