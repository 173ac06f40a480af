// The pocket-device platform layer under test: a fresh device (its own root,
// empty host tables), the platform's own state as at program load, a pinned
// clock, and, where a test asks for it, the game window made as start-up
// makes it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx2d/opengl_revovavi.h"
#include "objects3d/revovavi3d.h"
#include "platform/wince/hardware_keys.h"
#include "platform/wince/shell_libraries.h"
#include "platform/wince/stylus.h"
#include "platform/wince/wince_display.h"
#include "platform/wince/wince_file.h"
#include "platform/wince/wince_window.h"
#include "runtime/engine_clock.h"
#include "runtime/engine_singletons.h"
#include "tests/support/wince_device.h"

namespace wincetest {

class PocketDevice : public ::testing::Test {
protected:
    void SetUp() override {
        previousClock_ = SetClockSource(&clock_);
        ResetPlatform();
    }
    void TearDown() override {
        CloseWindow();
        ResetPlatform();
        SetClockSource(previousClock_);
    }

    // The window, the screen and the contexts as start-up makes them.
    void OpenWindow(int width = 320, int height = 240) {
        gGraphics = new OpenGLRevovavi();
        gWinCeWindow = new WinCeWindow();
        ASSERT_EQ(CreateWinCeWindow(*gWinCeWindow, 0x10000, width, height, width > height ? 1 : 0), 1);
    }
    void CloseWindow() {
        if (gWinCeWindow) {
            // Destroying the window ends the program unless program end runs.
            gProgramEnding = 1;
            DestroyWinCeWindow(*gWinCeWindow);
            gProgramEnding = 0;
            FreeShellLibraries(*gWinCeWindow);
            delete gWinCeWindow;
            gWinCeWindow = nullptr;
        }
        delete g3D;
        g3D = nullptr;
        delete gGraphics;
        gGraphics = nullptr;
    }

    static void ResetPlatform() {
        gWinCeDisplay.ReleaseBuffers();
        gWinCeDisplay.window = 0;
        gWinCeDisplay.landscape = 1;
        gWinCeDisplay.palette = 0;
        gWinCeDisplay.SetBlendMode(0);
        gShellEntries = ShellEntries();
        gWindowPaused = gWindowClosing = gWindowReady = gProgramEnding = 0;
        gStylus = Stylus();
        gHardwareKeys.window = 0;
        WorkingDir[0] = 0;
    }

    // The log's lines so far.
    std::vector<std::string> Log() const { return device_.LogLines(); }

    testsupport::FreshDevice device_;
    PinnedClock clock_{100000.0};
    ClockSource* previousClock_ = nullptr;
};

}  // namespace wincetest
