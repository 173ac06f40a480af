// The display: the register sequences of open, flip and shutdown, the blend
// value and its pixel writers, lines, rectangles and the small operations.
#include "platform/gp2x/gp2x_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/gp2x/gp2x_chip.h"
#include "host/gp2x/gp2x_presentation.h"
#include "platform/gp2x/mmsp2_registers.h"
#include "softrender/render_context.h"
#include "tests/platform_gp2x/io_trace.h"
#include "tests/platform_gp2x/simulated_machine.h"

namespace {

using namespace iotrace;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// These are the physical addresses of the two frame buffers. After opening, kFirst is shown and
// kSecond is drawn into, and each Flip exchanges their roles.
constexpr std::uint32_t kFirst = 0x03101000;
constexpr std::uint32_t kSecond = 0x03381000;

// Presets a chip register the way the firmware left it before the program.
void PresetRegister(std::uint32_t offset, std::uint16_t value) {
    // The chip register block at physical 0xC0000000 is mapped through the simulated /dev/mem, the
    // 16-bit value is written at the given offset, and the device is closed again.
    int mem = gp2xhost::OpenDevice("/dev/mem", O_RDWR);
    auto* block = static_cast<std::uint8_t*>(gp2xhost::MapPhysical(mem, 0x10000, 0xC0000000));
    gp2xhost::IoWrite16(block + offset, value);
    gp2xhost::CloseDevice(mem);
}

using Pixels = std::set<std::pair<int, int>>;

// Every test of this fixture starts with the display open. Tests that must see the opening itself
// use SimulatedMachineTest directly.
class DisplayTest : public SimulatedMachineTest {
protected:
    void SetUp() override {
        SimulatedMachineTest::SetUp();
        OpenDisplay();
    }
    std::uint16_t& Back(int x, int y) { return gDisplay.backBuffer[y * 320 + x]; }
    // The pixels of the back buffer that differ from background.
    Pixels Drawn(std::uint16_t background = 0) {
        Pixels out;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (Back(x, y) != background) out.insert({x, y});
        return out;
    }
    void FillBack(std::uint16_t colour) {
        for (int i = 0; i < 320 * 240; ++i) gDisplay.backBuffer[i] = colour;
    }
};

// This test uses the base fixture so that the display is still closed when the trace starts. The
// preset register values show up as what the opening's first reads return.
TEST_F(SimulatedMachineTest, OpenProgramsTheHardwareInOrder) {
    PresetRegister(0x0904, 0x1234);
    PresetRegister(0x090A, 0x5678);
    std::uint16_t* second = PixelsAt(kSecond);
    for (int i = 0; i < 320 * 240; ++i) second[i] = 0xBEEF;
    gp2xhost::StartIoTrace();
    std::string log = OpenDisplay();
    std::vector<gp2xhost::IoAccess> trace = gp2xhost::TakeIoTrace();

    // Only(trace, 'C') keeps just the chip accesses. Register 0x0904 is read back and written as
    // 0x1634, which is 0x1234 with 0x0400 added. The 0x0910 write is the same word
    // SetCpuClock(239) writes in CpuClock. The 0x2912 and 0x2914 pairs carry the low and high
    // halves of kFirst, and each value written is read back and copied to its partner register.
    EXPECT_EQ(Only(trace, 'C'),
              (std::vector<gp2xhost::IoAccess>{
                  ChipRead(0x0904, 0x1234), ChipRead(0x090A, 0x5678), ChipWrite(0x090A, 0xFFFF),
                  ChipRead(0x0904, 0x1234), ChipWrite(0x0904, 0x1634), ChipWrite(0x0910, 0x5904),
                  ChipWrite(0x2912, 0x1000), ChipRead(0x2912, 0x1000), ChipWrite(0x290E, 0x1000),
                  ChipWrite(0x2914, 0x0310), ChipRead(0x2914, 0x0310), ChipWrite(0x2910, 0x0310)}));
    // The start-up operation (no completion of its own), then the clear.
    std::vector<gp2xhost::IoAccess> blitter = {BlitWrite(0x00, 0x60),       BlitWrite(0x04, 0x03101000),
                                               BlitWrite(0x0C, 0x100),      BlitWrite(0x20, 0),
                                               BlitWrite(0x2C, 0x00010008), BlitWrite(0x30, 0x3AA),
                                               BlitWrite(0x34, 1),          BlitRead(0x34, 1),
                                               BlitRead(0x34, 0)};
    // After the start-up operation comes the clear of the back buffer, with the same words as
    // BlitterClear in the blitter tests.
    for (const auto& a : OperationTrace({BlitWrite(0x04, kSecond), BlitWrite(0x00, 0x20), BlitWrite(0x08, 640),
                                         BlitWrite(0x20, 0x30), BlitWrite(0x24, 0), BlitWrite(0x28, 0),
                                         BlitWrite(0x2C, 0x00F00140), BlitWrite(0x30, 0x3F0)}))
        blitter.push_back(a);
    EXPECT_EQ(Only(trace, 'B'), blitter);

    char expected[256];
    // The opening prints three lines with the upper memory base, the blitter register block and
    // the back buffer's virtual address. The expected text is therefore built from the live
    // pointers.
    std::snprintf(expected, sizeof expected, "Got /dev/mem at %p\nGot blitter at: %p\nBackBuffer is %p (virtual)\n",
                  static_cast<void*>(UpperMemoryBase()),
                  static_cast<void*>(const_cast<std::uint32_t*>(gBlitterRegisters)),
                  static_cast<void*>(gDisplay.backBuffer));
    EXPECT_EQ(log, expected);

    // The first buffer is on screen, the second is drawn into and was cleared.
    EXPECT_EQ(gDisplay.frontBuffer, PixelsAt(kFirst));
    EXPECT_EQ(gDisplay.backBuffer, second);
    EXPECT_EQ(gFrontPhysical, kFirst);
    EXPECT_EQ(gBackPhysical, kSecond);
    EXPECT_EQ(gp2xhost::ShownFrameAddress(), kFirst);
    // The back buffer was preset to 0xBEEF before opening, so an all-zero result proves the
    // opening's clear actually ran.
    for (int i = 0; i < 320 * 240; ++i) ASSERT_EQ(second[i], 0) << i;
    EXPECT_EQ(gDisplay.width, 320);
    EXPECT_EQ(gDisplay.height, 240);
    EXPECT_EQ(gDisplay.clipWidth, 320);
    EXPECT_EQ(gDisplay.clipHeight, 240);
    EXPECT_EQ(gDisplay.rotate, 0);
    // The depth buffer is the first allocation; the renderer is bound to both.
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(gDisplay.depthBuffer), UpperMemoryBase());
    // The depth buffer takes 150 KiB, at 16 bits for each of the screen's pixels.
    EXPECT_EQ(GetUpperSize(gDisplay.depthBuffer), 150 * 1024);
    EXPECT_EQ(swr::gRenderContext.colourBuffer, gDisplay.backBuffer);
    EXPECT_EQ(swr::gRenderContext.depthBuffer, gDisplay.depthBuffer);
    EXPECT_EQ(swr::gRenderContext.pitch, 320);
    EXPECT_EQ(swr::gRenderContext.rasterizer.bufferHeight, 240);
}

