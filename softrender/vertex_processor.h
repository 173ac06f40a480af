// The geometry stage of the software renderer: reads vertices from a stream,
// transforms them by the render context's combined matrix, keeps them in a pool
// of clip-space vertices, queues primitives as pool indices and hands them,
// clipped and projected, to the rasterizer.  One instance lives in the render
// context.  The per-vertex routine is chosen with the shader variant when a
// batch is drawn; until then the draw operations only record the primitive mode.
#pragma once

#include <cstdint>

#include "softrender/fixed_math.h"
#include "softrender/rasterizer.h"

namespace swr {

struct VertexStream {
    std::int32_t stride = 0;   // bytes from one vertex to the next
    const void* pointer = nullptr;
};

class VertexProcessor {
public:
    using VertexRoutine = void (*)(VertexProcessor& processor, std::int32_t count, const std::int32_t* indices);

    static constexpr int kStreamCount = 8;
    static constexpr int kPoolSize = 480;
    // Room for a full flush of 32 triangles that the clipper turns into fans of
    // up to seven triangles each: 96 + 32 x 21 indices.
    static constexpr int kQueueSize = 768;
    static constexpr std::int32_t kDefaultDepth = 0x1FFFFFFF;

    enum PrimitiveMode : std::int32_t { kTriangles = 0, kLines = 1, kPoints = 2 };

    explicit VertexProcessor(IRasterizer* rasterizer) : target(rasterizer) {}

    // Streams outside 0..7 are ignored.
    void SetStream(int stream, std::int32_t stride, const void* pointer);
    void SetViewportTransform(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    void SetDepthRange(std::int32_t nearValue, std::int32_t farValue);
    void SetCullMode(std::int32_t mode) { cullMode = mode; }

    void DrawTriangles(std::int32_t count, const std::int32_t* indices) { Draw(kTriangles, count, indices); }
    void DrawLines(std::int32_t count, const std::int32_t* indices) { Draw(kLines, count, indices); }
    void DrawPoints(std::int32_t count, const std::int32_t* indices) { Draw(kPoints, count, indices); }

    // The per-vertex routine of a shader variant (its texture, colour and
    // lighting bits; the depth bit does not matter here).
    static VertexRoutine VertexRoutineFor(ShaderIndex index);
    template <bool Texture, bool Colour, bool Lighting>
    static void ProcessVertices(VertexProcessor& processor, std::int32_t count, const std::int32_t* indices);

    // Index of a fresh pool vertex, or -1 when the pool is full.
    std::int32_t AllocClipVertex();
    // Queues a pool index; flushes when the queue holds 96 (triangles), 64
    // (lines) or 32 (points) entries and then returns 1, else 0.
    int AddIndex(std::int32_t poolIndex);
    void FlushPrimitives();
    void FlushTriangles();
    void FlushLines();
    void FlushPoints();
    void ClipTriangles();
    void ClipLines();
    void RejectClippedPoints();
    void ProjectVertices();
    // A new pool vertex a + t (b - a), t in 8.24; -1 when the pool is full.
    std::int32_t EmitClipVertex(std::int32_t t, std::int32_t a, std::int32_t b);

    VertexStream streams[kStreamCount];
    VertexRoutine vertexRoutine = nullptr;
    std::int32_t primitiveMode = kTriangles;
    ClipVertex pool[kPoolSize] = {};
    std::int32_t poolCount = 0;
    std::int32_t queue[kQueueSize] = {};
    std::int32_t queueCount = 0;
    Fixed centreX = 0, centreY = 0;            // viewport centre in pixels
    std::int32_t halfWidth = 0, halfHeight = 0;  // half the viewport in whole pixels
    std::int32_t depthHalfRange = kDefaultDepth;
    std::int32_t depthCentre = kDefaultDepth;
    // 0 draws both faces; 1 and 2 cull one of them.
    std::int32_t cullMode = 2;
    IRasterizer* target;

private:
    void Draw(std::int32_t mode, std::int32_t count, const std::int32_t* indices) {
        primitiveMode = mode;
        if (vertexRoutine) vertexRoutine(*this, count, indices);
    }
};

}  // namespace swr
