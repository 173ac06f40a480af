// Golden frames of the polygon and frame commands on the simulated handheld:
// a program starts the engine as a translated program does, draws three
// frames through the software renderer and flips after each; the frames the
// simulated display shows are saved and compared pixel for pixel with the
// reviewed pictures in tests/gfx2d/golden/.  A differing frame is kept beside
// the build as <scene>.actual.png; GOLDEN_UPDATE=1 rewrites the golden files.
#include <gtest/gtest.h>

#include "tests/support/golden_frames.h"

namespace {

TEST(PolygonFrames, MatchTheGoldenPictures) {
    testsupport::ExpectGoldenFrames(
        POLYGON_FRAMES_PROGRAM,
        {{"polygons_coloured", 3}, {"polygons_textured", 4}, {"polygons_turned_frames", 5}},
        GFX2D_GOLDEN_DIR, GOLDEN_ACTUAL_DIR);
}

}  // namespace
