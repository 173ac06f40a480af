#include "gfx2d/surface565.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx2d/image_files.h"
#include "gfx2d/opengl_revovavi.h"
#include "tests/gfx2d/gfx2d_test_support.h"
#include "tests/support/test_values.h"

namespace {

using gfxtest::CountColour;
using gfxtest::FillScreen;
using gfxtest::MakeImage;
using gfxtest::ScreenAt;

constexpr std::uint32_t kOpaque = 0xFF000000;
using testsupport::kBlue;
using testsupport::kGreen;
using testsupport::kRed;
using testsupport::kWhite;

class SurfaceTest : public gfxtest::ContextTest {};

// A w x h picture of distinct colours: pixel (x, y) = RGB565 (x, y, 0) scaled.
void Numbered(Surface565& s, int w, int h, std::function<bool(int, int)> clear = nullptr) {
    RgbaImage image;
    MakeImage(image, w, h, [&](int x, int y) -> std::uint32_t {
        if (clear && clear(x, y)) return 0;
        return kOpaque | static_cast<std::uint32_t>(x * 8) | (static_cast<std::uint32_t>(y * 4) << 8) | (0x40u << 16);
    });
    s.CreateFromImage(image, 0x8000FF);
}
std::uint16_t NumberedPixel(int x, int y) { return Rgb8To565(static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 4), 0x40); }

TEST_F(SurfaceTest, BuildingFromAPicture) {
    Surface565 s;
    EXPECT_EQ(s.key, 0xF810);
    Numbered(s, 4, 3);
    EXPECT_EQ(s.width, 4);
    EXPECT_EQ(s.height, 3);
    EXPECT_EQ(s.keyUsed, 0);
    EXPECT_EQ(s.key, kWhite);  // no transparent pixel: key white
    EXPECT_EQ(s.pixels[2 * 4 + 3], NumberedPixel(3, 2));

    Numbered(s, 4, 3, [](int x, int y) { return x == 1 && y == 2; });
    EXPECT_EQ(s.keyUsed, 1);
    EXPECT_EQ(s.key, 0xF810);
    EXPECT_EQ(s.pixels[2 * 4 + 1], 0xF810);
    EXPECT_EQ(s.rowFlags[0] + s.rowFlags[1], 0);
    EXPECT_EQ(s.rowFlags[2], 1);

    // Part of a picture: the rectangle's far edges are lowered to the picture.
    RgbaImage image;
    MakeImage(image, 4, 3, [](int x, int y) { return kOpaque | static_cast<std::uint32_t>(x * 8 + y * 64); });
    Surface565::ClipRect rect{2, 9, 1, 9};
    s.CreateFromImage(image, 0, &rect);
    EXPECT_EQ(rect.x2, 3);
    EXPECT_EQ(rect.y2, 2);
    EXPECT_EQ(s.width, 2);
    EXPECT_EQ(s.height, 2);
    EXPECT_EQ(s.pixels[0], Rgb8To565(2 * 8 + 64, 0, 0));
    // The key survives a release.
    s.key = 0x1234;
    s.Release();
    EXPECT_EQ(s.key, 0x1234);
    EXPECT_FALSE(s.HasPixels());
    EXPECT_EQ(s.width, 0);
}

