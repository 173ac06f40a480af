/*
 * Checks engine start-up and frame flipping, mostly by running each scenario in a child process so
 * that GlobalInit's singletons, its exits and the pinned clock never reach the test process.
 * AfterStartUp pins the clock, sets the project options and calls GlobalInit, then runs a check
 * lambda. The lambda returns an empty string on success, or the text of the first failed
 * CHECK_THAT. The child prints that as a RESULT line and leaves with _Exit, and ResultOf picks the
 * line back out of the captured output. Tests that need no start-up, such as the frame-time and
 * busy-wait ones, set the globals directly in the test process.
 */
#include "runtime/engine_startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "files/media_archive.h"
#include "gfx2d/commands2d.h"
#include "gfx2d/opengl_revovavi.h"
#include "net/net_session.h"
#include "objects3d/commands3d.h"
#include "objects3d/revovavi3d.h"
#include "platform/gp2x/gp2x_display.h"
#include "host/gp2x/gp2x_devices.h"
#include "host/gp2x/gp2x_machine.h"
#include "platform/gp2x/gp2x_input.h"
#include "platform/gp2x/sound_output.h"
#include "platform/gp2x/upper_memory.h"
#include "runtime/engine_singletons.h"
#include "runtime/frame_flip.h"
#include "runtime/maths.h"
#include "runtime/program_end.h"
#include "tests/support/end_report.h"

