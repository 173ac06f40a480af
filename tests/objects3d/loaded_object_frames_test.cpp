// Golden frames of loaded 3D objects on the simulated handheld: an animated
// binary object at four frame numbers, a text object, a three-object scene,
// and a built object beside the same object saved and loaded again, which
// must give the very same picture (see loaded_object_frames_program.cpp).
#include <gtest/gtest.h>

#include "tests/support/golden_frames.h"

namespace {

TEST(LoadedObjectFrames, MatchTheGoldenPictures) {
    testsupport::ExpectGoldenFrames(LOADED_OBJECT_FRAMES_PROGRAM,
                                    {{"loaded_animated", 3},
                                     {"loaded_text_object", 4},
                                     {"loaded_scene", 5},
                                     {"loaded_built_cube", 6},
                                     {"loaded_built_cube", 7}},
                                    OBJECTS3D_GOLDEN_DIR, GOLDEN_ACTUAL_DIR);
}

}  // namespace
