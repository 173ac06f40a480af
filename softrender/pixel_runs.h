// Runs of pixels along a row whose values grow by a fixed step per pixel: the
// affine rows and the perspective path's pieces.  For the variants that
// modulate a texel by the vertex colour (12 to 15) the work is split per run of
// up to kPixelRun pixels: the texels are fetched first, the colours of the
// whole run are then worked out in one loop with no branches and no memory
// writes (which the compiler turns into vector code), and last each pixel is
// depth-tested and stored in order.  The result is, bit for bit, what one
// ShadePixelAt per pixel with the values stepped by WrapAdd gives; a texture
// that shares memory with the pixels the run writes is read pixel by pixel,
// as ShadePixelAt reads it, since a store could change a later texel.  The
// other variants are drawn by ShadePixelAt per pixel.
//
// On x86-64 the texel addresses, the colours and (for full runs whose colour
// and depth pixels share no memory) the depth test and stores of a run are
// worked out in vectors by run_vectors.h, with the same results.
#pragma once

#include <cstddef>
#include <cstdint>

#include "softrender/interpolants.h"
#include "softrender/pixel_rules.h"
#include "softrender/run_vectors.h"

namespace swr {

inline constexpr int kPixelRun = 16;
inline constexpr int kShortRun = 8;
#if SWR_RUN_VECTORS
static_assert(kRunLanes == kPixelRun);
#endif

// Whether na elements from a share memory with nb elements from b.
inline bool RangesOverlap(const std::uint16_t* a, std::uintptr_t na, const std::uint16_t* b, std::uintptr_t nb) {
    const auto aBegin = reinterpret_cast<std::uintptr_t>(a), bBegin = reinterpret_cast<std::uintptr_t>(b);
    return aBegin < bBegin + nb * sizeof(std::uint16_t) && bBegin < aBegin + na * sizeof(std::uint16_t);
}

// Whether n elements from `first` share memory with the texture of t.
inline bool TextureOverlaps(const PixelTarget& t, const std::uint16_t* first, std::ptrdiff_t n) {
    return RangesOverlap(t.texels, std::uintptr_t{t.textureWidth} * t.textureHeight, first,
                         static_cast<std::uintptr_t>(n));
}

// The colours of kPixelRun pixels of variant I from their texels, the
// colour (and light) varyings of the first pixel in `from` (packed varying
// positions) and their change per pixel in `step`.
template <int I>
inline void ModulatedRunColours(const std::uint16_t* texels, const std::int32_t* from, const std::int32_t* step,
                                std::uint16_t* out) {
    using V = Variant<I>;
    std::uint32_t r = static_cast<std::uint32_t>(from[V::kR]), g = static_cast<std::uint32_t>(from[V::kG]);
    std::uint32_t b = static_cast<std::uint32_t>(from[V::kB]);
    const std::uint32_t dr = static_cast<std::uint32_t>(step[V::kR]), dg = static_cast<std::uint32_t>(step[V::kG]);
    const std::uint32_t db = static_cast<std::uint32_t>(step[V::kB]);
    [[maybe_unused]] std::uint32_t light = 0, dl = 0;
    if constexpr (V::kLighting) {
        light = static_cast<std::uint32_t>(from[V::kLight]);
        dl = static_cast<std::uint32_t>(step[V::kLight]);
    }
    for (int k = 0; k < kPixelRun; ++k) {
        const auto ri = static_cast<std::int32_t>(r), gi = static_cast<std::int32_t>(g);
        const auto bi = static_cast<std::int32_t>(b);
        if constexpr (V::kLighting) {
            out[k] = LitModulatedTexel(texels[k], ri, gi, bi, LightLevel(static_cast<std::int32_t>(light)));
            light += dl;
        } else {
            out[k] = ModulateTexel(texels[k], ri, gi, bi);
        }
        r += dr;
        g += dg;
        b += db;
    }
}

// Shades n pixels from buffer element `index` on.  values holds the slots
// (z, then the varyings from kSlotVarying) of the first pixel and is left
// holding those of the pixel after the run; dx is their change per pixel.
// Vectors chooses the vector arithmetic where the processor has it (the
// plain loops give the same pixels and stay for other processors).
template <int I, bool Vectors = kRunVectors>
inline void ShadeRun(const PixelTarget& t, std::ptrdiff_t index, std::ptrdiff_t n, std::int32_t* values,
                     const std::int32_t* dx) {
    using V = Variant<I>;
    static_assert(!Vectors || kRunVectors);
    constexpr int kFirst = V::kDepth ? kSlotZ : kSlotVarying;
    constexpr int kLast = kSlotVarying + V::kVaryings;
    auto step = [&](std::ptrdiff_t pixels) {
        const auto count = static_cast<std::int32_t>(pixels);
        for (int s = kFirst; s < kLast; ++s) values[s] = WrapAdd(values[s], WrapMul(count, dx[s]));
    };
    auto perPixel = [&](std::ptrdiff_t count) {
        for (std::ptrdiff_t k = 0; k < count; ++k, ++index) {
            ShadePixelAt<I>(t, index, values[kSlotZ], values + kSlotVarying);
            step(1);
        }
    };
    if constexpr (!(V::kTexture && V::kColour)) {
        perPixel(n);
    } else {
        if (TextureOverlaps(t, t.colour + index, n) || (V::kDepth && TextureOverlaps(t, t.depth + index, n))) {
            perPixel(n);
            return;
        }
        const std::int32_t* var = values + kSlotVarying;
        const std::int32_t* dvar = dx + kSlotVarying;
        std::uint16_t texels[kPixelRun] = {};
        std::uint16_t colours[kPixelRun];
        const std::uint16_t key = t.colourKey;
        const bool keyed = t.colourKeyEnabled;
        auto fetch = [&](int m) {
            std::uint32_t u = static_cast<std::uint32_t>(var[V::kU]), v = static_cast<std::uint32_t>(var[V::kV]);
            for (int k = 0; k < m; ++k) {
                texels[k] = FetchTexel(t, static_cast<std::int32_t>(u), static_cast<std::int32_t>(v));
                u += static_cast<std::uint32_t>(dvar[V::kU]);
                v += static_cast<std::uint32_t>(dvar[V::kV]);
            }
        };
        // Depth test and store of the first m pixels, one after the other.
        auto storeInOrder = [&](int m) {
            [[maybe_unused]] std::uint32_t z = static_cast<std::uint32_t>(values[kSlotZ]);
            for (int k = 0; k < m; ++k, ++index) {
                if constexpr (V::kDepth) {
                    const auto d = static_cast<std::uint16_t>(z >> 16);
                    z += static_cast<std::uint32_t>(dx[kSlotZ]);
                    if (t.depth[index] < d) continue;
                    t.depth[index] = d;
                }
                if (texels[k] == key && keyed) continue;
                t.colour[index] = colours[k];
            }
        };
#if SWR_RUN_VECTORS
        // A few pixels cost less one by one than the set-up of the vectors.
        if (Vectors && n >= kShortRun) {
            const ColourSteps<I> colourSteps(dvar);
            const RunOffsets du(dvar[V::kU]), dv(dvar[V::kV]), dz(V::kDepth ? dx[kSlotZ] : 0);
            const bool laneFetch = TextureFitsLanes(t);
            // A depth store may not change a colour pixel of the run, nor the
            // reverse, for the stores to be made all at once.
            const bool apart = !V::kDepth || !RangesOverlap(t.colour + index, static_cast<std::uintptr_t>(n),
                                                            V::kDepth ? t.depth + index : nullptr,
                                                            static_cast<std::uintptr_t>(n));
            while (n > 0) {
                const int m = n < kPixelRun ? static_cast<int>(n) : kPixelRun;
                if (laneFetch)
                    FetchRunTexels(t, var[V::kU], var[V::kV], du, dv, texels);
                else
                    fetch(m);
                ModulatedRunColoursVector<I>(texels, var, colourSteps, colours);
                if (m == kPixelRun && apart) {
                    StoreRun<V::kDepth>(t.colour + index, V::kDepth ? t.depth + index : nullptr, values[kSlotZ],
                                        dz, texels, colours, key, keyed);
                    index += m;
                } else {
                    storeInOrder(m);
                }
                step(m);
                n -= m;
            }
            return;
        }
#endif
        while (n > 0) {
            const int m = n < kPixelRun ? static_cast<int>(n) : kPixelRun;
            fetch(m);
            ModulatedRunColours<I>(texels, var, dvar, colours);
            storeInOrder(m);
            step(m);
            n -= m;
        }
    }
}

}  // namespace swr
