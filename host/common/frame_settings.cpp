// The frame settings from the environment and the saving of chosen frames
// (see frame_settings.h).
#include "host/common/frame_settings.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/common/frame_png.h"

namespace hostcommon {

namespace {

bool EnvironmentFlag(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

long ParseFrameNumber(const char* text, const char** end) {
    errno = 0;
    char* stop = nullptr;
    long v = std::strtol(text, &stop, 10);
    *end = stop;
    if (stop == text || errno == ERANGE) return -1;
    return v;
}

std::string WorkingDirectory() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

}  // namespace

FrameSettings FrameSettingsFromEnvironment() {
    FrameSettings s;
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    s.headless = EnvironmentFlag("GAME_HEADLESS") || !display || !*display || (driver && std::strcmp(driver, "dummy") == 0);
    if (const char* v = std::getenv("GAME_MAX_FRAMES")) {
        const char* end;
        long n = ParseFrameNumber(v, &end);
        s.maxFrames = n > 0 ? n : 0;
    }
    if (const char* v = std::getenv("GAME_SAVE_FRAMES")) {
        // Numbers separated by commas (blanks allowed); anything else is skipped.
        const char* p = v;
        while (*p) {
            const char* end;
            long n = ParseFrameNumber(p, &end);
            if (n >= 0) s.saveFrames.push_back(n);
            p = end == p ? p + 1 : end;
            while (*p == ',' || *p == ' ') ++p;
        }
    }
    std::string directory;
    if (const char* v = std::getenv("GAME_FRAME_DIR")) directory = v;
    // Relative to where the program was started, not to where it moves later.
    if (!directory.empty() && directory[0] != '/') directory = WorkingDirectory() + "/" + directory;
    if (directory.empty()) directory = WorkingDirectory();
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    s.frameDirectory = directory;
    if (s.headless) ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    return s;
}

bool ShouldSaveFrame(const FrameSettings& settings, long number) {
    return std::find(settings.saveFrames.begin(), settings.saveFrames.end(), number) != settings.saveFrames.end();
}

namespace {

// Writes the frame through write (given the file's path) and tells where it
// went, or that it could not be written.
template <typename Write>
void SaveFrameAs(const FrameSettings& settings, long number, Write write) {
    char name[64];
    std::snprintf(name, sizeof name, "frame_%04ld.png", number);
    std::string path = settings.frameDirectory.empty() ? std::string(name) : settings.frameDirectory + "/" + name;
    if (write(path.c_str())) {
        std::printf("saved frame %ld: %s\n", number, path.c_str());
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "could not save frame %ld: %s\n", number, path.c_str());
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
                [&](const char* path) { return WriteRgb565Png(path, pixels, width, height, pitch); });
}

void SaveFrameRgbPng(const FrameSettings& settings, long number, const std::uint8_t* rgb, int width, int height) {
    SaveFrameAs(settings, number, [&](const char* path) { return WriteRgbPng(path, rgb, width, height); });
}

}  // namespace hostcommon
