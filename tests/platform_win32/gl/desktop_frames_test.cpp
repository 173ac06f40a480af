// Golden frames of the desktop's 2D drawing on OpenGL: blits, animation
// frames, keyed sprites with edge fill, text, primitives under each blend
// mode, polygons, off-screen targets with and without framebuffer objects,
// captures with and without frame-buffer alpha, and the middle of a
// background fade.  Each scene is drawn by desktop_frames_program; a second
// run on this machine must give the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/gl_golden.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::ReadAll;

struct Run {
    std::vector<std::string> scenes;
    std::vector<std::string> environment;
    std::string suffix;  // of the golden pictures' names
};

void ExpectScenes(const Run& run) {
    testsupport::TempDir first, second;
    for (testsupport::TempDir* dir : {&first, &second}) {
        std::vector<std::string> args = {dir->Path()};
        args.insert(args.end(), run.scenes.begin(), run.scenes.end());
        std::vector<std::string> env = {"GAME_CLOCK_MS=1000", "SDL_AUDIODRIVER=dummy"};
        env.insert(env.end(), run.environment.begin(), run.environment.end());
        const testsupport::ChildResult r = testsupport::RunProgram(DESKTOP_FRAMES_PROGRAM, args, env);
        ASSERT_TRUE(r.exited) << r.out;
        ASSERT_EQ(r.exitCode, 0) << r.out;
    }
    for (const std::string& scene : run.scenes) {
        const std::string saved = first / (scene + ".png");
        ASSERT_TRUE(std::filesystem::exists(saved)) << scene;
        EXPECT_EQ(ReadAll(saved), ReadAll(second / (scene + ".png"))) << scene << ": two runs differ";
        testsupport::ExpectGlGolden(saved, GOLDEN_DIR, GOLDEN_ACTUAL_DIR, scene + run.suffix);
    }
}

TEST(DesktopFrames, SpritesTextPrimitivesPolygonsTargetsAndCaptures) {
    ExpectScenes({{"blits", "frames", "keyed", "text", "primitives", "polygons", "target", "target_fallback",
                   "captures", "fade_middle"},
                  {},
                  ""});
}

TEST(DesktopFrames, CapturesWithoutFrameBufferAlpha) {
    ExpectScenes({{"captures", "target_fallback"}, {"GAME_GL_NO_ALPHA=1"}, "_no_alpha"});
}

TEST(DesktopFrames, TargetsWithTheExtensionHidden) {
    ExpectScenes({{"target"}, {"MESA_EXTENSION_OVERRIDE=-GL_EXT_framebuffer_object"}, "_no_extension"});
}

}  // namespace
