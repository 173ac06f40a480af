// The shared subsystems compiled with the pocket device's constants link and
// draw against nothing but the platform roles: this program gives them the
// smallest bodies of those roles (a screen in memory with row copies, surfaces
// on the C heap, plain files, the log on standard output) and links every
// shared unit, so a shared unit that reached for the handheld would not link.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "files/file_access.h"
#include "files/file_replacement.h"
#include "gfx2d/commands2d.h"
#include "gfx2d/opengl_revovavi.h"
#include "platform/platform_roles.h"
#include "platform/screen_device.h"
#include "platform/surface_memory.h"
#include "runtime/call_by_name.h"
#include "runtime/engine_singletons.h"
#include "softrender/render_context.h"

namespace {

// A screen whose buffers live on the heap and whose flip shows nothing.
class HeapScreen final : public ScreenDevice {
public:
    bool OpenForContext(int w, int h) override {
        width = clipWidth = w;
        height = clipHeight = h;
        back_.assign(static_cast<std::size_t>(w) * h, 0);
        depth_.assign(static_cast<std::size_t>(w) * h, 0);
        backBuffer = back_.data();
        depthBuffer = depth_.data();
        swr::BindRenderTarget(backBuffer, depthBuffer, w, h);
        return true;
    }
    void Flip() override {
        ++flips;
        pixelWriter = &ScreenDevice::WritePixelPlain;
        blendValue = 0;
    }
    void FrameWaitStep() override { ++waitSteps; }

    int flips = 0;
    int waitSteps = 0;

private:
    std::vector<std::uint16_t> back_, depth_;
};

HeapScreen g_screen;

}  // namespace

// The roles.
ScreenDevice& Screen() { return g_screen; }
void* SurfaceAlloc(std::uint32_t size) { return size ? std::malloc(size) : nullptr; }
void SurfaceFree(void* p) { std::free(p); }
std::FILE* OpenFileForReading(const char* name) { return std::fopen(name, "rb"); }
std::FILE* OpenFileForWriting(const char* name, BasicString* opened) {
    std::FILE* f = std::fopen(name, "wb");
    if (f && opened) opened->AssignText(name);
    return f;
}
std::FILE* OpenFileForAppending(const char* name) { return std::fopen(name, "ab"); }
int ReplaceFileContents(const char* name, const std::uint8_t* data, std::size_t size) {
    return ReplaceFileWith(name, data, size) == ReplaceResult::Replaced ? 1 : 0;
}
int RemoveFile(const char* name) { return std::remove(name) == 0 ? 0 : -1; }
BasicString TempFolderBase() { return BasicString("/tmp"); }
void LogLine(const char* text) { std::puts(text); }
void LogFormat(const char* format, ...) { std::fputs(format, stdout); }
void LogFlush() { std::fflush(stdout); }
void WriteErrorLog(const char* text) { std::puts(text); }
void SleepMs(std::uint32_t) {}
void CmdFlipFrame() {
    if (gGraphics) gGraphics->PresentFrame();
}
void __EndProgram() { std::_Exit(3); }
const CallTable gProgramCallTable = {nullptr, 0};

namespace {

class WinceSeam : public ::testing::Test {
protected:
    void SetUp() override {
        previousClock_ = SetClockSource(&clock_);
        gGraphics = new OpenGLRevovavi();
        ASSERT_EQ(gGraphics->InitScreen(nullptr, 320, 240, 16, 60, 0, 1), 1);
    }
    void TearDown() override {
        delete gGraphics;
        gGraphics = nullptr;
        SetClockSource(previousClock_);
    }
    static std::uint16_t At(int x, int y) { return g_screen.backBuffer[y * 320 + x]; }

    PinnedClock clock_{5000.0};
    ClockSource* previousClock_ = nullptr;
};

TEST_F(WinceSeam, DrawsThroughRowCopiesAndHeapSurfaces) {
    EXPECT_EQ(g_screen.width, 320);
    EXPECT_EQ(g_screen.clipHeight, 240);
    // A red square on a key-coloured ground, captured into a sprite whose key
    // pixels are transparent, then blitted elsewhere: only the square lands.
    gGraphics->FillRect(8, 8, 8, 8, OpenGLRevovavi::kDefaultSpriteKey);
    gGraphics->FillRect(10, 10, 4, 4, 0x0000FF);
    EXPECT_EQ(At(10, 10), 0xF800);
    EXPECT_EQ(gGraphics->CaptureSprite(1, 8, 8, 8, 8), 1);
    gGraphics->BlitSprite(1, 100.0f, 50.0f);
    int red = 0, other = 0;
    for (int y = 50; y < 58; ++y)
        for (int x = 100; x < 108; ++x) (At(x, y) == 0xF800 ? red : other) += At(x, y) != 0;
    EXPECT_EQ(red, 16);
    EXPECT_EQ(other, 0) << "the key pixels stayed out";
    EXPECT_EQ(At(102, 52), 0xF800);

    // Blended drawing goes through the writer, which reads this screen's value.
    CmdSetBlendMode(0.5f);
    EXPECT_EQ(g_screen.blendValue, 127);
    gGraphics->FillRect(200, 0, 1, 1, 0xFFFFFF);
    EXPECT_EQ(At(200, 0), AddPixel565(0xFFFF, 0, 127));
}

TEST_F(WinceSeam, PresentingFlipsClearsResetsDepthAndPumpsWhileWaiting) {
    gGraphics->FillRect(0, 0, 320, 240, 0x00FF00);
    std::fill(g_screen.depthBuffer, g_screen.depthBuffer + 320 * 240, 0);
    const int flips = g_screen.flips, steps = g_screen.waitSteps;
    gGraphics->PresentFrame();
    EXPECT_EQ(g_screen.flips, flips + 1);
    EXPECT_GT(g_screen.waitSteps, steps) << "the wait ran the screen's step";
    for (int i = 0; i < 320 * 240; ++i) {
        ASSERT_EQ(g_screen.backBuffer[i], 0) << i;
        ASSERT_EQ(g_screen.depthBuffer[i], 0xFFFF) << i;
    }
}

}  // namespace