// A blend mode set before the flip lets the checks below show that Flip resets it to plain
// writing.
TEST_F(DisplayTest, FlipShowsTheBackBufferAtTheVerticalBlank) {
    const long framesBefore = gp2xhost::LastFrameNumber();
    gDisplay.SetBlendMode(-100);
    gp2xhost::StartIoTrace();
    gDisplay.Flip();
    std::vector<gp2xhost::IoAccess> trace = gp2xhost::TakeIoTrace();

    // The blitter is idle first; then the edge of the vertical blank is awaited
    // (the bit seen low, then high) before the start address is written.
    ASSERT_FALSE(trace.empty());
    // The first access is a read of the blitter status returning 0: the flip waits for the blitter
    // to be idle before anything else.
    EXPECT_EQ(trace.front(), BlitRead(0x34, 0));
    std::vector<gp2xhost::IoAccess> chip = Only(trace, 'C');
    ASSERT_GE(chip.size(), 4u);
    // The last two chip writes carry the low and high halves of kSecond, the buffer that was being
    // drawn into.
    std::vector<gp2xhost::IoAccess> writes(chip.end() - 2, chip.end());
    EXPECT_EQ(writes, (std::vector<gp2xhost::IoAccess>{ChipWrite(0x2912, 0x1000), ChipWrite(0x2914, 0x0338)}));
    bool sawLow = false;
    // Every chip access before those writes is a read of 0x1182. At least one read has bit 0x10
    // clear, and the read just before the writes has it set, so the flip waits for the bit's
    // rising edge.
    for (auto it = chip.begin(); it != chip.end() - 2; ++it) {
        EXPECT_EQ(*it, ChipRead(0x1182, it->value)) << "only the blank is read";
        if (!(it->value & 0x10)) sawLow = true;
    }
    EXPECT_TRUE(sawLow);
    EXPECT_TRUE((chip.end() - 3)->value & 0x10) << "written right after the blank began";

    EXPECT_EQ(gp2xhost::ShownFrameAddress(), kSecond);
    EXPECT_EQ(gp2xhost::LastFrameNumber(), framesBefore + 1);
    EXPECT_EQ(gDisplay.frontBuffer, PixelsAt(kSecond));
    EXPECT_EQ(gDisplay.backBuffer, PixelsAt(kFirst));
    EXPECT_EQ(gBackPhysical, kFirst);
    // Flip points the renderer at the new back buffer, keeping the same depth buffer.
    EXPECT_EQ(swr::gRenderContext.colourBuffer, gDisplay.backBuffer);
    EXPECT_EQ(swr::gRenderContext.depthBuffer, gDisplay.depthBuffer);
    EXPECT_EQ(gDisplay.blendValue, 0);
    EXPECT_TRUE(gDisplay.pixelWriter == &Gp2xDisplay::WritePixelPlain);

    gDisplay.Flip();
    EXPECT_EQ(gp2xhost::ShownFrameAddress(), kFirst);
    EXPECT_EQ(gDisplay.backBuffer, PixelsAt(kSecond));

    // The operations the engine does not use.
    gDisplay.Flip();
    // The third flip left kSecond on screen, so ShowFirstBuffer has something to change. Calling
    // it again counts no further frame.
    gDisplay.ShowFirstBuffer();
    EXPECT_EQ(gp2xhost::ShownFrameAddress(), kFirst);
    const long shown = gp2xhost::LastFrameNumber();
    gDisplay.ShowFirstBuffer();  // already in front: nothing
    EXPECT_EQ(gp2xhost::LastFrameNumber(), shown);
    std::uint16_t* renderTarget = swr::gRenderContext.colourBuffer;
    // FlipWithoutRebind shows the other buffer but leaves the render context writing where it was.
    gDisplay.FlipWithoutRebind();
    EXPECT_EQ(gp2xhost::ShownFrameAddress(), kSecond);
    EXPECT_EQ(swr::gRenderContext.colourBuffer, renderTarget);
}

