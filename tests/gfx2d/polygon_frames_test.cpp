// Golden frames of the polygon and frame commands on the simulated handheld:
// a program starts the engine as a translated program does, draws three
// frames through the software renderer and flips after each; the frames the
// simulated display shows are saved and compared pixel for pixel with the
// reviewed pictures in tests/gfx2d/golden/.  A differing frame is kept beside
// the build as <scene>.actual.png; GOLDEN_UPDATE=1 rewrites the golden files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx2d/rgba_image.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

// The frames the program's flips show, after the two of start-up.
struct Scene {
    const char* name;
    int frame;
} const kScenes[] = {{"polygons_coloured", 3}, {"polygons_textured", 4}, {"polygons_turned_frames", 5}};

TEST(PolygonFrames, MatchTheGoldenPictures) {
    testsupport::TempDir dir;
    const testsupport::ChildResult r = testsupport::RunProgram(
        POLYGON_FRAMES_PROGRAM, {dir.Path()},
        {"GAME_HEADLESS=1", "GAME_CLOCK_MS=1000", "GAME_SAVE_FRAMES=3,4,5", "GAME_FRAME_DIR=" + dir.Path()});
    ASSERT_TRUE(r.exited) << r.out;
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const bool update = std::getenv("GOLDEN_UPDATE") && std::string(std::getenv("GOLDEN_UPDATE")) == "1";
    for (const Scene& scene : kScenes) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%04d.png", scene.frame);
        const std::string saved = dir / name, golden = std::string(GFX2D_GOLDEN_DIR "/") + scene.name + ".png";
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
            const std::string kept = std::string(GOLDEN_ACTUAL_DIR "/") + scene.name + ".actual.png";
            std::filesystem::copy_file(saved, kept, std::filesystem::copy_options::overwrite_existing);
            ADD_FAILURE() << scene.name << (loaded ? " differs" : ": no golden picture") << "; the frame is in "
                          << kept;
        }
    }
}

}  // namespace
