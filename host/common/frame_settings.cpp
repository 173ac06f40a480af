// The frame settings from the environment and the saving of chosen frames
// (see frame_settings.h).
#include "host/common/frame_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/common/frame_png.h"
#include "host/common/setting_values.h"

namespace hostcommon {

namespace {

std::string WorkingDirectory() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

}  // namespace

FrameSettings FrameSettingsFromEnvironment() {
    const std::string frameRange = "from 0 to " + std::to_string(kMaxFrameNumber);
    FrameSettings s;
    bool askedHeadless = false;
    if (std::optional<std::string> v = SettingText("GAME_HEADLESS")) {
        std::optional<bool> flag = ParseFlag(*v);
        if (!flag) RefuseSetting("GAME_HEADLESS", *v, "expected 1 (no window) or 0");
        askedHeadless = *flag;
    }
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    s.headless = askedHeadless || !display || !*display || (driver && std::strcmp(driver, "dummy") == 0);
    if (std::optional<std::string> v = SettingText("GAME_MAX_FRAMES")) {
        s.maxFrames = ParseWholeNumber(*v, 0, kMaxFrameNumber);
        if (!s.maxFrames) RefuseSetting("GAME_MAX_FRAMES", *v, "expected a frame number " + frameRange);
    }
    if (std::optional<std::string> v = SettingText("GAME_SAVE_FRAMES")) {
        std::optional<std::vector<long>> frames = ParseNumberList(*v, 0, kMaxFrameNumber);
        if (!frames) RefuseSetting("GAME_SAVE_FRAMES", *v, "expected frame numbers " + frameRange + " separated by commas");
        s.saveFrames = *frames;
    }
    std::string directory;
    if (std::optional<std::string> v = SettingText("GAME_FRAME_DIR")) {
        struct stat info {};
        if (::stat(v->c_str(), &info) != 0)
            RefuseSetting("GAME_FRAME_DIR", *v, std::string("expected an existing folder: ") + std::strerror(errno));
        if (!S_ISDIR(info.st_mode)) RefuseSetting("GAME_FRAME_DIR", *v, "expected a folder, not a file");
        directory = *v;
    }
    // Relative to where the program was started, not to where it moves later.
    if (!directory.empty() && directory[0] != '/') directory = WorkingDirectory() + "/" + directory;
    if (directory.empty()) directory = WorkingDirectory();
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    s.frameDirectory = directory;
    if (s.headless) ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Not a frame setting, but read here so that every program refuses a bad
    // one at start, before the network library would pass over it.
    CheckNetAddressSetting();
    return s;
}

bool ShouldSaveFrame(const FrameSettings& settings, long number) {
    return std::find(settings.saveFrames.begin(), settings.saveFrames.end(), number) != settings.saveFrames.end();
}

namespace {

// Writes the frame through write (given the file's path and where to put the
// reason of a failure) and tells where it went, or why it could not be
// written.
template <typename Write>
void SaveFrameAs(const FrameSettings& settings, long number, Write write) {
    char name[64];
    std::snprintf(name, sizeof name, "frame_%04ld.png", number);
    std::string path = settings.frameDirectory.empty() ? std::string(name) : settings.frameDirectory + "/" + name;
    std::string reason;
    if (write(path.c_str(), reason)) {
        std::printf("saved frame %ld: %s\n", number, path.c_str());
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "could not save frame %ld: %s: %s\n", number, path.c_str(), reason.c_str());
    }
}

}  // namespace

void SaveFramePng(const FrameSettings& settings, long number, const std::uint16_t* pixels, int width, int height,
                  int pitch) {
    std::vector<std::uint16_t> black;
    if (!pixels) {
        black.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        pixels = black.data();
        pitch = width;
    }
    SaveFrameAs(settings, number,
                [&](const char* path, std::string& reason) {
                    return WriteRgb565Png(path, pixels, width, height, pitch, reason);
                });
}

void SaveFrameRgbPng(const FrameSettings& settings, long number, const std::uint8_t* rgb, int width, int height) {
    SaveFrameAs(settings, number,
                [&](const char* path, std::string& reason) { return WriteRgbPng(path, rgb, width, height, reason); });
}

}  // namespace hostcommon
