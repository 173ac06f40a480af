// Mesh records: construction, copying, emptying and the item decoder (see
// mesh_object.h).
#include "objects3d/mesh_object.h"

#include <cmath>
#include <utility>

const float* PackedNormal(std::uint8_t index) {
    // An index at or past kPackedNormalCount falls back to entry 0 instead of reading past the
    // table.
    return PackedNormalTable[index < kPackedNormalCount ? index : 0];
}

void NormaliseVector(float& x, float& y, float& z) {
    // Summed in float, a normal just past the threshold, or just beside a tie
    // between two table entries, would round to the other side of it.
    const double squared = static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z;
    // A squared length at or below 1e-7, or NaN, leaves the vector as it is, so a zero vector
    // stays zero.
    if (!(squared > 1e-7)) return;
    const float length = std::sqrt(static_cast<float>(squared));
    if (length == 0.0f) return;
    x /= length;
    y /= length;
    z /= length;
}

std::uint8_t NearestPackedNormal(float x, float y, float z) {
    float best = 10000.0f;
    std::uint8_t bestIndex = 0;
    for (int i = 0; i < kPackedNormalCount; ++i) {
        const float* t = PackedNormalTable[i];
        // This is |n·n - n·t|, which for a unit n is |1 - cos| of the angle to entry t. The `<=`
        // gives ties to the later entry, and a NaN d is never taken, so NaN input yields index 0.
        const float d = std::fabs(x * (x - t[0]) + y * (y - t[1]) + z * (z - t[2]));
        if (d <= best) {
            best = d;
            bestIndex = static_cast<std::uint8_t>(i);
            if (d == 0.0f) break;
        }
    }
    return bestIndex;
}

void SetVertexColour(BuildVertex& v, std::uint32_t colour) {
    v.colour = colour;
    // Codes decode as white.
    if (IsSpecialColour(colour)) {
        v.r = v.g = v.b = 1.0f;
        return;
    }
    // Otherwise the low byte is red, the next is green and the third is blue, each divided by 255.
    // For example, 0x0000FF80 gives r ≈ 0.502, g = 1 and b = 0.
    v.r = static_cast<float>(colour & 255) / 255.0f;
    v.g = static_cast<float>((colour >> 8) & 255) / 255.0f;
    v.b = static_cast<float>((colour >> 16) & 255) / 255.0f;
}

// ---- MeshGroup -------------------------------------------------------------

namespace {

template <typename T>
void AppendAll(GrowArray<T>& to, const GrowArray<T>& from) {
    for (std::int32_t i = 0; i < from.count; ++i) to.Append(from.items[i]);
}

}  // namespace

MeshGroup& MeshGroup::CopyFrom(const MeshGroup& other) {
    // Without this guard, a self-copy would zero its own counts before reading them and lose the
    // contents.
    if (this == &other) return *this;
    // Counts are reset instead of released, so the existing storage is reused and the Reserve
    // calls below grow it at most once.
    buildVertices.count = 0;
    packed.count = 0;
    renderVertices.count = 0;
    buildVertices.Reserve(other.buildVertices.count);
    packed.Reserve(other.packed.count);
    renderVertices.Reserve(other.renderVertices.count);
    AppendAll(buildVertices, other.buildVertices);
    AppendAll(packed, other.packed);
    AppendAll(renderVertices, other.renderVertices);
    // Offset and scale must travel with packed, because DecodeItem needs them to turn byte
    // coordinates back into positions.
    for (int k = 0; k < 3; ++k) {
        offset[k] = other.offset[k];
        scale[k] = other.scale[k];
    }
    return *this;
}

// ---- MeshObject ------------------------------------------------------------

MeshObject::MeshObject(const MeshObject& other) { CopyContents(other); }

MeshObject& MeshObject::operator=(const MeshObject& other) {
    if (this != &other) {
        // The old contents and batches are freed and given back first, then copied over from
        // other.
        Clear(1);
        CopyContents(other);
    }
    return *this;
}

MeshObject::MeshObject(MeshObject&& other) noexcept
    : frames(std::move(other.frames)),
      firstFrameTriangles(std::move(other.firstFrameTriangles)),
      uList(std::move(other.uList)),
      vList(std::move(other.vList)),
      colourTable(std::move(other.colourTable)),
      normalsReady(other.normalsReady),
      batchIds(std::move(other.batchIds)),
      batchGeneration(other.batchGeneration) {
    // The source keeps no claim to generated normals once its frames are gone.
    other.normalsReady = 0;
    TakeDrawingData(other);
}

