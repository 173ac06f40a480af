// Batches and vertex arrays (see batches.h).
#include "softrender/batches.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "softrender/matrix_stack.h"

namespace swr {

namespace {

// The batch every immediate DrawArrays converts into, made on first use.
Batch& ImmediateBatch() {
    // Created on the first call and kept until the program ends; its arrays are reused by every
    // DrawArrays, so their capacity only grows.
    static std::unique_ptr<Batch> batch;
    if (!batch) batch = std::make_unique<Batch>();
    return *batch;
}

// Valid numbers are 0 to count - 1; -1, which means no recording, fails here like any number past
// the reserved ones.
bool IsBatch(std::int32_t i) { return i >= 0 && i < gRenderContext.batches.count; }

// Appends the triangles that vertex i completes.
void AddTriangles(GrowArray<std::int32_t>& indices, std::int32_t mode, std::int32_t i) {
    // add writes through items without a bounds check; DrawArrays reserves 3 * count indices
    // beforehand and each vertex adds at most one triangle.
    auto add = [&](std::int32_t a, std::int32_t b, std::int32_t c) {
        indices.items[indices.count++] = a;
        indices.items[indices.count++] = b;
        indices.items[indices.count++] = c;
    };
    if (mode == kModeTriangles) {
        // A list closes a triangle on every third vertex, so vertex 5 adds (3, 4, 5) and one or
        // two leftover vertices add nothing.
        if (i % 3 == 2) add(i - 2, i - 1, i);
    } else if (mode == kModeTriangleFan) {
        // A fan joins each new edge to vertex 0, so vertex 4 adds (0, 3, 4).
        if (i >= 2) add(0, i - 1, i);
    } else if (mode == kModeTriangleStrip) {
        if (i >= 2) {
            const std::int32_t k = i - 2;
            // Odd strip triangles swap their first two vertices to keep the winding; for i = 3, k
            // = 1 and the triangle is (2, 1, 3).
            if (k % 2 == 0) add(k, k + 1, k + 2);
            else add(k + 1, k, k + 2);
        }
    }
}

// A recorded batch grows to what it holds, when it must grow at all: the 3D
// objects record one per animation frame, and a frame with one triangle, or
// none, must not keep blocks of 512 vertices and indices.
template <typename T>
void GrowTo(GrowArray<T>& array, std::int32_t n) {
    if (n <= array.capacity) return;
    array.ReserveExact(n);
}

void CopyInto(Batch& to, const Batch& from) {
    GrowTo(to.vertices, from.vertices.count);
    std::copy(from.vertices.items, from.vertices.items + from.vertices.count, to.vertices.items);
    to.vertices.count = from.vertices.count;
    GrowTo(to.indices, from.indices.count);
    std::copy(from.indices.items, from.indices.items + from.indices.count, to.indices.items);
    to.indices.count = from.indices.count;
    to.textured = from.textured;
    to.coloured = from.coloured;
    to.hasNormals = from.hasNormals;
}

// At most this many records per call: three indices each must fit an int32.
constexpr std::int32_t kMaxRecords = 0x7FFFFFFF / 3;

}  // namespace

std::int32_t ReserveBatches(std::int32_t n) {
    GrowArray<Batch>& batches = gRenderContext.batches;
    const std::int32_t first = batches.count;
    // The sum is taken in 64 bits and a negative n counts as 0; the total is capped at
    // kMaxRecords. With 10 batches and n = 5, batches 10 to 14 are added and 10 is returned.
    const std::int64_t wanted = static_cast<std::int64_t>(first) + std::max(n, 0);
    const std::int32_t count = static_cast<std::int32_t>(std::min<std::int64_t>(wanted, kMaxRecords));
    batches.Reserve(count);
    batches.count = count;
    return first;
}

void FreeBatch(std::int32_t i) {
    if (!IsBatch(i)) return;
    Batch& b = gRenderContext.batches.items[i];
    b.vertices.Release();
    b.indices.Release();
    b.textured = b.coloured = b.hasNormals = 0;
}

std::int32_t BeginBatch(std::int32_t i) {
    // Only the counts are cleared, so the capacity is kept for the next recording; an invalid
    // number still becomes current, and DrawArrays then neither draws nor records.
    if (IsBatch(i)) {
        Batch& b = gRenderContext.batches.items[i];
        b.vertices.count = 0;
        b.indices.count = 0;
    }
    gRenderContext.currentBatch = i;
    return i;
}

std::int32_t EndBatch(std::int32_t passThrough) {
    // Setting -1 makes the following DrawArrays calls draw at once again.
    gRenderContext.currentBatch = -1;
    return passThrough;
}

void DrawArrays(std::int32_t mode, std::int32_t count, const float* data, std::int32_t hasZ,
                std::int32_t hasNormals, std::int32_t hasTexCoord, std::int32_t hasColor, std::int32_t colorSlots) {
    // Null data or a negative count gives zero vertices; the flags are still set, and while
    // recording an empty batch is copied.
    if (!data || count < 0) count = 0;
    count = std::min(count, kMaxRecords);
    Batch& b = ImmediateBatch();
    // The indices are reserved before any add, since each vertex completes at most one triangle;
    // kMaxRecords keeps 3 * count inside an int32.
    b.indices.Reserve(3 * count);
    b.vertices.Reserve(count);
    b.vertices.count = count;
    b.indices.count = 0;
    b.textured = hasTexCoord;
    b.coloured = hasColor;
    b.hasNormals = hasNormals;

    // Record walk: x, y, z with hasZ, two or three normal floats, always two u, v floats, then
    // four colour floats with hasColor or colorSlots. With z, texture and colour that is 3 + 2 + 4
    // = 9 floats per record.
    const float* f = data;
    for (std::int32_t i = 0; i < count; ++i) {
        Vertex& v = b.vertices.items[i];
        // The reset gives defaults to the fields the record does not supply, such as u and v
        // without texture coordinates.
        v = Vertex{};
        v.x = FloatToFixed(*f++);
        v.y = FloatToFixed(*f++);
        v.z = hasZ ? FloatToFixed(*f++) : 0;
        if (hasNormals) {
            v.nx = FloatToFixed(*f++);
            v.ny = FloatToFixed(*f++);
            // Without z the record has no nz; only the lit variants would read it.
            v.nz = hasZ ? FloatToFixed(*f++) : 0;
        }
        if (hasTexCoord) {
            v.u = FloatToFixed(f[0]);
            v.v = FloatToFixed(f[1]);
        }
        f += 2;
        if (hasColor) {
            v.r = FloatToFixed(f[0]);
            v.g = FloatToFixed(f[1]);
            v.b = FloatToFixed(f[2]);
            f += 4;
        } else {
            // Without colour the vertex is white, 1.0 in every channel.
            v.r = v.g = v.b = kFixedOne;
            if (colorSlots) f += 4;
        }
        AddTriangles(b.indices, mode, i);
    }

    const std::int32_t current = gRenderContext.currentBatch;
    if (current < 0) RenderBatch(b);
    else if (IsBatch(current)) CopyInto(gRenderContext.batches.items[current], b);
}

void DrawBatches(std::int32_t first, std::int32_t count) {
    // The end is formed in 64 bits, and the range is clipped to existing batches; first = -2 with
    // count = 5 draws batches 0 to 2.
    const std::int64_t end = static_cast<std::int64_t>(first) + std::max(count, 0);
    for (std::int64_t i = std::max<std::int64_t>(first, 0); i < end && i < gRenderContext.batches.count; ++i)
        RenderBatch(gRenderContext.batches.items[i]);
}

ShaderIndex ShaderIndexFor(const Batch& batch) {
    const RenderContext& c = gRenderContext;
    // Texturing needs both the batch flag and a texture of at least 1 by 1; lighting needs normals
    // and lighting enabled.
    const bool texture = batch.textured && c.texturePixels && c.textureWidth >= 1 && c.textureHeight >= 1;
    return MakeShaderIndex(texture, batch.coloured != 0, batch.hasNormals && c.lightingEnabled,
                           c.depthTestEnabled != 0);
}

void RenderBatch(const Batch& batch) {
    // An empty batch returns before any shader or matrix state is touched.
    if (batch.indices.count <= 0) return;
    RenderContext& c = gRenderContext;
    const ShaderIndex index = ShaderIndexFor(batch);
    c.rasterizer.SelectShader(index);
    c.vertexProcessor.vertexRoutine = VertexProcessor::VertexRoutineFor(index);
    c.vertexProcessor.SetStream(0, sizeof(Vertex), batch.vertices.items);
    // The combined matrix is rebuilt on every render from the projection and the top of the
    // modelview stack, so matrix changes between calls take effect.
    c.combined = MultiplyMatrices(c.projection, c.modelviewStack[c.modelviewTop]);
    // k + 3 <= count drops a trailing incomplete triple; triangles go to the vertex processor one
    // at a time.
    for (std::int32_t k = 0; k + 3 <= batch.indices.count; k += 3)
        c.vertexProcessor.DrawTriangles(3, batch.indices.items + k);
}

}  // namespace swr
