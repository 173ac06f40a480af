// Turning build vertices into the packed form, and vertex normals from the
// faces (see mesh_object.h).
//
// Finalise quantises each frame against its own bounding box: 256 steps per
// axis, so a frame's accuracy is its size / 255.  Colours go into the mesh's
// colour table in order of first appearance; the table holds at most 256
// entries (a colour index is one byte).  Once it is full, the codes -1 .. -4
// still get entries of their own (room is kept for those the frames use) and
// every further colour takes the index of the nearest colour already there.
//
// GenerateNormals walks the same triangles as the render data (lists, strips
// with alternating winding, fans), sums each face normal into the records of
// its corners and stores the nearest table normal of each sum.  With sharing by
// position, items at the same quantised position share one record, so faces
// meeting at an edge get one smooth normal there; without it every item has its
// own record.  The records are kept per frame.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "objects3d/mesh_object.h"

namespace {

constexpr std::int32_t kColourTableLimit = 256;

// A quantised coordinate: truncated toward zero below 255 (negative gives 0),
// else 255 (also NaN).
std::uint8_t Quantise(float coordinate, float scale, float offset) {
    const float q = coordinate / scale + offset;
    if (!(q < 255.0f)) return 255;
    if (!(q > 0.0f)) return 0;
    return static_cast<std::uint8_t>(q);
}

// The colour-table entries of the codes that still have to be added for the
// build vertices of every frame.
int MissingCodes(const GrowArray<MeshGroup>& frames, const GrowArray<std::uint32_t>& table) {
    bool needed[4] = {false, false, false, false};
    for (std::int32_t f = 0; f < frames.count; ++f) {
        const GrowArray<BuildVertex>& b = frames.items[f].buildVertices;
        for (std::int32_t i = 0; i < b.count; ++i)
            if (IsSpecialColour(b.items[i].colour)) needed[~b.items[i].colour] = true;
    }
    for (std::int32_t i = 0; i < table.count; ++i)
        if (IsSpecialColour(table.items[i])) needed[~table.items[i]] = false;
    return static_cast<int>(std::count(needed, needed + 4, true));
}

// The index of the table's colour nearest to c (by the squared distance of
// the three bytes); 0 when the table holds no colour.
std::uint8_t NearestColourIndex(const GrowArray<std::uint32_t>& table, std::uint32_t c) {
    std::int64_t best = -1;
    std::uint8_t index = 0;
    for (std::int32_t i = 0; i < table.count; ++i) {
        const std::uint32_t e = table.items[i];
        if (IsSpecialColour(e)) continue;
        std::int64_t d = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::int64_t delta = static_cast<std::int64_t>((c >> shift) & 255) - ((e >> shift) & 255);
            d += delta * delta;
        }
        if (best < 0 || d < best) {
            best = d;
            index = static_cast<std::uint8_t>(i);
        }
    }
    return index;
}

// The colour-table index of a colour, appending it while there is room.
std::uint8_t ColourIndexOf(GrowArray<std::uint32_t>& table, std::uint32_t colour, int& reservedCodes) {
    for (std::int32_t i = 0; i < table.count; ++i)
        if (table.items[i] == colour) return static_cast<std::uint8_t>(i);
    const bool code = IsSpecialColour(colour);
    const std::int32_t room = kColourTableLimit - table.count - (code ? 0 : reservedCodes);
    if (room <= 0) return NearestColourIndex(table, colour);
    if (code && reservedCodes > 0) --reservedCodes;
    table.Append(colour);
    return static_cast<std::uint8_t>(table.count - 1);
}

}  // namespace

