// The simulated pocket device: its display panel, its file system's host
// folder, the program's place on it, its probes (platform type, manufacturer
// text, battery, identity, vibrator) and which of its system libraries and
// entry points are missing.  The host layer's system calls read this one
// object; tests set it directly, programs take it from the environment:
//
//   GAME_DEVICE_ROOT=dir   the host folder that is the device's file system
//                          (default: the folder "device" beside the program
//                          file); \Temp and the program's folder are made in it
//   GAME_PROGRAM_PATH=path where the program file lies on the device (default
//                          \Program Files\Plok\game_wince.exe)
//   GAME_PANEL=kind        raw (default: 240 x 320, 16 bits, with the raw frame
//                          buffer and the Game API), gapi (the same panel
//                          through the Game API only), 480x640 (a raw frame
//                          buffer too large for the game; the Game API serves),
//                          landscape (a 320 x 240 panel through the Game API
//                          only), none (no display can be opened)
//   GAME_HELD=way          landscape (default) or portrait: how the player holds
//                          the device, which turns the window, the saved frames,
//                          the arrow keys and the script's pad and touches
//   GAME_PLATFORM_TYPE=t   the platform type text (default PocketPC)
//   GAME_OEM_INFO=text     the manufacturer's text (default "Plok Pocket PC")
//   GAME_BATTERY=n         battery charge in percent, 255 unknown (default 100)
//   GAME_DEVICE_ID=hex     the identity bytes as hexadecimal digits
//   GAME_ABSENT=list       what is missing, separated by blanks or commas:
//                          GX.dll, aygshell.dll, coredll.dll (a whole library),
//                          library:entry (one entry point, such as
//                          aygshell.dll:Vibrate or GX.dll:GXOpenInput),
//                          platform-type, power-status, device-id (the
//                          system's answer fails), shell (no task bar, input
//                          panel or input-panel button)
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace wcehost {

// The display hardware: its size in pixels, depth and the byte distances from
// one pixel to the next along a row and from one row to the next (negative
// where the memory runs backwards), and the ways the system offers it.
struct Panel {
    int width = 240;
    int height = 320;
    int bitsPerPixel = 16;
    int xPitch = 2;
    int yPitch = 480;
    bool rawFrameBuffer = true;  // the display driver's escape reports it
    bool gameApi = true;         // the Game API can open it
};

// One request to the vibrator.
struct Vibration {
    int notes = 0;
    int amplitude = 0;
    int frequency = 0;
    int durationMs = 0;
    bool repeat = false;
    std::uint32_t timeoutMs = 0;
};

struct DeviceState {
    std::string root;  // host folder, absolute
    std::string programPath = "\\Program Files\\Plok\\game_wince.exe";
    Panel panel;
    bool heldLandscape = true;
    std::optional<std::string> platformType = std::string("PocketPC");
    std::string oemInfo = "Plok Pocket PC";
    std::optional<int> batteryPercent = 100;
    std::vector<std::uint8_t> deviceId;
    // When set, the identity request reports this many bytes returned,
    // whatever the buffer holds (a driver that overstates its answer).
    std::optional<std::uint32_t> deviceIdReportedCount;
    int vibrationAmplitudeLevels = 4;
    int vibrationFrequencyLevels = 1;
    bool vibrationNotImplemented = false;  // Vibrate answers "not implemented"
    std::set<std::string> absent;          // lower case

    // Recorded.
    std::vector<Vibration> vibrations;
    int vibrationStops = 0;
    int foregroundRequests = 0;  // another instance's window brought forward
};

// The one device; its first use reads the environment.
DeviceState& Device();
// Back to the state the environment gives.
void ResetDevice();
// The panel a GAME_PANEL word names; false for an unknown word.
bool PanelNamed(const std::string& word, Panel& panel);

// Whether an item of GAME_ABSENT is missing (compared without regard to case).
bool IsAbsent(const std::string& item);

}  // namespace wcehost
