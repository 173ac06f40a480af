// The polygon the BASIC program builds vertex by vertex, and the sprite bound
// as its texture: one of each for the whole program, drawn through the
// software renderer as a triangle fan (see polygons.cpp).
#pragma once

#include <cstdint>

#include "files/grow_array.h"

// x, y in screen pixels of the viewport; u, v as fractions of the texture (v
// from the bottom); r, g, b from 0 to 1; a is carried along, never read.
struct PolygonVertex {
    float x, y, u, v, r, g, b, a;
};
static_assert(sizeof(PolygonVertex) == 8 * sizeof(float), "the renderer reads the vertices as float records");

struct PolygonBatch {
    // The sprite bound for polygons; negative means none.
    std::int32_t textureSprite = 0;
    GrowArray<PolygonVertex> vertices{128, 512};
};

extern PolygonBatch gPolygonBatch;

// The texture a polygon's vertex coordinates are measured against: the bound
// sprite's texture size and its picture's height.
struct PolygonTexture {
    float texWidth, texHeight, pictureHeight;
};

// Appends the vertex the program gives: u, v are picture pixels from the top
// left (used only with a texture), the colour 0xBBGGRR becomes fractions, and
// the sprite key's colour gets alpha 0, any other the drawing alpha.
inline void AppendPolygonVertex(int x, int y, float u, float v, std::uint32_t colour, const PolygonTexture* texture,
                                std::uint32_t key, float alpha) {
    PolygonVertex p{};
    p.x = static_cast<float>(x);
    p.y = static_cast<float>(y);
    if (texture) {
        p.u = u / texture->texWidth;
        p.v = (texture->pictureHeight - v) / texture->texHeight;
    }
    p.r = static_cast<float>(colour & 0xFF) / 255.0f;
    p.g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    p.b = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    p.a = colour == key ? 0.0f : alpha;
    gPolygonBatch.vertices.Append(p);
}
