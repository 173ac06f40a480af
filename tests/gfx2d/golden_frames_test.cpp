// Golden frames: scenes drawn with the 2D commands, compared pixel for pixel
// with reviewed PNG pictures in tests/gfx2d/golden/.  Both engines draw them,
// the handheld's through its blitter and the pocket device's with row copies,
// and must give the same pictures.  A missing or differing
// picture fails the test and the frame drawn is written beside the build as
// <scene>.actual.png for review; GOLDEN_UPDATE=1 rewrites the golden pictures.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gfx2d/commands2d.h"
#include "gfx2d/image_files.h"
#include "tests/gfx2d/gfx2d_test_support.h"

namespace {

using gfxtest::MakeImage;
using gfxtest::WriteBmpPicture;

const std::string kGoldenDir = GFX2D_GOLDEN_DIR "/";

// The back buffer as 8-bit R, G, B, A (the low bits of each channel 0).
std::vector<std::uint8_t> FrameRgba() {
    std::vector<std::uint8_t> out(320 * 240 * 4);
    for (int i = 0; i < 320 * 240; ++i) {
        const std::uint16_t p = Screen().backBuffer[i];
        out[i * 4] = static_cast<std::uint8_t>((p >> 11) << 3);
        out[i * 4 + 1] = static_cast<std::uint8_t>(((p >> 5) & 0x3F) << 2);
        out[i * 4 + 2] = static_cast<std::uint8_t>((p & 0x1F) << 3);
        out[i * 4 + 3] = 255;
    }
    return out;
}

// The golden pictures are read and written with libpng itself, not through
// the engine, whose file names belong to the program being tested.
bool ReadRgbaPng(const std::string& path, std::vector<std::uint8_t>& rgba, int& w, int& h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

bool WriteRgbaPng(const std::string& path, const std::vector<std::uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 320;
    image.height = 240;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// A 32 x 24 face: a yellow disc with eyes on a key-coloured ground.
void WriteFace(const std::string& name) {
    WriteBmpPicture(name, 32, 24, [](int x, int y) -> std::uint32_t {
        const int dx = x - 16, dy = y - 12;
        if (dx * dx + dy * dy > 11 * 11) return 0x8000FF;
        if ((x == 12 || x == 20) && y >= 8 && y <= 10) return 0x000000;
        if (y == 16 && x >= 11 && x <= 21) return 0x0000C0;
        return 0x00E0FF;
    });
}

// A background that shows what blending and transparency do.
void Stripes() {
    for (int i = 0; i < 16; ++i) CmdFillRect(i * 20, 0, 20, 240, static_cast<double>((i * 16) | ((255 - i * 16) << 16)));
}

class GoldenFrames : public gfxtest::ContextTest {
protected:
    // A scene whose picture differs on the pocket device for a reason of that
    // program's own names its picture there with "_wince".
    void CheckOn(const std::string& scene, const std::string& pocketDeviceScene) {
        Check(build::kProgram == build::Program::WinCE ? pocketDeviceScene : scene);
    }

    void Check(const std::string& scene) {
        const std::vector<std::uint8_t> frame = FrameRgba();
        const std::string golden = kGoldenDir + scene + ".png";
        if (const char* update = std::getenv("GOLDEN_UPDATE"); update && *update == '1') {
            ASSERT_TRUE(WriteRgbaPng(golden, frame));
            return;
        }
        std::vector<std::uint8_t> expected;
        int w = 0, h = 0;
        const bool loaded = ReadRgbaPng(golden, expected, w, h);
        int differing = 0, firstX = -1, firstY = -1;
        if (loaded && w == 320 && h == 240) {
            for (int i = 0; i < 320 * 240; ++i) {
                if (std::memcmp(&expected[i * 4], &frame[i * 4], 4) != 0 && differing++ == 0)
                    firstX = i % 320, firstY = i / 320;
            }
        }
        if (!loaded || differing > 0) {
            const std::string actual = std::string(GOLDEN_ACTUAL_DIR "/") + scene + ".actual.png";
            WriteRgbaPng(actual, frame);
            ADD_FAILURE() << scene << (loaded ? ": " + std::to_string(differing) + " pixels differ, first at " +
                                                    std::to_string(firstX) + "," + std::to_string(firstY)
                                              : ": no golden picture")
                          << "; this frame is in " << actual;
        }
    }
};

TEST_F(GoldenFrames, PlainBlits) {
    WriteFace("face.bmp");
    Stripes();
    LOADSPRITE(BasicString("face.bmp"), 1);
    for (int i = 0; i < 8; ++i) CmdBlitSprite(1, 10 + i * 40, 20 + (i % 2) * 30);
    // Cut by every edge of the screen and of a viewport.
    CmdBlitSprite(1, -16, 100);
    CmdBlitSprite(1, 304, 100);
    CmdBlitSprite(1, 150, -12);
    CmdBlitSprite(1, 150, 228);
    CmdSetViewport(100, 140, 120, 60);
    CmdFillRect(0, 0, 120, 60, 0x202020);
    CmdBlitSprite(1, -10, -10);
    CmdBlitSprite(1, 100, 45);
    CmdBlitSprite(1, 44, 18);
    Check("plain_blits");
}

TEST_F(GoldenFrames, GameStretch160To320) {
    // The game's frame: a 160 x 120 picture of filled cells and texts,
    // captured into sprite 0 and stretched over the whole screen.
    CmdLoadFont(BasicString(""), 0);
    CmdFillRect(0, 0, 160, 120, 0x000000);
    CmdFillRect(40, 0, 82, 120, 0x403020);
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 10; ++col)
            if ((row * 7 + col * 3) % 5 < 2 || row > 12)
                CmdFillRect(41 + col * 8, 1 + row * 7 + 7, 7, 6, static_cast<double>(((row + col) % 7 + 1) * 0x1F2F3F));
    CmdPrintText(BasicString("SCORE: "), 2, 2);
    CmdPrintNumber(1450, 2, 12);
    CmdPrintText(BasicString("NEXT"), 126, 2);
    CmdPrintText(BasicString("GAMEOVER"), 48, 56);
    CmdCaptureSprite(0, 0, 0, 160, 120);
    CmdSetSmoothFiltering(0);
    CmdBlitSpriteScaled(0, 0, 0, 320, 240);
    Check("game_stretch_160_to_320");
}

TEST_F(GoldenFrames, RotatedAndZoomedBlits) {
    WriteFace("face.bmp");
    Stripes();
    LOADSPRITE(BasicString("face.bmp"), 1);
    const double angles[] = {0, 30, 90, 135, 200, 315};
    for (int i = 0; i < 6; ++i) CmdBlitSpriteRotated(1, 20 + i * 50, 20, angles[i]);
    const double zooms[] = {0.5, 1.5, 2, -2.5};
    for (int i = 0; i < 4; ++i) CmdBlitSpriteRotZoom(1, 30 + i * 75, 110, angles[i + 1], zooms[i]);
    CmdBlitSpriteZoomed(1, 40, 190, 3, 1);
    CmdBlitSpriteZoomed(1, 200, 190, 0.5, 2);
    Check("rotated_and_zoomed_blits");
}

TEST_F(GoldenFrames, AnimationFrames) {
    // A 64 x 48 strip of 16 x 16 frames: 4 per row, 3 rows, a bar that grows.
    WriteBmpPicture("strip.bmp", 64, 48, [](int x, int y) -> std::uint32_t {
        const int frame = (y / 16) * 4 + x / 16, fx = x % 16, fy = y % 16;
        if (fx == 0 || fy == 0) return 0x808080;
        if (fy >= 4 && fy <= 11 && fx >= 2 && fx <= 1 + frame) return 0x00FF00 | static_cast<std::uint32_t>(frame * 20);
        return 0x8000FF;
    });
    CmdFillRect(0, 0, 320, 240, 0x402000);
    CmdLoadAnimation(BasicString("strip.bmp"), 4, 16, 16);
    for (int frame = 0; frame < 12; ++frame) CmdBlitAnimFrame(4, frame, 10 + frame * 24, 30);
    for (int frame = 0; frame < 12; ++frame) CmdBlitAnimFrame(4, 11 - frame, 10 + frame * 24, 60.9);
    CmdBlitSprite(4, 120, 120);
    Check("animation_frames");
}

TEST_F(GoldenFrames, KeyedPictures) {
    Stripes();
    // A BMP with the key colour, a PNG with its own alpha, a capture with key pixels.
    WriteFace("face.bmp");
    LOADSPRITE(BasicString("face.bmp"), 1);
    std::vector<std::uint8_t> bgra(40 * 30 * 4);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* p = &bgra[(y * 40 + x) * 4];
            p[0] = 255, p[1] = static_cast<std::uint8_t>(x * 6), p[2] = static_cast<std::uint8_t>(y * 8);
            p[3] = ((x / 5 + y / 5) % 2) ? 255 : 0;  // a chequer of holes
        }
    SavePngFile("chequer.png", bgra.data(), 40, 30);
    LOADSPRITE(BasicString("chequer.png"), 2);
    for (int i = 0; i < 4; ++i) {
        CmdBlitSprite(1, 20 + i * 70, 30);
        CmdBlitSprite(2, 20 + i * 70, 90);
    }
    CmdFillRect(100, 160, 60, 40, 0x8000FF);  // key colour on screen
    CmdFillRect(110, 170, 40, 20, 0x00FFFF);
    CmdCaptureSprite(3, 100, 160, 60, 40);
    CmdFillRect(100, 160, 60, 40, 0x000000);
    CmdBlitSprite(3, 200, 160);
    // The pocket device's image loader goes through a 24-bit bitmap: the PNG's
    // holes come out opaque there.
    CheckOn("keyed_pictures", "keyed_pictures_wince");
}

TEST_F(GoldenFrames, TextInTheBuiltInFont) {
    CmdFillRect(0, 0, 320, 240, 0x603010);
    CmdLoadFont(BasicString(""), 0);
    for (int row = 0; row < 6; ++row) {
        std::string line;
        for (int c = 32 + row * 16; c < 48 + row * 16; ++c) line += static_cast<char>(c);
        CmdPrintText(BasicString(line.c_str()), 10, 10 + row * 12);
    }
    CmdPrintText(BasicString("Loading..."), 120, 116);
    CmdPrintNumber(-3.25, 10, 100);
    CmdPrintNumber(1e21, 10, 128);
    CmdSetBlendMode(0.5);
    CmdPrintText(BasicString("BLENDED TEXT"), 10, 140);
    CmdSetBlendMode(0);
    CmdPrintText(BasicString("cut at the edge"), 260, 200);
    // 1e21 is no float: the pocket device's number prints its nearest one.
    CheckOn("text_builtin_font", "text_builtin_font_wince");
}

TEST_F(GoldenFrames, TextInALoadedFont) {
    // A 256 x 128 font picture (16 x 16 glyphs): the built-in glyphs doubled,
    // coloured by row, on a key-coloured ground, black outlines kept.
    RgbaImage builtin;
    builtin.BuildBuiltinFontImage();
    WriteBmpPicture("myfont.bmp", 256, 128, [&](int x, int y) -> std::uint32_t {
        const std::uint8_t* p = builtin.Pixel(x / 2, y / 2);
        if (p[3] == 0) return 0x8000FF;
        if (p[0] == 8) return 0x000000;
        return 0x40FF40 + static_cast<std::uint32_t>((y / 16) * 0x200010);
    });
    CmdFillRect(0, 0, 320, 240, 0x206080);
    CmdSetColourKey(0x8000FF);
    CmdLoadFont(BasicString("myfont.bmp"), 5);
    CmdPrintText(BasicString("Hello, World!"), 10, 10);
    CmdPrintText(BasicString("0123456789"), 10, 40);
    CmdSelectFont(0);
    CmdLoadFont(BasicString(""), 0);
    CmdPrintText(BasicString("small built-in beside"), 10, 70);
    CmdSelectFont(5);
    CmdPrintText(BasicString("[Big] {text}"), -20, 100);
    Check("text_loaded_font");
}

TEST_F(GoldenFrames, OffscreenTargets) {
    Stripes();
    CmdLoadFont(BasicString(""), 0);
    CmdCreateOffscreen(0, 20, 64, 40);
    CmdSelectOffscreen(0);
    CmdFillRect(0, 0, 64, 40, 0x000080);
    CmdFillRect(4, 4, 56, 32, 0x8000FF);  // transparent inside
    CmdPrintText(BasicString("TARGET"), 8, 16);
    CmdFillRect(50, 30, 100, 100, 0x00FF00);  // cut to the target
    CmdSelectOffscreen(-1);
    CmdBlitSprite(20, 10, 100);
    CmdBlitSpriteScaled(20, 100, 100, 128, 80);
    CmdBlitSpriteRotZoom(20, 240, 120, 20, 1);
    Check("offscreen_targets");
}

TEST_F(GoldenFrames, PrimitivesWithEachBlendMode) {
    Stripes();
    WriteFace("face.bmp");
    LOADSPRITE(BasicString("face.bmp"), 1);
    const double factors[] = {0, 0.5, -0.5, 1, -1, 0.25, 2};
    for (int i = 0; i < 7; ++i) {
        const double x = 8 + i * 44;
        CmdSetBlendMode(factors[i]);
        CmdFillRect(x, 10, 40, 40, 0x30C0F0);
        CmdFillRect(x + 40, 60, -40, 30, 0xF0F0F0);
        for (int k = 0; k < 8; ++k) CmdPlotLine(x, 100 + k * 2, x + 39, 110 + k * 3, 0x00FFFF);
        for (int k = 0; k < 40; ++k) CmdPlotPixel(x + k, 140 + (k % 5), 0xFFFF00);
        CmdBlitSprite(1, x + 4, 150);
        CmdBlitSpriteScaled(1, x, 180, 40, 50);
    }
    CmdSetBlendMode(0);
    Check("primitives_blend_modes");
}

}  // namespace
