// The pocket device's screen: choosing the display, the buffers, the copy to
// the display in each of its paths, and the primitives.
#include "platform/wince/wince_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "host/wince/wince_gdi.h"
#include "host/wince/wince_panel.h"
#include "tests/platform/wince/wince_test_support.h"

namespace {

using wincetest::PocketDevice;

// A pattern that tells every pixel's place apart from its neighbours'.
std::uint16_t Pattern(int x, int y) { return static_cast<std::uint16_t>(x * 131 + y * 7919 + 1); }

void FillPattern() {
    // The pattern is written over the back buffer's current width and height, which may differ
    // from the size passed to Open.
    ScreenDevice& s = gWinCeDisplay;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) s.backBuffer[y * s.width + x] = Pattern(x, y);
}

std::uint16_t Panel16(int x, int y) {
    const wcehost::Panel& p = wcehost::Device().panel;
    std::uint16_t v;
    // The offset is x × xPitch + y × yPitch in signed 64-bit, because pitches can be negative or
    // swap the axes. memcpy reads the two bytes without assuming alignment.
    std::memcpy(&v, wcehost::PanelPixelZero() + static_cast<std::int64_t>(x) * p.xPitch + static_cast<std::int64_t>(y) * p.yPitch,
                2);
    return v;
}

class Display : public PocketDevice {
protected:
    void SetUp() override {
        // Each test starts with the shell libraries freed and then loaded against this fixture's
        // own window.
        PocketDevice::SetUp();
        FreeShellLibraries(window_);
        Load();
    }
    void UsePanel(const wcehost::Panel& panel) {
        wcehost::Device().panel = panel;
        // ResetPanel is called after replacing the panel, so the new pitches and depth take
        // effect.
        wcehost::ResetPanel();
    }
    static bool LogHas(const std::vector<std::string>& log, const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    void Load() { LoadShellLibraries(window_); }
    // The libraries are freed before the base teardown, reversing the order SetUp used.
    void TearDown() override {
        FreeShellLibraries(window_);
        PocketDevice::TearDown();
    }
    WinCeWindow window_;
};

TEST_F(Display, EachPanelChoosesItsPathAndSizes) {
    struct Case {
        const char* panel;
        int w, h;
        bool buffers, raw, gameApi;
        int width, height;  // of the back buffer
        const char* line;
    };
    const Case cases[] = {
        {"raw", 320, 240, true, true, false, 320, 240, "Using GETRAWFRAMEBUFFER"},
        {"raw", 240, 320, true, true, false, 240, 320, "Using GETRAWFRAMEBUFFER"},
        {"gapi", 320, 240, true, false, true, 320, 240, "Using GAPI"},
        // Too large a raw frame buffer: the Game API serves with its own sizes.
        {"480x640", 320, 240, true, false, true, 640, 480, "Using GAPI"},
        {"landscape", 320, 240, true, false, true, 320, 240, "landscape device"},
        {"none", 320, 240, false, false, false, 320, 240, "Cannot open Display!?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + " " + std::to_string(c.w));
        wcehost::Panel panel;
        ASSERT_TRUE(wcehost::PanelNamed(c.panel, panel));
        UsePanel(panel);
        Load();
        // The landscape flag is derived from the requested size: wider than tall means landscape.
        gWinCeDisplay.Open(0, static_cast<std::uint16_t>(c.w), static_cast<std::uint16_t>(c.h), c.w > c.h);
        EXPECT_EQ(gWinCeDisplay.HasBuffers(), c.buffers);
        EXPECT_EQ(gWinCeDisplay.frameAddress != nullptr, c.raw);
        EXPECT_EQ(wcehost::GameApiDisplayOpen(), c.gameApi);
        EXPECT_TRUE(LogHas(Log(), c.line));
        if (c.buffers) {
            EXPECT_EQ(gWinCeDisplay.width, c.width);
            EXPECT_EQ(gWinCeDisplay.height, c.height);
            EXPECT_EQ(gWinCeDisplay.clipWidth, c.width);
        } else {
            // Nothing draws, flips or clears without buffers.
            gWinCeDisplay.FillRect(0, 0, 10, 10, 0xFFFF);
            gWinCeDisplay.PlotLine(0, 0, 10, 10, 0xFFFF);
            gWinCeDisplay.ClearBackBuffer();
            // Without buffers, Flip shows no frame, so the frame count stays the same.
            const long frames = wcehost::LastFrameNumber();
            gWinCeDisplay.Flip();
            EXPECT_EQ(wcehost::LastFrameNumber(), frames);
            int w = c.w, h = c.h;
            EXPECT_FALSE(gWinCeDisplay.OpenForContext(w, h));
        }
        // Releasing the buffers must close the Game API. The libraries are then freed so the next
        // case's Load starts fresh.
        gWinCeDisplay.ReleaseBuffers();
        EXPECT_FALSE(wcehost::GameApiDisplayOpen());
        FreeShellLibraries(window_);
    }
}

TEST_F(Display, WithoutTheGameApiOnlyAFittingRawBufferServes) {
    FreeShellLibraries(window_);
    // With gx.dll marked absent before Load, the default raw panel still works, but the "gapi"
    // panel afterwards cannot open.
    wcehost::Device().absent.insert("gx.dll");
    Load();
    gWinCeDisplay.Open(0, 320, 240, 1);
    EXPECT_TRUE(gWinCeDisplay.HasBuffers()) << "the raw frame buffer needs no Game API";
    gWinCeDisplay.ReleaseBuffers();
    wcehost::Panel panel;
    wcehost::PanelNamed("gapi", panel);
    UsePanel(panel);
    gWinCeDisplay.Open(0, 320, 240, 1);
    EXPECT_FALSE(gWinCeDisplay.HasBuffers());
}

// Where source pixel (x, y) of a w x h back buffer must land on the panel.
struct CopyCase {
    const char* name;
    wcehost::Panel panel;
    int w, h;
    // place maps source pixel (x, y) to the panel pixel (px, py) where it must appear.
    std::function<void(int x, int y, int& px, int& py)> place;
};

TEST_F(Display, TheCopyPutsEveryPixelWhereTheDisplayShowsIt) {
    // xp and yp are the byte distances between neighbouring pixels along x and along y.
    auto panel = [](int w, int h, int xp, int yp, bool raw) {
        wcehost::Panel p;
        p.width = w;
        p.height = h;
        p.xPitch = xp;
        p.yPitch = yp;
        p.rawFrameBuffer = raw;
        return p;
    };
    const CopyCase cases[] = {
        // A landscape game turned onto the portrait panel: its top along the
        // panel's left edge, its left along the bottom.
        {"raw, landscape game", panel(240, 320, 2, 480, true), 320, 240,
         [](int x, int y, int& px, int& py) { px = y, py = 319 - x; }},
        {"raw, portrait game (one block)", panel(240, 320, 2, 480, true), 240, 320,
         [](int x, int y, int& px, int& py) { px = x, py = y; }},
        {"rows 512 bytes apart", panel(240, 320, 2, 512, false), 240, 320,
         [](int x, int y, int& px, int& py) { px = x, py = y; }},
        {"rows running backwards", panel(240, 320, 2, -480, false), 240, 320,
         [](int x, int y, int& px, int& py) { px = x, py = y; }},
        {"pixels in columns", panel(240, 320, 640, 2, false), 240, 320,
         [](int x, int y, int& px, int& py) { px = x, py = y; }},
        {"480 x 640, landscape game", panel(480, 640, 2, 960, false), 640, 480,
         [](int x, int y, int& px, int& py) { px = y, py = 639 - x; }},
        {"480 x 640, portrait game", panel(480, 640, 2, 960, false), 480, 640,
         [](int x, int y, int& px, int& py) { px = x, py = y; }},
        // A display wider than tall shows a landscape game as it stands.
        {"landscape display, landscape game", panel(320, 240, 2, 640, false), 320, 240,
         [](int x, int y, int& px, int& py) { px = x, py = y; }},
        {"landscape display, portrait game", panel(320, 240, 2, 640, false), 240, 320,
         [](int x, int y, int& px, int& py) { px = 319 - y, py = x; }},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        UsePanel(c.panel);
        Load();
        const bool landscapeGame = c.w > c.h;
        // Open is always asked for 320 × 240 or 240 × 320. The 480 × 640 panels still end up with
        // buffers of their own size, which is why the case checks c.w and c.h.
        gWinCeDisplay.Open(0, static_cast<std::uint16_t>(landscapeGame ? 320 : 240),
                           static_cast<std::uint16_t>(landscapeGame ? 240 : 320), landscapeGame);
        ASSERT_TRUE(gWinCeDisplay.HasBuffers());
        ASSERT_EQ(gWinCeDisplay.width, c.w);
        ASSERT_EQ(gWinCeDisplay.height, c.h);
        FillPattern();
        const long frames = wcehost::LastFrameNumber();
        gWinCeDisplay.Flip();
        EXPECT_EQ(wcehost::LastFrameNumber(), frames + 1);
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                int px = 0, py = 0;
                c.place(x, y, px, py);
                // Every wrong pixel is counted, but only the first three are reported.
                if (Panel16(px, py) != Pattern(x, y) && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " not at " << px << "," << py;
            }
        EXPECT_EQ(wrong, 0);
        if (c.panel.yPitch == 512) {
            // The 32 bytes between a row's end and the next row stay.
            const std::uint8_t* zero = wcehost::PanelPixelZero();
            // A row of 240 pixels at 2 bytes each ends at byte 480, so bytes 480 to 511 must keep
            // their zeros.
            EXPECT_EQ(std::count(zero + 480, zero + 512, 0), 32);
        }
        gWinCeDisplay.ReleaseBuffers();
        FreeShellLibraries(window_);
    }
}

TEST_F(Display, TheH38QuirkWritesNowhereButTheDisplay) {
    // The device that once took a fixed address gets the ordinary copy on the
    // address its display gave.
    wcehost::Device().oemInfo = "Plok Device H38 v2";
    gWinCeDisplay.Open(0, 240, 320, 0);
    ASSERT_TRUE(gWinCeDisplay.HasBuffers());
    // The OEM string containing H38 sets the h38 flag. Checking two opposite pixels confirms the
    // copy reached the panel address the device gave.
    EXPECT_EQ(gWinCeDisplay.h38, 1);
    FillPattern();
    gWinCeDisplay.Flip();
    EXPECT_EQ(Panel16(239, 319), Pattern(239, 319));
    EXPECT_EQ(Panel16(5, 7), Pattern(5, 7));
    wcehost::Device().oemInfo = "Plok Pocket PC";
    gWinCeDisplay.Open(0, 240, 320, 0);
    // Reopening on another OEM string clears the flag again.
    EXPECT_EQ(gWinCeDisplay.h38, 0);
}

TEST_F(Display, EightBitDisplaysGetThePaletteAndItsIndices) {
    wcehost::Panel p;
    p.width = 480;  // not the fixed size: the general copy
    p.height = 640;
    p.bitsPerPixel = 8;
    p.xPitch = 1;
    p.yPitch = 480;
    p.rawFrameBuffer = false;
    UsePanel(p);
    Load();
    gWinCeDisplay.Open(0, 480, 640, 0);
    ASSERT_TRUE(gWinCeDisplay.HasBuffers());
    const auto& palette = wcehost::ScreenPalette();
    ASSERT_EQ(palette.size(), 256u);
    EXPECT_EQ(palette[0x7F].peRed, 0xC0);
    EXPECT_EQ(palette[0x7F].peGreen, 0xE0);
    EXPECT_EQ(palette[0x7F].peBlue, 0xC0);
    // The back buffer is zeroed so every pixel past the six colours has a known value.
    std::fill(gWinCeDisplay.backBuffer, gWinCeDisplay.backBuffer + 480 * 640, 0);
    const std::uint16_t colours[] = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410, 0x0000};
    for (int i = 0; i < 6; ++i) gWinCeDisplay.backBuffer[i] = colours[i];
    gWinCeDisplay.Flip();
    const std::uint8_t* panel = wcehost::PanelPixelZero();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(panel[i], PaletteIndex332(colours[i]));
        // The palette shows each colour's high bits.
        const std::uint16_t c = colours[i];
        // Each palette entry holds the colour's top two red bits, three green bits and top two
        // blue bits. For 0xF800, (c >> 14) & 3 = 3 is red, while green and blue are 0.
        EXPECT_EQ(palette[panel[i]].peRed >> 6, (c >> 14) & 3);
        EXPECT_EQ(palette[panel[i]].peGreen >> 5, (c >> 8) & 7);
        EXPECT_EQ(palette[panel[i]].peBlue >> 6, (c >> 3) & 3);
    }
    EXPECT_EQ(panel[6], 0) << "one byte a pixel, no more";
}

