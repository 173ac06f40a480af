// The per-pixel rules of the sixteen shader variants.  A variant is numbered by
// its ShaderIndex, 8 x texture + 4 x vertex colour + 2 x lighting + depth test;
// the index fixes which varyings it carries and what a covered pixel does:
//
//   depth test   d = z >> 16; the pixel passes when the stored depth >= d, and
//                then the depth is written at once, before anything else
//   texel        fetched from the low 16 bits of u and v, v = 0 at the bottom;
//                a texel equal to the enabled colour key writes no colour
//   colour       white, a grey of the light, the vertex colour, the texel, or
//                the texel modulated by the colour (and scaled by the light)
//
// Every point, line, triangle row and perspective span draws through
// ShadePixel, instantiated once per variant, so no routine decides anything
// about its variant per pixel.  All colour arithmetic is unsigned 32-bit:
// channels are not clamped (fields may carry into their neighbours), only the
// light level is limited to 0..255.
#pragma once

#include <cstddef>
#include <cstdint>

namespace swr {

// What a variant carries, fixed at compile time.
template <int I>
struct Variant {
    static_assert(I >= 0 && I < 16);
    static constexpr bool kTexture = (I & 8) != 0;
    static constexpr bool kColour = (I & 4) != 0;
    static constexpr bool kLighting = (I & 2) != 0;
    static constexpr bool kDepth = (I & 1) != 0;
    static constexpr int kVaryings = 2 * kTexture + 3 * kColour + kLighting;
    // Positions of the varyings in the packed list.
    static constexpr int kU = 0;
    static constexpr int kV = 1;
    static constexpr int kR = 2 * kTexture;
    static constexpr int kG = kR + 1;
    static constexpr int kB = kR + 2;
    static constexpr int kLight = 2 * kTexture + 3 * kColour;
};

inline constexpr int VaryingCount(int i) {
    return 2 * ((i >> 3) & 1) + 3 * ((i >> 2) & 1) + ((i >> 1) & 1);
}

// Where each row t of a width x height texture starts, counted as the texel
// fetch counts rows (t = 0 is the last row in memory): (height - 1 - t) x
// width.  The fetch's row is ((height - 1) x v) >> 16 in 32 bits, so below
// 65536 whatever the height, and the table has at most that many rows.  The
// table of the size asked for last is kept; the pointer stays valid until a
// texture of another size is asked for.
const std::size_t* TextureRowStarts(std::uint32_t width, std::uint32_t height);

// Where pixels go and where texels come from, read from the render context
// once per primitive.
struct PixelTarget {
    std::uint16_t* colour = nullptr;
    std::uint16_t* depth = nullptr;
    std::ptrdiff_t pitch = 0;
    std::int32_t width = 0;   // drawable columns and rows of the buffers
    std::int32_t height = 0;
    const std::uint16_t* texels = nullptr;
    std::uint32_t textureWidth = 0;
    std::uint32_t textureHeight = 0;
    std::uint16_t colourKey = 0;
    bool colourKeyEnabled = false;
    // TextureRowStarts of the texture: the fetch looks its rows up instead of
    // multiplying per texel.
    const std::size_t* rowStarts = nullptr;

