// Golden frames: a program on the simulated handheld draws scenes and flips
// after each; the frames the simulated display showed are saved as PNG and
// compared pixel for pixel with reviewed pictures.  A missing or differing
// frame is kept beside the build as <scene>.actual.png; with GOLDEN_UPDATE=1
// the saved frames replace the golden pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx2d/rgba_image.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

// A scene and the number of the frame that shows it (start-up shows two).
struct GoldenScene {
    const char* name;
    int frame;
};

// Runs the program with a scratch folder as its argument and a pinned clock,
// saving the scenes' frames, and compares each with goldenDir/<name>.png.
inline void ExpectGoldenFrames(const std::string& program, const std::vector<GoldenScene>& scenes,
                               const std::string& goldenDir, const std::string& actualDir) {
    TempDir dir;
    std::string frames;
    for (const GoldenScene& s : scenes) frames += (frames.empty() ? "" : ",") + std::to_string(s.frame);
    const ChildResult r = RunProgram(
        program, {dir.Path()},
        {"GAME_HEADLESS=1", "GAME_CLOCK_MS=1000", "GAME_SAVE_FRAMES=" + frames, "GAME_FRAME_DIR=" + dir.Path()});
    ASSERT_TRUE(r.exited) << r.out;
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const bool update = std::getenv("GOLDEN_UPDATE") && std::string(std::getenv("GOLDEN_UPDATE")) == "1";
    for (const GoldenScene& scene : scenes) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%04d.png", scene.frame);
        const std::string saved = dir / name, golden = goldenDir + "/" + scene.name + ".png";
        ASSERT_TRUE(std::filesystem::exists(saved)) << scene.name << "\n" << r.out;
        if (update) {
            std::filesystem::copy_file(saved, golden, std::filesystem::copy_options::overwrite_existing);
            continue;
        }
        RgbaImage actual, expected;
        ASSERT_EQ(actual.LoadPngImage(saved.c_str(), kNoColourKey), 1);
        const bool loaded = expected.LoadPngImage(golden.c_str(), kNoColourKey) == 1;
        int differing = -1;
        if (loaded && expected.width == actual.width && expected.height == actual.height) {
            differing = 0;
            for (int i = 0; i < actual.width * actual.height * 4; ++i) differing += actual.data[i] != expected.data[i];
        }
        if (differing != 0) {
            const std::string kept = actualDir + "/" + scene.name + ".actual.png";
            std::filesystem::copy_file(saved, kept, std::filesystem::copy_options::overwrite_existing);
            ADD_FAILURE() << scene.name << (loaded ? " differs" : ": no golden picture") << "; the frame is in "
                          << kept;
        }
    }
}

}  // namespace testsupport
