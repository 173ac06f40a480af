// The vector arithmetic of a run against the plain per-pixel rules: the
// modulated colours of every texel at every light level, every low colour
// half against every texel channel, random (and wrapping) start values and
// steps, and texel addresses of textures up to the largest the lanes take.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "softrender/pixel_runs.h"

namespace {

#if SWR_RUN_VECTORS

// The colours of one run both ways; false (with a message) where they differ.
template <int I>
::testing::AssertionResult SameColours(const std::uint16_t* texels, const std::int32_t* from,
                                       const std::int32_t* step) {
    std::uint16_t plain[swr::kPixelRun], vector[swr::kPixelRun];
    swr::ModulatedRunColours<I>(texels, from, step, plain);
    swr::ModulatedRunColoursVector<I>(texels, from, swr::ColourSteps<I>(step), vector);
    for (int k = 0; k < swr::kPixelRun; ++k)
        if (plain[k] != vector[k]) {
            using V = swr::Variant<I>;
            return ::testing::AssertionFailure()
                   << "variant " << I << " pixel " << k << " texel " << std::hex << texels[k] << " r " << from[V::kR]
                   << "+" << step[V::kR] << " g " << from[V::kG] << "+" << step[V::kG] << " b " << from[V::kB]
                   << "+" << step[V::kB] << " light " << from[V::kLight] << "+" << step[V::kLight] << ": "
                   << plain[k] << " plain, " << vector[k] << " vector";
        }
    return ::testing::AssertionSuccess();
}

TEST(RunVectors, EveryTexelAtEveryLightLevel) {
    // Lane k of a run is at light level level0 + k and holds texel
    // base + ((k + turn) mod 16): over the 16 turns every texel meets every
    // level (and levels past both ends), with random colours.
    std::mt19937 random(11);
    using V = swr::Variant<14>;
    std::int32_t from[swr::kMaxVaryings] = {}, step[swr::kMaxVaryings] = {};
    std::uint16_t texels[swr::kPixelRun];
    for (int level0 = -16; level0 < 272; level0 += 16) {
        for (int turnAndBase = 0; turnAndBase < 16 * 0x10000; turnAndBase += swr::kPixelRun) {
            const int turn = turnAndBase >> 16, base = turnAndBase & 0xFFFF;
            for (int k = 0; k < swr::kPixelRun; ++k)
                texels[k] = static_cast<std::uint16_t>(base + ((k + turn) & (swr::kPixelRun - 1)));
            for (int c : {V::kR, V::kG, V::kB}) {
                from[c] = static_cast<std::int32_t>(random());
                step[c] = static_cast<std::int32_t>(random());
            }
            from[V::kLight] = level0 * 0x10000 + static_cast<std::int32_t>(random() & 0xFFFF);
            step[V::kLight] = 0x10000;
            ASSERT_TRUE(SameColours<14>(texels, from, step));
        }
    }
}

TEST(RunVectors, EveryLowColourHalfAgainstEveryTexelChannel) {
    // The low 16 bits of a colour varying (the part a 16-bit multiply takes
    // the high half of) against each 5- and 6-bit channel value, with random
    // high halves, unlit and at full light.
    std::mt19937 random(12);
    std::int32_t from[swr::kMaxVaryings] = {}, step[swr::kMaxVaryings] = {};
    std::uint16_t texels[swr::kPixelRun];
    for (int channel = 0; channel < 64; ++channel) {
        const auto texel = static_cast<std::uint16_t>(((channel & 31) << 11) | (channel << 5) | (channel & 31));
        for (auto& t : texels) t = texel;
        for (int low = 0; low < 0x10000; low += swr::kPixelRun) {
            for (int c = 2; c < 5; ++c) {
                from[c] = static_cast<std::int32_t>((random() & 0xFFFF0000u) | static_cast<std::uint32_t>(low));
                step[c] = 1;
            }
            from[5] = 255 << 16;
            ASSERT_TRUE(SameColours<12>(texels, from, step));
            ASSERT_TRUE(SameColours<15>(texels, from, step));
        }
    }
}

TEST(RunVectors, RandomRunsOfEveryModulatingVariant) {
    std::mt19937 random(13);
    auto any = [&] { return static_cast<std::int32_t>(random()); };
    std::int32_t from[swr::kMaxVaryings] = {}, step[swr::kMaxVaryings] = {};
    std::uint16_t texels[swr::kPixelRun];
    for (int trial = 0; trial < 20000; ++trial) {
        for (auto& t : texels) t = static_cast<std::uint16_t>(random());
        for (int s = 0; s < swr::kMaxVaryings; ++s) {
            from[s] = any();
            step[s] = trial % 2 ? any() : any() >> 12;
        }
        ASSERT_TRUE(SameColours<12>(texels, from, step));
        ASSERT_TRUE(SameColours<13>(texels, from, step));
        ASSERT_TRUE(SameColours<14>(texels, from, step));
        ASSERT_TRUE(SameColours<15>(texels, from, step));
    }
}

TEST(RunVectors, TexelAddressesMatchTheFetchUpToTheLargestTextures) {
    struct Size {
        std::uint32_t width, height;
    } sizes[] = {{1, 1}, {1, 2}, {2, 1}, {3, 5}, {64, 64}, {100, 37}, {0x7FFF, 2}, {2, 0x8000}, {0x7FFF, 1}};
    std::mt19937 random(14);
    auto any = [&] { return static_cast<std::int32_t>(random()); };
    for (const Size& size : sizes) {
        std::vector<std::uint16_t> texture(std::size_t{size.width} * size.height);
        for (std::size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<std::uint16_t>(i * 40503u + 7);
        swr::PixelTarget t;
        t.SetTexture(texture.data(), size.width, size.height);
        ASSERT_TRUE(swr::TextureFitsLanes(t));
        for (int trial = 0; trial < 2000; ++trial) {
            // Steps small and large, and the edges of the coordinate range.
            const std::int32_t u = trial < 4 ? (trial & 1 ? -1 : 0) : any();
            const std::int32_t v = trial < 4 ? (trial & 2 ? -1 : 0) : any();
            const std::int32_t du = trial % 3 ? any() >> (random() % 24) : 0, dv = any() >> (random() % 24);
            std::uint16_t fetched[swr::kPixelRun];
            swr::FetchRunTexels(t, u, v, swr::RunOffsets(du), swr::RunOffsets(dv), fetched);
            for (int k = 0; k < swr::kPixelRun; ++k) {
                const auto uk = static_cast<std::int32_t>(static_cast<std::uint32_t>(u) + std::uint32_t(k) * du);
                const auto vk = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + std::uint32_t(k) * dv);
                ASSERT_EQ(fetched[k], swr::FetchTexel(t, uk, vk))
                    << size.width << " x " << size.height << " u " << uk << " v " << vk;
            }
        }
    }
}

#else

TEST(RunVectors, NotOnThisProcessor) { GTEST_SKIP() << "no vector arithmetic for runs here"; }

#endif

}  // namespace