TEST_F(SurfaceTest, BlitClipsSourceAndDestination) {
    Surface565 s;
    Numbered(s, 10, 4);
    FillScreen(0);
    s.Blit(-5, 0, 0, 0, 10, 4);  // columns 5..9 land at 0..4
    EXPECT_EQ(ScreenAt(0, 0), NumberedPixel(5, 0));
    EXPECT_EQ(ScreenAt(4, 3), NumberedPixel(9, 3));
    EXPECT_EQ(ScreenAt(5, 0), 0);

    // Source rectangles outside the picture on any side draw only its inside.
    struct Case {
        int sx1, sy1, sx2, sy2;
        int firstX, firstY, count;  // where picture pixel (0|sx, 0|sy) lands; pixels drawn
    };
    for (const Case& c : {Case{-3, -2, 20, 20, 53, 52, 40}, Case{2, 1, 100, 100, 50, 50, 24},
                          Case{-100, 0, -50, 4, 0, 0, 0}, Case{0, 0, 10, 0, 0, 0, 0},
                          Case{8, 3, 4, 1, 0, 0, 0}}) {
        FillScreen(0);
        s.Blit(50, 50, c.sx1, c.sy1, c.sx2, c.sy2);
        EXPECT_EQ(CountColour(0), 320 * 240 - c.count) << c.sx1 << " " << c.sy1;
        if (c.count > 0) {
            EXPECT_EQ(ScreenAt(c.firstX, c.firstY), NumberedPixel(std::max(c.sx1, 0), std::max(c.sy1, 0)));
        }
    }

    // Relative to the origin and clipped to the clip rectangle.
    g().SetViewport(100, 100, 3, 2);
    FillScreen(0);
    s.Blit(1, 0, 0, 0, 10, 4);
    EXPECT_EQ(CountColour(0), 320 * 240 - 4);
    EXPECT_EQ(ScreenAt(101, 100), NumberedPixel(0, 0));
    EXPECT_EQ(ScreenAt(102, 101), NumberedPixel(1, 1));
    // Extreme positions never wrap around into the picture.
    s.Blit(INT32_MAX, INT32_MAX, 0, 0, 10, 4);
    s.Blit(INT32_MIN, INT32_MIN, 0, 0, 10, 4);
    s.Blit(0, 0, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    EXPECT_EQ(CountColour(0), 320 * 240 - 4);
    // The source rectangle's corner placed far away still puts picture pixel
    // (0, 0) where it belongs.
    s.Blit(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_EQ(CountColour(0), 320 * 240 - 6);
    EXPECT_EQ(ScreenAt(100, 100), NumberedPixel(0, 0));
}

TEST_F(SurfaceTest, KeyedAndBlendedBlits) {
    Surface565 s;
    Numbered(s, 3, 2, [](int x, int y) { return x == 1 && y == 0; });
    FillScreen(kBlue);
    s.Blit(0, 0, 0, 0, 3, 2);
    EXPECT_EQ(ScreenAt(1, 0), kBlue);  // the key pixel leaves the screen alone
    EXPECT_EQ(ScreenAt(1, 1), NumberedPixel(1, 1));

    // Blended: each pixel through the writer; key pixels still skipped.
    FillScreen(kBlue);
    gDisplay.SetBlendMode(255);
    s.Blit(0, 0, 0, 0, 3, 2);
    EXPECT_EQ(ScreenAt(1, 0), kBlue);
    std::uint16_t expected = kBlue;
    gDisplay.WritePixelAdd(&expected, NumberedPixel(2, 1));
    EXPECT_EQ(ScreenAt(2, 1), expected);
}

TEST_F(SurfaceTest, ScaledBlits) {
    Surface565 s;
    Numbered(s, 2, 2);
    FillScreen(0);
    s.BlitScaled(10, 10, 10, 30);  // no width
    s.BlitScaled(10, 10, 30, 10);  // no height
    EXPECT_EQ(CountColour(0), 320 * 240);

    s.BlitScaled(14, 14, 10, 10);  // corners in any order: 4 x 4, each pixel doubled
    EXPECT_EQ(CountColour(0), 320 * 240 - 16);
    EXPECT_EQ(ScreenAt(10, 10), NumberedPixel(0, 0));
    EXPECT_EQ(ScreenAt(11, 11), NumberedPixel(0, 0));
    EXPECT_EQ(ScreenAt(12, 10), NumberedPixel(1, 0));
    EXPECT_EQ(ScreenAt(13, 13), NumberedPixel(1, 1));

    // Cut at the left and top; the visible part keeps its place in the stretch.
    FillScreen(0);
    s.BlitScaled(-2, -2, 2, 2);
    EXPECT_EQ(CountColour(0), 320 * 240 - 4);
    EXPECT_EQ(ScreenAt(0, 0), NumberedPixel(1, 1));
    // Extreme corners draw a clipped part and do not overflow.
    s.BlitScaled(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);

    // With a blend value, white pixels of a picture without transparency are
    // skipped: its key is white.
    RgbaImage image;
    MakeImage(image, 2, 1, [](int x, int) { return x == 0 ? 0xFFFFFFFFu : kOpaque | 0xFF; });
    Surface565 w;
    w.CreateFromImage(image, 0x8000FF);
    FillScreen(kBlue);
    gDisplay.SetBlendMode(255);
    w.BlitScaled(0, 0, 2, 1);
    EXPECT_EQ(ScreenAt(0, 0), kBlue);
    std::uint16_t added = kBlue;
    gDisplay.WritePixelAdd(&added, kRed);
    EXPECT_EQ(ScreenAt(1, 0), added);
    gDisplay.SetBlendMode(0);
    w.BlitScaled(0, 0, 2, 1);
    EXPECT_EQ(ScreenAt(0, 0), kWhite);
}

// The stretch as a rule: destination column i of the blit shows source
// column (i * width * (65536 / blit width)) >> 16, rows alike; pixels equal to
// the key are skipped when the picture has transparent pixels.
std::vector<std::uint16_t> StretchedByTheRule(const Surface565& s, std::vector<std::uint16_t> screen, int ix1,
                                              int iy1, int ix2, int iy2) {
    const std::int64_t x1 = std::min(ix1, ix2), x2 = std::max(ix1, ix2);
    const std::int64_t y1 = std::min(iy1, iy2), y2 = std::max(iy1, iy2);
    const std::int64_t fx = 65536 / (x2 - x1), fy = 65536 / (y2 - y1);
    for (std::int64_t y = std::max<std::int64_t>(y1, 0); y < std::min<std::int64_t>(y2, 240); ++y) {
        for (std::int64_t x = std::max<std::int64_t>(x1, 0); x < std::min<std::int64_t>(x2, 320); ++x) {
            const std::int64_t sx = ((x - x1) * s.width * fx) >> 16, sy = ((y - y1) * s.height * fy) >> 16;
            const std::uint16_t p = s.pixels[sy * s.width + sx];
            if (!s.keyUsed || p != s.key) screen[y * 320 + x] = p;
        }
    }
    return screen;
}

TEST_F(SurfaceTest, ScaledBlitsFollowTheRuleAtEveryScale) {
    struct Case {
        int w, h, x1, y1, x2, y2;
    };
    const Case cases[] = {
        {160, 120, 0, 0, 320, 240},   // the game's stretch
        {3, 2, 5, 7, 14, 15},         // three-fold and four-fold
        {7, 5, 0, 0, 3, 2},           // shrinking
        {40, 4, 1, 1, 41, 5},         // one to one
        {40, 30, 2, 3, 81, 63},       // nearly two-fold
        {5, 3, -3, -2, 13, 12},       // cut at the left and top
        {64, 1, 0, 0, 320, 3},        // five-fold
        {10, 10, 300, 230, 340, 270}, // cut at the right and bottom
        {33, 17, 7, 9, 100, 40},      // uneven
    };
    for (int keyed = 0; keyed < 2; ++keyed) {
        for (const Case& c : cases) {
            Surface565 s;
            // The keyed picture has a transparent pixel in its first row and, in
            // its last row, an opaque pixel that only becomes the key in RGB565
            // (its row flag stays clear).
            RgbaImage image;
            MakeImage(image, c.w, c.h, [&](int x, int y) -> std::uint32_t {
                if (keyed && x == c.w / 2 && y == 0) return 0;
                if (keyed && x == c.w - 1 && y == c.h - 1) return kOpaque | 0x8201FA;
                return kOpaque | static_cast<std::uint32_t>((x * 37 + y * 101) * 2654435761u >> 8 & 0xFFFFFF);
            });
            s.CreateFromImage(image, 0x8000FF);
            ASSERT_EQ(s.keyUsed, keyed);
            std::vector<std::uint16_t> before(320 * 240);
            for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<std::uint16_t>(i * 7);
            std::copy(before.begin(), before.end(), gDisplay.backBuffer);
            s.BlitScaled(c.x1, c.y1, c.x2, c.y2);
            const std::vector<std::uint16_t> want = StretchedByTheRule(s, before, c.x1, c.y1, c.x2, c.y2);
            int wrong = 0;
            for (int i = 0; i < 320 * 240; ++i) wrong += gDisplay.backBuffer[i] != want[i];
            EXPECT_EQ(wrong, 0) << c.w << "x" << c.h << " onto " << c.x1 << "," << c.y1 << " - " << c.x2 << ","
                                << c.y2 << (keyed ? " keyed" : "");
        }
    }
}

TEST_F(SurfaceTest, CopyToScreenIgnoresTheViewportAndKeepsToTheScreen) {
    Surface565 big;
    RgbaImage image;
    MakeImage(image, 400, 300, [](int, int) { return kOpaque | 0xFF00; });
    big.CreateFromImage(image, 0);
    g().SetViewport(50, 50, 10, 10);
    FillScreen(0);
    big.CopyToScreen();
    EXPECT_EQ(CountColour(kGreen), 320 * 240);
}

TEST_F(SurfaceTest, CapturingTheScreen) {
    FillScreen(kBlue);
    ScreenAt(12, 11) = 0xF810;  // the key colour on screen
    ScreenAt(10, 10) = kRed;
    ScreenAt(11, 11) = kGreen;
    Surface565 s;
    s.CaptureScreen(10, 10, 14, 13, 0x8000FF);
    ASSERT_TRUE(s.HasPixels());
    EXPECT_EQ(s.width, 4);
    EXPECT_EQ(s.height, 3);
    EXPECT_EQ(s.pixels[0], kRed);
    EXPECT_EQ(s.keyUsed, 1);
    EXPECT_EQ(s.rowFlags[0], 0);
    EXPECT_EQ(s.rowFlags[1], 1);

    // Relative to the origin; the rectangle starts at the first corner given,
    // whichever way round the corners are.
    g().SetViewport(10, 10, 0, 0);
    s.CaptureScreen(0, 0, 1, 1, 0x8000FF);
    EXPECT_EQ(s.pixels[0], kRed);
    s.CaptureScreen(1, 1, 0, 0, 0x8000FF);
    EXPECT_EQ(s.width, 1);
    EXPECT_EQ(s.pixels[0], kGreen);
    g().SetViewport(0, 0, 0, 0);

    // Reaching past the edge: the outside is the key, every row marked.
    s.CaptureScreen(318, 0, 322, 2, 0x8000FF);
    EXPECT_EQ(s.width, 4);
    EXPECT_EQ(s.pixels[0], kBlue);
    EXPECT_EQ(s.pixels[2], 0xF810);
    EXPECT_EQ(s.rowFlags[0] & s.rowFlags[1], 1);

    // Wholly outside: a size without pixels.
    s.CaptureScreen(400, 0, 410, 5, 0x8000FF);
    EXPECT_FALSE(s.HasPixels());
    EXPECT_EQ(s.width, 10);
    // A picture without key pixels gets the key white.
    s.CaptureScreen(0, 0, 2, 2, 0x8000FF);
    EXPECT_EQ(s.keyUsed, 0);
    EXPECT_EQ(s.key, kWhite);

    // Sizes no memory can hold are refused with the report, not wrapped.
    testing::internal::CaptureStdout();
    s.CaptureScreen(0, 0, INT32_MAX, INT32_MAX, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Out of memory\n");
    EXPECT_FALSE(s.HasPixels());
}

TEST_F(SurfaceTest, FastSine) {
    EXPECT_EQ(Surface565::FastSine(0), 0);
    EXPECT_NEAR(Surface565::FastSine(90), 65536, 200);
    EXPECT_EQ(Surface565::FastSine(270), -Surface565::FastSine(90));
    EXPECT_EQ(Surface565::FastSine(450), Surface565::FastSine(90));
    EXPECT_EQ(Surface565::FastSine(-90), Surface565::FastSine(270));
    EXPECT_NEAR(Surface565::FastSine(30), 32768, 400);
    // Angles that repeated subtraction could never reduce still give an answer.
    EXPECT_EQ(Surface565::FastSine(NAN), 0);
    EXPECT_EQ(Surface565::FastSine(INFINITY), 0);
    EXPECT_LE(std::abs(Surface565::FastSine(1e30f)), 65536 + 200);
}

TEST_F(SurfaceTest, Rotation) {
    Surface565 s, r;
    Numbered(s, 100, 50);
    s.RotateInto(0, r);
    EXPECT_EQ(r.width, 142);
    EXPECT_EQ(r.height, 142);
    EXPECT_EQ(r.key, s.key);
    EXPECT_EQ(r.keyUsed, 1);
    EXPECT_EQ(r.pixels[0], s.key);  // corners lie outside the source
    EXPECT_EQ(r.pixels[71 * 142 + 71], s.pixels[25 * 100 + 50]);
    EXPECT_EQ(r.pixels[71 * 142 + 71 + 10], s.pixels[25 * 100 + 60]);

    // A quarter turn: target column x, row y shows source (y - h + w/2, -(x - h) + h/2).
    Surface565 sq, q;
    Numbered(sq, 20, 20);
    sq.RotateInto(90, q);
    ASSERT_EQ(q.width, 28);
    const int h = 14;
    const std::int32_t sn = Surface565::FastSine(90), cs = Surface565::FastSine(180);
    for (int x : {5, 14, 20})
        for (int y : {6, 14, 22}) {
            const int u = x - h, v = y - h;
            const int srcX = ((u * cs) >> 16) - ((v * sn) >> 16) + 10, srcY = ((u * sn) >> 16) + ((v * cs) >> 16) + 10;
            const bool inside = srcX >= 0 && srcX < 20 && srcY >= 0 && srcY < 20;
            EXPECT_EQ(q.pixels[y * 28 + x], inside ? NumberedPixel(srcX, srcY) : q.key) << x << "," << y;
        }

    Surface565 empty;
    empty.RotateInto(45, r);
    EXPECT_FALSE(r.HasPixels());
}

TEST_F(SurfaceTest, Collision) {
    Surface565 a, b, holes, none;
    Numbered(a, 10, 10);
    Numbered(b, 10, 10);
    // A ring: only the border is solid.
    Numbered(holes, 10, 10, [](int x, int y) { return x > 0 && x < 9 && y > 0 && y < 9; });

    struct Case {
        const char* what;
        const Surface565* first;
        int ax, ay;
        const Surface565* second;
        int bx, by;
        int hit;
    };
    const Case cases[] = {
        {"overlapping solid boxes", &a, 0, 0, &b, 5, 5, 1},
        {"boxes that only touch", &a, 0, 0, &b, 10, 0, 1},
        {"apart", &a, 0, 0, &b, 11, 0, 0},
        {"apart vertically", &a, 0, 0, &b, 0, 12, 0},
        {"solid inside the ring's hole", &holes, 0, 0, &b, 2, 2, 1},  // b's box reaches the ring's border
        {"small solid in the hole", &holes, 0, 0, &a, 0, 0, 1},
        {"ring over a solid far corner", &holes, 5, 5, &a, -4, -4, 1},
        {"keyed ring against solid, only holes overlap", &holes, 0, 0, &a, 2, 2, 1},
        {"nothing without pixels", &none, 0, 0, &a, 0, 0, 0},
        {"nothing without pixels, other side", &a, 0, 0, &none, 0, 0, 0},
        {"extreme positions", &a, INT32_MAX, INT32_MAX, &b, INT32_MIN, INT32_MIN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.first->TestCollision(c.ax, c.ay, *c.second, c.bx, c.by), c.hit) << c.what;

    // A single solid pixel, once over the ring's hole and once over its border.
    Surface565 dot;
    Numbered(dot, 3, 3, [](int x, int y) { return !(x == 1 && y == 1); });
    EXPECT_EQ(holes.TestCollision(0, 0, dot, 3, 3), 0);   // dot's pixel at (4, 4): ring's hole
    EXPECT_EQ(holes.TestCollision(0, 0, dot, -1, 3), 1);  // dot's pixel at (0, 4): ring's border
    EXPECT_EQ(dot.TestCollision(3, 3, holes, 0, 0), 0);
    EXPECT_EQ(a.TestCollision(1, 1, dot, 0, 0), 1);  // dot's one solid pixel is covered
    EXPECT_EQ(a.TestCollision(2, 2, dot, 0, 0), 0);  // only dot's clear corner is

    // Source rectangles: only the given part of each picture counts, and
    // rectangles reaching past the picture are cut to it.
    EXPECT_EQ(holes.TestCollisionRect(0, 0, 1, 1, 8, 8, dot, 0, 0, 0, 0, 3, 3), 0);
    EXPECT_EQ(holes.TestCollisionRect(0, 0, 0, 0, 10, 10, dot, -1, -1, 0, 0, 3, 3), 1);
    EXPECT_EQ(a.TestCollisionRect(0, 0, 5, 5, 100, 100, b, 0, 0, 0, 0, 10, 10), 1);
    EXPECT_EQ(a.TestCollisionRect(0, 0, 50, 50, 10, 10, b, 0, 0, 0, 0, 10, 10), 0);
    EXPECT_EQ(a.TestCollisionRect(0, 0, -20, -20, 10, 10, b, 0, 0, 0, 0, 10, 10), 0);
    EXPECT_EQ(holes.TestCollisionRect(0, 0, -5, -5, 30, 30, dot, 20, 20, -1, -1, 5, 5), 0);
}

TEST_F(SurfaceTest, PictureFiles) {
    // Built straight from a file, with the key and a part of the picture.
    const std::string fixture = GFX2D_FIXTURES_DIR "/images/bmp40_24bit.bmp";
    RgbaImage whole;
    ASSERT_EQ(LoadBmpImage(whole, fixture.c_str(), kNoColourKey), 1);
    const std::uint8_t* corner = whole.Pixel(2, 1);
    const std::uint32_t key = corner[0] | (corner[1] << 8) | (corner[2] << 16);
    Surface565 s;
    Surface565::ClipRect rect{2, 100, 1, 3};
    ASSERT_EQ(s.LoadFile(fixture.c_str(), key, &rect), 1);
    EXPECT_EQ(s.width, 11);
    EXPECT_EQ(s.height, 3);
    EXPECT_EQ(s.keyUsed, 1);
    EXPECT_EQ(s.pixels[0], ColourTo565(key));
    EXPECT_EQ(s.pixels[1], Rgb8To565(whole.Pixel(3, 1)[0], whole.Pixel(3, 1)[1], whole.Pixel(3, 1)[2]));
    EXPECT_EQ(s.LoadFile("no such picture.bmp", 0), 0);

    // The plain BMP writer: every pixel as the screen stores it, no key rule.
    ASSERT_EQ(WriteBmpFile(s, "surface.bmp"), 1);
    RgbaImage back;
    ASSERT_EQ(LoadBmpImage(back, "surface.bmp", kNoColourKey), 1);
    ASSERT_EQ(back.width, 11);
    for (int i = 0; i < 11 * 3; ++i) {
        const std::uint8_t* p = back.data + i * 4;
        EXPECT_EQ(Rgb8To565(p[0], p[1], p[2]), s.pixels[i]) << i;
    }
    std::string log;
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(WriteBmpFile(s, "no/such/folder/s.bmp"), 0);
        log = testing::internal::GetCapturedStdout();
    }
    EXPECT_NE(log.find("can't open out file no/such/folder/s.bmp\n"), std::string::npos) << log;
}

TEST_F(SurfaceTest, CopiesAndBuilders) {
    Surface565 s, c;
    Numbered(s, 5, 3, [](int x, int) { return x == 4; });
    c.CopyFrom(s);
    EXPECT_EQ(c.width, 5);
    EXPECT_EQ(c.keyUsed, 1);
    EXPECT_EQ(c.pixels[7], s.pixels[7]);
    EXPECT_NE(c.pixels, s.pixels);

    // Transposed: rows become columns and the row flags follow the new rows.
    c.Transpose();
    EXPECT_EQ(c.width, 3);
    EXPECT_EQ(c.height, 5);
    EXPECT_EQ(c.pixels[1 * 3 + 2], s.pixels[2 * 5 + 1]);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(c.rowFlags[row], 0);
    EXPECT_EQ(c.rowFlags[4], 1);

    FillScreen(kGreen);
    c.CaptureWholeScreen();
    EXPECT_EQ(c.width, 320);
    EXPECT_EQ(c.pixels[320 * 240 - 1], kGreen);
    EXPECT_EQ(c.keyUsed, 0);

    c.MakeMarker();
    EXPECT_EQ(c.width, 14);
    EXPECT_EQ(c.pixels[0], kBlue);
    EXPECT_EQ(c.pixels[4 * 14 + 4], kWhite);
    EXPECT_EQ(c.pixels[4 * 14 + 10], kWhite);
    EXPECT_EQ(c.pixels[4 * 14 + 11], kWhite);
    EXPECT_EQ(c.pixels[3 * 14 + 3], kBlue);
    EXPECT_EQ(c.key, kWhite);
    EXPECT_EQ(c.keyUsed, 0);
}

}  // namespace
