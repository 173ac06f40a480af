// The desktop's 3D test program end to end: headless, its frames match the
// reviewed pictures within what OpenGL may differ by (each channel within 8,
// at most 0.5 % of the pixels beyond), repeat exactly from run to run, and are
// match them in a window under Xvfb as well; each feature switched off makes the
// comparison fail, shadows halve what they cover and fog pulls the far floor
// toward the fog's colour.  GOLDEN_UPDATE=1 rewrites the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx2d/rgba_image.h"
#include "tests/support/child_process.h"
#include "tests/support/gl_golden.h"
#include "tests/support/spawned_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames[] = {3, 5};

// The 3D scenes' tolerance: each channel within 8, at most 0.5 % beyond.
constexpr testsupport::GlTolerance k3dTolerance{8, 5, 255};

// A saved frame (empty when it could not be read); At(x, y) counts rows from
// the top.
struct Picture {
    std::shared_ptr<RgbaImage> image = std::make_shared<RgbaImage>();
    const std::uint8_t* At(int x, int y) const { return image->Pixel(x, y); }
    bool Empty() const { return image->width == 0; }
};

Picture Load(const std::string& path) {
    Picture p;
    p.image->LoadPngImage(path.c_str(), kNoColourKey);
    return p;
}

bool WithinTolerance(const Picture& a, const Picture& b, std::string& why) {
    return testsupport::WithinGlTolerance(*a.image, *b.image, why, k3dTolerance);
}

bool SameBytes(const Picture& a, const Picture& b) {
    const RgbaImage &x = *a.image, &y = *b.image;
    const std::size_t size = static_cast<std::size_t>(x.width) * x.height * 4;
    return x.width == y.width && x.height == y.height && std::equal(x.data, x.data + size, y.data);
}

std::string Golden(int frame) { return std::string(GOLDEN_FOLDER) + "/demo3d_frame" + std::to_string(frame) + ".png"; }

// Runs the program headless (or in the window of the display given) until
// frame 6, saving frames 3 and 5; the pictures by frame.
std::vector<Picture> RunDemo(const testsupport::TempDir& dir, const std::string& name, const std::string& argument,
                         const std::string& display = "") {
    const std::string frames = dir / name;
    fs::create_directory(frames);
    std::vector<std::string> env = {"TMPDIR=" + dir.Path(), "GAME_CLOCK_MS=1000", "GAME_MAX_FRAMES=6",
                                    "GAME_SAVE_FRAMES=3,5", "GAME_FRAME_DIR=" + frames};
    if (display.empty()) {
        env.push_back("GAME_HEADLESS=1");
    } else {
        for (const char* e : {"GAME_HEADLESS=0", "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"}) env.push_back(e);
        env.push_back("DISPLAY=" + display);
    }
    std::vector<std::string> args;
    if (!argument.empty()) args.push_back(argument);
    const testsupport::ChildResult r = testsupport::RunProgram(DEMO3D_PROGRAM_PATH, args, env);
    EXPECT_TRUE(r.exited && r.exitCode == 0) << name << "\n" << r.out;
    std::vector<Picture> pictures;
    for (int f : kFrames) {
        char file[32];
        std::snprintf(file, sizeof file, "/frame_%04d.png", f);
        pictures.push_back(Load(frames + file));
        EXPECT_EQ(pictures.back().image->width, 800) << name << " frame " << f;
    }
    return pictures;
}

// The headless runs, each made once for all the tests of a process.
const std::vector<Picture>& Headless(const std::string& argument) {
    static testsupport::TempDir* dir = new testsupport::TempDir();
    static std::map<std::string, std::vector<Picture>> runs;
    auto it = runs.find(argument);
    if (it == runs.end())
        it = runs.emplace(argument, RunDemo(*dir, argument.empty() ? "full" : argument, argument)).first;
    return it->second;
}

TEST(Demo3dFrames, MatchTheReviewedPicturesAndRepeat) {
    testsupport::TempDir dir;
    const std::vector<Picture>& first = Headless("");
    const std::vector<Picture> second = RunDemo(dir, "second", "");
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_TRUE(SameBytes(first[i], second[i])) << "frame " << kFrames[i];
        char file[32];
        std::snprintf(file, sizeof file, "/frame_%04d.png", kFrames[i]);
        testsupport::ExpectGlGolden(dir / "second" + file, GOLDEN_FOLDER, GOLDEN_ACTUAL_DIR,
                                    "demo3d_frame" + std::to_string(kFrames[i]), k3dTolerance);
    }
}

// Each feature switched off fails the comparison with the reviewed picture;
// shadows halve what they cover and fog pulls the far floor toward its colour.
TEST(Demo3dFrames, EachFeatureShowsInTheFrame) {
    const Picture golden = Load(Golden(5));
    ASSERT_FALSE(golden.Empty());
    for (const char* feature : {"noshadow", "nofog", "nolights", "noshader"}) {
        std::string why;
        EXPECT_FALSE(WithinTolerance(Headless(feature)[1], golden, why)) << feature << " changes too little";
    }
    const Picture& full = golden;
    const Picture& unshadowed = Headless("noshadow")[1];
    const Picture& clear = Headless("nofog")[1];
    ASSERT_FALSE(unshadowed.Empty() || clear.Empty());
    // The ship's shadow on the floor, left of the post (rows from the top).
    int halved = 0, shadowed = 0;
    for (int y = 300; y < 380; ++y)
        for (int x = 100; x < 220; ++x) {
            const std::uint8_t* lit = unshadowed.At(x, y);
            const std::uint8_t* dark = full.At(x, y);
            if (lit[1] < 40 || dark[1] >= lit[1] - 8) continue;
            ++shadowed;
            bool half = true;
            for (int c = 0; c < 3; ++c) half = half && std::abs(2 * dark[c] - lit[c]) <= 4;
            halved += half;
        }
    EXPECT_GT(shadowed, 200);
    EXPECT_EQ(halved, shadowed) << "every shadowed pixel is half its lit value";
    // The far floor, either side of the post: nearer the fog colour (110,
    // 120, 140) with fog than without, and the far floor more than the near.
    auto distance = [](const std::uint8_t* p) {
        return std::abs(p[0] - 110) + std::abs(p[1] - 120) + std::abs(p[2] - 140);
    };
    auto meanDistance = [&](const Picture& p, int top, int bottom) {
        long sum = 0, count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 60; x < 740; ++x) {
                if (x > 340 && x < 460) continue;
                const std::uint8_t* floor = clear.At(x, y);
                if (floor[0] + floor[1] + floor[2] < 60) continue;
                sum += distance(p.At(x, y));
                ++count;
            }
        return count ? sum / count : 1000;
    };
    EXPECT_LT(meanDistance(full, 205, 225) + 40, meanDistance(clear, 205, 225));
    EXPECT_LT(meanDistance(full, 205, 225) + 40, meanDistance(full, 560, 600));
}

TEST(Demo3dFrames, InAWindowTheFramesAreTheSame) {
    testsupport::XvfbServer x;
    if (!x.Ready()) GTEST_SKIP() << "no Xvfb";
    testsupport::TempDir dir;
    const std::vector<Picture> window = RunDemo(dir, "window", "", x.Display());
    for (std::size_t i = 0; i < window.size(); ++i) {
        std::string why;
        EXPECT_TRUE(WithinTolerance(window[i], Load(Golden(kFrames[i])), why)) << "frame " << kFrames[i] << ": " << why;
    }
}

}  // namespace
