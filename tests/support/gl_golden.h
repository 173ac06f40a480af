// Golden pictures of OpenGL frames.  Mesa's software renderer may move a
// filtered pixel by a level from one machine to the next, so a frame matches
// its golden picture when every channel is within 2 levels, at most 0.1 % of
// the pixels differ by more, and none by more than 32 (a tolerance of its own
// may be given: the 3D scenes take 8 levels, 0.5 % and no cap).  A frame that fails is
// kept beside the build as <name>.actual.png with <name>.diff.png, which shows
// the differing pixels white on the dimmed golden picture.  With
// GOLDEN_UPDATE=1 the frame replaces the golden picture instead.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx2d/image_files.h"
#include "gfx2d/rgba_image.h"

namespace testsupport {

// How far a frame may be off: the levels a channel may differ by, the pixels
// (in thousandths of all) that may differ by more, the largest difference.
struct GlTolerance {
    int levels = 2;
    int perMille = 1;
    int largest = 32;
};

struct FrameDifference {
    long beyond = 0;  // pixels with a channel more than the tolerance's levels off
    int largest = 0;  // the largest channel difference
};

inline FrameDifference CompareFrames(const RgbaImage& a, const RgbaImage& b, int levels = 2) {
    FrameDifference d;
    const long pixels = static_cast<long>(a.width) * a.height;
    for (long i = 0; i < pixels; ++i) {
        int most = 0;
        for (int k = 0; k < 3; ++k) most = std::max(most, std::abs(int(a.data[i * 4 + k]) - int(b.data[i * 4 + k])));
        d.largest = std::max(d.largest, most);
        d.beyond += most > levels;
    }
    return d;
}

inline bool WithinGlTolerance(const RgbaImage& a, const RgbaImage& b, std::string& why,
                              const GlTolerance& tolerance = {}) {
    if (a.width != b.width || a.height != b.height || a.width == 0) {
        why = "sizes differ";
        return false;
    }
    const FrameDifference d = CompareFrames(a, b, tolerance.levels);
    const long pixels = static_cast<long>(a.width) * a.height;
    if (d.largest > tolerance.largest || d.beyond * 1000 > pixels * tolerance.perMille) {
        why = std::to_string(d.beyond) + " pixels beyond " + std::to_string(tolerance.levels) +
              " levels, largest difference " + std::to_string(d.largest);
        return false;
    }
    return true;
}

// Compares the saved frame with goldenDir/<name>.png (see above).
inline void ExpectGlGolden(const std::string& saved, const std::string& goldenDir, const std::string& actualDir,
                           const std::string& name, const GlTolerance& tolerance = {}) {
    const std::string golden = goldenDir + "/" + name + ".png";
    const char* update = std::getenv("GOLDEN_UPDATE");
    if (update && std::string(update) == "1") {
        std::filesystem::copy_file(saved, golden, std::filesystem::copy_options::overwrite_existing);
        return;
    }
    RgbaImage actual, expected;
    ASSERT_EQ(actual.LoadPngImage(saved.c_str(), kNoColourKey), 1) << saved;
    std::string why = "no golden picture";
    if (expected.LoadPngImage(golden.c_str(), kNoColourKey) == 1 && WithinGlTolerance(actual, expected, why, tolerance))
        return;
    const std::string kept = actualDir + "/" + name + ".actual.png";
    std::filesystem::copy_file(saved, kept, std::filesystem::copy_options::overwrite_existing);
    if (expected.width == actual.width && expected.height == actual.height) {
        std::vector<std::uint8_t> diff(static_cast<std::size_t>(actual.width) * actual.height * 4);
        for (std::size_t i = 0; i < diff.size() / 4; ++i) {
            int most = 0;
            for (int k = 0; k < 3; ++k)
                most = std::max(most, std::abs(int(actual.data[i * 4 + k]) - int(expected.data[i * 4 + k])));
            for (int k = 0; k < 3; ++k)
                diff[i * 4 + k] =
                    most > tolerance.levels ? 255 : static_cast<std::uint8_t>(expected.data[i * 4 + 2 - k] / 4);
            diff[i * 4 + 3] = 255;
        }
        SavePngFile((actualDir + "/" + name + ".diff.png").c_str(), diff.data(), actual.width, actual.height);
    }
    ADD_FAILURE() << name << ": " << why << "; the frame is in " << kept;
}

}  // namespace testsupport