TEST_F(Display, TheGreyPathPacksTwoPixelsAByteAndOtherDepthsCopyNothing) {
    wcehost::Panel p;
    p.width = 320;  // the grey display is natively wide
    p.height = 240;
    p.bitsPerPixel = 4;
    // With 4 bits a pixel, a 320-pixel row takes 160 bytes. Two pixels share a byte, and the left
    // one goes in the high nibble.
    p.xPitch = 0;
    p.yPitch = 160;
    p.rawFrameBuffer = false;
    UsePanel(p);
    Load();
    gWinCeDisplay.Open(0, 240, 320, 0);
    ASSERT_TRUE(gWinCeDisplay.HasBuffers());
    std::fill(gWinCeDisplay.backBuffer, gWinCeDisplay.backBuffer + 240 * 320, 0);
    gWinCeDisplay.backBuffer[319 * 240 + 0] = 0xFFFF;  // source column 0, bottom row: grey 15
    gWinCeDisplay.backBuffer[318 * 240 + 0] = 0x8410;  // grey (16 + 32 + 16) >> 3 = 8
    gWinCeDisplay.backBuffer[0 * 240 + 5] = 0xFFFF;    // column 5, top row: row 5's last pixel
    gWinCeDisplay.Flip();
    const std::uint8_t* panel = wcehost::PanelPixelZero();
    // The game is turned onto the wide panel: source (x, y) lands at panel (319 - y, x). Source
    // rows 319 and 318 of column 0 fill panel byte 0 as 0xF and 0x8, giving 0xF8. Source (5, 0)
    // becomes the low nibble of row 5's last byte.
    EXPECT_EQ(panel[0], 0xF8);
    EXPECT_EQ(panel[5 * 160 + 159], 0x0F);
    // Every byte except those two stays zero.
    EXPECT_EQ(std::count(panel, panel + 160 * 240, 0), 160 * 240 - 2);
    gWinCeDisplay.ReleaseBuffers();

    // A depth the copy does not know: nothing is written, once logged.
    p.bitsPerPixel = 24;
    p.xPitch = 3;
    // The 24-bit panel has 3 bytes per pixel and 320 × 3 = 960 bytes per row.
    p.yPitch = 960;
    UsePanel(p);
    gWinCeDisplay.Open(0, 320, 240, 1);
    ASSERT_TRUE(gWinCeDisplay.HasBuffers());
    FillPattern();
    gWinCeDisplay.Flip();
    gWinCeDisplay.Flip();
    const std::uint8_t* wide = wcehost::PanelPixelZero();
    EXPECT_EQ(std::count(wide, wide + 960 * 240, 0), 960 * 240);
    const auto log = Log();
    // The message is logged once even though Flip was called twice.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Display depth not supported:"), 1);
}

