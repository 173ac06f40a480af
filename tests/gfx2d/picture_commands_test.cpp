// The commands that load pictures and fonts by name, the background commands
// with the cross-fade, and saving the screen and sprites.
#include <gtest/gtest.h>

#include "files/media_archive.h"
#include "gfx2d/commands2d.h"
#include "gfx2d/image_files.h"
#include "tests/gfx2d/gfx2d_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/stdout_capture.h"
#include "tests/support/test_values.h"

namespace {

using gfxtest::Bytes;
using gfxtest::CountColour;
using gfxtest::FillScreen;
using gfxtest::ReadFileBytes;
using gfxtest::ScreenAt;
using testsupport::CaptureStdout;

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

using testsupport::kBlue;
using testsupport::kGreen;
using testsupport::kKey;
using testsupport::kRed;

class PictureCommandsTest : public gfxtest::ContextTest {
protected:
    // A 24-bit BMP of one colour (0xBBGGRR) with a key-coloured top-left pixel.
    static void Bmp(const std::string& name, int w, int h, std::uint32_t colour) {
        gfxtest::WriteBmpPicture(name, w, h, [=](int x, int y) { return x + y == 0 ? 0x8000FFu : colour; });
    }
};

TEST_F(PictureCommandsTest, LoadingSprites) {
    Bmp("Ship.bmp", 8, 4, 0x00FF00);
    g().SetAnimFrameSize(2, 4, 4);
    // The name is found whatever its letter case.
    EXPECT_EQ(CaptureStdout([] { LOADSPRITE(BasicString("ship.BMP"), 2.9); }).find("LOADSPRITE"),
              std::string::npos);
    int w, h;
    g().QuerySpriteSize(2, w, h);
    EXPECT_EQ(w, 8);
    FillScreen(kBlue);
    CmdBlitAnimFrame(2, 1, 0, 0);
    EXPECT_EQ(CountColour(kGreen), 16);

    // A missing file: the line with the name as given (after the resolver's
    // own lines), the sprite emptied, the frame size kept.
    EXPECT_TRUE(EndsWith(CaptureStdout([] { LOADSPRITE(BasicString("gone.bmp"), 2); }),
                         "\nLOADSPRITE: failed to open file: gone.bmp\n"));
    g().QuerySpriteSize(2, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(g().Info(2)->frameWidth, 4);

    // The default-key load ignores the current key and says nothing.
    g().SetColourKey(0x00FF00);
    EXPECT_EQ(CaptureStdout([] { CmdLoadSpriteDefaultKey(BasicString("gone.bmp"), 3); }).find("LOADSPRITE"),
              std::string::npos);
    CmdLoadSpriteDefaultKey(BasicString("Ship.bmp"), 3);
    EXPECT_EQ(g().sprites[3].key, kKey);
    LOADSPRITE(BasicString("Ship.bmp"), 4);
    EXPECT_EQ(g().sprites[4].key, kGreen);

    // A file that exists but is no picture: empty, no message.
    gfxtest::WriteFileBytes("junk.bmp", Bytes{'n', 'o'});
    EXPECT_EQ(CaptureStdout([] { LOADSPRITE(BasicString("junk.bmp"), 4); }), "");
    EXPECT_FALSE(g().sprites[4].HasPixels());
}

TEST_F(PictureCommandsTest, LoadingAnimations) {
    Bmp("walk.bmp", 96, 64, 0xFF0000);
    CmdLoadAnimation(BasicString("walk.bmp"), 6, 32, 32.7);
    EXPECT_EQ(g().Info(6)->frameWidth, 32);
    EXPECT_EQ(g().Info(6)->frameHeight, 32);
    CaptureStdout([] { CmdLoadAnimation(BasicString("none.bmp"), 6, 16, 16); });
    EXPECT_EQ(g().Info(6)->frameWidth, 32);  // a failed load leaves the old frame size
}

TEST_F(PictureCommandsTest, PicturesComeFromThePackedArchiveToo) {
    Bmp("picture.bmp", 5, 5, 0xFF00FF);
    const Bytes picture = ReadFileBytes("picture.bmp");
    testsupport::WriteFileBytes(
        "media.vdl", testsupport::PackArchive({{"packed.bmp", testsupport::StoreMember(picture), {}, {}}}));
    folder_.UseAsTmpdir();
    MediaArchive archive;
    archive.archivePath.AssignText("media.vdl");
    DataArchive = &archive;
    CaptureStdout([] { LOADSPRITE(BasicString("packed.bmp"), 1); });
    DataArchive = nullptr;
    int w, h;
    g().QuerySpriteSize(1, w, h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(g().sprites[1].pixels[6], ColourTo565(0xFF00FF));
}

TEST_F(PictureCommandsTest, LoadingTheBackground) {
    Bmp("sky.bmp", 320, 240, 0xFF0000);
    FillScreen(kRed);
    EXPECT_EQ(CaptureStdout([] { CmdLoadBackground(BasicString("sky.bmp")); }), "Loadbmp\nVandreling\nOK?\n");
    // Drawn at once, with no transparent colour: the key-coloured pixel shows.
    EXPECT_EQ(CountColour(kBlue), 320 * 240 - 1);
    EXPECT_EQ(ScreenAt(0, 0), kKey);
    g().PresentFrame();
    EXPECT_EQ(CountColour(kBlue), 320 * 240 - 1);  // and every new frame starts from it

    const std::string missing = CaptureStdout([] { CmdLoadBackground(BasicString("none.bmp")); });
    EXPECT_EQ(missing.substr(0, 19), "Loadbmp\nVandreling\n");
    EXPECT_TRUE(EndsWith(missing, "\nfailed\n"));
    EXPECT_FALSE(g().backgrounds[0].HasPixels());
    EXPECT_EQ(CountColour(0), 320 * 240);
    gfxtest::WriteFileBytes("broken.bmp", Bytes{'B', 'M'});
    CmdLoadBackground(BasicString("sky.bmp"));
    EXPECT_EQ(CaptureStdout([] { CmdLoadBackground(BasicString("broken.bmp")); }), "Loadbmp\nVandreling\nOK?\n");
    EXPECT_FALSE(g().backgrounds[0].HasPixels());
    EXPECT_EQ(CountColour(0), 320 * 240);

    // Capture and clear.
    FillScreen(kGreen);
    CmdCaptureBackground();
    g().PresentFrame();
    EXPECT_EQ(CountColour(kGreen), 320 * 240);
    CmdClearBackground();
    EXPECT_EQ(CountColour(0), 320 * 240);
    g().PresentFrame();
    EXPECT_EQ(CountColour(0), 320 * 240);
}

TEST_F(PictureCommandsTest, FadingToANewBackground) {
    Bmp("next.bmp", 320, 240, 0xFF0000);
    // A missing picture changes nothing.
    FillScreen(kGreen);
    const double before = ClockMs();
    CaptureStdout([] { CmdFadeToBackground(BasicString("missing.bmp")); });
    EXPECT_EQ(CountColour(kGreen), 320 * 240);
    EXPECT_EQ(ClockMs(), before);

    // The fade runs 1.5 s of frames, then slot 0 holds the new picture and
    // slots 1 and 2 are empty.
    CmdFadeToBackground(BasicString("next.bmp"));
    EXPECT_GE(ClockMs() - before, 1500.0);
    EXPECT_LT(ClockMs() - before, 1500.0 + 3 * g().framePeriod);
    EXPECT_TRUE(g().backgrounds[0].HasPixels());
    EXPECT_FALSE(g().backgrounds[1].HasPixels());
    EXPECT_FALSE(g().backgrounds[2].HasPixels());
    EXPECT_EQ(gDisplay.blendValue, 0);
    EXPECT_EQ(CountColour(kBlue), 320 * 240 - 1);

    // A picture that cannot be decoded: faded out to black, slot 0 empty.
    gfxtest::WriteFileBytes("bad.bmp", Bytes{'x'});
    CmdFadeToBackground(BasicString("bad.bmp"));
    EXPECT_FALSE(g().backgrounds[0].HasPixels());
    EXPECT_EQ(CountColour(0), 320 * 240);
}

TEST_F(PictureCommandsTest, FontsLoadFromFilesAndFallBackToTheBuiltInFont) {
    // A 256 x 128 font picture: 16 x 16 glyphs.
    Bmp("big.bmp", 256, 128, 0xFFFFFF);
    CmdLoadFont(BasicString("BIG.bmp"), 3);
    EXPECT_EQ(gCurrentFontSlot, 3);
    BasicNumber w, h;
    CmdQueryFontSize(w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    gfxtest::WriteFileBytes("junk.bmp", Bytes{'B', 'M', 0});
    CmdLoadFont(BasicString("junk.bmp"), 3);
    CmdQueryFontSize(w, h);
    EXPECT_EQ(w, 8);  // the built-in font
    CmdLoadFont(BasicString(""), 0);
    CmdQueryFontSize(w, h);
    EXPECT_EQ(w, 8);
}

TEST_F(PictureCommandsTest, SavingTheScreen) {
    FillScreen(kBlue);
    ScreenAt(0, 239) = kRed;  // bottom-left
    ScreenAt(1, 0) = kKey;
    CmdSaveScreenImage(BasicString("shot.bmp"));
    const Bytes bmp = ReadFileBytes("shot.bmp");
    ASSERT_EQ(bmp.size(), 230454u);
    // The bottom row comes first; key pixels are written as 0x8000FF.
    EXPECT_EQ(bmp[54], 0);
    EXPECT_EQ(bmp[56], 0xF8);
    const std::size_t topRow = 54 + 239 * 960;
    EXPECT_EQ(bmp[topRow + 3], 128);
    EXPECT_EQ(bmp[topRow + 4], 0);
    EXPECT_EQ(bmp[topRow + 5], 255);

    // By the name: .png in any case is PNG, anything else BMP.
    for (const char* name : {"SHOT.PNG", "a.png", "shot.bmp", "png", ".png", "x.pngx"}) {
        CmdSaveScreenImage(BasicString(name));
        const Bytes b = ReadFileBytes(name);
        const std::string n(name);
        const bool png = n.size() > 4 && (n.substr(n.size() - 4) == ".png" || n.substr(n.size() - 4) == ".PNG");
        ASSERT_GE(b.size(), 4u) << name;
        EXPECT_EQ(b[0] == 0x89 && b[1] == 'P', png) << name;
        EXPECT_EQ(b[0] == 'B' && b[1] == 'M', !png) << name;
    }
    // Key pixels are transparent in PNG.
    RgbaImage image;
    ASSERT_EQ(image.LoadPngImage("SHOT.PNG", kNoColourKey), 1);
    EXPECT_EQ(image.Pixel(1, 0)[3], 0);
    EXPECT_EQ(image.Pixel(0, 0)[2], 0xF8);
    EXPECT_EQ(image.Pixel(0, 239)[0], 0xF8);
    // Failure to write is reported, not passed off as success.
    EXPECT_EQ(CaptureStdout([this] { EXPECT_EQ(g().SaveScreenImage("no/such/dir/x.bmp"), 0); }).empty(), false);
}

TEST_F(PictureCommandsTest, SavedSpritesReadBackWithAnIndependentReader) {
    // An off-screen target's sprite: its picture size is smaller than its surface.
    g().CreateOffscreenTarget(0, 12, 6, 3);
    g().SelectOffscreenTarget(0);
    g().FillRect(0, 0, 6, 3, 0x0000FF);
    g().FillRect(1, 1, 1, 1, 0x8000FF);
    g().ReleaseOffscreenTarget();
    CmdSaveSpriteImage(BasicString("sprite.png"), 12);
    CmdSaveSpriteImage(BasicString("sprite.bmp"), 12);
    testsupport::ChildResult png = testsupport::RunProgram("/usr/bin/python3", {PILLOW_READER, "sprite.png"});
    testsupport::ChildResult bmp = testsupport::RunProgram("/usr/bin/python3", {PILLOW_READER, "sprite.bmp"});
    std::string red = "f80000ff", clear = "0000ff00", key = "ff0080ff";
    std::string row0, row1;
    for (int i = 0; i < 6; ++i) row0 += red;
    row1 = red + clear + red + red + red + red;
    EXPECT_EQ(png.out, "PNG RGBA 6 3\n" + row0 + row1 + row0 + "\n");
    std::string brow1 = red + key + red + red + red + red;
    for (std::string* s : {&row0, &brow1})
        for (std::size_t at = 0; at < s->size(); at += 8) s->replace(at + 6, 2, "ff");
    EXPECT_EQ(bmp.out, "BMP RGB 6 3\n" + row0 + brow1 + row0 + "\n");
    // A sprite without pixels saves nothing.
    EXPECT_EQ(g().SaveSpriteImage(40, "none.png"), 0);
}

}  // namespace
