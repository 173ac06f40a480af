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
