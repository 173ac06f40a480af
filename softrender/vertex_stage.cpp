// The vertex stage: transforms the vertices a batch names by the combined
// matrix, writes the varyings its shader variant interpolates, keeps the
// results in the pool and queues the primitives; a full queue, and the end of
// every call, flushes them through clipping, projection and culling.
//
// Varyings are packed from slot 0 in the order u, v (texture), r, g, b
// (colour), light (lighting).  A 16-entry direct-mapped cache keyed by the
// vertex index transforms a vertex repeated within one call only once.
#include <cstdint>

#include "softrender/render_context.h"
#include "softrender/vertex_processor.h"

namespace swr {

namespace {

// Sum of four 64-bit products, shifted right by 16 once; the sum wraps rather
// than overflowing.
inline Fixed Dot4(const Fixed* row, Fixed x, Fixed y, Fixed z, Fixed w) {
    std::uint64_t sum = static_cast<std::uint64_t>(static_cast<std::int64_t>(row[0]) * x) +
                        static_cast<std::uint64_t>(static_cast<std::int64_t>(row[1]) * y) +
                        static_cast<std::uint64_t>(static_cast<std::int64_t>(row[2]) * z) +
                        static_cast<std::uint64_t>(static_cast<std::int64_t>(row[3]) * w);
    return static_cast<Fixed>(static_cast<std::int64_t>(sum) >> 16);
}

// (0.5 + 0.5 (n . d)) x 31 in 16.16: 0 to 31.0 for unit vectors, not clamped.
inline std::int32_t LightOf(const Vertex& v, const Fixed* d) {
    std::uint64_t sum = static_cast<std::uint64_t>(static_cast<std::int64_t>(v.nx) * d[0]) +
                        static_cast<std::uint64_t>(static_cast<std::int64_t>(v.ny) * d[1]) +
                        static_cast<std::uint64_t>(static_cast<std::int64_t>(v.nz) * d[2]);
    const std::int64_t dot = static_cast<std::int64_t>(sum) >> 16;
    const std::int64_t half = (std::int64_t{0x8000} * dot) >> 16;
    const std::uint32_t level = static_cast<std::uint32_t>(0x8000 + half);
    return static_cast<std::int32_t>(level * 31u);
}

constexpr int kFlushAt[3] = {96, 64, 32};

}  // namespace

template <bool Texture, bool Colour, bool Lighting>
void VertexProcessor::ProcessVertices(VertexProcessor& p, std::int32_t count, const std::int32_t* indices) {
    struct CacheEntry {
        std::int32_t vertex, pool;
    };
    CacheEntry cache[16];
    for (CacheEntry& e : cache) e = {-1, -1};
    const Matrix& m = gRenderContext.combined;
    const Fixed* light = gRenderContext.lightDirection;
    const auto* base = static_cast<const unsigned char*>(p.streams[0].pointer);
    const std::int32_t stride = p.streams[0].stride;

    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t i = indices[k];
        CacheEntry& entry = cache[i & 15];
        if (entry.vertex != i) {
            const std::int32_t slot = p.AllocClipVertex();
            if (slot < 0) continue;  // cannot happen: a flush empties the pool long before
            const Vertex& v = *reinterpret_cast<const Vertex*>(base + static_cast<std::ptrdiff_t>(i) * stride);
            ClipVertex& c = p.pool[slot];
            c.x = Dot4(m.m + 0, v.x, v.y, v.z, kFixedOne);
            c.y = Dot4(m.m + 4, v.x, v.y, v.z, kFixedOne);
            c.z = Dot4(m.m + 8, v.x, v.y, v.z, kFixedOne);
            c.w = Dot4(m.m + 12, v.x, v.y, v.z, kFixedOne);
            int n = 0;
            if constexpr (Texture) {
                c.varyings[n++] = v.u;
                c.varyings[n++] = v.v;
            }
            if constexpr (Colour) {
                c.varyings[n++] = v.r;
                c.varyings[n++] = v.g;
                c.varyings[n++] = v.b;
            }
            if constexpr (Lighting) c.varyings[n++] = LightOf(v, light);
            entry = {i, slot};
        }
        if (p.AddIndex(entry.pool) == 1)
            for (CacheEntry& e : cache) e = {-1, -1};
    }
    p.FlushPrimitives();
}

VertexProcessor::VertexRoutine VertexProcessor::VertexRoutineFor(ShaderIndex index) {
    static constexpr VertexRoutine kRoutines[8] = {
        &ProcessVertices<false, false, false>, &ProcessVertices<false, false, true>,
        &ProcessVertices<false, true, false>,  &ProcessVertices<false, true, true>,
        &ProcessVertices<true, false, false>,  &ProcessVertices<true, false, true>,
        &ProcessVertices<true, true, false>,   &ProcessVertices<true, true, true>,
    };
    return kRoutines[(index >> 1) & 7];
}

std::int32_t VertexProcessor::AllocClipVertex() {
    if (poolCount >= kPoolSize) return -1;
    pool[poolCount] = ClipVertex{};
    return poolCount++;
}

int VertexProcessor::AddIndex(std::int32_t poolIndex) {
    if (queueCount >= kQueueSize) return 0;
    queue[queueCount++] = poolIndex;
    const int mode = primitiveMode >= kTriangles && primitiveMode <= kPoints ? primitiveMode : kTriangles;
    if (queueCount < kFlushAt[mode]) return 0;
    FlushPrimitives();
    return 1;
}

void VertexProcessor::FlushPrimitives() {
    switch (primitiveMode) {
        case kLines: FlushLines(); break;
        case kPoints: FlushPoints(); break;
        default: FlushTriangles(); break;
    }
}

}  // namespace swr