// The registers are preset before this reopening, so the values saved at open are distinct.
// Shutdown must then write them back.
TEST_F(DisplayTest, ShutdownPutsTheRegistersBack) {
    PowerOn({});
    PresetRegister(0x0904, 0x0001);
    PresetRegister(0x090A, 0x0002);
    OpenDisplay();
    gp2xhost::StartIoTrace();
    CaptureStdout();
    gDisplay.Shutdown();
    EXPECT_EQ(GetCapturedStdout(), "Cleaning up...");
    std::vector<gp2xhost::IoAccess> trace = gp2xhost::TakeIoTrace();
    // Shutdown restores 0x0904 and 0x090A to their saved values and waits for the blitter to be
    // idle. It then writes 0x4904 to 0x0910, the same word SetCpuClock(200) writes.
    EXPECT_EQ(trace, (std::vector<gp2xhost::IoAccess>{ChipWrite(0x0904, 0x0001), ChipWrite(0x090A, 0x0002),
                                                       BlitRead(0x34, 0), ChipWrite(0x0910, 0x4904)}));
    EXPECT_EQ(gDisplay.depthBuffer, nullptr);
    EXPECT_EQ(gDisplay.backBuffer, nullptr);
    // A zero first entry in the upper block table means the depth buffer's allocation was freed.
    EXPECT_EQ(UpperBlockTable[0], 0) << "the depth buffer went back";
    EXPECT_EQ(UpperMemoryBase(), nullptr);
    EXPECT_EQ(gp2xhost::MachineActivity().back(), "close /dev/mem");

    // Once shut, or never opened, nothing happens.
    gp2xhost::StartIoTrace();
    CaptureStdout();
    gDisplay.Shutdown();
    gDisplay.Flip();
    gDisplay.ClearBackBuffer();
    gDisplay.FillRect(0, 0, 10, 10, 0xFFFF);
    gDisplay.PlotLine(0, 0, 10, 10, 0xFFFF);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_TRUE(gp2xhost::TakeIoTrace().empty());
}

