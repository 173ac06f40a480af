// The handheld's screen device (see gp2x_display.h).
#include "platform/gp2x/gp2x_display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "host/gp2x/gp2x_machine.h"
#include "host/gp2x/gp2x_presentation.h"
#include "platform/gp2x/gp2x_blitter.h"
#include "platform/gp2x/mmsp2_registers.h"
#include "platform/gp2x/upper_memory.h"
#include "runtime/engine_log.h"
#include "runtime/error_state.h"
#include "softrender/render_context.h"

// The one screen object; Screen() hands it out as the generic ScreenDevice, so callers reach these
// bodies through the base type.
Gp2xDisplay gDisplay;

ScreenDevice& Screen() { return gDisplay; }

// Null until Open maps the register and blitter blocks; SetCpuClock checks gChipRegisters and does
// nothing while it is unmapped.
volatile std::uint16_t* gChipRegisters = nullptr;
volatile std::uint32_t* gBlitterRegisters = nullptr;
// The starting values match what Open sets: the second buffer is drawn into and the first is
// shown. FlipWithoutRebind swaps them together with the virtual pointers.
std::uint32_t gBackPhysical = 0x03381000;
std::uint32_t gFrontPhysical = 0x03101000;

namespace {

constexpr std::uint32_t kFirstBufferPhysical = 0x03101000;
constexpr std::uint32_t kSecondBufferPhysical = 0x03381000;
// 0x25800 is 153600 bytes, one 16-bit pixel for each of 320 x 240.
constexpr std::size_t kFrameBufferBytes = 0x25800;  // 320 x 240 x 2
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;

// Registers of the chip that the display programs.
constexpr std::uint32_t kRegister0904 = 0x0904;
constexpr std::uint32_t kRegister090A = 0x090A;
constexpr std::uint32_t kCpuClockRegister = 0x0910;
constexpr std::uint32_t kVerticalBlankRegister = 0x1182;
constexpr std::uint16_t kVerticalBlankBit = 0x10;
constexpr std::uint32_t kFirstStartLow = 0x290E;
constexpr std::uint32_t kFirstStartHigh = 0x2910;
constexpr std::uint32_t kStartLow = 0x2912;
constexpr std::uint32_t kStartHigh = 0x2914;

// Read by Open before it changes the two registers, and written back by Shutdown.
std::uint16_t g_saved0904 = 0;
std::uint16_t g_saved090A = 0;
// The second frame buffer is mapped once per process and kept.
std::uint16_t* g_secondBuffer = nullptr;
// The rotation scratch: one screen of pixels.
std::uint16_t g_rotationScratch[kScreenWidth * kScreenHeight];

template <typename T>
T* MapBlock(std::size_t length, std::uint32_t physical) {
    return static_cast<T*>(gp2xhost::MapPhysical(UpperMemoryDevice(), length, physical));
}

// If a blank is already under way, it first waits for that blank to end and then for the next to
// begin. The caller therefore acts at the start of a full blank and not in the last moments of
// one.
void WaitForVerticalBlank() {
    if (ReadChipRegister(kVerticalBlankRegister) & kVerticalBlankBit) {
        while (ReadChipRegister(kVerticalBlankRegister) & kVerticalBlankBit) {
        }
    }
    while (!(ReadChipRegister(kVerticalBlankRegister) & kVerticalBlankBit)) {
    }
}

void DisplayFailed(const char* what) { std::fprintf(stderr, "display: %s could not be mapped\n", what); }

}  // namespace

Gp2xDisplay::~Gp2xDisplay() { Shutdown(); }