TEST_F(Display, WritersAndTheBlendModeClamp) {
    Load();
    gWinCeDisplay.Open(0, 320, 240, 1);
    struct Case {
        std::int16_t value;
        int stored;
        ScreenDevice::PixelWriter writer;
    };
    // Positive values select the adding writer and negative ones the blending writer, both clamped
    // to ±255; zero selects plain writing.
    for (const Case c : {Case{300, 255, &ScreenDevice::WritePixelAdd}, Case{-300, -255, &ScreenDevice::WritePixelBlend},
                         Case{0, 0, &ScreenDevice::WritePixelPlain}, Case{1, 1, &ScreenDevice::WritePixelAdd}}) {
        gWinCeDisplay.SetBlendMode(c.value);
        EXPECT_EQ(gWinCeDisplay.blendValue, c.stored) << c.value;
        EXPECT_EQ(gWinCeDisplay.pixelWriter, c.writer) << c.value;
    }
    // Adding white to white at 255 stays white; mixing at -255 keeps almost
    // all of the source.
    gWinCeDisplay.SetBlendMode(255);
    std::uint16_t p = 0xFFFF;
    gWinCeDisplay.WritePixel(&p, 0xFFFF);
    EXPECT_EQ(p, 0xFFFF);
    gWinCeDisplay.SetBlendMode(-255);
    p = 0x0000;
    gWinCeDisplay.WritePixel(&p, 0xF800);
    // Blending 0xF800 onto black at -255 takes red from 31 to 30 (0xF000 >> 11 = 30), while green
    // and blue stay 0.
    EXPECT_EQ(p, 0xF000);
    // The flip returns to plain drawing.
    gWinCeDisplay.Flip();
    EXPECT_EQ(gWinCeDisplay.blendValue, 0);
    EXPECT_EQ(gWinCeDisplay.pixelWriter, &ScreenDevice::WritePixelPlain);
}