TEST_F(DisplayTest, ReopeningReplacesTheDepthBuffer) {
    std::uint16_t* depth = gDisplay.depthBuffer;
    OpenDisplay();
    // Opening again frees the old depth buffer before allocating the new one, so first fit hands
    // back the same address.
    EXPECT_EQ(gDisplay.depthBuffer, depth) << "freed and taken again: first fit";
    EXPECT_EQ(UpperBlockTable[150], 0) << "no second depth buffer behind the first";
    CaptureStdout();
    // The open log goes to stdout, so it is captured and discarded. The final argument 1 sets the
    // rotation flag.
    gDisplay.Open(0, 320, 240, 1);
    GetCapturedStdout();
    int w = 0, h = 0;
    gDisplay.QuerySize(w, h);
    EXPECT_EQ(w, 240) << "the rotation flag exchanges the sizes";
    EXPECT_EQ(h, 320);
}

// The frame buffers, the blitter's rows and the display are 320 x 240: any
// other size asked for opens that screen, and the context is told so.
TEST_F(DisplayTest, EverySizeOpensTheWholeScreen) {
    // The list includes larger, smaller, almost-right, zero and negative sizes. All of them must
    // come out as 320 x 240.
    const std::pair<int, int> asked[] = {{800, 600}, {640, 480}, {400, 200}, {200, 100}, {319, 241}, {0, 0}, {-1, -1}};
    for (auto [askedW, askedH] : asked) {
        SCOPED_TRACE(std::to_string(askedW) + " x " + std::to_string(askedH));
        int w = askedW, h = askedH;
        CaptureStdout();
        // OpenForContext writes the size it actually opened back into w and h.
        ASSERT_TRUE(gDisplay.OpenForContext(w, h));
        GetCapturedStdout();
        EXPECT_EQ(w, 320);
        EXPECT_EQ(h, 240);
        EXPECT_EQ(gDisplay.width, 320);
        EXPECT_EQ(gDisplay.height, 240);
        EXPECT_EQ(gDisplay.clipWidth, 320);
        EXPECT_EQ(gDisplay.clipHeight, 240);
        EXPECT_EQ(GetUpperSize(gDisplay.depthBuffer), 150 * 1024);
        EXPECT_EQ(swr::gRenderContext.pitch, 320);
        EXPECT_EQ(swr::gRenderContext.rasterizer.bufferHeight, 240);
        // A point drawn in software and a fill by the blitter share the rows
        // the display shows.
        FillBack(0);
        gDisplay.PlotLine(300, 200, 300, 200, 0x1234);
        gDisplay.FillRect(300, 201, 1, 1, 0x5678);
        EXPECT_EQ(Drawn(), (Pixels{{300, 200}, {300, 201}}));
        EXPECT_EQ(Back(300, 200), 0x1234);
        EXPECT_EQ(Back(300, 201), 0x5678);
    }
}