// Open may run again: a depth buffer left by an earlier Open is freed first. opened_ stays false
// until everything is mapped, so after any early return Flip, ClearBackBuffer, FillRect and
// Shutdown do nothing.
void Gp2xDisplay::Open(int opaqueValue, int, int, std::uint8_t rotateFlag) {
    InitUpperMemory();
    if (depthBuffer) {
        UpperFree(depthBuffer);
        depthBuffer = nullptr;
    }
    backBuffer = nullptr;
    opaque = opaqueValue;
    rotate = rotateFlag;
    // The frame buffers, the blitter's row stride and its clear are made for
    // 320 x 240 and the display shows that much: a larger screen would draw
    // past the buffers, a smaller one would lay its rows out narrower than the
    // blitter and the display read them.  Every size asked for gets the whole
    // screen.
    width = kScreenWidth;
    height = kScreenHeight;
    clipWidth = width;
    clipHeight = height;
    originX = originY = 0;
    frontBuffer = nullptr;
    opened_ = false;
    if (!UpperMemoryBase()) return DisplayFailed("upper memory");

    // Both blocks are mapped through the upper-memory device, which is why UpperMemoryBase must
    // succeed first.
    gChipRegisters = MapBlock<volatile std::uint16_t>(0x10000, 0xC0000000);
    gBlitterRegisters = MapBlock<volatile std::uint32_t>(0x100, 0xE0020000);
    if (!gChipRegisters || !gBlitterRegisters) return DisplayFailed("the register block");
    LogFormat("Got blitter at: %p\n", static_cast<void*>(const_cast<std::uint32_t*>(gBlitterRegisters)));

    g_saved0904 = ReadChipRegister(kRegister0904);
    g_saved090A = ReadChipRegister(kRegister090A);
    WriteChipRegister(kRegister090A, 0xFFFF);
    WriteChipRegister(kRegister0904, static_cast<std::uint16_t>(ReadChipRegister(kRegister0904) | 0x0400));

    frontBuffer = MapBlock<std::uint16_t>(kFrameBufferBytes, kFirstBufferPhysical);
    // The second buffer is mapped only on the first Open; later Opens reuse the same mapping.
    if (!g_secondBuffer) g_secondBuffer = MapBlock<std::uint16_t>(kFrameBufferBytes, kSecondBufferPhysical);
    if (!frontBuffer || !g_secondBuffer) return DisplayFailed("a frame buffer");

    WriteChipRegister(kCpuClockRegister, 0x5904);
    // Show the first buffer through both start-address pairs.
    WriteChipRegister(kStartLow, 0x1000);
    WriteChipRegister(kFirstStartLow, ReadChipRegister(kStartLow));
    WriteChipRegister(kStartHigh, 0x0310);
    WriteChipRegister(kFirstStartHigh, ReadChipRegister(kStartHigh));
    gBackPhysical = kSecondBufferPhysical;
    gFrontPhysical = kFirstBufferPhysical;

    BlitterStartUp();
    backBuffer = g_secondBuffer;
    // This is set before ClearBackBuffer, because the clear does nothing while opened_ is false.
    opened_ = true;
    ClearBackBuffer();
    LogFormat("BackBuffer is %p (virtual)\n", static_cast<void*>(backBuffer));

    // One 16-bit depth value per pixel: 320 * 240 * 2 = 153600 bytes.
    depthBuffer = static_cast<std::uint16_t*>(UpperMalloc(static_cast<std::uint32_t>(width * height * 2)));
    swr::BindRenderTarget(backBuffer, depthBuffer, width, height);
    // A frame limit or the window's close button ends the program as the exit
    // combination does.
    gp2xhost::SetProgramEndHandler(&RaiseErrorAndEnd);
}

bool Gp2xDisplay::OpenForContext(int& w, int& h) {
    Open(0, w, h, 0);
    w = width;
    h = height;
    return opened_;
}

// The physical and virtual pointers are swapped as a pair, so the blitter and the CPU keep drawing
// into the same buffer. The wait for the blitter comes first so that its work on the buffer about
// to be shown is finished before the start address points to it.
void Gp2xDisplay::FlipWithoutRebind() {
    if (!opened_) return;
    std::swap(gBackPhysical, gFrontPhysical);
    std::swap(backBuffer, frontBuffer);
    BlitterWaitIdle();
    WaitForVerticalBlank();
    WriteChipRegister(kStartLow, static_cast<std::uint16_t>(gFrontPhysical & 0xFFFFu));
    WriteChipRegister(kStartHigh, static_cast<std::uint16_t>(gFrontPhysical >> 16));
}

void Gp2xDisplay::Flip() {
    if (!opened_) return;
    FlipWithoutRebind();
    // The renderer is pointed at the new back buffer. The blend state is reset so that each frame
    // starts with plain writes.
    swr::SetRenderBuffers(backBuffer, depthBuffer);
    pixelWriter = &ScreenDevice::WritePixelPlain;
    blendValue = 0;
}

void Gp2xDisplay::ShowFirstBuffer() {
    // One flip is enough because there are only two buffers.
    if (gFrontPhysical != kFirstBufferPhysical) FlipWithoutRebind();
}

void Gp2xDisplay::ClearBackBuffer() {
    if (opened_) BlitterClear();
}

