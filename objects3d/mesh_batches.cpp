// The software renderer's batches of the meshes: recording them from the
// render vertices, giving them back, and the free list that recordings take
// from first (see mesh_object_x.h).
#include <algorithm>
#include <vector>

#include "objects3d/mesh_object_x.h"
#include "softrender/batches.h"
#include "softrender/render_context.h"

namespace {

// Batches given back by meshes, valid while no render target was bound since.
struct BatchPool {
    GrowArray<std::int32_t> free;
    std::uint32_t generation = 0;
};

BatchPool& Pool() {
    // Never destroyed: meshes may give batches back while the program exits.
    static BatchPool* pool = new BatchPool;
    const std::uint32_t current = swr::gRenderContext.renderTargetBinds;
    if (pool->generation != current) {
        pool->free.count = 0;
        pool->generation = current;
    }
    return *pool;
}

// Hands out n batches: given-back ones first, then new ones, reserved at
// once (one growth of the renderer's array, not one for each frame).
class BatchSource {
public:
    explicit BatchSource(std::int32_t n) : pool_(Pool()) {
        next_ = swr::ReserveBatches(n - std::min(n, pool_.free.count));
    }
    std::int32_t Take() {
        if (pool_.free.count > 0) return pool_.free.items[--pool_.free.count];
        return next_++;
    }

private:
    BatchPool& pool_;
    std::int32_t next_;
};

}  // namespace

std::int32_t FreeMeshBatchCount() { return Pool().free.count; }

void MeshObject::ReturnBatches() {
    if (batchIds.count > 0 && batchGeneration == swr::gRenderContext.renderTargetBinds) {
        BatchPool& pool = Pool();
        for (std::int32_t i = 0; i < batchIds.count; ++i) {
            swr::FreeBatch(batchIds.items[i]);
            pool.free.Append(batchIds.items[i]);
        }
    }
    batchIds.count = 0;
}

bool MeshObjectX::BatchesStale() const {
    return batchIds.count != frames.count || batchGeneration != swr::gRenderContext.renderTargetBinds;
}

void MeshObjectX::RecordBatches() {
    ReturnBatches();
    batchGeneration = swr::gRenderContext.renderTargetBinds;
    std::int32_t largest = 0;
    for (std::int32_t f = 0; f < frames.count; ++f) largest = std::max(largest, frames.items[f].renderVertices.count);
    std::vector<ArrayVertex> staging(static_cast<std::size_t>(largest));
    batchIds.Reserve(frames.count);
    BatchSource source(frames.count);
    for (std::int32_t f = 0; f < frames.count; ++f) {
        const std::int32_t id = source.Take();
        batchIds.Append(id);
        const GrowArray<BuildVertex>& v = frames.items[f].renderVertices;
        int hasColour = 0;
        for (std::int32_t i = 0; i < v.count; ++i) {
            const BuildVertex& s = v.items[i];
            staging[static_cast<std::size_t>(i)] = ArrayVertex{s.x, s.y, s.z, s.nx, s.ny, s.nz, s.u,
                                                               s.v, s.r, s.g, s.b, 1.0f};
            if (s.r != 1.0f || s.g != 1.0f || s.b != 1.0f) hasColour = 1;
        }
        static_assert(sizeof(ArrayVertex) == 12 * sizeof(float), "twelve floats a record");
        swr::BeginBatch(id);
        swr::DrawArrays(swr::kModeTriangles, v.count, reinterpret_cast<const float*>(staging.data()), 1, 1, 1,
                        hasColour, 1);
        swr::EndBatch(0);
    }
}
