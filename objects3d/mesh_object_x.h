// MeshObjectX: the mesh of an object slot, with its render data.
//
// BuildRenderData turns each packed frame into triangles (renderVertices, three
// records per triangle, in object space) following the item stream's lists,
// strips and fans, and records one software-renderer batch per frame, which
// drawing replays under the current matrix level.  ComputeBounds gives each
// frame a bounding sphere for the collision queries.  The loaders and the
// object builder call both after filling a mesh; drawing never changes them.
//
// Batches belong to the renderer, which frees all of them whenever a render
// target is bound.  A mesh therefore remembers which binding its batches were
// recorded under and records them again, from its render vertices, when it is
// drawn after a later binding.  A mesh that is emptied or rebuilt gives its
// batches back (emptied) to a free list that the next recording takes from
// first, so rebuilding an object does not grow the renderer's batch array.
#pragma once

#include <cstdint>

#include "objects3d/mesh_object.h"

// The float record handed to swr::DrawArrays: x, y, z, nx, ny, nz, u, v, r, g,
// b, a (alpha always 1, not read).
struct ArrayVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    float r, g, b, a;
};

class MeshObjectX : public MeshObject {
public:
    MeshObjectX() = default;
    MeshObjectX(const MeshObjectX&) = default;
    MeshObjectX& operator=(const MeshObjectX&) = default;
    MeshObjectX(MeshObjectX&&) noexcept = default;
    MeshObjectX& operator=(MeshObjectX&&) noexcept = default;
    ~MeshObjectX() override = default;

    // Every frame's render vertices, firstFrameTriangles, the real-colour flag
    // and the frames' batches.  Nothing at all for a mesh without frames.
    void BuildRenderData() override;
    // Every frame's bounding centre and radius from its render vertices.
    void ComputeBounds();

    // One batch per frame from the frames' render vertices, reusing freed
    // batches first (mesh_batches.cpp).
    void RecordBatches();
    // True while the batches do not match the frames or were recorded before
    // the last binding of a render target.
    bool BatchesStale() const;

    // 1 when the colour table holds a colour other than white and the codes.
    std::int32_t realColour = 0;
    // A scene mesh's textures: 0-based indices into its slot's textureIds.
    std::int32_t sceneTextureA = 0;
    std::int32_t sceneTextureB = 0;
};

// How many freed batches wait for reuse (for tests and diagnostics).
std::int32_t FreeMeshBatchCount();
