// Polygons and textured frames drawn through the software renderer: texture
// coordinates from picture pixels, vertex colours and alpha, the fan that
// persists until the next BeginPolygon, the frame rectangles of rotated,
// zoomed and stretched animation frames, and numbers that name no sprite.
#include <gtest/gtest.h>

#include <cstdint>

#include "gfx2d/commands2d.h"
#include "gfx2d/polygon_batch.h"
#include "softrender/render_context.h"
#include "tests/gfx2d/gfx2d_test_support.h"

namespace {

using gfxtest::CountColour;
using gfxtest::ScreenAt;

constexpr std::uint32_t kSpriteKey = 0x8000FF;  // the default sprite key, 0xBBGGRR

class Polygons : public gfxtest::ContextTest {
protected:
    // Every test starts from the batch as the program loads it (texture sprite 0,
    // no vertices), whatever the tests before it in this process left.
    void SetUp() override {
        gfxtest::ContextTest::SetUp();
        gPolygonBatch.textureSprite = 0;
        gPolygonBatch.vertices.count = 0;
    }
    // A w x h picture whose quarters are red, green, blue and white (top left,
    // top right, bottom left, bottom right), with a key-coloured centre pixel.
    void LoadQuarters(int sprite, int w, int h) {
        gfxtest::WriteBmpPicture("quarters.bmp", w, h, [w, h](int x, int y) -> std::uint32_t {
            if (x == w / 2 && y == h / 2) return kSpriteKey;
            if (y < h / 2) return x < w / 2 ? 0x0000FF : 0x00FF00;
            return x < w / 2 ? 0xFF0000 : 0xFFFFFF;
        });
        ASSERT_EQ(g().LoadSpriteImage(sprite, "quarters.bmp", kSpriteKey), 1);
    }
    const PolygonVertex& Vertex(int i) { return gPolygonBatch.vertices.items[i]; }
    // A 32 x 32 sprite on the 64 x 64 square at (x, y), in one colour.
    static void TexturedSquare(int sprite, int x, int y, std::uint32_t colour) {
        CmdBeginPolygon(sprite);
        CmdAddPolygonVertex(x, y, 0, 0, colour);
        CmdAddPolygonVertex(x, y + 64, 0, 32, colour);
        CmdAddPolygonVertex(x + 64, y + 64, 32, 32, colour);
        CmdAddPolygonVertex(x + 64, y, 32, 0, colour);
        CmdEndPolygon();
    }
};

TEST_F(Polygons, AShadedTriangleOfThreeColours) {
    CmdBeginPolygon(-1);
    CmdAddPolygonVertex(100, 20, 0, 0, 0x0000FF);
    CmdAddPolygonVertex(20, 200, 0, 0, 0x00FF00);
    CmdAddPolygonVertex(200, 200, 0, 0, 0xFF0000);
    CmdEndPolygon();
    // Near each corner its own colour dominates.
    auto channels = [](std::uint16_t p) { return std::array<int, 3>{p >> 11, (p >> 5) & 63, p & 31}; };
    const auto top = channels(ScreenAt(100, 25)), left = channels(ScreenAt(25, 198)),
               right = channels(ScreenAt(195, 198));
    EXPECT_GT(top[0], 28);
    EXPECT_LT(top[1], 6);
    EXPECT_GT(left[1], 56);
    EXPECT_LT(left[0], 3);
    EXPECT_GT(right[2], 28);
    EXPECT_LT(right[1], 6);
    EXPECT_EQ(ScreenAt(10, 10), 0);
}

TEST_F(Polygons, VertexAttributes) {
    LoadQuarters(2, 64, 32);
    g().alpha = 0.75f;
    CmdBeginPolygon(2);
    CmdAddPolygonVertex(5, 6, 64, 0, 0x336699);
    CmdAddPolygonVertex(7, 8, 16, 24, kSpriteKey);
    ASSERT_EQ(gPolygonBatch.vertices.count, 2);
    EXPECT_EQ(Vertex(0).x, 5.0f);
    EXPECT_EQ(Vertex(0).y, 6.0f);
    EXPECT_EQ(Vertex(0).u, 1.0f);  // the picture's top-right corner
    EXPECT_EQ(Vertex(0).v, 1.0f);
    EXPECT_EQ(Vertex(1).u, 0.25f);
    EXPECT_EQ(Vertex(1).v, 0.25f);
    EXPECT_FLOAT_EQ(Vertex(0).r, 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(Vertex(0).g, 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(Vertex(0).b, 0x33 / 255.0f);
    EXPECT_EQ(Vertex(0).a, 0.75f);
    EXPECT_EQ(Vertex(1).a, 0.0f);  // the sprite key's colour
}

TEST_F(Polygons, BeforeAnyBeginTheTextureSpriteIsSpriteZero) {
    EXPECT_EQ(gPolygonBatch.textureSprite, 0);
    LoadQuarters(0, 40, 20);
    CmdAddPolygonVertex(0, 0, 20, 5, 0xFFFFFF);
    EXPECT_EQ(Vertex(0).u, 0.5f);
    EXPECT_EQ(Vertex(0).v, 0.75f);
}

TEST_F(Polygons, TheFanStaysUntilTheNextBegin) {
    CmdBeginPolygon(-1);
    CmdAddPolygonVertex(10, 10, 0, 0, 0xFFFFFF);
    CmdEndPolygon();
    CmdAddPolygonVertex(10, 50, 0, 0, 0xFFFFFF);
    CmdEndPolygon();
    EXPECT_EQ(CountColour(0), 320 * 240) << "one or two vertices draw nothing";
    CmdAddPolygonVertex(50, 50, 0, 0, 0xFFFFFF);
    CmdEndPolygon();
    const int once = 320 * 240 - CountColour(0);
    EXPECT_EQ(once, 40 * 40 / 2 - 20);  // sample points in the lower-left half, diagonal excluded
    gfxtest::FillScreen(0);
    CmdEndPolygon();  // drawn again
    EXPECT_EQ(320 * 240 - CountColour(0), once);
    CmdAddPolygonVertex(50, 10, 0, 0, 0xFFFFFF);  // extends the fan to a square
    CmdEndPolygon();
    EXPECT_EQ(320 * 240 - CountColour(0), 40 * 40);
    CmdBeginPolygon(-1);
    EXPECT_EQ(gPolygonBatch.vertices.count, 0);
}

TEST_F(Polygons, ATexturedSquareShowsThePictureWithItsKeyTransparent) {
    LoadQuarters(3, 32, 32);
    gfxtest::FillScreen(0x1234);
    TexturedSquare(3, 100, 100, 0xFFFFFF);
    EXPECT_EQ(ScreenAt(110, 110), 0xF800);  // red top left
    EXPECT_EQ(ScreenAt(150, 110), 0x07E0);
    EXPECT_EQ(ScreenAt(110, 150), 0x001F);
    EXPECT_EQ(ScreenAt(150, 150), 0xFFFF);
    EXPECT_GT(CountColour(0x1234, 100, 100, 164, 164), 0) << "the key pixel leaves the screen as it was";
    EXPECT_EQ(CountColour(0x1234, 100, 100, 164, 164), 4);  // one texel shown 2 x 2
    // Modulated by a colour: half green.
    TexturedSquare(3, 0, 0, 0x008000);
    EXPECT_EQ(ScreenAt(40, 40), 31 << 5);  // the white quarter, green times 128 / 255 only
}

TEST_F(Polygons, AnimationFramesStretchedToARectangle) {
    LoadQuarters(4, 32, 32);
    g().SetAnimFrameSize(4, 16, 16);  // frames: 0 red, 1 green, 2 blue, 3 white
    CmdBlitAnimFrameScaled(4, 0, 10.2, 20.0, 32, 32);
    // x from 11 to 43.1, y from 20 to 52.1.  The orthographic x scale 2/320 is
    // 409/65536 in 16.16, which pulls 43.1 back onto column 43's sample point:
    // the columns drawn are 11..42, the rows 20..52.
    EXPECT_EQ(CountColour(0), 320 * 240 - 32 * 33);
    EXPECT_EQ(CountColour(0, 11, 20, 43, 53), 0);
    const std::uint16_t centres[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (int frame = 0; frame < 4; ++frame) {
        CmdBlitAnimFrameScaled(4, frame, 100 + frame * 40, 100, 32, 32);
        EXPECT_EQ(ScreenAt(116 + frame * 40, 116), centres[frame]) << frame;
    }
}

TEST_F(Polygons, ARotatedFrameTurnsAboutItsCentre) {
    // One 16 x 16 frame: red top-left quarter, the rest white.
    gfxtest::WriteBmpPicture("corner.bmp", 16, 16,
                             [](int x, int y) -> std::uint32_t { return x < 8 && y < 8 ? 0x0000FF : 0xFFFFFF; });
    ASSERT_EQ(g().LoadSpriteImage(5, "corner.bmp", kSpriteKey), 1);
    g().SetAnimFrameSize(5, 16, 16);
    CmdBlitAnimFrameRotZoom(5, 0, 100, 100, 0, 1);
    EXPECT_EQ(ScreenAt(102, 102), 0xF800);
    gfxtest::FillScreen(0);
    CmdBlitAnimFrameRotZoom(5, 0, 100, 100, 90, 1);  // the top-left corner goes to the bottom left
    EXPECT_EQ(ScreenAt(102, 113), 0xF800);
    EXPECT_EQ(ScreenAt(102, 102), 0xFFFF);
    gfxtest::FillScreen(0);
    CmdBlitAnimFrameRotZoom(5, 0, 100, 100, 0, 2);  // zoomed about the centre (108, 108)
    EXPECT_EQ(ScreenAt(93, 93), 0xF800);
    EXPECT_EQ(ScreenAt(122, 122), 0xFFFF);
    EXPECT_EQ(CountColour(0), 320 * 240 - 32 * 32);
}

TEST_F(Polygons, FramesWithoutAFrameSizeOrSpriteDrawNothingAndBindNothing) {
    LoadQuarters(6, 32, 32);
    LoadQuarters(7, 32, 32);
    CmdBeginPolygon(6);
    const std::uint16_t* bound = swr::gRenderContext.texturePixels;
    CmdBlitAnimFrameScaled(7, 0, 0, 0, 50, 50);  // sprite 7 has no frame size
    CmdBlitAnimFrameRotZoom(7, 0, 0, 0, 10, 1);
    g().SetAnimFrameSize(7, 64, 16);  // wider than the picture: no frame in a row
    CmdBlitAnimFrameScaled(7, 0, 0, 0, 50, 50);
    CmdBlitAnimFrameRotZoom(70000, 0, 0, 0, 10, 1);
    CmdBlitAnimFrameScaled(-1, 0, 0, 0, 10, 10);
    EXPECT_EQ(CountColour(0), 320 * 240);
    EXPECT_EQ(swr::gRenderContext.texturePixels, bound);
    EXPECT_EQ(gPolygonBatch.textureSprite, 6);
}

TEST_F(Polygons, SpriteNumbersOutsideTheTableDrawUntextured) {
    CmdBeginPolygon(70000);
    EXPECT_EQ(swr::gRenderContext.texturePixels, nullptr);
    CmdAddPolygonVertex(0, 0, 5, 5, 0xFFFFFF);
    CmdAddPolygonVertex(0, 10, 5, 5, 0xFFFFFF);
    CmdAddPolygonVertex(10, 10, 5, 5, 0xFFFFFF);
    CmdEndPolygon();
    EXPECT_EQ(ScreenAt(1, 8), 0xFFFF);
    CmdBeginPolygon(1e300);  // saturates to the largest int
    CmdBeginPolygon(-1e300);
    EXPECT_EQ(gPolygonBatch.textureSprite, INT32_MIN);
}

}  // namespace