namespace {

using testsupport::ChildResult;
using testsupport::FindEndReport;
using testsupport::Lines;
using testsupport::RunDebugProgram;
using testsupport::RunInChild;

// Runs checks after start-up in a child; the child reports "ok" or the first
// failed check, then leaves without program end.
ChildResult AfterStartUp(double pinnedMs, int fps, const std::function<std::string()>& check) {
    // The lambda captures by value because it runs in the child. The clock is static, so the
    // pointer handed to SetClockSource stays valid for the rest of the child's life.
    return RunInChild([=] {
        static PinnedClock clock(pinnedMs);
        SetClockSource(&clock);
        gProjectOptions.screenWidth = 320;
        gProjectOptions.screenHeight = 240;
        gProjectOptions.fullscreen = 1;
        gProjectOptions.framesPerSecond = fps;
        int result = GlobalInit(nullptr, nullptr, "", 0, "plok-100r");
        // A non-zero return from GlobalInit is reported in place of running the check at all.
        std::string failure = result != 0 ? std::string("GlobalInit returned ") + std::to_string(result) : check();
        std::printf("RESULT %s\n", failure.empty() ? "ok" : failure.c_str());
        std::fflush(stdout);
        // _Exit skips atexit handlers and destructors, so no program-end code runs after the
        // result line. stdout is flushed first because _Exit does not flush it.
        std::_Exit(0);
    });
}

// Returns the text after the first line that starts with "RESULT ". When the child printed no such
// line, it returns the whole output, so a crash or early exit shows up in the failure message.
std::string ResultOf(const ChildResult& r) {
    for (const std::string& l : Lines(r.out))
        if (l.rfind("RESULT ", 0) == 0) return l.substr(7);
    return "no result: " + r.out;
}

// Returns the stringified condition from the enclosing lambda, so the first failing condition
// names itself. Use it only inside a lambda that returns std::string, and never follow it with an
// else, since it expands to a bare if.
#define CHECK_THAT(cond) \
    if (!(cond)) return std::string(#cond)

TEST(GlobalInit, CreatesEverySingletonAndLogsInitOkLast) {
    ChildResult r = AfterStartUp(50000, 60, [] {
        CHECK_THAT(gGraphics && gInput && gSoundOutput && gSoundSlots && gNetSession && g3D);
        CHECK_THAT(MusicArchive && DataArchive);
        CHECK_THAT(std::string(gProjectName.CStr()) == "plok-100r");
        CHECK_THAT(gGraphics->screenWidth == 320 && gGraphics->screenHeight == 240);
        CHECK_THAT(gGraphics->fullscreen == 1);
        CHECK_THAT(CmdQueryFullscreen() == 1);
        CHECK_THAT(gInput->pointerShown == 1);
        CHECK_THAT(gInput->joystickCount == 1);
        CHECK_THAT(gCurrentFontSlot == 0);
        CHECK_THAT(g3D->context2D == gGraphics && g3D->normalMode == 2);
        const NetSession& s = *gNetSession;
        CHECK_THAT(s.nextId == 101 && s.ownId == -1 && s.listenSocket == -1 && s.serverSocket == -1);
        CHECK_THAT(s.stopRequested == 1 && s.running == 0 && s.mutex != nullptr);
        CHECK_THAT(s.localPlayers.count == 0 && s.hostPlayers.count == 0 && s.inbox.count == 0);
        char cwd[4096];
        CHECK_THAT(::getcwd(cwd, sizeof cwd));
        CHECK_THAT(std::string(DataArchive->archivePath.CStr()) == cwd);
        CHECK_THAT(std::string(MusicArchive->archivePath.CStr()) == cwd);
        CHECK_THAT(DataArchive->enabled == 1 && DataArchive->tempName.Length() == 0);
        // The time since start counts from after the "Loading..." frame.
        CHECK_THAT(CmdTimeSinceStart() == 0);
        // Both frame clocks start at the start base, so the first frame time and the time since
        // start are measured from it.
        CHECK_THAT(gFrameClock == gStartBase && gPreviousFrameTime == gStartBase);
        CHECK_THAT(gStartBase > 50000);  // the clock moved through two frames
        return std::string();
    });
    EXPECT_EQ(ResultOf(r), "ok");
    std::vector<std::string> lines = Lines(r.out);
    // Gives the index of the first output line that starts with the prefix, or -1 when no line
    // does.
    auto index = [&](const std::string& prefix) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    };
    EXPECT_LT(index("get pid"), index("chdir("));
    EXPECT_LT(index("chdir("), index("Init OK"));
    // "Init OK" must be the last line printed before the child's own RESULT line.
    EXPECT_EQ(index("Init OK") + 1, index("RESULT"));
}

TEST(GlobalInit, ShowsLoadingCentredInTheBuiltInFont) {
    // No "smalfont.bmp" beside the test program: the built-in 8 x 8 font, so the
    // ten characters of "Loading..." start at (120, 116) on a 320 x 240 screen.
    ChildResult r = AfterStartUp(1000, 60, [] {
        CHECK_THAT(gCurrentFontSlot == 0);
        BasicNumber fw = 0, fh = 0;
        CmdQueryFontSize(fw, fh);
        CHECK_THAT(fw == 8 && fh == 8);
        int inside = 0, outside = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                // Only pure white pixels (0xFFFF in the 16-bit front buffer) count as drawn text.
                if (gDisplay.frontBuffer[y * 320 + x] != 0xFFFF) continue;
                (x >= 120 && x < 200 && y >= 116 && y < 124 ? inside : outside) += 1;
            }
        // The text box is 80 x 8 pixels from (120, 116): (320 - 10 * 8) / 2 = 120 and (240 - 8) /
        // 2 = 116. Any white pixel outside the box fails the check.
        CHECK_THAT(inside > 40 && outside == 0);
        // The first stroke pixel of "L" (column 1 of its glyph, row 0).
        CHECK_THAT(gDisplay.frontBuffer[117 * 320 + 122] == 0xFFFF);
        return std::string();
    });
    EXPECT_EQ(ResultOf(r), "ok");
}

