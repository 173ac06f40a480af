#include "gfx2d/bitmap_font.h"

#include <gtest/gtest.h>

#include "gfx2d/commands2d.h"
#include "gfx2d/image_files.h"
#include "tests/gfx2d/gfx2d_test_support.h"
#include "tests/support/test_values.h"

namespace {

using gfxtest::CountColour;
using gfxtest::FillScreen;
using gfxtest::MakeImage;
using gfxtest::ScreenAt;

using testsupport::kBlue;
using testsupport::kWhite;

class FontTest : public gfxtest::ContextTest {};

// A font picture whose glyph i is filled with colour (i, i, i) at alpha 255.
void GreyGlyphs(RgbaImage& image, int w, int h, int columns, int rows) {
    const int cellW = std::max(w / columns, 1), cellH = std::max(h / rows, 1);
    MakeImage(image, w, h, [&](int x, int y) {
        const std::uint32_t i = static_cast<std::uint32_t>((y / cellH) * columns + x / cellW);
        return 0xFF000000u | i | (i << 8) | (i << 16);
    });
}

TEST_F(FontTest, PictureShapeDecidesGlyphCountAndSize) {
    struct Case {
        int w, h, count, gw, gh;
    };
    for (const Case& c : {Case{128, 128, 128, 8, 16}, Case{128, 256, 256, 8, 16}, Case{256, 128, 128, 16, 16},
                          Case{128, 64, 128, 8, 8}, Case{8, 8, 128, 0, 1}}) {
        RgbaImage image;
        GreyGlyphs(image, c.w, c.h, 16, c.w < c.h ? 16 : 8);
        BitmapFont font;
        EXPECT_EQ(font.BuildFromImage(image), 1);
        EXPECT_EQ(font.glyphCount, c.count) << c.w << "x" << c.h;
        EXPECT_EQ(font.glyphWidth, c.gw) << c.w << "x" << c.h;
        EXPECT_EQ(font.glyphHeight, c.gh) << c.w << "x" << c.h;
    }
}

TEST_F(FontTest, PrintingStepsByTheGlyphWidth) {
    RgbaImage image;
    GreyGlyphs(image, 128, 64, 16, 8);
    BitmapFont font;
    font.BuildFromImage(image);
    FillScreen(kBlue);
    font.Print("AB", 10, 20);
    EXPECT_EQ(ScreenAt(10, 20), Rgb8To565(65, 65, 65));
    EXPECT_EQ(ScreenAt(17, 27), Rgb8To565(65, 65, 65));
    EXPECT_EQ(ScreenAt(18, 20), Rgb8To565(66, 66, 66));
    EXPECT_EQ(ScreenAt(26, 20), kBlue);
    EXPECT_EQ(ScreenAt(10, 28), kBlue);
    // Bytes above the glyph count wrap: 200 prints glyph 72.
    font.Print("\xC8", 100, 100);
    EXPECT_EQ(ScreenAt(100, 100), Rgb8To565(72, 72, 72));

    // An empty font draws nothing and does not advance.
    BitmapFont empty;
    FillScreen(kBlue);
    empty.Print("hello", 0, 0);
    EXPECT_EQ(CountColour(kBlue), 320 * 240);
    // Text far to the right neither wraps nor overflows.
    font.Print("AAAAAAAA", INT32_MAX - 20, 0);
    EXPECT_EQ(CountColour(kBlue), 320 * 240);
}

TEST(BuiltinFont, GlyphBitmaps) {
    EXPECT_EQ(kBuiltinGlyphs[0], 0u);                 // blank
    EXPECT_EQ(kBuiltinGlyphs['!' - 32], 0x08021080u);
    EXPECT_EQ(kBuiltinGlyphs['0' - 32], 0x00E5294Eu);
    EXPECT_EQ(kBuiltinGlyphs['A' - 32], 0x00A5394Eu);
    for (std::uint32_t word : kBuiltinGlyphs) EXPECT_EQ(word >> 30, 0u);
}

TEST(BuiltinFont, PictureHasWhiteStrokesWithADarkRim) {
    RgbaImage image;
    image.BuildBuiltinFontImage();
    ASSERT_EQ(image.width, 128);
    ASSERT_EQ(image.height, 64);
    auto pixel = [&](int x, int y) {
        const std::uint8_t* p = image.Pixel(x, y);
        return (static_cast<std::uint32_t>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
    };
    // The first two cell rows (codes 0..31) stay empty.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 128; ++x) ASSERT_EQ(pixel(x, y), 0u);
    // "A" (code 65): cell (1, 4) of the 16 x 8 grid.
    const int cx = 8, cy = 32;
    const std::uint32_t white = 0xFFFFFFFF, dark = 0xFF080808;
    EXPECT_EQ(pixel(cx + 2, cy + 1), white);  // bit 1: row 0, column 1
    EXPECT_EQ(pixel(cx + 1, cy + 1), dark);   // left of a stroke
    EXPECT_EQ(pixel(cx + 2, cy + 0), dark);   // above a stroke
    EXPECT_EQ(pixel(cx + 1, cy + 0), 0u);     // touching only diagonally: clear
    EXPECT_EQ(pixel(cx + 3, cy + 2), dark);   // the hole of the A
    for (int y = 0; y < 8; ++y) EXPECT_EQ(pixel(cx + 7, cy + y), 0u);  // column 7 never written
    int whites = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) whites += pixel(cx + x, cy + y) == white;
    EXPECT_EQ(whites, __builtin_popcount(0x00A5394Eu));
}

TEST_F(FontTest, BuiltinFontThroughTheCommands) {
    CmdLoadFont(BasicString("no such font.bmp"), 40);
    EXPECT_EQ(gCurrentFontSlot, 31);
    BasicNumber w = 0, h = 0;
    CmdQueryFontSize(w, h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    CmdSelectFont(-3);
    EXPECT_EQ(gCurrentFontSlot, 0);
    CmdSelectFont(2.9);
    EXPECT_EQ(gCurrentFontSlot, 2);
    CmdSelectFont(31);
    FillScreen(kBlue);
    CmdPrintText(BasicString(""), 5, 5);
    EXPECT_EQ(CountColour(kBlue), 320 * 240);
    CmdPrintText(BasicString("A"), 10.9, 20.2);
    EXPECT_EQ(ScreenAt(12, 21), kWhite);
    EXPECT_EQ(ScreenAt(11, 20), kBlue);  // clear corner of the cell
    EXPECT_EQ(ScreenAt(11, 21), Rgb8To565(8, 8, 8));
    CmdPrintNumber(0.5, 100, 100);  // ".5"
    EXPECT_EQ(ScreenAt(103, 105), kWhite);  // the full stop: row 4, column 2 of the first glyph
}

// A 128 x 64 font picture: background `back`, the glyph of "A" a white square
// with a black middle.
std::string WriteFontPicture(std::uint32_t back) {
    const std::string path = "font" + std::to_string(back) + ".bmp";
    gfxtest::WriteBmpPicture(path, 128, 64, [&](int x, int y) -> std::uint32_t {
        const int gx = x - 8, gy = y - 32;  // cell of code 65
        if (gx >= 1 && gx <= 5 && gy >= 1 && gy <= 5) return gx == 3 && gy == 3 ? 0x000000 : 0xFFFFFF;
        return back;
    });
    return path;
}

TEST_F(FontTest, TheFontKeyAloneDecidesWhatIsCutOut) {
    // Default key black: a black background is cut away (and black strokes with it).
    const std::string blackBack = WriteFontPicture(0x000000);
    CmdLoadFont(BasicString(blackBack.c_str()), 1);
    FillScreen(kBlue);
    CmdPrintText(BasicString("A"), 0, 0);
    EXPECT_EQ(ScreenAt(0, 0), kBlue);
    EXPECT_EQ(ScreenAt(1, 1), kWhite);
    EXPECT_EQ(ScreenAt(3, 3), kBlue);

    // Key 0x8000FF: a background of that colour is cut away and black glyph
    // pixels stay visible.
    g().SetColourKey(0x8000FF);
    const std::string keyBack = WriteFontPicture(0x8000FF);
    CmdLoadFont(BasicString(keyBack.c_str()), 1);
    FillScreen(kBlue);
    CmdPrintText(BasicString("A"), 0, 0);
    EXPECT_EQ(ScreenAt(0, 0), kBlue);
    EXPECT_EQ(ScreenAt(1, 1), kWhite);
    EXPECT_EQ(ScreenAt(3, 3), 0x0000);
    // The same with the black-background picture: nothing is cut, all shows.
    CmdLoadFont(BasicString(blackBack.c_str()), 1);
    FillScreen(kBlue);
    CmdPrintText(BasicString("A"), 0, 0);
    EXPECT_EQ(ScreenAt(0, 0), 0x0000);
    EXPECT_EQ(ScreenAt(3, 3), 0x0000);
    // The built-in font keeps its clear background whatever the key.
    g().SetColourKey(0xFFFFFF);
    CmdLoadFont(BasicString(""), 1);
    FillScreen(kBlue);
    CmdPrintText(BasicString("A"), 0, 0);
    EXPECT_EQ(ScreenAt(0, 0), kBlue);
    EXPECT_EQ(ScreenAt(2, 1), kWhite);
}

}  // namespace