TEST_F(Display, RectanglesAndLines) {
    Load();
    gWinCeDisplay.Open(0, 320, 240, 1);
    auto at = [](int x, int y) { return gWinCeDisplay.backBuffer[y * 320 + x]; };
    auto count = [](std::uint16_t colour) {
        return std::count(gWinCeDisplay.backBuffer, gWinCeDisplay.backBuffer + 320 * 240, colour);
    };
    // A negative width reaches back from x: x -5..4, clipped to 0..4.
    gWinCeDisplay.ClearBackBuffer();
    gWinCeDisplay.FillRect(5, 0, -10, 1, 0x1234);
    EXPECT_EQ(count(0x1234), 5);
    EXPECT_EQ(at(4, 0), 0x1234);
    EXPECT_EQ(at(5, 0), 0);
    // The viewport offsets and cuts rectangles but only offsets lines.
    gWinCeDisplay.ClearBackBuffer();
    gWinCeDisplay.SetViewport(10, 20, 30, 40);
    gWinCeDisplay.FillRect(25, 0, 100, 100, 0x1111);
    // The viewport starts at (10, 20) and is 30 × 40. The rectangle from x = 25 keeps 5 columns
    // (25 to 29) and 40 rows, giving 200 pixels.
    EXPECT_EQ(count(0x1111), 5 * 40);
    EXPECT_EQ(at(35, 20), 0x1111);
    // The line is shifted by the origin to run from 10 to 110 on row 20, with all 101 points drawn
    // beyond the viewport's 30 columns.
    gWinCeDisplay.PlotLine(0, 0, 100, 0, 0x2222);
    EXPECT_EQ(count(0x2222), 101);
    EXPECT_EQ(at(110, 20), 0x2222);
    gWinCeDisplay.SetViewport(-5, -5, 0, 10);
    EXPECT_EQ(gWinCeDisplay.clipWidth, 320) << "a size below 1: the whole buffer";
    gWinCeDisplay.SetViewport(-5, -5, 400, 10);
    // The negative origin is clamped to 0, and a width of 400 is more than the 320-column buffer,
    // so the clip falls back to the whole width.
    EXPECT_EQ(gWinCeDisplay.originX, 0);
    EXPECT_EQ(gWinCeDisplay.clipWidth, 320);
    // The Bresenham steps of (0, 0) to (3, 1).
    gWinCeDisplay.SetViewport(0, 0, 0, 0);
    gWinCeDisplay.ClearBackBuffer();
    gWinCeDisplay.PlotLine(0, 0, 3, 1, 0x3333);
    EXPECT_EQ(count(0x3333), 4);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {2, 1}, {3, 1}}) EXPECT_EQ(at(x, y), 0x3333) << x << "," << y;
    // Points off the buffer are skipped, one on it is drawn.
    gWinCeDisplay.PlotLine(319, 239, 400, 239, 0x4444);
    EXPECT_EQ(count(0x4444), 1);
}

}  // namespace