MeshObject& MeshObject::operator=(MeshObject&& other) noexcept {
    if (this == &other) return *this;
    // Clear gives this mesh's batches back to the pool before other's batch list replaces them.
    Clear(1);
    batchIds.Release();
    frames = std::move(other.frames);
    firstFrameTriangles = std::move(other.firstFrameTriangles);
    uList = std::move(other.uList);
    vList = std::move(other.vList);
    colourTable = std::move(other.colourTable);
    normalsReady = other.normalsReady;
    batchIds = std::move(other.batchIds);
    batchGeneration = other.batchGeneration;
    other.normalsReady = 0;
    TakeDrawingData(other);
    return *this;
}

void MeshObject::TakeDrawingData(MeshObject& other) noexcept {
    workVertices = std::move(other.workVertices);
    edges = std::move(other.edges);
    faceFlags = std::move(other.faceFlags);
    // The exchange leaves zero handles in the source, so only this object holds the buffers and
    // the texture.
    staticBuffer = std::exchange(other.staticBuffer, 0u);
    streamBuffer = std::exchange(other.streamBuffer, 0u);
    shadingTexture = std::exchange(other.shadingTexture, 0u);
    rowStep = other.rowStep;
}

// Releasing through Clear also gives the mesh's batches back.
MeshObject::~MeshObject() { Clear(1); }

void MeshObject::CopyContents(const MeshObject& other) {
    // Frames are copied group by group into reserved slots, with radius and centre set here,
    // because CopyFrom does not copy them; count is set afterwards.
    frames.Reserve(other.frames.count);
    for (std::int32_t f = 0; f < other.frames.count; ++f) {
        frames.items[f].CopyFrom(other.frames.items[f]);
        frames.items[f].radius = other.frames.items[f].radius;
        for (int k = 0; k < 3; ++k) frames.items[f].centre[k] = other.frames.items[f].centre[k];
    }
    frames.count = other.frames.count;
    firstFrameTriangles = other.firstFrameTriangles;
    uList = other.uList;
    vList = other.vList;
    colourTable = other.colourTable;
    normalsReady = other.normalsReady;
    // No batches: the copy records its own at its first draw.
    batchIds.count = 0;
}

void MeshObject::Clear(std::uint8_t release) {
    // With release set, storage is freed; with 0, only counts are emptied, and capacity is kept
    // for a refill.
    if (release) {
        uList.Release();
        vList.Release();
        colourTable.Release();
        firstFrameTriangles.Release();
    }
    uList.count = vList.count = colourTable.count = firstFrameTriangles.count = 0;
    for (std::int32_t f = 0; f < frames.count; ++f) {
        MeshGroup& g = frames.items[f];
        if (release) {
            g.buildVertices.Release();
            g.packed.Release();
            g.renderVertices.Release();
        } else {
            g.packed.count = g.buildVertices.count = g.renderVertices.count = 0;
        }
    }
    if (release) frames.Release();
    normalsReady = 0;
    frames.count = 0;
    ReturnBatches();
}

std::uint32_t MeshObject::ColourOf(std::uint8_t colourIndex) const {
    // An index past the table, as with an empty table, decodes as kCodeWhite.
    return colourIndex < colourTable.count ? colourTable.items[colourIndex] : kCodeWhite;
}

BuildVertex MeshObject::DecodeItem(const MeshGroup& frame, std::int32_t k) const {
    const PackedVertex& p = frame.packed.items[k];
    BuildVertex v{};
    // This is the inverse of quantising: (q - offset) × scale. For example, with low = -1 and high
    // = 1, scale = 2/255 and offset = 127.5, so q = 255 gives 1 and q = 0 gives -1.
    v.x = (static_cast<float>(p.x) - frame.offset[0]) * frame.scale[0];
    v.y = (static_cast<float>(p.y) - frame.offset[1]) * frame.scale[1];
    v.z = (static_cast<float>(p.z) - frame.offset[2]) * frame.scale[2];
    const float* n = PackedNormal(p.normalIndex);
    const float* t = PackedNormal(p.tangentIndex);
    const float* b = PackedNormal(p.bitangentIndex);
    v.nx = n[0], v.ny = n[1], v.nz = n[2];
    v.tx = t[0], v.ty = t[1], v.tz = t[2];
    v.bx = b[0], v.by = b[1], v.bz = b[2];
    // Texture coordinates are indexed by item number and filled from frame 0 only, so later frames
    // reuse frame 0's pairs; items past the lists get 0. v is returned negated.
    v.u = k < uList.count ? uList.items[k] : 0.0f;
    v.v = k < vList.count ? -vList.items[k] : 0.0f;
    SetVertexColour(v, ColourOf(p.colourIndex));
    // The raw index is kept beside the decoded colour, so the item can be re-encoded without
    // another table search.
    v.colourIndex = p.colourIndex;
    return v;
}
