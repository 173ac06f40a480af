// The hardware keys: taking them as hot keys, the scan codes' device keys in
// both orientations, and the vibrator.
#include "platform/wince/hardware_keys.h"

#include <gtest/gtest.h>

#include "host/wince/wince_input.h"
#include "host/wince/wince_windows.h"
#include "tests/platform/wince/wince_test_support.h"

namespace {

using wincetest::PocketDevice;

class HardwareKeyTest : public PocketDevice {};

TEST_F(HardwareKeyTest, ScanCodesReadTheDeviceKeysTurnedWithTheGame) {
    struct Case {
        // Only the four pad codes 203, 205, 200 and 208 change between orientations; the others
        // read the same both ways, and -1 means the code has no device key, as for 255 and -1.
        int scanCode, portrait, landscape;
    };
    const Case cases[] = {
        {203, 0x25, 0x28}, {205, 0x27, 0x26}, {200, 0x26, 0x25}, {208, 0x28, 0x27},
        {28, 0x0D, 0x0D},  {71, '1', '1'},    {2, '1', '1'},     {82, '0', '0'},
        {11, '0', '0'},    {55, 0x77, 0x77},  {43, 0x78, 0x78},  {211, 0x72, 0x72},
        {207, 0x73, 0x73}, {199, 0x5B, 0x5B}, {1, 0x1B, 0x1B},   {14, 0x1B, 0x1B},
        {59, 0x70, 0x70},  {60, 0x71, 0x71},  {88, 0xB0, 0xB0},  {210, 0xC3, 0xC3},
        {157, 0xC5, 0xC5}, {29, 0xC5, 0xC5},  {44, -1, -1},      {45, -1, -1},
        {57, -1, -1},      {255, -1, -1},     {-1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyOf(c.scanCode, false), c.portrait) << c.scanCode;
        EXPECT_EQ(VirtualKeyOf(c.scanCode, true), c.landscape) << c.scanCode;
    }
    // Held down, the device's left pad key is the game's Up when it is turned.
    gWinCeDisplay.landscape = 1;
    // The orientation is read at each IsKeyDown call: with 0x25 held, in landscape scan code 200
    // maps to 0x25 and is down while 203 maps to 0x28 and is not; back in portrait, 203 maps to
    // 0x25.
    wcehost::SetKey(0x25, true);
    EXPECT_EQ(IsKeyDown(gHardwareKeys, 200), 1);
    EXPECT_EQ(IsKeyDown(gHardwareKeys, 203), 0);
    gWinCeDisplay.landscape = 0;
    EXPECT_EQ(IsKeyDown(gHardwareKeys, 203), 1);
    EXPECT_EQ(IsKeyDown(gHardwareKeys, 44), 0) << "Z has no device key";
}

TEST_F(HardwareKeyTest, TwentyKeysAreTakenWhileThereIsAWindowAndGivenBack) {
    HardwareKeys keys;
    ASSERT_NE(keys.unregisterFunc1, nullptr);
    // Without a window no hot key is taken; the test expects all 20 to be taken once OpenWindow
    // runs, each held by the game window under an id equal to its key code.
    GrabHardwareKeys(keys, 1);
    EXPECT_EQ(wcehost::HotKeyCount(), 0) << "no window: nothing taken";
    OpenWindow();
    EXPECT_EQ(wcehost::HotKeyCount(), 20);
    wce::HWND holder = 0;
    int id = 0;
    ASSERT_TRUE(wcehost::HotKeyOf(0x5B, holder, id));
    EXPECT_EQ(holder, gWinCeWindow->gameWindow);
    EXPECT_EQ(id, 0x5B);
    EXPECT_EQ(wcehost::GameApiInputOpens(), 1);
    // Disabling gives every taken hot key back.
    DisableHardwareKeys(gHardwareKeys);
    EXPECT_EQ(wcehost::HotKeyCount(), 0);
}

TEST_F(HardwareKeyTest, VibrationTakesTheDevicesLevelsAndClampsTheDuration) {
    WinCeWindow window;  // loads the shell library
    auto& device = wcehost::Device();
    device.vibrationAmplitudeLevels = 4;
    device.vibrationFrequencyLevels = 1;
    // A strength of 0.5 with 4 amplitude levels gives level 2; one frequency level gives 1. The
    // duration is also passed as the timeout.
    StartVibration(window, 300, 0.5f);
    ASSERT_EQ(device.vibrations.size(), 1u);
    EXPECT_EQ(device.vibrations[0].amplitude, 2);
    EXPECT_EQ(device.vibrations[0].frequency, 1);
    EXPECT_EQ(device.vibrations[0].durationMs, 300);
    EXPECT_EQ(device.vibrations[0].timeoutMs, 300u);

    device.vibrations.clear();
    // Durations of 0 or less start no vibration.
    StartVibration(window, 0, 1.0f);
    StartVibration(window, -5, 1.0f);
    EXPECT_TRUE(device.vibrations.empty()) << "no vibration for 0 or less";
    // Longer durations are clamped to 65535 ms.
    StartVibration(window, 100000, 1.0f);
    ASSERT_EQ(device.vibrations.size(), 1u);
    EXPECT_EQ(device.vibrations[0].durationMs, 65535);

    // A device without notes vibrates by default for about half the time.
    device.vibrations.clear();
    device.vibrationNotImplemented = true;
    const double before = ClockMs();
    StartVibration(window, 100000, 1.0f);
    // Without notes the call waits by ClockMs for 65535 / 2 + 1, which is 32767 + 1 = 32768 ms,
    // then stops the vibrator once.
    EXPECT_DOUBLE_EQ(ClockMs() - before, 65535 / 2 + 1);
    ASSERT_EQ(device.vibrations.size(), 1u);
    EXPECT_EQ(device.vibrations[0].notes, 0);
    EXPECT_EQ(device.vibrationStops, 1);

    // Without the shell's vibrator nothing happens.
    FreeShellLibraries(window);
    // Marking the entry absent only takes effect on the next load, so the shell libraries are
    // freed and loaded again.
    device.absent.insert("aygshell.dll:vibrate");
    LoadShellLibraries(window);
    device.vibrations.clear();
    StartVibration(window, 100, 1.0f);
    EXPECT_TRUE(device.vibrations.empty());
    FreeShellLibraries(window);
}

TEST_F(HardwareKeyTest, MissingLibrariesAndEntriesAreLoggedOnceEach) {
    wcehost::Device().absent = {"gx.dll", "aygshell.dll:vibratestop"};
    WinCeWindow window;
    const auto log = Log();
    ASSERT_EQ(log.size(), 12u);
    EXPECT_EQ(log.front(), "Failed to load: GXOpenDisplay in m_hGAPI");
    EXPECT_EQ(log[10], "Failed to load: GXIsDisplayDRAMBuffer in m_hGAPI");
    EXPECT_EQ(log[11], "Failed to load: VibrateStop in m_hAYGSHELL");
    EXPECT_EQ(window.m_hGAPI, 0u);
    EXPECT_NE(window.m_hAYGSHELL, 0u);
    EXPECT_NE(gShellEntries.SHFullScreen, nullptr);
    // A second load while a library is held does nothing.
    LoadShellLibraries(window);
    EXPECT_EQ(Log().size(), 12u);
    FreeShellLibraries(window);
    EXPECT_EQ(window.m_hAYGSHELL, 0u);
}

}  // namespace
