// Golden frames of built 3D objects on the simulated handheld: depth-tested
// objects placed through the matrix stack, a textured object with its colour
// key, the three cull modes, and the depth clear (see object_frames_program.cpp).
#include <gtest/gtest.h>

#include "tests/support/golden_frames.h"

namespace {

TEST(ObjectFrames, MatchTheGoldenPictures) {
    testsupport::ExpectGoldenFrames(OBJECT_FRAMES_PROGRAM,
                                    {{"objects_depth_tested", 3},
                                     {"objects_textured", 4},
                                     {"objects_cull_modes", 5},
                                     {"objects_depth_clear", 6}},
                                    OBJECTS3D_GOLDEN_DIR, GOLDEN_ACTUAL_DIR);
}

}  // namespace
