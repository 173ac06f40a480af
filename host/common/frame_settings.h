// What the environment asks of a host layer's frames, the same for every
// program: whether there is a window, when to stop, which frames to save as PNG
// and where.
//
//   GAME_HEADLESS=1     no window (also without DISPLAY, or with
//                       SDL_VIDEODRIVER=dummy); SDL_VIDEODRIVER is then set to
//                       dummy so that no SDL user looks for a screen
//   GAME_MAX_FRAMES=N   end the program when frame N has been shown
//   GAME_SAVE_FRAMES=a,b,...  save those frames as PNG, printing
//                       "saved frame <n>: <path>" on standard output
//   GAME_FRAME_DIR=dir  where the PNG files go (default: the working directory
//                       when the settings are read); files are named
//                       frame_<nnnn>.png
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostcommon {

struct FrameSettings {
    bool headless = true;
    long maxFrames = 0;             // 0: no limit
    std::vector<long> saveFrames;   // frame numbers to save
    std::string frameDirectory;     // absolute, or empty for the working directory
};

// What the environment asks for (see above).
FrameSettings FrameSettingsFromEnvironment();

// True when the frame is one of those to save.
bool ShouldSaveFrame(const FrameSettings& settings, long number);
// Saves width x height RGB565 pixels (rows pitch pixels apart; null: a black
// frame) as frame_<nnnn>.png in the frame folder, printing
// "saved frame <n>: <path>" on standard output, or a line on standard error
// when it cannot be written.
void SaveFramePng(const FrameSettings& settings, long number, const std::uint16_t* pixels, int width, int height,
                  int pitch);
// The same for width x height pixels of 8-bit R, G, B, rows top to bottom.
void SaveFrameRgbPng(const FrameSettings& settings, long number, const std::uint8_t* rgb, int width, int height);

}  // namespace hostcommon