void Gp2xDisplay::FillRect(int x, int y, int w, int h, std::uint16_t colour) {
    int left = 0, top = 0, columns = 0, rows = 0;
    // Nothing is drawn if the display is closed or ClipFill reports nothing left. Only plain fills
    // can go to the blitter; a blend needs each destination pixel read.
    if (!opened_ || !ClipFill(x, y, w, h, left, top, columns, rows)) return;
    if (blendValue == 0)
        BlitterFill(left, top, columns, rows, colour);
    else
        FillThroughWriter(left, top, columns, rows, colour);
}

// The blitter reads the source by physical address, which UpperToPhysical derives. kNoKey selects
// the plain copy, and any other key is passed on as its low 16 bits.
void Gp2xDisplay::CopyRect(const std::uint16_t* pixels, int pitchBytes, int sx, int sy, int dx, int dy, int w, int h,
                           std::int32_t key) {
    if (!pixels) return;
    if (key == kNoKey)
        BlitterCopy(UpperToPhysical(pixels), sx, sy, pitchBytes, dx, dy, w, h);
    else
        BlitterCopyKeyed(UpperToPhysical(pixels), sx, sy, pitchBytes, dx, dy, w, h, static_cast<std::uint16_t>(key));
}

void Gp2xDisplay::FillRectUnclipped(int x, int y, int w, int h, std::uint16_t colour) {
    if (!opened_) return;
    // No origin and no clip rectangle, but never past the screen's edges.
    std::int64_t left = std::max(x, 0), top = std::max(y, 0);
    // Done in 64 bits so x + w cannot overflow. For example, x = -10 and w = 30 give left 0 and
    // right 20, and x = 300 and w = 50 give columns 300 to 319.
    std::int64_t right = std::min<std::int64_t>(static_cast<std::int64_t>(x) + w, width);
    std::int64_t bottom = std::min<std::int64_t>(static_cast<std::int64_t>(y) + h, height);
    if (right <= left || bottom <= top) return;
    BlitterFill(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                static_cast<int>(bottom - top), colour);
}

void Gp2xDisplay::QuerySize(int& w, int& h) const {
    // With rotate set, 320 x 240 reads as 240 x 320.
    w = rotate ? height : width;
    h = rotate ? width : height;
}

// Source pixel (x, y) goes to index (width-1-x)*height + y, so the result has height-wide rows.
// For 320 x 240, pixel (0, 0) lands at row 319, column 0, the bottom-left corner. A copy is needed
// because writing in place would overwrite sources not yet read.
void Gp2xDisplay::RotatePicture(std::uint16_t* pixels) {
    if (!pixels || width <= 0 || height <= 0) return;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    // The static scratch only when the picture fits it.
    std::vector<std::uint16_t> temporary;
    std::uint16_t* copy = g_rotationScratch;
    // The scratch holds 76800 pixels; a larger picture gets a heap vector instead.
    if (count > sizeof g_rotationScratch / sizeof g_rotationScratch[0]) {
        temporary.resize(count);
        copy = temporary.data();
    }
    std::copy(pixels, pixels + count, copy);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(width - 1 - x) * height + y] = copy[static_cast<std::size_t>(y) * width + x];
}

void Gp2xDisplay::ReleaseBuffers() {
    if (depthBuffer) UpperFree(depthBuffer);
    depthBuffer = nullptr;
    backBuffer = nullptr;
}

void Gp2xDisplay::Shutdown() {
    if (!opened_) return;
    // Clearing the flag first makes a second call, such as the destructor after an explicit
    // Shutdown, do nothing.
    opened_ = false;
    ReleaseBuffers();
    LogFormat("Cleaning up...");
    LogFlush();
    WriteChipRegister(kRegister0904, g_saved0904);
    WriteChipRegister(kRegister090A, g_saved090A);
    BlitterWaitIdle();
    // The blitter is idle before the clock changes and upper memory goes. 0x4904 is the value
    // SetCpuClock(200) produces.
    WriteChipRegister(kCpuClockRegister, 0x4904);
    ReleaseUpperMemory();
}

void SetCpuClock(unsigned mhz) {
    if (!gChipRegisters) return;
    // For 200 MHz: 200 * 3000000 = 600000000, divided by 7372800 gives 81; 81 - 8 = 73 = 0x49,
    // shifted to 0x4900, then OR 0x04 gives 0x4904.
    const std::uint32_t value = ((((static_cast<std::uint32_t>(mhz) * 3000000u) / 7372800u) - 8u) << 8) | 0x04u;
    WriteChipRegister(kCpuClockRegister, static_cast<std::uint16_t>(value));
}
