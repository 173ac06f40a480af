// The render context of the software renderer and its state operations.
//
// One static context, built before main, holds the whole state of a small
// fixed-function GL: borrowed colour and depth buffers, the rasterizer and the
// vertex processor, the projection and a 16-level modelview stack, the light,
// the depth and cull state, the current texture and colour key, and the batches
// that keep 3D geometry between frames.  Every operation is a free function in
// namespace swr working on that one context; none validates or reports.
//
// The context never owns the buffers or the texture: the platform's screen
// binds its back buffer and depth buffer when it opens and swaps the pointers at
// every page flip.  Binding also records the buffers' size, and the rasterizer's
// clip rectangle is always kept inside it, so no viewport can make a routine
// write outside the buffers.
#pragma once

#include <cstdint>

#include "files/grow_array.h"
#include "softrender/fixed_math.h"
#include "softrender/rasterizer.h"
#include "softrender/vertex_processor.h"

namespace swr {

// 4 x 4 of 16.16, row by row, applied to column vectors: translation sits in
// elements 3, 7 and 11.
struct Matrix {
    Fixed m[16];
};

// A converted vertex (44 bytes).
struct Vertex {
    Fixed x, y, z, nx, ny, nz, r, g, b, u, v;
};

// Geometry kept between frames: vertices, three indices per triangle, and what
// the vertices carry.
struct Batch {
    GrowArray<Vertex> vertices;
    GrowArray<std::int32_t> indices;
    std::int32_t textured = 0;
    std::int32_t coloured = 0;
    std::int32_t hasNormals = 0;
};

inline constexpr int kModelviewLevels = 16;
inline constexpr std::uint16_t kDefaultColourKey = 0xF810;

// GL face constants for SetCullFace.
inline constexpr std::int32_t kFaceFront = 0x404;
inline constexpr std::int32_t kFaceBack = 0x405;

struct RenderContext {
    RenderContext();
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // Frees every batch with its arrays; the batch array is empty afterwards.
    void DiscardBatches();

    std::uint16_t* depthBuffer = nullptr;    // larger is farther
    std::uint16_t* colourBuffer = nullptr;   // RGB565
    std::int32_t pitch = 0;                  // pixels per row of both buffers
    RasterizerSubdivAffine rasterizer;
    VertexProcessor vertexProcessor;
    Matrix projection{};
    Matrix modelviewStack[kModelviewLevels]{};
    Matrix combined{};
    Fixed lightDirection[3] = {0, 0, 0};
    std::int32_t lightingEnabled = 0;
    std::int32_t depthTestEnabled = 0;
    std::int32_t modelviewTop = 0;
    // Batch being recorded, -1 when drawing goes straight to the screen.
    std::int32_t currentBatch = -1;
    GrowArray<Batch> batches;
    const std::uint16_t* texturePixels = nullptr;  // rows packed, top row first
    std::uint16_t colourKey = 0;
    std::uint8_t colourKeyEnabled = 0;
    std::int32_t textureWidth = 0;
    std::int32_t textureHeight = 0;
    // How many times a render target was bound: each binding frees every
    // batch, so batch numbers kept from before it name nothing of the owner's.
    std::uint32_t renderTargetBinds = 0;
};

// The one context.
extern RenderContext gRenderContext;

// Binds colour and depth buffers of pitch x height pixels; resets the colour key
// to 0xF810 (enabled), ends batch recording, turns the depth test off, frees
// every batch, counts the binding and clears the rasterizer's perspective flag.
// The texture stays.
void BindRenderTarget(std::uint16_t* colourBuffer, std::uint16_t* depthBuffer, std::int32_t pitch,
                      std::int32_t height);
// Replaces the two buffer pointers only (a page flip).
void SetRenderBuffers(std::uint16_t* colourBuffer, std::uint16_t* depthBuffer);
void SetColorKey(std::uint16_t key, std::uint8_t enabled);
void EnableDepthTest(std::int32_t flag);
// 0x404 culls mode 2, 0x405 mode 1, anything else draws both faces.
void SetCullFace(std::int32_t face);
// The viewport transform of the vertex processor and the rasterizer's clip
// rectangle (kept inside the bound buffers).
void SetViewport(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
// Null pixels draw untextured.
void SetTexture(const std::uint16_t* pixels, std::int32_t width, std::int32_t height);

}  // namespace swr
