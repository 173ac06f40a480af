// Two headless runs of a program playing its demo script, for the programs'
// end-to-end tests: each run has a folder of its own for its saved frames (and
// whatever else it writes), both folders go when the tests end, and the saved
// frames are compared with golden pictures and with each other.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "tests/platform_gp2x/png_file.h"
#include "tests/support/child_process.h"

namespace demoruns {

namespace fs = std::filesystem;

struct DemoRun {
    testsupport::ChildResult result;
    fs::path folder;
};

// A fresh folder for the run of the given name.
inline fs::path RunFolder(const std::string& prefix, const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / (prefix + "-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// "GAME_SAVE_FRAMES=a,b,..." for the frames of the golden pictures.
inline std::string SaveFramesSetting(const std::map<long, std::string>& golden) {
    std::string frames;
    for (const auto& [frame, file] : golden) frames += (frames.empty() ? "" : ",") + std::to_string(frame);
    return "GAME_SAVE_FRAMES=" + frames;
}

inline fs::path Saved(const DemoRun& run, long frame) { return SavedFramePath(run.folder.string(), frame); }

// The saved frames equal the golden pictures (GOLDEN_UPDATE=1 writes them).
inline void ExpectGoldenFrames(const DemoRun& run, const std::map<long, std::string>& golden,
                               const fs::path& goldenFolder) {
    for (const auto& [frame, file] : golden) {
        RgbPicture got, want;
        ASSERT_TRUE(ReadPng(Saved(run, frame).string(), got)) << frame;
        if (const char* update = std::getenv("GOLDEN_UPDATE"); update && *update == '1') {
            fs::copy_file(Saved(run, frame), goldenFolder / file, fs::copy_options::overwrite_existing);
            continue;
        }
        ASSERT_TRUE(ReadPng((goldenFolder / file).string(), want)) << file;
        ASSERT_EQ(got.width, want.width) << file;
        ASSERT_EQ(got.height, want.height) << file;
        EXPECT_EQ(DifferingPixels(got, want), 0) << file << " (frame " << frame << ")";
    }
}

// Both runs saved the same frames.
inline void ExpectSameFrames(const DemoRun& a, const DemoRun& b, const std::map<long, std::string>& golden) {
    for (const auto& [frame, file] : golden) {
        RgbPicture first, second;
        ASSERT_TRUE(ReadPng(Saved(a, frame).string(), first)) << frame;
        ASSERT_TRUE(ReadPng(Saved(b, frame).string(), second)) << frame;
        EXPECT_TRUE(first.rgb == second.rgb) << frame;
    }
}

// A test suite over two runs of Play ("a" and "b"), made once.
template <DemoRun (*Play)(const std::string& name)>
class TwoDemoRuns : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        first_ = new DemoRun(Play("a"));
        second_ = new DemoRun(Play("b"));
    }
    static void TearDownTestSuite() {
        for (DemoRun* r : {first_, second_}) {
            fs::remove_all(r->folder);
            delete r;
        }
    }
    static inline DemoRun* first_ = nullptr;
    static inline DemoRun* second_ = nullptr;
};

}  // namespace demoruns
