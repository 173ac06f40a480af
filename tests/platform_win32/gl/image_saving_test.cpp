// Saving the screen and sprites: the format chosen by the name, the BMP's
// sizes and rows, the key colour in both formats, tiny and odd texture widths
// read back without padding, and an empty sprite.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "gfx2d/keyed_image_file.h"
#include "tests/gfx2d/picture_writer.h"
#include "tests/platform_win32/gl/gl_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::ReadAll;
// Assembles a little-endian 32-bit value from the four bytes starting at `at`. The top byte is
// widened to uint32_t before the shift by 24, so a byte of 0x80 or more cannot reach an int's sign
// bit. The caller must make sure at + 3 is inside the string.
std::uint32_t U32(const std::string& s, std::size_t at) {
    return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8 |
           static_cast<std::uint8_t>(s[at + 2]) << 16 | std::uint32_t(static_cast<std::uint8_t>(s[at + 3])) << 24;
}
// A PNG signature holds the letters PNG at offsets 1 to 3. The size check keeps compare inside a
// file shorter than the signature.
bool IsPng(const std::string& s) { return s.size() > 8 && s.compare(1, 3, "PNG") == 0; }

class ImageSaving : public ::testing::Test {
protected:
    void SetUp() override {
        g = &desktoptest::Context();
        g->SetViewport(0, 0, 0, 0);
        ApplyBlendFactor(0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Each test gets the context from desktoptest::Context(), so the loaded sprites and a changed
    // spriteKey would otherwise carry into the next test.
    void TearDown() override {
        g->ReleaseAllSprites();
        g->spriteKey = OpenGLRevovavi::kDefaultSpriteKey;
    }
    OpenGLRevovavi* g = nullptr;
    testsupport::TempDir dir;
};

TEST_F(ImageSaving, ScreenAsBmp) {
    g->FillRect(0, 0, 1, 1, 0x332211);  // the top left pixel
    const std::string path = dir / "screen.bmp";
    ASSERT_EQ(g->SaveScreenImage(path.c_str()), 1);
    const std::string f = ReadAll(path);
    // Each 800-pixel row takes 800 × 3 = 2400 bytes, which is already a multiple of 4, so it needs
    // no padding. There are 600 rows, plus the 54-byte header (14 bytes for the file, 40 for the
    // info).
    ASSERT_EQ(f.size(), 2400u * 600 + 54);
    EXPECT_EQ(f.substr(0, 2), "BM");
    // Offset 2 holds the file size, 10 the start of the pixels, 18 the width and 22 the height; a
    // positive height means the rows are stored bottom-up.
    EXPECT_EQ(U32(f, 2), 2400u * 600 + 54);
    EXPECT_EQ(U32(f, 10), 54u);
    EXPECT_EQ(U32(f, 18), 800u);
    EXPECT_EQ(U32(f, 22), 600u);
    // Bottom row first: the top left pixel opens the last row, as B, G, R.
    const std::size_t top = 54 + 2400u * 599;
    // top = 54 + 2400 × 599 = 1437654, which is the first byte of the last stored row.
    EXPECT_EQ(f.substr(top, 3), std::string("\x33\x22\x11", 3));
}

TEST_F(ImageSaving, FormatByName) {
    struct Case {
        const char* name;
        bool png;
    } cases[] = {{"a.PnG", true}, {"b.png", true}, {".png", false}, {"cpng", false}, {"d.bmp", false},
                 {"e.BMP", false}, {"f.pn", false}, {"", false}};
    // The extension is matched without regard to case. A bare ".png" with no name before it counts
    // as BMP, and so does "cpng", which has no dot.
    for (const Case& c : cases) EXPECT_EQ(NamesPngFile(c.name), c.png) << c.name;
    for (const char* name : {"a.PnG", "d.bmp"}) {
        const std::string path = dir / name;
        ASSERT_EQ(g->SaveScreenImage(path.c_str()), 1) << name;
        EXPECT_EQ(IsPng(ReadAll(path)), NamesPngFile(name)) << name;
    }
    // A missing folder fails on both the BMP path and the PNG path, and so does an empty name.
    EXPECT_EQ(g->SaveScreenImage((dir / "no/such/folder.bmp").c_str()), 0);
    EXPECT_EQ(g->SaveScreenImage((dir / "no/such/folder.png").c_str()), 0);
    EXPECT_EQ(g->SaveScreenImage(""), 0);
}

TEST_F(ImageSaving, SpritesFromTheTexturesLowerLeft) {
    const std::string picture = dir / "p.bmp";
    // The colour is packed as 0xBBGGRR, so 0x0000FF is red, and the red pixel marks the picture's
    // top left.
    ASSERT_TRUE(gfxtest::WriteBmpFile(picture, 10, 10, [](int x, int y) { return x == 0 && y == 0 ? 0x0000FFu : 0x00FF00u; }));
    ASSERT_EQ(g->LoadSpriteImage(5, picture.c_str(), g->spriteKey), 1);
    const std::string path = dir / "s.BMP";
    ASSERT_EQ(g->SaveSpriteImage(5, path.c_str()), 1);
    const std::string f = ReadAll(path);
    // A 10-pixel row is 30 bytes, padded to 32 so that every row starts on a 4-byte boundary.
    ASSERT_EQ(f.size(), 32u * 10 + 54);
    EXPECT_EQ(U32(f, 18), 10u);
    // Row 9 is stored last, so it is the image's top row, and it holds the picture's (0, 0).
    EXPECT_EQ(f.substr(54 + 32 * 9, 3), std::string("\x00\x00\xFF", 3));  // picture (0, 0): red
    EXPECT_EQ(f.substr(54, 3), std::string("\x00\xFF\x00", 3));
}

TEST_F(ImageSaving, KeyColourInBothFormats) {
    // The screen was cleared to black in SetUp, so every pixel matches this key.
    g->spriteKey = 0;  // black is the key: saved as 0x8000FF, or transparent
    const std::string bmp = dir / "k.bmp", png = dir / "k.png";
    ASSERT_EQ(g->SaveScreenImage(bmp.c_str()), 1);
    EXPECT_EQ(ReadAll(bmp).substr(54, 3), std::string("\x80\x00\xFF", 3));
    ASSERT_EQ(g->SaveScreenImage(png.c_str()), 1);
    RgbaImage saved;
    // With kNoColourKey, the alpha read back is the file's own, not one applied by a key during
    // loading.
    ASSERT_EQ(saved.LoadPngImage(png.c_str(), kNoColourKey), 1);
    EXPECT_EQ(saved.Pixel(0, 0)[3], 0);
}

TEST_F(ImageSaving, TinyAndOddSpritesAndEmptyOnes) {
    // Texture widths of 2 and 4 give rows of 6 and 12 bytes: read back
    // without padding into blocks sized for them.
    for (int w : {1, 2, 3, 5}) {
        const std::string picture = dir / "t.bmp";
        ASSERT_TRUE(gfxtest::WriteBmpFile(picture, w, 3, [](int, int) { return 0xFFFFFFu; }));
        ASSERT_EQ(g->LoadSpriteImage(6, picture.c_str(), g->spriteKey), 1);
        for (const char* name : {"t.bmp", "t.png"}) {
            // The width and format go into the name, such as out_1t.bmp and out_1t.png, so every
            // output is a separate file.
            const std::string out = dir / ("out_" + std::to_string(w) + name);
            EXPECT_EQ(g->SaveSpriteImage(6, out.c_str()), 1) << w;
            RgbaImage back;
            ASSERT_EQ(LoadImageFile(back, out.c_str(), kNoColourKey), 1);
            EXPECT_EQ(back.width, w);
            EXPECT_EQ(back.height, 3);
        }
    }
    // Slot 9 was never loaded in this test, and -1 and 65536 are slot numbers these tests treat as
    // invalid. None of them may leave a file behind.
    for (int n : {9, -1, 65536}) {
        const std::string out = dir / ("empty" + std::to_string(n) + ".bmp");
        EXPECT_EQ(g->SaveSpriteImage(n, out.c_str()), 0);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
