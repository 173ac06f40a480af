// MeshObjectX: the triangles and bounds of each frame (see mesh_object_x.h).
#include "objects3d/mesh_object_x.h"

#include <algorithm>
#include <cmath>

namespace {

enum class Primitive { List, Strip, Fan };

// How many triangles the stream makes, for one allocation of its vertices:
// per run of n vertices after a code, n / 3 for a list, n - 2 otherwise.
std::int64_t TriangleCount(const MeshObject& mesh, const MeshGroup& frame) {
    std::int64_t total = 0, run = 0;
    std::uint32_t mode = kCodeList;
    auto close = [&] { total += mode == kCodeList ? run / 3 : (run > 2 ? run - 2 : 0); };
    for (std::int32_t k = 0; k < frame.packed.count; ++k) {
        const std::uint32_t c = mesh.ColourOf(frame.packed.items[k].colourIndex);
        if (IsControlCode(c)) {
            close();
            run = 0;
            mode = c;
        } else {
            ++run;
        }
    }
    close();
    return total;
}

// The triangles of one frame's item stream.  A control item restarts the
// window (the pending vertices are dropped); a list takes three vertices a
// triangle, a strip alternates its winding, a fan keeps its first vertex.
void BuildFrameTriangles(const MeshObject& mesh, MeshGroup& frame) {
    frame.renderVertices.count = 0;
    const std::int64_t vertices = 3 * TriangleCount(mesh, frame);
    // Exactly the frame's triangles: a mesh of many small frames must not
    // take a block of 512 records for each.
    if (vertices > 0) frame.renderVertices.ReserveExact(static_cast<std::int32_t>(std::min<std::int64_t>(vertices, INT32_MAX)));
    BuildVertex window[3];
    int filled = 0, parity = 0;
    Primitive mode = Primitive::List;
    for (std::int32_t k = 0; k < frame.packed.count; ++k) {
        const std::uint32_t c = mesh.ColourOf(frame.packed.items[k].colourIndex);
        if (c == kCodeStrip) {
            filled = 0, parity = 0, mode = Primitive::Strip;
            continue;
        }
        if (c == kCodeList) {
            filled = 0, mode = Primitive::List;
            continue;
        }
        if (c == kCodeFan) {
            filled = 0, mode = Primitive::Fan;
            continue;
        }
        window[filled++] = mesh.DecodeItem(frame, k);
        if (filled < 3) continue;
        for (const BuildVertex& v : window) frame.renderVertices.Append(v);
        if (mode == Primitive::List) {
            filled = 0;
        } else if (mode == Primitive::Strip) {
            parity = 1 - parity;
            if (parity == 0) window[1] = window[2];
            else window[0] = window[2];
            filled = 2;
        } else {
            window[1] = window[2];
            filled = 2;
        }
    }
}

}  // namespace

void MeshObjectX::BuildRenderData() {
    if (frames.count == 0) return;
    for (std::int32_t f = 0; f < frames.count; ++f) BuildFrameTriangles(*this, frames.items[f]);
    firstFrameTriangles = frames.items[0].renderVertices;

    realColour = 0;
    for (std::int32_t i = 0; i < colourTable.count; ++i) {
        const std::uint32_t e = colourTable.items[i];
        if (!IsSpecialColour(e) && e != 0xFFFFFFu) {
            realColour = 1;
            break;
        }
    }
    RecordBatches();
}

void MeshObjectX::ComputeBounds() {
    for (std::int32_t f = 0; f < frames.count; ++f) {
        MeshGroup& frame = frames.items[f];
        const GrowArray<BuildVertex>& v = frame.renderVertices;
        if (v.count == 0) {
            frame.radius = 0.0f;
            continue;
        }
        float sum[3] = {0.0f, 0.0f, 0.0f};
        for (std::int32_t i = 0; i < v.count; ++i) {
            sum[0] += v.items[i].x;
            sum[1] += v.items[i].y;
            sum[2] += v.items[i].z;
        }
        const float inverse = 1.0f / static_cast<float>(v.count);
        for (int k = 0; k < 3; ++k) frame.centre[k] = sum[k] * inverse;
        float radius = 0.0f;
        for (std::int32_t i = 0; i < v.count; ++i) {
            const float dx = v.items[i].x - frame.centre[0], dy = v.items[i].y - frame.centre[1],
                        dz = v.items[i].z - frame.centre[2];
            const float squared = dx * dx + dy * dy + dz * dz;
            const float distance = static_cast<double>(squared) > 1e-7 ? std::sqrt(squared) : 0.0f;
            if (distance > radius) radius = distance;
        }
        frame.radius = radius;
    }
}
