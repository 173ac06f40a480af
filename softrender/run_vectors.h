// The vector arithmetic of a run of kRunLanes pixels on x86-64 (SSE2, which
// every such processor has): the texel addresses, the modulated colours and
// the depth test of 16 pixels at once, giving bit for bit what the per-pixel
// rules of pixel_rules.h give.
//
// The rules multiply in 32 bits; here the same numbers come from 16-bit
// multiplies, which SSE2 has (it has no 32-bit one):
//
//   (c x k mod 2^32) >> 16, c any 32 bits, k < 2^16
//       = (hi(c) x k + ((lo(c) x k) >> 16)) mod 2^16
//     since c x k = hi(c) x k x 2^16 + lo(c) x k, and the low 16 bits of the
//     first term are zero: mullo(hi, k) + mulhi(lo, k) in 16-bit lanes.
//   (e x x) >> 11 with e <= 255, x < 2^16   = mulhi(x, 32 e), as 32 e < 2^16
//   (e x x) >> 10                           = mulhi(x, 64 e)
//   (w - 1) x s >> 16 with w - 1, s < 2^16  = mulhi(s, w - 1)
//
// and a colour packed as (red << 11) + (green << 5) + blue keeps its low 16
// bits whether the sum is formed in 32-bit or in 16-bit lanes.  Running
// values are stepped in 32-bit lanes with wrapping additions, as WrapAdd
// steps them, and then split into their high and low halves.
#pragma once

#if defined(__SSE2__)
#define SWR_RUN_VECTORS 1
#include <emmintrin.h>
#else
#define SWR_RUN_VECTORS 0
#endif

#include <cstdint>

#include "softrender/pixel_rules.h"

namespace swr {

// Whether this processor has the vector arithmetic below.
inline constexpr bool kRunVectors = SWR_RUN_VECTORS != 0;

}  // namespace swr

#if SWR_RUN_VECTORS
namespace swr {

inline constexpr int kRunLanes = 16;

// The offsets of the 16 pixels of a run from its first one for a value that
// grows by `step` per pixel: k x step for pixel k, in four vectors of four.
struct RunOffsets {
    __m128i quarter[4];

    RunOffsets() = default;
    explicit RunOffsets(std::int32_t step) {
        const auto s = static_cast<std::uint32_t>(step);
        quarter[0] = _mm_setr_epi32(0, static_cast<std::int32_t>(s), static_cast<std::int32_t>(2 * s),
                                    static_cast<std::int32_t>(3 * s));
        const __m128i four = _mm_set1_epi32(static_cast<std::int32_t>(4 * s));
        for (int q = 1; q < 4; ++q) quarter[q] = _mm_add_epi32(quarter[q - 1], four);
    }
};

// A value at the 16 pixels of a run, as two vectors of eight 16-bit halves.
struct RunHalves {
    __m128i high[2];  // bits 16..31
    __m128i low[2];   // bits 0..15
};

inline RunHalves SplitRun(std::int32_t first, const RunOffsets& offsets) {
    const __m128i base = _mm_set1_epi32(first);
    __m128i v[4];
    for (int q = 0; q < 4; ++q) v[q] = _mm_add_epi32(base, offsets.quarter[q]);
    RunHalves h;
    for (int e = 0; e < 2; ++e) {
        // The arithmetic shifts leave numbers that fit 16 signed bits, which
        // the saturating pack then keeps as they are.
        const __m128i a = v[2 * e], b = v[2 * e + 1];
        h.high[e] = _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
        h.low[e] = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16),
                                   _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
    }
    return h;
}

// (c x k mod 2^32) >> 16 for the 32-bit c split into halves and k < 2^16.
inline __m128i ScaledHigh(__m128i high, __m128i low, __m128i k) {
    return _mm_add_epi16(_mm_mullo_epi16(high, k), _mm_mulhi_epu16(low, k));
}

// Whether the texel addresses of a texture can be formed in 16-bit lanes: a
// width below 2^15 and a height of at most 2^15, so every row number and
// column fits 16 signed bits and every address 31 bits.
inline bool TextureFitsLanes(const PixelTarget& t) {
    return t.textureWidth <= 0x7FFFu && t.textureHeight <= 0x8000u;
}

// Fetches the texels of 16 pixels with coordinates u + k du, v + k dv into
// out, as FetchTexel does, for a texture that fits the lanes.  The row of a
// texel starts at (height - 1 - row) x width, as TextureRowStarts gives it.
inline void FetchRunTexels(const PixelTarget& t, std::int32_t u, std::int32_t v, const RunOffsets& du,
                           const RunOffsets& dv, std::uint16_t* out) {
    const RunHalves us = SplitRun(u, du), vs = SplitRun(v, dv);
    const __m128i widthLess = _mm_set1_epi16(static_cast<std::int16_t>(t.textureWidth - 1));
    const __m128i heightLess = _mm_set1_epi16(static_cast<std::int16_t>(t.textureHeight - 1));
    // Row from the end times width plus column, by one multiply-add per pair.
    const __m128i rowAndColumn = _mm_set1_epi32(static_cast<std::int32_t>(t.textureWidth | 0x10000u));
    alignas(16) std::int32_t address[kRunLanes];
    for (int e = 0; e < 2; ++e) {
        const __m128i column = _mm_mulhi_epu16(us.low[e], widthLess);
        const __m128i fromEnd = _mm_sub_epi16(heightLess, _mm_mulhi_epu16(vs.low[e], heightLess));
        _mm_store_si128(reinterpret_cast<__m128i*>(address + 8 * e),
                        _mm_madd_epi16(_mm_unpacklo_epi16(fromEnd, column), rowAndColumn));
        _mm_store_si128(reinterpret_cast<__m128i*>(address + 8 * e + 4),
                        _mm_madd_epi16(_mm_unpackhi_epi16(fromEnd, column), rowAndColumn));
    }
    const std::uint16_t* texels = t.texels;
    for (int k = 0; k < kRunLanes; ++k) out[k] = texels[address[k]];
}