TEST_F(SimulatedMachineTest, WithoutMemoryTheDisplayStaysClosed) {
    // With this power-on set, opening reports that memory could not be mapped. The display stays
    // closed and the log stops before the back buffer line.
    PowerOn({false, true, true, false});
    const long shown = gp2xhost::LastFrameNumber();
    CaptureStderr();
    std::string log = OpenDisplay();
    std::string err = GetCapturedStderr();
    EXPECT_FALSE(gDisplay.IsOpen());
    EXPECT_NE(err.find("could not be mapped"), std::string::npos);
    EXPECT_EQ(log.find("BackBuffer"), std::string::npos);
    EXPECT_EQ(gDisplay.backBuffer, nullptr);
    // On the unopened display these calls must neither draw nor show a frame.
    gDisplay.Flip();
    gDisplay.FillRect(0, 0, 10, 10, 1);
    gDisplay.PlotLine(0, 0, 10, 10, 1);
    gDisplay.ClearBackBuffer();
    EXPECT_EQ(gp2xhost::LastFrameNumber(), shown) << "nothing was shown";
}

// SetBlendMode clamps positive values to 255 and negative values to -255, with INT16_MIN ending at
// -255. Zero selects the plain writer, positive values the add writer and negative values the
// blend writer.
TEST_F(DisplayTest, BlendModeSelectsTheWriter) {
    const struct {
        std::int16_t value;
        int stored;
        Gp2xDisplay::PixelWriter writer;
    } cases[] = {
        {0, 0, &Gp2xDisplay::WritePixelPlain},      {5, 5, &Gp2xDisplay::WritePixelAdd},
        {300, 255, &Gp2xDisplay::WritePixelAdd},    {255, 255, &Gp2xDisplay::WritePixelAdd},
        {-1, -1, &Gp2xDisplay::WritePixelBlend},    {-256, -255, &Gp2xDisplay::WritePixelBlend},
        {-1000, -255, &Gp2xDisplay::WritePixelBlend}, {INT16_MIN, -255, &Gp2xDisplay::WritePixelBlend},
    };
    for (const auto& c : cases) {
        gDisplay.SetBlendMode(c.value);
        EXPECT_EQ(gDisplay.blendValue, c.stored) << c.value;
        EXPECT_TRUE(gDisplay.pixelWriter == c.writer) << c.value;
    }
}

// The add writer adds blend/256 of the source to each channel and saturates the channel, for
// example 8 + 16 * 128 / 256 = 16. A negative value n weights the source by -n/256 and the
// destination by the rest. For -255 on white: red 31 * 255 / 256 = 30 and green 63 * 255 / 256 =
// 62, giving 0xF7DE.
TEST_F(DisplayTest, PixelWriters) {
    const struct {
        int blend;
        std::uint16_t src, dst, result;
    } cases[] = {
        {0, 0x1234, 0xFFFF, 0x1234},
        {255, 0xF800, 0xF800, 0xF800},    // saturates, no carry into green
        {255, 0x07E0, 0x07E0, 0x07E0},
        {255, 0x001F, 0x001F, 0x001F},
        {128, 0x0010, 0x0008, 0x0010},    // 8 + 16 / 2
        {128, 0xF81F, 0x0000, 0x780F},
        {255, 0xF800, 0x780F, 0xF80F},
        {1, 0xFFFF, 0x0000, 0x0000},      // too little to reach a channel's bits
        {-128, 0xF800, 0x001F, 0x780F},   // half and half
        {-255, 0xFFFF, 0x0000, 0xF7DE},   // 255/256 of the source
        {-1, 0x0000, 0xFFFF, 0xF7DE},     // 255/256 of the destination
    };
    for (const auto& c : cases) {
        gDisplay.SetBlendMode(static_cast<std::int16_t>(c.blend));
        std::uint16_t pixel = c.dst;
        gDisplay.WritePixel(&pixel, c.src);
        EXPECT_EQ(pixel, c.result) << std::hex << c.blend << " " << c.src << " onto " << c.dst;
    }
}

