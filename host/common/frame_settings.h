// What the environment asks of a host layer's frames, the same for every
// program: whether there is a window, when to stop, which frames to save as PNG
// and where.  Each value is read whole and range-checked; a bad one ends the
// program with exit status 2 (host/common/setting_values.h).
//
//   GAME_HEADLESS=1     no window (also without DISPLAY, or with
//                       SDL_VIDEODRIVER=dummy); SDL_VIDEODRIVER is then set to
//                       dummy so that no SDL user looks for a screen; 0 lets
//                       a display decide
//   GAME_MAX_FRAMES=N   end the program when frame N has been shown (0: the
//                       first picture), N from 0 to kMaxFrameNumber
//   GAME_SAVE_FRAMES=a,b,...  save those frames as PNG, printing
//                       "saved frame <n>: <path>" on standard output
//   GAME_FRAME_DIR=dir  an existing folder where the PNG files go (default:
//                       the working directory when the settings are read);
//                       files are named frame_<nnnn>.png
// Reading them also checks GAME_NET_ADDRESS (CheckNetAddressSetting), so that
// every program refuses a bad one at start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hostcommon {

struct FrameSettings {
    bool headless = true;
    std::optional<long> maxFrames;  // the last frame shown; none: no limit
    std::vector<long> saveFrames;   // frame numbers to save
    std::string frameDirectory;     // absolute, or empty for the working directory
};

// What the environment asks for (see above); a bad value ends the program.
FrameSettings FrameSettingsFromEnvironment();

// True when the frame is one of those to save.
bool ShouldSaveFrame(const FrameSettings& settings, long number);
// Saves width x height RGB565 pixels (rows pitch pixels apart; null: a black
// frame) as frame_<nnnn>.png in the frame folder, printing
// "saved frame <n>: <path>" on standard output, or
// "could not save frame <n>: <path>: <reason>" on standard error when it cannot
// be written.
void SaveFramePng(const FrameSettings& settings, long number, const std::uint16_t* pixels, int width, int height,
                  int pitch);
// The same for width x height pixels of 8-bit R, G, B, rows top to bottom.
void SaveFrameRgbPng(const FrameSettings& settings, long number, const std::uint8_t* rgb, int width, int height);

}  // namespace hostcommon