TEST(GlobalInit, WithoutAScreenTheProgramLeavesWithStatus1) {
    // A handheld whose memory cannot be mapped has no frame buffers.
    ChildResult r = RunInChild([] {
        // Shuts down the display and upper memory, then resets the simulated machine without its
        // memory device. The next GlobalInit therefore cannot map frame buffers and must leave
        // with status 1 before printing "went on".
        gDisplay.Shutdown();
        ReleaseUpperMemory();
        gp2xhost::MachineSetup setup;
        setup.memoryDevice = false;
        gp2xhost::ResetMachine(setup);
        gProjectOptions.screenWidth = 320;
        gProjectOptions.screenHeight = 240;
        GlobalInit(nullptr, nullptr, "", 0, "plok-100r");
        std::printf("went on\n");
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 1);
    const std::vector<std::string> lines = Lines(r.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "the screen could not be opened"), lines.end()) << r.out;
    EXPECT_EQ(r.out.find("Init OK"), std::string::npos);
    EXPECT_EQ(r.out.find("went on"), std::string::npos);
}

TEST(GlobalInit, SeedsTheGeneratorFromTheClock) {
    // Each child starts fresh, so two children pinned to the same reading draw the same eight
    // values, while a different reading draws a different sequence.
    auto firstDraws = [](double ms) {
        ChildResult r = AfterStartUp(ms, 60, [] {
            std::string draws;
            for (int i = 0; i < 8; ++i) draws += std::to_string(static_cast<int>(CmdRandom(6)));
            return "draws " + draws;
        });
        return ResultOf(r);
    };
    std::string a = firstDraws(1000), b = firstDraws(1000), c = firstDraws(987654);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(FrameFlip, FrameTimesFollowTheRate) {
    ChildResult r = AfterStartUp(1000, 60, [] {
        // With a pinned clock, each flip waits just past the next deadline. After two flips, the
        // frame time is therefore one 60 fps period.
        CmdFlipFrame();
        CmdFlipFrame();
        CHECK_THAT(std::abs(CmdFrameTime() - 1000.0 / 60.0) < 1e-6);
        // A new rate leaves the current deadline: it shows from the frame after next.
        CmdSetFrameRateLimit(15);
        CmdFlipFrame();
        CmdFlipFrame();
        CHECK_THAT(std::abs(CmdFrameTime() - 1000.0 / 60.0) < 1e-6);
        CmdFlipFrame();
        CHECK_THAT(std::abs(CmdFrameTime() - 1000.0 / 15.0) < 1e-6);
        double before = CmdTimeSinceStart();
        CmdFlipFrame();
        // Once the 15 fps rate is in effect, the time since start advances by exactly one 15 fps
        // period per flip.
        CHECK_THAT(std::abs(CmdTimeSinceStart() - before - 1000.0 / 15.0) < 1e-6);
        return std::string();
    });
    EXPECT_EQ(ResultOf(r), "ok");
}

// Runs in the test process. The frame time is gFrameClock minus gPreviousFrameTime, and a zero or
// negative difference gives 1 instead.
TEST(FrameFlip, FrameTimeIsOneWhenTheClockDidNotMove) {
    gFrameClock = 500;
    gPreviousFrameTime = 500;
    EXPECT_EQ(CmdFrameTime(), 1);
    gPreviousFrameTime = 600;
    EXPECT_EQ(CmdFrameTime(), 1);
    gFrameClock = 666.7;
    // 666.7 - 600 = 66.7, a positive difference, so it is returned as it is.
    EXPECT_NEAR(CmdFrameTime(), 66.7, 1e-9);
}

TEST(FrameFlip, ResetsThePerFrameState) {
    ChildResult r = AfterStartUp(1000, 60, [] {
        // Changes the blend mode, alpha, viewport, 3D texture mode and 3D frame flag. Each is then
        // checked back at its default after a single flip.
        gDisplay.SetBlendMode(-128);
        gGraphics->alpha = 0.25f;
        gGraphics->SetViewport(10, 10, 20, 20);
        SetTextureMode3D(3);
        g3D->SetFrameFlag(1);
        CmdFlipFrame();
        CHECK_THAT(gDisplay.blendValue == 0);
        CHECK_THAT(gGraphics->alpha == 1.0f);
        CHECK_THAT(gGraphics->viewportX == 0 && gGraphics->viewportW == 320 && gGraphics->viewportH == 240);
        CHECK_THAT(texture3DMode == 0);
        CHECK_THAT(g3D->shadowPass == 0);
        return std::string();
    });
    EXPECT_EQ(ResultOf(r), "ok");
}

TEST(FrameFlip, ExitCombination) {
    struct Case {
        std::uint32_t buttons;
        bool enabled;
        bool ends;
    };
    // Bits 16 and 17 together end the program with error code 0, but only while the exit
    // combination is enabled. Either bit alone, or both with the combination off, lets the flip
    // return and the child print "still running".
    const Case cases[] = {
        {(1u << 17) | (1u << 16), true, true},    // buttons 7 and 8
        {1u << 17, true, false},                  // one of them alone
        {1u << 16, true, false},
        {(1u << 17) | (1u << 16), false, false},  // switched off
    };
    for (const Case& c : cases) {
        // The case is captured by value so the child has its own copy.
        ChildResult r = RunDebugProgram([c] {
            gProjectOptions.screenWidth = 320;
            gProjectOptions.screenHeight = 240;
            GlobalInit(nullptr, nullptr, "", 0, "test");
            CmdSetExitCombination(c.enabled ? 1 : 0);
            gp2xhost::Devices().buttonWord = c.buttons;
            CmdFlipFrame();
            std::printf("still running\n");
            std::fflush(stdout);
            std::_Exit(0);
        });
        bool ran = r.out.find("still running") != std::string::npos;
        EXPECT_EQ(!ran, c.ends) << c.buttons << " " << c.enabled;
        if (c.ends) {
            auto report = FindEndReport(r.out);
            ASSERT_TRUE(report.has_value());
            EXPECT_EQ(report->errorCode, 0);
        }
    }
}

TEST(FrameFlip, BusyWait) {
    // Runs in the test process on a pinned clock. Zero and negative waits leave the clock where it
    // is, and a 100 ms wait ends just past 100 ms after gStartBase.
    PinnedClock clock(3000);
    ClockSource* previous = SetClockSource(&clock);
    gStartBase = 3000;
    BusyWaitMs(0);
    EXPECT_EQ(ClockMs(), 3000);
    BusyWaitMs(-5);
    EXPECT_EQ(ClockMs(), 3000);
    BusyWaitMs(100);
    EXPECT_GE(CmdTimeSinceStart(), 100);
    EXPECT_LT(CmdTimeSinceStart(), 100.01);
    // Restores the previous clock source so later tests read the clock they had before.
    SetClockSource(previous);
}

TEST(ScreenMode, SetScreenStoresTheOptionsAndWaitsFiveFrames) {
    ChildResult r = AfterStartUp(1000, 60, [] {
        // Each presented frame moves the frame deadline on by one period (the
        // pinned clock never lets a frame be skipped).
        double before = gGraphics->frameDeadline;
        // The fractional height 480.9 is stored as 480. The live graphics screen stays 320 x 240,
        // while five presented frames move the deadline on by five periods.
        CmdSetScreen(640, 480.9, 1);
        CHECK_THAT(gProjectOptions.screenWidth == 640 && gProjectOptions.screenHeight == 480);
        CHECK_THAT(gProjectOptions.fullscreen == 1);
        CHECK_THAT(gGraphics->screenWidth == 320 && gGraphics->screenHeight == 240);
        CHECK_THAT(std::abs(gGraphics->frameDeadline - before - 5 * gGraphics->framePeriod) < 1e-9);
        return std::string();
    });
    EXPECT_EQ(ResultOf(r), "ok");
}

TEST(CommandLine, CopyOfTheText) {
    // CmdGetCommandLine returns a copy, so appending to it leaves gCommandLine unchanged.
    gCommandLine.AssignText("prog -x 5 ");
    BasicString c = CmdGetCommandLine();
    EXPECT_STREQ(c.CStr(), "prog -x 5 ");
    c.AppendText("more");
    EXPECT_STREQ(gCommandLine.CStr(), "prog -x 5 ");
}

}  // namespace