void MeshObject::Finalise() {
    uList.Release();
    vList.Release();
    int reservedCodes = MissingCodes(frames, colourTable);
    for (std::int32_t f = 0; f < frames.count; ++f) {
        MeshGroup& frame = frames.items[f];
        frame.packed.count = 0;
        const GrowArray<BuildVertex>& build = frame.buildVertices;

        float low[3] = {0.0f, 0.0f, 0.0f}, high[3] = {0.0f, 0.0f, 0.0f};
        bool first = true;
        for (std::int32_t i = 0; i < build.count; ++i) {
            const BuildVertex& b = build.items[i];
            if (IsControlCode(b.colour)) continue;
            const float p[3] = {b.x, b.y, b.z};
            for (int k = 0; k < 3; ++k) {
                if (first || p[k] < low[k]) low[k] = p[k];
                if (first || p[k] > high[k]) high[k] = p[k];
            }
            first = false;
        }
        for (int k = 0; k < 3; ++k) {
            float scale = (high[k] - low[k]) / 255.0f;
            if (scale == 0.0f) scale = 1.0f;
            frame.scale[k] = scale;
            frame.offset[k] = -low[k] / scale;
        }

        uList.Reserve(build.count);
        vList.Reserve(build.count);
        // An empty frame takes no block (a text object may have many).
        if (build.count > 0) frame.packed.ReserveExact(build.count);
        for (std::int32_t i = 0; i < build.count; ++i) {
            BuildVertex b = build.items[i];
            PackedVertex p{};
            p.colourIndex = ColourIndexOf(colourTable, b.colour, reservedCodes);
            if (!IsControlCode(b.colour)) {
                NormaliseVector(b.nx, b.ny, b.nz);
                p.normalIndex = NearestPackedNormal(b.nx, b.ny, b.nz);
                p.x = Quantise(b.x, frame.scale[0], frame.offset[0]);
                p.y = Quantise(b.y, frame.scale[1], frame.offset[1]);
                p.z = Quantise(b.z, frame.scale[2], frame.offset[2]);
            }
            if (f == 0) {
                uList.Append(b.u);
                vList.Append(b.v);
            }
            frame.packed.Append(p);
        }
        frame.buildVertices.count = 0;
    }
    normalsReady = 0;
}

namespace {

// What the faces add up for one vertex record.
struct NormalRecord {
    float normal[3];
    float tangent[3];
    float bitangent[3];
};

void AddTo(float (&sum)[3], const float (&v)[3], float sign = 1.0f) {
    for (int k = 0; k < 3; ++k) sum[k] += sign * v[k];
}

std::uint8_t NearestOfSum(const float (&sum)[3]) {
    float x = sum[0], y = sum[1], z = sum[2];
    NormaliseVector(x, y, z);
    return NearestPackedNormal(x, y, z);
}

// The records of one frame: without sharing one per item, with sharing one
// per quantised position.
class RecordTable {
public:
    void Reset(std::int32_t items) {
        records_.clear();
        records_.reserve(static_cast<std::size_t>(items));
        byKey_.clear();
    }
    std::int32_t Find(std::uint32_t key, bool share) {
        if (share) {
            auto [it, added] = byKey_.try_emplace(key, static_cast<std::int32_t>(records_.size()));
            if (!added) return it->second;
        }
        records_.push_back(NormalRecord{});
        return static_cast<std::int32_t>(records_.size() - 1);
    }
    NormalRecord& operator[](std::int32_t i) { return records_[static_cast<std::size_t>(i)]; }

private:
    std::vector<NormalRecord> records_;
    std::unordered_map<std::uint32_t, std::int32_t> byKey_;
};

}  // namespace

