// The pocket device's frame flip with its close control, and its input,
// sound and text commands.
#include "platform/wince/wince_input_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "gfx2d/commands2d.h"
#include "host/wince/wince_input.h"
#include "host/wince/wince_panel.h"
#include "platform/platform_roles.h"
#include "platform/wince/wince_program.h"
#include "runtime/input_commands.h"
#include "runtime/sound_commands.h"
#include "tests/platform/wince/mixer/mixer_test_support.h"
#include "tests/platform/wince/mixer/wave_file_writer.h"
#include "tests/platform/wince/wince_test_support.h"
#include "tests/support/child_process.h"

namespace {

class InputCommands : public wincetest::PocketDevice {
protected:
    void SetUp() override {
        PocketDevice::SetUp();
        gCloseControl.MakeMarker();
    }
    // Whether the flip ends the program with the stylus at (x, y) of the game's
    // screen (the left button down when pressed), or with Esc held.
    bool FlipEnds(int width, int height, int x, int y, bool pressed, bool escape, bool exitSetting,
                  const char* platformType = "PocketPC") {
        const testsupport::ChildResult r = testsupport::RunInChild([&] {
            wcehost::Device().platformType = std::string(platformType);
            OpenWindow(width, height);
            CmdSetExitCombination(exitSetting ? 1 : 0);
            SetStylusPosition(gStylus, x, y);
            gStylus.leftButton = pressed ? 1 : 0;
            if (escape) wcehost::SetKey(0x1B, true);
            CmdFlipFrame();
            std::_Exit(77);
        });
        EXPECT_TRUE(r.exited);
        return r.exitCode == 0;
    }
    // The held picture's pixel after one flip.
    static std::uint16_t ShownAt(int x, int y) {
        std::vector<std::uint16_t> held;
        int w = 0, h = 0;
        wcehost::HeldPicture(held, w, h);
        return held[static_cast<std::size_t>(y) * w + x];
    }
};

TEST_F(InputCommands, TheCloseControlSitsInTheCornerAndEndsTheProgram) {
    struct Case {
        int w, h, x, y;
        bool pressed, escape, exitSetting;
        const char* device;
        bool ends;
    };
    const Case cases[] = {
        {320, 240, 310, 230, true, false, true, "PocketPC", true},
        {320, 240, 310, 5, true, false, true, "PocketPC", false},
        {320, 240, 310, 230, false, false, true, "PocketPC", false},
        {320, 240, 307, 227, true, false, true, "PocketPC", true},
        {320, 240, 306, 227, true, false, true, "PocketPC", false},
        {320, 240, 307, 226, true, false, true, "PocketPC", false},
        {240, 320, 230, 5, true, false, true, "PocketPC", true},
        {240, 320, 230, 15, true, false, true, "PocketPC", false},
        {320, 240, 310, 230, true, false, false, "PocketPC", false},
        {320, 240, 0, 0, false, true, true, "PocketPC", true},
        {320, 240, 0, 0, false, true, false, "PocketPC", false},
        // A Smartphone has no close control, but Esc still ends the program.
        {320, 240, 310, 230, true, false, true, "Smartphone", false},
        {320, 240, 0, 0, false, true, true, "Smartphone", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FlipEnds(c.w, c.h, c.x, c.y, c.pressed, c.escape, c.exitSetting, c.device), c.ends)
            << c.w << "x" << c.h << " at " << c.x << "," << c.y << (c.escape ? " Esc" : "") << " setting "
            << c.exitSetting << " on " << c.device;
    }
}

TEST_F(InputCommands, TheCloseControlIsDrawnOverTheWholeScreenWhateverTheViewport) {
    OpenWindow(320, 240);
    CmdSetViewport(100, 100, 50, 50);
    CmdFlipFrame();
    EXPECT_EQ(ShownAt(305, 225), 0x001F) << "its blue corner";
    EXPECT_EQ(ShownAt(304, 225), 0);
    EXPECT_EQ(ShownAt(318, 238), 0x001F);
    CmdSetExitCombination(0);
    CmdFlipFrame();
    EXPECT_EQ(ShownAt(305, 225), 0) << "hidden with the exit setting off";

    // A portrait game, the device held upright: its top right corner.
    CloseWindow();
    ResetPlatform();
    wcehost::Device().heldLandscape = false;
    OpenWindow(240, 320);
    CmdFlipFrame();
    EXPECT_EQ(ShownAt(225, 1), 0x001F);
    EXPECT_EQ(ShownAt(225, 0), 0);
}

TEST_F(InputCommands, KeysPointerAndJoystickReadTheDevice) {
    OpenWindow();
    wcehost::SetKey(0x28, true);  // the pad's down: the game's Left
    EXPECT_EQ(CmdKeyState(203), 1) << "whether or not messages were pumped";
    BasicNumber x, y, b1, b2;
    ReadKeyJoystick(x, y, b1, b2);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(CmdJoystickAxis0(0), -1);
    EXPECT_EQ(CmdJoystickAxis3(0), -1);
    EXPECT_EQ(CmdJoystickAxis2(0), 0);
    wcehost::SetKey(0x73, true);  // End: button 1 (Home, button 0, would end the program)
    EXPECT_EQ(CmdJoystickButton(0, 1), 1);
    EXPECT_EQ(CmdJoystickButton(0, 0), 0);
    EXPECT_EQ(CmdJoystickButton(0, 5), 0);
    EXPECT_EQ(CmdJoystickButton(0, NAN), 0) << "NaN is button 0";
    EXPECT_EQ(CmdJoystickCount(), 1);
    EXPECT_STREQ(CmdJoystickName(0).CStr(), "PDA");

    // Two drags of 10 to the right, and one there and back.
    auto drag = [](int from, int to) {
        const wce::HWND w = gWinCeWindow->gameWindow;
        // Raw window positions of game screen (x, 50): (50, 319 - x).
        wce::PostMessageW(w, WM_LBUTTONDOWN, 1, hostcommon::MakeLongParam(50, static_cast<std::uint16_t>(319 - from)));
        wce::PostMessageW(w, WM_MOUSEMOVE, 1, hostcommon::MakeLongParam(50, static_cast<std::uint16_t>(319 - to)));
        wce::PostMessageW(w, WM_LBUTTONUP, 0, hostcommon::MakeLongParam(50, static_cast<std::uint16_t>(319 - to)));
    };
    drag(100, 110);
    drag(200, 210);
    EXPECT_EQ(CmdPointerAxis(0), 20);
    drag(50, 60);
    drag(60, 50);
    EXPECT_EQ(CmdPointerAxis(0), 20) << "there and back";
    CmdPointerState(x, y, b1, b2);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(b1, 0);
    EXPECT_EQ(CmdPointerAxis(2), 0);
    CmdSetPointer(100, 50);
    CmdPointerState(x, y, b1, b2);
    EXPECT_EQ(x, 100);
}

TEST_F(InputCommands, SoundsFindNoChannelAndVibrationIsClamped) {
    OpenWindow();
    for (const BasicNumber slot : {BasicNumber(0), BasicNumber(255), BasicNumber(-1), BasicNumber(256),
                                   BasicNumber(NAN), BasicNumber(1e30)})
        EXPECT_EQ(CmdPlaySound(slot, 0, 0), kNoChannel) << slot;
    EXPECT_EQ(CmdIsSoundPlaying(2), 0);
    CmdStopAllSounds();
    CmdVibrate(0, 1e9, 0.25, 0.5);
    ASSERT_EQ(wcehost::Device().vibrations.size(), 1u);
    EXPECT_EQ(wcehost::Device().vibrations[0].durationMs, 65535);
    EXPECT_EQ(wcehost::Device().vibrations[0].amplitude, 2) << "the larger strength";
    CmdVibrate(0, -1e9, 1, 1);
    EXPECT_EQ(wcehost::Device().vibrations.size(), 1u);
}

// The sound commands on the mixer of start-up, open on SDL's dummy audio: a
// WAVE file loaded into a slot plays on an effect channel until it ends.
class SoundCommands : public InputCommands {
protected:
    void SetUp() override {
        InputCommands::SetUp();
        ASSERT_EQ(gSoundOutput.MixerOpen(22050, 1), 1);
    }
    void TearDown() override {
        gSoundOutput.MixerClose();
        for (WinCeSoundSlot& slot : gSoundSlots) {
            slot.ReleaseSoundData();
            slot.SetLoop(0);
        }
        InputCommands::TearDown();
    }
    // Writes a WAVE file of 8-bit mono samples as \Temp\<name>.
    BasicString PutWave(const char* name, std::size_t samples) {
        const std::vector<std::uint8_t> bytes = wavetest::MonoWave(std::vector<std::uint8_t>(samples, 200));
        std::ofstream out(device_.HostPath(std::string("Temp/") + name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return BasicString((std::string("\\Temp\\") + name).c_str());
    }
};

TEST_F(SoundCommands, ALoadedSoundPlaysOnAnEffectChannelUntilItEnds) {
    EXPECT_EQ(CmdLoadSound(PutWave("short.wav", 2205), 3, 0), 1);  // a tenth of a second
    ASSERT_EQ(gSoundSlots[3].length, 2205u);
    // The mixing thread waits while the test holds the mixer's lock, so the
    // tenth of a second cannot run out before it is asked about, however
    // late this thread is scheduled.
    gSoundOutput.Lock();
    const BasicNumber channel = CmdPlaySound(3, 0.5, 0.5);
    const BasicNumber playing = CmdIsSoundPlaying(channel);
    gSoundOutput.Unlock();
    EXPECT_GE(channel, 2);
    EXPECT_LE(channel, 9);
    EXPECT_EQ(playing, 1);
    EXPECT_TRUE(mixertest::WaitUntil([&] { return CmdIsSoundPlaying(channel) == 0; }));
    // The channel is free again.
    EXPECT_EQ(CmdPlaySound(3, 0, 0), channel);
    // An empty slot plays nothing.
    EXPECT_EQ(CmdPlaySound(4, 0, 0), kNoChannel);
}

TEST_F(SoundCommands, SlotsOutsideTheTableAreRefused) {
    const BasicString name = PutWave("slot.wav", 100);
    for (const BasicNumber slot : {BasicNumber(-1), BasicNumber(256), BasicNumber(-1e30), BasicNumber(1e30),
                                   BasicNumber(NAN)}) {
        EXPECT_EQ(CmdLoadSound(name, slot, 0), 1) << slot;
        EXPECT_EQ(CmdPlaySound(slot, 0, 0), kNoChannel) << slot;
    }
    for (const WinCeSoundSlot& slot : gSoundSlots) EXPECT_EQ(slot.data, nullptr);
    // A fraction is cut toward zero.
    CmdLoadSound(name, 255.9, 0);
    EXPECT_NE(gSoundSlots[255].data, nullptr);
    CmdLoadSound(name, -0.5, 0);
    EXPECT_NE(gSoundSlots[0].data, nullptr);
    for (const BasicNumber channel : {BasicNumber(-2), BasicNumber(0), BasicNumber(10), BasicNumber(NAN)})
        EXPECT_EQ(CmdIsSoundPlaying(channel), 0) << channel;
}

TEST_F(SoundCommands, StoppingAllSoundsStopsTheEffectChannels) {
    CmdLoadSound(PutWave("loop.wav", 500), 7, 0);
    gSoundSlots[7].SetLoop(1);
    const BasicNumber first = CmdPlaySound(7, 0, 0);
    const BasicNumber second = CmdPlaySound(7, 0, 0);
    ASSERT_NE(first, kNoChannel);
    ASSERT_NE(second, kNoChannel);
    CmdStopAllSounds();
    EXPECT_EQ(CmdIsSoundPlaying(first), 0);
    EXPECT_EQ(CmdIsSoundPlaying(second), 0);
    EXPECT_EQ(gSoundOutput.CountPlayingEffects(), 0u);
}

TEST_F(InputCommands, TextInputLeavesTheProgramsBackgroundSlotsAlone) {
    OpenWindow();
    gGraphics->InitScreen(nullptr, 320, 240, 16, 60, 0, 0);
    CmdFillRect(0, 0, 320, 240, 0x00FF00);
    gGraphics->CaptureBackground(3);
    const std::uint16_t slot3 = gGraphics->Background(3)->pixels[0];
    CmdFillRect(0, 0, 320, 240, 0x0000FF);
    // "OK" is tapped on the keyboard's first frame.
    wcehost::InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(std::to_string(wcehost::LastFrameNumber() + 1) + " touch 280 155\n", error)) << error;
    wcehost::UseInputScript(script);
    BasicString text("name");
    CmdInputText(text, 0, 0);
    EXPECT_STREQ(text.CStr(), "name");
    ASSERT_TRUE(gGraphics->Background(3)->HasPixels());
    EXPECT_EQ(gGraphics->Background(3)->pixels[0], slot3);
    EXPECT_FALSE(gKeyboardBackdrop.HasPixels());
    EXPECT_EQ(gWinCeDisplay.backBuffer[60 * 320 + 300], 0xF800) << "the keyboard's backdrop is the screen as it was";
}

TEST_F(InputCommands, WaitingForInputGivesUpAfterEightPasses) {
    OpenWindow();
    WaitInputEvent();  // takes in where the pointer is
    const double before = ClockMs();
    WaitInputEvent();
    WaitInputEvent();
    EXPECT_DOUBLE_EQ(ClockMs() - before, 80.0) << "two waits of 8 passes of 5 ms";
    wcehost::SetKey('5', true);
    const double keyed = ClockMs();
    WaitInputEvent();
    CmdWaitKey();
    EXPECT_DOUBLE_EQ(ClockMs(), keyed) << "a key down ends the wait at once";
}

TEST_F(InputCommands, WaitingForAClickTakesAFreshPressOfTheStylusOrEnter) {
    OpenWindow();
    CmdFlipFrame();
    const long shown = wcehost::LastFrameNumber();
    auto script = [&](const std::string& events) {
        wcehost::InputScript s;
        std::string error;
        ASSERT_TRUE(s.Parse(events, error)) << error;
        wcehost::UseInputScript(s);
        wcehost::InputFrame(shown);
    };
    // Down when the wait begins: the release, then the next press, ends it.
    const std::string at = std::to_string(shown);
    script(at + " touch 10 10\n" + std::to_string(shown + 1) + " lift\n" + std::to_string(shown + 2) +
           " touch 20 30\n");
    CmdWaitPointerClick();
    EXPECT_EQ(gStylus.screenX, 20);
    EXPECT_EQ(gStylus.screenY, 30);
    script(at + " lift\n" + std::to_string(shown + 1) + " down ENTER\n");
    CmdWaitPointerClick();
    EXPECT_EQ(CmdKeyState(28), 1);
}

TEST_F(InputCommands, ScreenModesAreOnlyStoredInTheContext) {
    OpenWindow();
    gGraphics->InitScreen(nullptr, 320, 240, 16, 60, 0, 0);
    // The command passes no depth, and its third number has no effect.
    CmdSetScreenMode(0, 200, 1);
    EXPECT_EQ(gGraphics->screenWidth, 320);
    EXPECT_EQ(gGraphics->screenHeight, 200);
    EXPECT_EQ(gGraphics->colourDepth, 16);
    EXPECT_EQ(gGraphics->fullscreen, 0);
    gGraphics->ChangeScreenMode(640, 0, 8, 1);
    EXPECT_EQ(gGraphics->screenWidth, 640);
    EXPECT_EQ(gGraphics->screenHeight, 200);
    EXPECT_EQ(gGraphics->colourDepth, 8);
    EXPECT_EQ(gGraphics->fullscreen, 0);
    EXPECT_EQ(gWinCeDisplay.width, 320);
    EXPECT_EQ(gWinCeDisplay.height, 240);
    EXPECT_STREQ(CmdEmptyText().CStr(), "");
}

}  // namespace