// Lines are placed relative to the origin but cut only at the 320 x 240 screen. Extreme endpoints
// near INT_MIN or INT_MAX must draw only the on-screen part, or nothing at all.
TEST_F(DisplayTest, Lines) {
    const struct {
        const char* name;
        int ox, oy;
        int x1, y1, x2, y2;
        Pixels pixels;
    } cases[] = {
        {"one point", 0, 0, 7, 8, 7, 8, {{7, 8}}},
        {"diagonal (a tie is y-major)", 0, 0, 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"right to left", 0, 0, 5, 2, 0, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {"x-major slope", 0, 0, 0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {"y-major slope", 0, 0, 0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {"upward", 0, 0, 2, 3, 2, 0, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
        {"relative to the origin", 100, 50, 0, 0, 2, 0, {{100, 50}, {101, 50}, {102, 50}}},
        {"cut at the screen, not the clip", 0, 0, -3, 239, 2, 239, {{0, 239}, {1, 239}, {2, 239}}},
        {"right edge", 0, 0, 317, 5, 330, 5, {{317, 5}, {318, 5}, {319, 5}}},
        {"far off screen", 0, 0, INT_MIN, INT_MIN, INT_MAX, INT_MIN, {}},
        {"far below", 0, 0, -5, INT_MAX, 5, INT_MAX - 7, {}},
        {"long but crossing", 0, 0, -100000, 10, 3, 10, {{0, 10}, {1, 10}, {2, 10}, {3, 10}}},
    };
    for (const auto& c : cases) {
        FillBack(0);
        gDisplay.originX = c.ox;
        gDisplay.originY = c.oy;
        gDisplay.clipWidth = 2;  // lines ignore the clip rectangle
        gDisplay.clipHeight = 2;
        gDisplay.PlotLine(c.x1, c.y1, c.x2, c.y2, 0xFFFF);
        EXPECT_EQ(Drawn(), c.pixels) << c.name;
    }
    // Through the current writer.
    FillBack(0x0008);
    gDisplay.originX = gDisplay.originY = 0;
    gDisplay.SetBlendMode(128);
    gDisplay.PlotLine(0, 0, 1, 0, 0x0010);
    EXPECT_EQ(Back(0, 0), 0x0010);
    EXPECT_EQ(Back(1, 0), 0x0010);
    EXPECT_EQ(Back(2, 0), 0x0008);
}

struct Rect {
    int x, y, w, h;
};

// A negative width or height extends the rectangle back from x or y. The result is cut to the
// origin-relative clip rectangle and to the screen, including for extreme integer values.
TEST_F(DisplayTest, FilledRectangles) {
    const struct {
        const char* name;
        int ox, oy, clipW, clipH;
        Rect fill;
        Rect covered;  // w or h 0: nothing
    } cases[] = {
        {"plain", 0, 0, 320, 240, {10, 20, 30, 5}, {10, 20, 30, 5}},
        {"negative width", 0, 0, 320, 240, {20, 0, -10, 3}, {10, 0, 10, 3}},
        {"negative height", 0, 0, 320, 240, {0, 20, 2, -4}, {0, 16, 2, 4}},
        {"cut by the clip width", 0, 0, 100, 240, {90, 0, 50, 1}, {90, 0, 10, 1}},
        {"relative to the origin", 50, 60, 100, 100, {5, 5, 10, 10}, {55, 65, 10, 10}},
        {"left of the origin", 50, 60, 100, 100, {-10, -10, 20, 20}, {50, 60, 10, 10}},
        {"zero width", 0, 0, 320, 240, {5, 5, 0, 10}, {0, 0, 0, 0}},
        {"wholly left", 0, 0, 320, 240, {-30, 0, 10, 10}, {0, 0, 0, 0}},
        {"past the bottom", 0, 0, 320, 240, {300, 230, 50, 50}, {300, 230, 20, 10}},
        {"huge", 0, 0, 320, 240, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 0, 0}},
        {"huge positive", 0, 0, 320, 240, {INT_MAX - 5, 0, INT_MAX, 10}, {0, 0, 0, 0}},
        {"covering all", 0, 0, 320, 240, {INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX}, {0, 0, 320, 240}},
        // A clip rectangle reaching past the screen still stops at its edge.
        {"clip past the screen", 300, 200, 100, 100, {0, 0, 100, 100}, {300, 200, 20, 40}},
    };
    // Blend 0 fills through the blitter and blend 255 through the writer. Both paths must cover
    // exactly the same pixels.
    for (int blend : {0, 255}) {
        for (const auto& c : cases) {
            FillBack(0);
            gDisplay.originX = c.ox;
            gDisplay.originY = c.oy;
            gDisplay.clipWidth = c.clipW;
            gDisplay.clipHeight = c.clipH;
            gDisplay.SetBlendMode(static_cast<std::int16_t>(blend));
            gDisplay.FillRect(c.fill.x, c.fill.y, c.fill.w, c.fill.h, 0xF800);
            Pixels expected;
            for (int y = c.covered.y; y < c.covered.y + c.covered.h; ++y)
                for (int x = c.covered.x; x < c.covered.x + c.covered.w; ++x) expected.insert({x, y});
            EXPECT_EQ(Drawn(), expected) << c.name << " blend " << blend;
        }
    }
    // Nothing past the back buffer was touched.
    const std::uint16_t* after = gDisplay.backBuffer + 320 * 240;
    // The 640 pixels after the back buffer still read zero, so no fill wrote past its end.
    for (int i = 0; i < 640; ++i) ASSERT_EQ(after[i], 0) << i;
}

TEST_F(DisplayTest, PlainFillsGoToTheBlitterBlendedOnesThroughTheWriter) {
    FillBack(0x0008);
    gDisplay.SetBlendMode(0);
    // With a blend value of 0, the plain fill goes to the blitter whatever writer is stored.
    gDisplay.pixelWriter = &Gp2xDisplay::WritePixelAdd;  // ignored without a blend value
    const long run = gp2xhost::BlitterActivity().run;
    gDisplay.FillRect(0, 0, 4, 4, 0x0010);
    EXPECT_EQ(gp2xhost::BlitterActivity().run, run + 2) << "the fill and its completion";
    EXPECT_EQ(Back(3, 3), 0x0010);

    gDisplay.SetBlendMode(128);
    gDisplay.FillRect(10, 10, 2, 2, 0x0010);
    // The blended fill runs no further blitter operations and draws through the add writer
    // instead.
    EXPECT_EQ(gp2xhost::BlitterActivity().run, run + 2);
    EXPECT_EQ(Back(10, 10), 0x0010);  // 8 + 16/2
    EXPECT_EQ(Back(12, 10), 0x0008);

    // The unclipped fill still stops at the screen edge, and pixel 309 shows it began at x 310.
    // The blend is reset to 0 before the next step.
    gDisplay.FillRectUnclipped(310, 235, 100, 100, 0x001F);
    gDisplay.SetBlendMode(0);
    EXPECT_EQ(Back(319, 239), 0x001F);
    EXPECT_EQ(Back(309, 239), 0x0008);
    // ClearBackBuffer returns every pixel to zero.
    gDisplay.ClearBackBuffer();
    EXPECT_TRUE(Drawn().empty());
}

// A picture copy goes to the blitter; what it draws must be what the screen
// role's row copies draw (the program without a blitter copies rows).
TEST_F(DisplayTest, BlitterCopiesDrawWhatRowCopiesDraw) {
    // 37 pixels a row, so that every other row starts in the middle of a word.
    constexpr int kW = 37, kH = 11;
    constexpr std::uint16_t kKey = 0xF810;
    // The picture is allocated in upper memory so the blitter can reach it. Its row stride is kW *
    // 2 = 74 bytes.
    auto* picture = static_cast<std::uint16_t*>(UpperMalloc(kW * kH * 2));
    ASSERT_NE(picture, nullptr);
    for (int i = 0; i < kW * kH; ++i)
        picture[i] = i % 7 == 3 ? kKey : static_cast<std::uint16_t>((i * 40503u) ^ 0x5A5A);
    const struct {
        int sx, sy, dx, dy, w, h;
        std::int32_t key;
    } cases[] = {
        {0, 0, 0, 0, kW, kH, ScreenDevice::kNoKey},   {0, 0, 0, 0, kW, kH, kKey},
        {1, 2, 3, 4, 20, 5, ScreenDevice::kNoKey},    {1, 2, 3, 4, 20, 5, kKey},
        {3, 1, 300, 229, 17, 10, ScreenDevice::kNoKey}, {2, 0, 1, 1, 1, 1, kKey},
        {5, 5, 318, 0, 2, 6, kKey},
    };
    for (const auto& c : cases) {
        FillBack(0x1234);
        gDisplay.CopyRect(picture, kW * 2, c.sx, c.sy, c.dx, c.dy, c.w, c.h, c.key);
        const std::vector<std::uint16_t> blitted(gDisplay.backBuffer, gDisplay.backBuffer + 320 * 240);
        FillBack(0x1234);
        // The qualified call skips this class's blitter override and runs the base class's row
        // copy on the same setup.
        gDisplay.ScreenDevice::CopyRect(picture, kW * 2, c.sx, c.sy, c.dx, c.dy, c.w, c.h, c.key);
        // Every case must draw something, so that two identical results are not just two untouched
        // buffers.
        EXPECT_FALSE(Drawn(0x1234).empty()) << c.sx << "," << c.sy << " to " << c.dx << "," << c.dy;
        EXPECT_TRUE(std::equal(blitted.begin(), blitted.end(), gDisplay.backBuffer))
            << c.sx << "," << c.sy << " to " << c.dx << "," << c.dy << " key " << c.key;
    }
    UpperFree(picture);
}

// Each clock setting is a single write to 0x0910. The values for 239 and 200 are the ones the
// opening and the shutdown write.
TEST_F(DisplayTest, CpuClock) {
    const struct {
        unsigned mhz;
        std::uint16_t value;
    } cases[] = {{200, 0x4904}, {239, 0x5904}, {100, 0x2004}};
    for (const auto& c : cases) {
        gp2xhost::StartIoTrace();
        SetCpuClock(c.mhz);
        EXPECT_EQ(gp2xhost::TakeIoTrace(), (std::vector<gp2xhost::IoAccess>{ChipWrite(0x0910, c.value)})) << c.mhz;
    }
}

TEST_F(DisplayTest, RotatePicture) {
    gDisplay.width = 3;
    gDisplay.height = 2;
    std::uint16_t picture[6] = {1, 2, 3, 4, 5, 6};
    // The picture is turned in place by a quarter turn. The first result row, 3 and 6, is the last
    // source column read from top to bottom.
    gDisplay.RotatePicture(picture);
    const std::uint16_t expected[6] = {3, 6, 2, 5, 1, 4};  // now 2 wide and 3 tall
    for (int i = 0; i < 6; ++i) EXPECT_EQ(picture[i], expected[i]) << i;

    // 280 x 280 has the screen's width + height but not its area: four quarter
    // turns bring it back.
    gDisplay.width = gDisplay.height = 280;
    std::vector<std::uint16_t> square(280 * 280);
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = static_cast<std::uint16_t>(i * 7);
    std::vector<std::uint16_t> original = square;
    gDisplay.RotatePicture(square.data());
    // Source pixel (5, 9) ends up at (9, 274): the new x is the old y, and the new y is 279 minus
    // the old x.
    EXPECT_EQ(square[(280 - 1 - 5) * 280 + 9], original[9 * 280 + 5]);
    for (int i = 0; i < 3; ++i) gDisplay.RotatePicture(square.data());
    EXPECT_EQ(square, original);
    // gDisplay is shared by every test, so its real size is restored here.
    gDisplay.width = 320;
    gDisplay.height = 240;
}

}  // namespace