void MeshObject::GenerateNormals(int normals, int shareByPosition, int tangents) {
    if (frames.count == 0 || frames.items[0].packed.count == 0) return;
    const PackedVertex& head = frames.items[0].packed.items[0];
    const bool doNormals = normals && normalsReady == 0;
    const bool doTangents = tangents && head.tangentIndex == 0 && head.bitangentIndex == 0;
    if (!doNormals && !doTangents) return;
    normalsReady = 1;

    std::int32_t largest = 0;
    for (std::int32_t f = 0; f < frames.count; ++f) largest = std::max(largest, frames.items[f].packed.count);
    std::vector<std::int32_t> recordOf(static_cast<std::size_t>(largest));
    RecordTable table;

    for (std::int32_t f = 0; f < frames.count; ++f) {
        MeshGroup& frame = frames.items[f];
        table.Reset(frame.packed.count);
        std::uint32_t mode = kCodeList;
        int corners = 0, parity = 0;
        float position[3][3] = {}, uv[3][2] = {};
        std::int32_t cornerRecord[3] = {0, 0, 0};
        float lastTangent[3] = {0.0f, 0.0f, 0.0f}, lastBitangent[3] = {0.0f, 0.0f, 0.0f};

        for (std::int32_t k = 0; k < frame.packed.count; ++k) {
            const PackedVertex& p = frame.packed.items[k];
            const std::uint32_t colour = ColourOf(p.colourIndex);
            if (IsControlCode(colour)) {
                corners = 0, parity = 0, mode = colour;
                recordOf[static_cast<std::size_t>(k)] = -1;
                continue;
            }
            const BuildVertex v = DecodeItem(frame, k);
            const std::uint32_t key = shareByPosition ? p.x + 256u * p.y + 65536u * p.z : static_cast<std::uint32_t>(k);
            const std::int32_t record = table.Find(key, shareByPosition != 0);
            recordOf[static_cast<std::size_t>(k)] = record;
            position[corners][0] = v.x, position[corners][1] = v.y, position[corners][2] = v.z;
            uv[corners][0] = v.u, uv[corners][1] = v.v;
            cornerRecord[corners] = record;
            if (++corners < 3) continue;

            bool flipped = false;
            if (mode == kCodeList) {
                corners = 0, parity = 0;
            } else {
                corners = 2;
                flipped = mode == kCodeStrip && parity == 1;
                parity ^= 1;
            }
            const float(&p0)[3] = position[0];
            const float(&p1)[3] = position[1];
            const float(&p2)[3] = position[2];
            if (doNormals) {
                const float a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
                const float b[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
                const float face[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
                for (std::int32_t r : cornerRecord) AddTo(table[r].normal, face, flipped ? -1.0f : 1.0f);
            }
            if (doTangents) {
                const float d1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
                const float d2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
                const float du1 = uv[1][0] - uv[0][0], dv1 = uv[1][1] - uv[0][1];
                const float du2 = uv[2][0] - uv[0][0], dv2 = uv[2][1] - uv[0][1];
                const float r = du1 * dv2 - dv1 * du2;
                if (std::fabs(r) > 1e-5f) {
                    for (int c = 0; c < 3; ++c) {
                        lastTangent[c] = (dv2 * d1[c] - dv1 * d2[c]) / r;
                        lastBitangent[c] = (du1 * d2[c] - du2 * d1[c]) / r;
                    }
                }
                for (std::int32_t rec : cornerRecord) {
                    AddTo(table[rec].tangent, lastTangent);
                    AddTo(table[rec].bitangent, lastBitangent);
                }
            }
            if (mode == kCodeStrip) {
                std::copy(position[1], position[1] + 3, position[0]);
                std::copy(uv[1], uv[1] + 2, uv[0]);
                cornerRecord[0] = cornerRecord[1];
            }
            std::copy(position[2], position[2] + 3, position[1]);
            std::copy(uv[2], uv[2] + 2, uv[1]);
            cornerRecord[1] = cornerRecord[2];
        }

        for (std::int32_t k = 0; k < frame.packed.count; ++k) {
            const std::int32_t record = recordOf[static_cast<std::size_t>(k)];
            if (record < 0) continue;
            PackedVertex& p = frame.packed.items[k];
            const NormalRecord& r = table[record];
            if (doNormals) p.normalIndex = NearestOfSum(r.normal);
            if (doTangents) {
                p.bitangentIndex = NearestOfSum(r.bitangent);
                p.tangentIndex = NearestOfSum(r.tangent);
            }
        }
    }
    BuildRenderData();
}