    // A texture smaller than one texel counts as none.
    bool HasTexture() const { return texels && textureWidth >= 1 && textureHeight >= 1; }
    // Binds a texture of at least one texel, with its row table.
    void SetTexture(const std::uint16_t* pixels, std::uint32_t width, std::uint32_t height) {
        texels = pixels;
        textureWidth = width;
        textureHeight = height;
        rowStarts = TextureRowStarts(width, height);
    }
};

// The texel at 16.16 coordinates (u, v): only the fractions address the
// texture, scaled by width - 1 and height - 1; v = 0 is the last row in memory.
inline std::uint16_t FetchTexel(const PixelTarget& t, std::int32_t u, std::int32_t v) {
    std::uint32_t us = static_cast<std::uint32_t>(u) & 0xFFFFu;
    std::uint32_t vs = static_cast<std::uint32_t>(v) & 0xFFFFu;
    std::uint32_t column = ((t.textureWidth - 1) * us) >> 16;
    std::uint32_t row = ((t.textureHeight - 1) * vs) >> 16;
    return t.texels[t.rowStarts[row] + column];
}

// The light level of a 16.16 light varying: its integer part, limited to 0..255.
inline std::uint32_t LightLevel(std::int32_t light) {
    std::int32_t e = light >> 16;
    return e < 0 ? 0u : e > 255 ? 255u : static_cast<std::uint32_t>(e);
}

inline std::uint16_t Pack565(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return static_cast<std::uint16_t>((red << 11) + (green << 5) + blue);
}

// Grey of a light level.
inline std::uint16_t LightColour(std::uint32_t e) {
    std::uint32_t f = e * 255u;
    return Pack565(f >> 11, f >> 10, f >> 11);
}

// Vertex colour with 16.16 channels, 1.0 = full.
inline std::uint16_t VertexColour(std::int32_t r, std::int32_t g, std::int32_t b) {
    return Pack565((static_cast<std::uint32_t>(r) * 255u) >> 19, (static_cast<std::uint32_t>(g) * 255u) >> 18,
                   (static_cast<std::uint32_t>(b) * 255u) >> 19);
}

// Vertex colour reduced to 8-bit channels and scaled by the light level.
inline std::uint16_t LitVertexColour(std::int32_t r, std::int32_t g, std::int32_t b, std::uint32_t e) {
    std::uint32_t r8 = (static_cast<std::uint32_t>(r) * 255u) >> 16;
    std::uint32_t g8 = (static_cast<std::uint32_t>(g) * 255u) >> 16;
    std::uint32_t b8 = (static_cast<std::uint32_t>(b) * 255u) >> 16;
    return Pack565((e * r8) >> 11, (e * g8) >> 10, (e * b8) >> 11);
}

// A texel modulated by a vertex colour.
inline std::uint16_t ModulateTexel(std::uint16_t texel, std::int32_t r, std::int32_t g, std::int32_t b) {
    std::uint32_t r5 = texel >> 11, g6 = (texel >> 5) & 63u, b5 = texel & 31u;
    return Pack565((static_cast<std::uint32_t>(r) * (r5 * 8u)) >> 19,
                   (static_cast<std::uint32_t>(g) * (g6 * 4u)) >> 18,
                   (static_cast<std::uint32_t>(b) * (b5 * 8u)) >> 19);
}

// A texel modulated by a vertex colour into 8-bit channels, scaled by the light.
// The channels are taken out of the texel already scaled (R5 x 8 is the texel's
// bits 11..15 moved to bits 3..7, and so on), which is the same number.
inline std::uint16_t LitModulatedTexel(std::uint16_t texel, std::int32_t r, std::int32_t g, std::int32_t b,
                                       std::uint32_t e) {
    const std::uint32_t r8 = (static_cast<std::uint32_t>(texel) >> 8) & 0xF8u;   // R5 x 8
    const std::uint32_t g4 = (static_cast<std::uint32_t>(texel) >> 3) & 0xFCu;   // G6 x 4
    const std::uint32_t b8 = (static_cast<std::uint32_t>(texel) << 3) & 0xF8u;   // B5 x 8
    std::uint32_t rr = (static_cast<std::uint32_t>(r) * r8) >> 16;
    std::uint32_t gg = (static_cast<std::uint32_t>(g) * g4) >> 16;
    std::uint32_t bb = (static_cast<std::uint32_t>(b) * b8) >> 16;
    return Pack565((e * rr) >> 11, (e * gg) >> 10, (e * bb) >> 11);
}

// The pixel operation of variant I at buffer element `index` with depth value z
// and the variant's varyings.  It tests no bounds: callers keep the pixel inside
// the clip rectangle, which lies inside the bound buffers.
template <int I>
inline void ShadePixelAt(const PixelTarget& t, std::ptrdiff_t index, std::int32_t z, const std::int32_t* var) {
    using V = Variant<I>;
    if constexpr (V::kDepth) {
        std::uint16_t d = static_cast<std::uint16_t>(static_cast<std::uint32_t>(z) >> 16);
        if (t.depth[index] < d) return;
        t.depth[index] = d;
    }
    std::uint16_t colour;
    if constexpr (V::kTexture) {
        std::uint16_t texel = FetchTexel(t, var[V::kU], var[V::kV]);
        if (texel == t.colourKey && t.colourKeyEnabled) return;
        if constexpr (V::kColour && V::kLighting) {
            colour = LitModulatedTexel(texel, var[V::kR], var[V::kG], var[V::kB], LightLevel(var[V::kLight]));
        } else if constexpr (V::kColour) {
            colour = ModulateTexel(texel, var[V::kR], var[V::kG], var[V::kB]);
        } else {
            colour = texel;  // the light of variants 10 and 11 does not enter the pixel
        }
    } else if constexpr (V::kColour && V::kLighting) {
        colour = LitVertexColour(var[V::kR], var[V::kG], var[V::kB], LightLevel(var[V::kLight]));
    } else if constexpr (V::kColour) {
        colour = VertexColour(var[V::kR], var[V::kG], var[V::kB]);
    } else if constexpr (V::kLighting) {
        colour = LightColour(LightLevel(var[V::kLight]));
    } else {
        colour = 0xFFFF;
    }
    t.colour[index] = colour;
}

template <int I>
inline void ShadePixel(const PixelTarget& t, std::int32_t x, std::int32_t y, std::int32_t z,
                       const std::int32_t* varyings) {
    ShadePixelAt<I>(t, static_cast<std::ptrdiff_t>(y) * t.pitch + x, z, varyings);
}

}  // namespace swr
