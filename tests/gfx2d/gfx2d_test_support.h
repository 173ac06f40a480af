// Shared pieces of the 2D-graphics tests: a context with its screen opened on
// a pinned clock, picture builders, temporary files and back-buffer access.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gfx2d/colour565.h"
#include "gfx2d/image_files.h"
#include "gfx2d/opengl_revovavi.h"
#include "gfx2d/rgba_image.h"
#include "platform/screen_device.h"
#include "runtime/engine_clock.h"
#include "runtime/engine_singletons.h"
#include "tests/gfx2d/picture_writer.h"
#include "tests/support/archive_packer.h"
#include "tests/support/temp_dir.h"
#if defined(GAME_BUILD_WINCE)
#include "platform/wince/wince_display.h"
#include "platform/wince/wince_file.h"
#include "tests/support/wince_device.h"
#else
#include "platform/gp2x/gp2x_display.h"
#endif

namespace gfxtest {

using testsupport::Bytes;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// A picture whose pixel (x, y) is colour(x, y) as 0xAABBGGRR.
inline void MakeImage(RgbaImage& image, int w, int h, const std::function<std::uint32_t(int, int)>& colour) {
    image.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t c = colour(x, y);
            std::uint8_t* p = image.Pixel(x, y);
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
            p[3] = c >> 24;
        }
}

// Writes a 24-bit BMP with the engine's writer; colour(x, y) is 0xBBGGRR.
inline void WriteBmpPicture(const std::string& path, int w, int h,
                            const std::function<std::uint32_t(int, int)>& colour) {
    ASSERT_TRUE(WriteBmpFile(path, w, h, colour)) << path;
}

inline std::uint16_t& ScreenAt(int x, int y) { return Screen().backBuffer[y * Screen().width + x]; }

inline void FillScreen(std::uint16_t colour) {
    std::fill(Screen().backBuffer, Screen().backBuffer + Screen().width * Screen().height, colour);
}

// Counts the screen pixels of one colour inside a rectangle.
inline int CountColour(std::uint16_t colour, int x0 = 0, int y0 = 0, int x1 = 320, int y1 = 240) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += ScreenAt(x, y) == colour;
    return n;
}

// Each test gets a new context with its 320 x 240 screen opened, a clock that
// moves only while the frame limiter waits, and its own folder as the working
// directory.  On the pocket device that folder is the device's root, the
// program lies in it, and the screen is the device's (opened as its window
// would open it).
class ContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousClock_ = SetClockSource(&clock_);
#if defined(GAME_BUILD_WINCE)
        ::setenv("GAME_DEVICE_ROOT", folder_.Path().c_str(), 1);
        ::setenv("GAME_PROGRAM_PATH", "\\test.exe", 1);
        testsupport::FreshDevice::ResetHost();
        WorkingDir[0] = 0;
        gWinCeDisplay.Open(0, 320, 240, 1);
#endif
        gGraphics = new OpenGLRevovavi();
        gGraphics->InitScreen(nullptr, 320, 240, 0, 60, 0, 1);
        Screen().SetBlendMode(0);
    }
    void TearDown() override {
        delete gGraphics;
        gGraphics = nullptr;
        Screen().SetBlendMode(0);
#if defined(GAME_BUILD_WINCE)
        gWinCeDisplay.ReleaseBuffers();
        ::unsetenv("GAME_DEVICE_ROOT");
        ::unsetenv("GAME_PROGRAM_PATH");
        testsupport::FreshDevice::ResetHost();
#endif
        SetClockSource(previousClock_);
    }
    OpenGLRevovavi& g() { return *gGraphics; }

    PinnedClock clock_{100000.0};
    ClockSource* previousClock_ = nullptr;
    TempDir folder_;
};

}  // namespace gfxtest
