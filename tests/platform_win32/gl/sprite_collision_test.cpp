// Pixel-exact collision on alpha masks: touching boxes, single solid pixels,
// faint alpha, animation frames, masks renewed when pictures change, and
// wild frame numbers and sizes.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "tests/platform_win32/gl/gl_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

class SpriteCollision : public ::testing::Test {
protected:
    void SetUp() override { g = &desktoptest::Context(); }
    void TearDown() override { g->ReleaseAllSprites(); }
    void Load(int sprite, int w, int h, const std::function<std::uint32_t(int, int)>& rgba) {
        const std::string path = dir / ("s" + std::to_string(sprite) + "_" + std::to_string(n++) + ".png");
        ASSERT_TRUE(gltest::WritePngFile(path, w, h, rgba));
        ASSERT_EQ(g->LoadSpriteImage(sprite, path.c_str(), g->spriteKey), 1);
    }
    OpenGLRevovavi* g = nullptr;
    testsupport::TempDir dir;
    int n = 0;
};

const auto kOpaque = [](int, int) { return 0xFFFFFFFFu; };

TEST_F(SpriteCollision, BoxesAndSolidPixels) {
    Load(1, 16, 16, kOpaque);
    Load(2, 16, 16, kOpaque);
    // Only picture pixel (0, 0) is solid, and it has alpha 1.
    Load(3, 16, 16, [](int x, int y) { return x == 0 && y == 0 ? 0xFFFFFF01u : 0u; });
    struct Case {
        int a, b, ax, ay, bx, by, hit;
    } cases[] = {
        {1, 2, 0, 0, 15, 15, 1},     // one common pixel
        {1, 2, 0, 0, 16, 0, 0},      // touching: no overlap
        {1, 2, 0, 0, 0, 16, 0},
        {1, 2, 0, 0, -16, -16, 0},
        {3, 1, 100, 100, 100, 100, 1},  // over the solid pixel
        {3, 1, 100, 100, 101, 101, 0},  // over the rest of the box only
        {1, 3, 5, 5, 5, 5, 1},
        {1, 1, 0, 0, 3, 3, 1},          // the same sprite twice
        {1, 9, 0, 0, 0, 0, 0},          // an empty sprite
        {1, 2, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 1},
        {1, 2, INT32_MIN, 0, INT32_MAX, 0, 0},
        {-1, 2, 0, 0, 0, 0, 0},         // numbers outside the table
        {1, 65536, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->TestSpriteCollision(c.a, c.b, c.ax, c.ay, c.bx, c.by), c.hit)
            << c.a << " at " << c.ax << "," << c.ay << " with " << c.b << " at " << c.bx << "," << c.by;
}

TEST_F(SpriteCollision, AnimationFrames) {
    // 64 x 32 of 16 x 16 frames; only frame 5 (picture 16..31 across and
    // down) holds a solid pixel, at its top left.
    Load(4, 64, 32, [](int x, int y) { return x == 16 && y == 16 ? 0xFF0000FFu : 0u; });
    g->SetAnimFrameSize(4, 16, 16);
    Load(5, 4, 4, kOpaque);
    struct Case {
        int frame, x, y, hit;
    } cases[] = {
        {5, 0, 0, 1},   {5, -1, 0, 0},          {1, 0, 0, 0},       {4, 0, 0, 0},
        {9, 0, 0, 0},   {-3, 0, 0, 0},         {INT32_MIN, 0, 0, 0}, {INT32_MAX, 0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(g->TestAnimCollision(4, c.frame, c.x, c.y, 5, 0, 0, 0), c.hit) << c.frame;
    // Frames wider than the picture leave no frame in a row: never a hit.
    g->SetAnimFrameSize(4, 100, 16);
    EXPECT_EQ(g->TestAnimCollision(4, 0, 0, 0, 5, 0, 0, 0), 0);
    // Negative and huge frame sizes read nothing outside the picture.
    for (auto size : {std::pair{-16, -16}, {32767, 32767}, {1, -32768}, {-1, 1}}) {
        g->SetAnimFrameSize(4, size.first, size.second);
        for (int frame : {0, 1, -1, 1000, INT32_MIN})
            EXPECT_LE(g->TestAnimCollision(4, frame, 0, 0, 5, 0, 0, 0), 1);
    }
}

TEST_F(SpriteCollision, MasksFollowThePicture) {
    Load(6, 8, 8, kOpaque);
    Load(7, 8, 8, kOpaque);
    EXPECT_EQ(g->TestSpriteCollision(6, 7, 0, 0, 0, 0), 1);
    const std::uint8_t* mask = g->masks[6];
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(g->TestSpriteCollision(6, 7, 0, 0, 4, 4), 1);
    EXPECT_EQ(g->masks[6], mask) << "read once and kept";
    Load(6, 8, 8, [](int, int) { return 0u; });  // a new, empty picture
    EXPECT_EQ(g->TestSpriteCollision(6, 7, 0, 0, 0, 0), 0);
    // A capture of a larger picture: the old mask would be read past its end.
    g->SetViewport(0, 0, 0, 0);
    ApplyBlendFactor(0.0f);
    g->FillRect(0, 0, 64, 64, 0xFFFFFF);
    ASSERT_EQ(g->CaptureSprite(6, 0, 0, 64, 64), 1);
    EXPECT_EQ(g->TestSpriteCollision(6, 7, 0, 0, 60, 60), 1);
}

}  // namespace
