// Golden frames of built 3D objects on the simulated handheld: depth-tested
// objects placed through the matrix stack, a textured object with its colour
// key, the three cull modes, and the depth clear (see object_frames_program.cpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx2d/rgba_image.h"
#include "tests/support/child_process.h"
#include "tests/support/golden_frames.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(ObjectFrames, MatchTheGoldenPictures) {
    testsupport::ExpectGoldenFrames(OBJECT_FRAMES_PROGRAM,
                                    {{"objects_depth_tested", 3},
                                     {"objects_textured", 4},
                                     {"objects_cull_modes", 5},
                                     {"objects_depth_clear", 6}},
                                    OBJECTS3D_GOLDEN_DIR, GOLDEN_ACTUAL_DIR);
}

struct SavedFrame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// The frames the program shows when its project asks for a screen of the given
// size ("WxH"): the loading frame of start-up, then the four scenes.
std::vector<SavedFrame> FramesAtSize(const std::string& size) {
    testsupport::TempDir dir;
    const testsupport::ChildResult r = testsupport::RunProgram(
        OBJECT_FRAMES_PROGRAM, {dir.Path(), size},
        {"GAME_HEADLESS=1", "GAME_CLOCK_MS=1000", "GAME_SAVE_FRAMES=2,3,4,5,6", "GAME_FRAME_DIR=" + dir.Path()});
    EXPECT_TRUE(r.exited && r.exitCode == 0) << r.out;
    std::vector<SavedFrame> frames;
    for (int number = 2; number <= 6; ++number) {
        const std::string name = dir / ("frame_000" + std::to_string(number) + ".png");
        RgbaImage image;
        EXPECT_EQ(image.LoadPngImage(name.c_str(), kNoColourKey), 1) << name;
        frames.push_back({image.width, image.height,
                          std::vector<std::uint8_t>(image.data, image.data + image.width * image.height * 4)});
    }
    return frames;
}

// The handheld's screen is 320 x 240 whatever the project asks for: the text
// centred by the size the engine tells, the ground filled by it and the objects
// in perspective come out as on a 320 x 240 screen.
TEST(ObjectFrames, AnyScreenSizeAskedForDrawsThe320By240Pictures) {
    const std::vector<SavedFrame> expected = FramesAtSize("320x240");
    ASSERT_EQ(expected.size(), 5u);
    for (const char* size : {"640x480", "400x200", "200x100"}) {
        const std::vector<SavedFrame> frames = FramesAtSize(size);
        ASSERT_EQ(frames.size(), 5u);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(std::string(size) + ", frame " + std::to_string(i + 2));
            EXPECT_EQ(frames[i].width, 320);
            EXPECT_EQ(frames[i].height, 240);
            EXPECT_TRUE(frames[i].rgba == expected[i].rgba);
        }
    }
}

}  // namespace
