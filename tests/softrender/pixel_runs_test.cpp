// Runs of pixels give exactly what one ShadePixelAt per pixel gives: random
// start values and steps (wrapping past 32 bits, lights past 0..255, colours
// past 1.0), colour keys, depth tests that pass and fail, runs shorter and
// longer than one batch, textures too large for the vector lanes, depth pixels
// that share memory with the colour pixels, and a texture that is the target
// row itself; with the vector arithmetic and with the plain loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "softrender/pixel_runs.h"

namespace {

constexpr int kPitch = 80;

// The colour row has room behind it for a depth row that overlaps it.
struct Buffers {
    std::vector<std::uint16_t> colour = std::vector<std::uint16_t>(2 * kPitch, 0x1234);
    std::vector<std::uint16_t> depth = std::vector<std::uint16_t>(kPitch);
    std::vector<std::uint16_t> texture;
};

// A one-row target on b with the texture of width x height texels at texels.
swr::PixelTarget RowTarget(Buffers& b, const std::uint16_t* texels, int width, int height) {
    swr::PixelTarget t;
    t.colour = b.colour.data();
    t.depth = b.depth.data();
    t.pitch = kPitch;
    t.width = kPitch;
    t.height = 1;
    t.SetTexture(texels, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    return t;
}

template <int I, bool Vectors>
void CheckRuns(std::uint32_t seed) {
    std::mt19937 random(seed);
    auto any = [&] { return static_cast<std::int32_t>(random()); };
    auto near = [&](std::int32_t centre, std::int32_t spread) {
        return static_cast<std::int32_t>(centre + static_cast<std::int32_t>(random() % (2 * spread + 1)) - spread);
    };
    for (int trial = 0; trial < 300; ++trial) {
        int width = 1 + static_cast<int>(random() % 40), height = 1 + static_cast<int>(random() % 40);
        // Now and then a texture at the largest width or height the vector
        // lanes take, or just past it.
        if (trial % 50 == 1) width = 0x7FFE + static_cast<int>(random() % 3), height = 1 + random() % 2;
        if (trial % 50 == 2) height = 0x7FFF + static_cast<int>(random() % 3), width = 1 + random() % 2;
        Buffers made, expected;
        made.texture.resize(static_cast<std::size_t>(width) * height);
        for (auto& texel : made.texture) texel = static_cast<std::uint16_t>(random() % 4 == 0 ? 0xF81F : random());
        for (auto& d : made.depth) d = static_cast<std::uint16_t>(random());
        for (auto& c : made.colour) c = static_cast<std::uint16_t>(random());
        // Sometimes the depth row lies in the colour row, a little behind it
        // or on it: a depth store changes colour pixels of the same run.
        const bool shared = trial % 9 == 4;
        const std::ptrdiff_t depthShift = random() % 12;
        expected = made;

        std::int32_t values[swr::kSlotCount] = {}, dx[swr::kSlotCount] = {};
        for (int s = swr::kSlotZ; s < swr::kSlotCount; ++s) {
            // Mostly values a triangle gives, sometimes any 32 bits.
            const bool wild = random() % 8 == 0;
            values[s] = wild ? any() : near(0x8000, 0x30000);
            dx[s] = wild ? any() : near(0, 0x2000);
        }
        values[swr::kSlotVarying + swr::Variant<I>::kLight] = near(128 << 16, 300 << 16);
        dx[swr::kSlotVarying + swr::Variant<I>::kLight] = near(0, 40 << 16);
        values[swr::kSlotZ] = any();
        dx[swr::kSlotZ] = near(0, 0x4000000);

        const std::ptrdiff_t first = random() % 8, n = 1 + random() % (kPitch - 8);
        std::int32_t reference[swr::kSlotCount];
        std::copy(values, values + swr::kSlotCount, reference);

        auto target = [&](Buffers& b) {
            swr::PixelTarget t = RowTarget(b, b.texture.data(), width, height);
            t.colourKey = 0xF81F;
            t.colourKeyEnabled = trial % 2 == 0;
            if (shared) t.depth = t.colour + depthShift;
            return t;
        };
        const swr::PixelTarget madeTarget = target(made), expectedTarget = target(expected);
        swr::ShadeRun<I, Vectors>(madeTarget, first, n, values, dx);
        for (std::ptrdiff_t k = 0; k < n; ++k) {
            swr::ShadePixelAt<I>(expectedTarget, first + k, reference[swr::kSlotZ], reference + swr::kSlotVarying);
            for (int s = swr::kSlotZ; s < swr::kSlotCount; ++s) reference[s] = swr::WrapAdd(reference[s], dx[s]);
        }
        ASSERT_EQ(made.colour, expected.colour) << "variant " << I << " trial " << trial << " vectors " << Vectors;
        ASSERT_EQ(made.depth, expected.depth) << "variant " << I << " trial " << trial << " vectors " << Vectors;
        // z is carried only by the variants that test depth.
        const int firstSlot = swr::Variant<I>::kDepth ? swr::kSlotZ : swr::kSlotVarying;
        for (int s = firstSlot; s < swr::kSlotVarying + swr::Variant<I>::kVaryings; ++s)
            ASSERT_EQ(values[s], reference[s]) << "slot " << s << " after the run";
    }
}

template <bool Vectors>
void CheckAllVariants() {
    CheckRuns<12, Vectors>(1);
    CheckRuns<13, Vectors>(2);
    CheckRuns<14, Vectors>(3);
    CheckRuns<15, Vectors>(4);
    CheckRuns<8, Vectors>(5);
    CheckRuns<9, Vectors>(6);
}

TEST(PixelRuns, ARunShadesExactlyAsPixelByPixel) {
    CheckAllVariants<false>();
    if constexpr (swr::kRunVectors) CheckAllVariants<swr::kRunVectors>();
}

TEST(PixelRuns, TexturesAtAndPastTheLargestLaneSizeFetchTheirCorners) {
    // u and v of 0 reach the last row in memory and the first column, u and
    // v of 0xFFFF the first row and the last column: the largest row and
    // column numbers of a texture at (or past) the size the lanes take.
    struct Size {
        int width, height;
    } sizes[] = {{0x7FFF, 2}, {0x8000, 2}, {1, 0x8000}, {1, 0x8001}, {2, 0x8001}};
    for (const Size& size : sizes) {
        for (const std::int32_t corner : {0, 0xFFFF}) {
            Buffers made, expected;
            made.texture.resize(static_cast<std::size_t>(size.width) * size.height);
            for (std::size_t i = 0; i < made.texture.size(); ++i)
                made.texture[i] = static_cast<std::uint16_t>(i * 40503u + 1);
            std::fill(made.depth.begin(), made.depth.end(), std::uint16_t{0xFFFF});
            expected = made;
            std::int32_t values[swr::kSlotCount] = {}, dx[swr::kSlotCount] = {};
            values[swr::kSlotVarying + 0] = values[swr::kSlotVarying + 1] = corner;
            for (int s = 2; s < 5; ++s) values[swr::kSlotVarying + s] = 0x10000;
            values[swr::kSlotVarying + 5] = 255 << 16;
            std::int32_t reference[swr::kSlotCount];
            std::copy(values, values + swr::kSlotCount, reference);
            const swr::PixelTarget madeTarget = RowTarget(made, made.texture.data(), size.width, size.height);
            const swr::PixelTarget expectedTarget =
                RowTarget(expected, expected.texture.data(), size.width, size.height);
            swr::ShadeRun<15>(madeTarget, 0, 32, values, dx);
            for (int k = 0; k < 32; ++k) swr::ShadePixelAt<15>(expectedTarget, k, 0, reference + swr::kSlotVarying);
            EXPECT_EQ(made.colour, expected.colour) << size.width << " x " << size.height << " at " << corner;
        }
    }
}

TEST(PixelRuns, ATextureThatIsTheRowItselfIsReadAfterEachStore) {
    // A one-row texture that is the target row: a store changes the texel the
    // next pixel fetches, as pixel-by-pixel shading sees it.
    for (int variant : {12, 15}) {
        Buffers made, expected;
        for (int x = 0; x < kPitch; ++x) made.colour[x] = static_cast<std::uint16_t>(0x0841 * (x % 31) + 0x1000);
        expected = made;
        auto target = [](Buffers& b) { return RowTarget(b, b.colour.data(), kPitch, 1); };
        std::int32_t values[swr::kSlotCount] = {}, dx[swr::kSlotCount] = {};
        std::int32_t reference[swr::kSlotCount] = {};
        // Every pixel reads texel 2, which the first pixel overwrites: each
        // later pixel doubles the red of what the one before stored.
        for (std::int32_t* slots : {values, reference}) {
            slots[swr::kSlotVarying + 0] = 0x10000 / (kPitch - 1) * 2 + 1;
            slots[swr::kSlotVarying + 2] = 0x20000;  // red doubled
            slots[swr::kSlotVarying + 3] = 0x10000;
            slots[swr::kSlotVarying + 4] = 0x10000;
            slots[swr::kSlotVarying + 5] = 255 << 16;
        }
        const swr::PixelTarget madeTarget = target(made), expectedTarget = target(expected);
        if (variant == 12) {
            swr::ShadeRun<12>(madeTarget, 2, 40, values, dx);
            for (int k = 0; k < 40; ++k) swr::ShadePixelAt<12>(expectedTarget, 2 + k, 0, reference + swr::kSlotVarying);
        } else {
            swr::ShadeRun<15>(madeTarget, 2, 40, values, dx);
            for (int k = 0; k < 40; ++k) swr::ShadePixelAt<15>(expectedTarget, 2 + k, 0, reference + swr::kSlotVarying);
        }
        EXPECT_EQ(made.colour, expected.colour) << variant;
    }
}

}  // namespace