// The steps across a run of the colour (and light) varyings of variant I.
template <int I>
struct ColourSteps {
    using V = Variant<I>;
    RunOffsets r, g, b, light;

    explicit ColourSteps(const std::int32_t* step)
        : r(step[V::kR]), g(step[V::kG]), b(step[V::kB]), light(V::kLighting ? step[V::kLight] : 0) {}
};

// The colours of the 16 pixels of variant I (texture modulated by colour,
// with or without light) from their texels, the varyings of the first pixel
// in `from` (packed varying positions) and their steps.
template <int I>
inline void ModulatedRunColoursVector(const std::uint16_t* texels, const std::int32_t* from,
                                      const ColourSteps<I>& steps, std::uint16_t* out) {
    using V = Variant<I>;
    static_assert(V::kTexture && V::kColour);
    const RunHalves r = SplitRun(from[V::kR], steps.r), g = SplitRun(from[V::kG], steps.g);
    const RunHalves b = SplitRun(from[V::kB], steps.b);
    [[maybe_unused]] RunHalves light;
    if constexpr (V::kLighting) light = SplitRun(from[V::kLight], steps.light);
    const __m128i mask8 = _mm_set1_epi16(0xF8), mask4 = _mm_set1_epi16(0xFC);
    for (int e = 0; e < 2; ++e) {
        const __m128i texel = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + 8 * e));
        const __m128i r8 = _mm_and_si128(_mm_srli_epi16(texel, 8), mask8);  // R5 x 8
        const __m128i g4 = _mm_and_si128(_mm_srli_epi16(texel, 3), mask4);  // G6 x 4
        const __m128i b8 = _mm_and_si128(_mm_slli_epi16(texel, 3), mask8);  // B5 x 8
        const __m128i rr = ScaledHigh(r.high[e], r.low[e], r8);
        const __m128i gg = ScaledHigh(g.high[e], g.low[e], g4);
        const __m128i bb = ScaledHigh(b.high[e], b.low[e], b8);
        __m128i red, green, blue;
        if constexpr (V::kLighting) {
            // The light level: the integer part (already 16 signed bits) limited to 0..255.
            const __m128i level =
                _mm_min_epi16(_mm_max_epi16(light.high[e], _mm_setzero_si128()), _mm_set1_epi16(255));
            const __m128i level32 = _mm_slli_epi16(level, 5), level64 = _mm_slli_epi16(level, 6);
            red = _mm_mulhi_epu16(rr, level32);
            green = _mm_mulhi_epu16(gg, level64);
            blue = _mm_mulhi_epu16(bb, level32);
        } else {
            red = _mm_srli_epi16(rr, 3);
            green = _mm_srli_epi16(gg, 2);
            blue = _mm_srli_epi16(bb, 3);
        }
        const __m128i colour = _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(red, 11), _mm_slli_epi16(green, 5)), blue);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * e), colour);
    }
}

// Stores 16 pixels at colour and depth, which share no memory with each
// other nor with `texels`: with depth, a pixel passes when the stored depth
// is at least the top 16 bits of z + k dz and then takes that depth; a
// passing pixel whose texel is the enabled colour key keeps its colour.
template <bool Depth>
inline void StoreRun(std::uint16_t* colour, std::uint16_t* depth, std::int32_t z, const RunOffsets& dz,
                     const std::uint16_t* texels, const std::uint16_t* colours, std::uint16_t key, bool keyed) {
    const __m128i keyLanes = _mm_set1_epi16(static_cast<std::int16_t>(key));
    const __m128i keyOn = keyed ? _mm_set1_epi16(-1) : _mm_setzero_si128();
    [[maybe_unused]] RunHalves zs;
    if constexpr (Depth) zs = SplitRun(z, dz);
    for (int e = 0; e < 2; ++e) {
        const __m128i texel = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + 8 * e));
        __m128i skip = _mm_and_si128(_mm_cmpeq_epi16(texel, keyLanes), keyOn);
        if constexpr (Depth) {
            auto* at = reinterpret_cast<__m128i*>(depth + 8 * e);
            const __m128i stored = _mm_loadu_si128(at);
            // Unsigned stored < d, as signed after flipping the top bits.
            const __m128i flip = _mm_set1_epi16(static_cast<std::int16_t>(0x8000));
            const __m128i fails = _mm_cmplt_epi16(_mm_xor_si128(stored, flip), _mm_xor_si128(zs.high[e], flip));
            _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(fails, stored), _mm_andnot_si128(fails, zs.high[e])));
            skip = _mm_or_si128(skip, fails);
        }
        auto* at = reinterpret_cast<__m128i*>(colour + 8 * e);
        const __m128i computed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + 8 * e));
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(skip, _mm_loadu_si128(at)), _mm_andnot_si128(skip, computed)));
    }
}

}  // namespace swr

#endif
