// Stencil shadow volumes (see render3d.h).
//
// A mesh drawn while the effect light casts shadows is not drawn visibly: its
// triangles' edges are linked to their neighbours once (from frame 0, vertices
// welded by position so that split vertices still join), its faces are marked
// lit or unlit against the light, and the volume (the silhouette edges drawn
// out to infinity away from the light, the lit faces as they are and the unlit
// ones pushed to infinity) is counted into the stencil: front faces up, back
// faces down, wrapping where the driver offers it so that the count does not
// depend on the volume's winding.  The end of the shadow pass darkens every
// pixel with a count.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "objects3d/revovavi3d.h"
#include "platform/win32/gl/gl_extensions.h"
#include "platform/win32/gl/render3d.h"

namespace {

constexpr float kWeldDistance = 0.00001f;

struct CellKey {
    std::int64_t x, y, z;
    bool operator==(const CellKey&) const = default;
};
struct CellHash {
    std::size_t operator()(const CellKey& k) const {
        std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(k.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

// The weld grid's cell of a coordinate (saturated far out; a NaN never gets
// this far).
std::int64_t Cell(float v) {
    const double c = std::floor(static_cast<double>(v) / kWeldDistance);
    if (c >= 9.0e18) return INT64_MAX / 2;
    if (c <= -9.0e18) return INT64_MIN / 2;
    return static_cast<std::int64_t>(c);
}

struct EdgeKey {
    std::int32_t a, b;
    bool operator==(const EdgeKey&) const = default;
};
struct EdgeHash {
    std::size_t operator()(const EdgeKey& k) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.a)) << 32) ^
                                        static_cast<std::uint32_t>(k.b)) *
               0x9E3779B97F4A7C15ull;
    }
};

EdgeKey KeyOf(std::int32_t p, std::int32_t q) { return p < q ? EdgeKey{p, q} : EdgeKey{q, p}; }

}  // namespace

void render3d::WeldedPositionIds(const MeshGroup& frame, std::vector<std::int32_t>& ids) {
    const GrowArray<BuildVertex>& render = frame.renderVertices;
    ids.assign(static_cast<std::size_t>(std::max(render.count, 0)), -1);
    std::vector<float> decoded(static_cast<std::size_t>(frame.packed.count) * 3);
    std::unordered_map<CellKey, std::vector<std::int32_t>, CellHash> cells;
    for (std::int32_t k = 0; k < frame.packed.count; ++k) {
        const PackedVertex& p = frame.packed.items[k];
        float* d = &decoded[static_cast<std::size_t>(k) * 3];
        d[0] = (static_cast<float>(p.x) - frame.offset[0]) * frame.scale[0];
        d[1] = (static_cast<float>(p.y) - frame.offset[1]) * frame.scale[1];
        d[2] = (static_cast<float>(p.z) - frame.offset[2]) * frame.scale[2];
        if (std::isnan(d[0]) || std::isnan(d[1]) || std::isnan(d[2])) continue;
        cells[{Cell(d[0]), Cell(d[1]), Cell(d[2])}].push_back(k);
    }
    for (std::int32_t i = 0; i < render.count; ++i) {
        const BuildVertex& v = render.items[i];
        if (std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z)) continue;
        const CellKey centre{Cell(v.x), Cell(v.y), Cell(v.z)};
        std::int32_t best = -1;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto it = cells.find({centre.x + dx, centre.y + dy, centre.z + dz});
                    if (it == cells.end()) continue;
                    for (std::int32_t k : it->second) {
                        if (best >= 0 && k >= best) break;
                        const float* d = &decoded[static_cast<std::size_t>(k) * 3];
                        if (std::fabs(d[0] - v.x) < kWeldDistance && std::fabs(d[1] - v.y) < kWeldDistance &&
                            std::fabs(d[2] - v.z) < kWeldDistance)
                            best = k;
                    }
                }
        ids[static_cast<std::size_t>(i)] = best;
    }
}

void render3d::LinkEdges(const std::vector<std::int32_t>& ids, std::int32_t triangles, ShadowEdge* edges) {
    const std::int32_t n = std::min<std::int64_t>(triangles, static_cast<std::int64_t>(ids.size() / 3));
    for (std::int32_t i = 0; i < 3 * triangles; ++i) edges[i] = {-1, 0};
    // Every edge by the pair of ids it joins, in triangle order.
    std::unordered_map<EdgeKey, std::vector<std::int32_t>, EdgeHash> byKey;
    byKey.reserve(static_cast<std::size_t>(n) * 3);
    auto corner = [&ids](std::int32_t t, int c) { return ids[static_cast<std::size_t>(3 * t + c)]; };
    for (std::int32_t t = 0; t < n; ++t)
        for (int e = 0; e < 3; ++e) byKey[KeyOf(corner(t, e), corner(t, (e + 1) % 3))].push_back(3 * t + e);
    // Triangle by triangle, an edge still without a neighbour takes the last
    // later triangle that shares it, and each of those takes this one.
    for (std::int32_t l = 0; l + 1 < n; ++l) {
        for (int e = 0; e < 3; ++e) {
            if (edges[3 * l + e].neighbour != -1) continue;
            const std::vector<std::int32_t>& same = byKey[KeyOf(corner(l, e), corner(l, (e + 1) % 3))];
            // The later triangles' edges (the list is in edge order).
            for (auto it = std::upper_bound(same.begin(), same.end(), 3 * l + 2); it != same.end(); ++it) {
                edges[3 * l + e].neighbour = *it / 3;
                edges[*it].neighbour = l;
            }
        }
    }
}

void render3d::MarkFaces(const BuildVertex* v, std::int32_t triangles, const float (&light)[3], std::uint8_t* flags,
                         ShadowEdge* edges) {
    for (std::int32_t t = 0; t < triangles; ++t) {
        const BuildVertex &a = v[3 * t], &b = v[3 * t + 1], &c = v[3 * t + 2];
        const float ab[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
        const float cb[3] = {c.x - b.x, c.y - b.y, c.z - b.z};
        const float n[3] = {ab[1] * cb[2] - ab[2] * cb[1], ab[2] * cb[0] - ab[0] * cb[2], ab[0] * cb[1] - ab[1] * cb[0]};
        const float l[3] = {light[0] - b.x, light[1] - b.y, light[2] - b.z};
        flags[t] = l[0] * n[0] + l[1] * n[1] + l[2] * n[2] > 0.0f ? 1 : 0;
    }
    for (std::int32_t t = 0; t < triangles; ++t)
        for (int e = 0; e < 3; ++e) {
            ShadowEdge& edge = edges[3 * t + e];
            const bool open = edge.neighbour < 0 || edge.neighbour >= triangles || !flags[edge.neighbour];
            edge.silhouette = flags[t] && open ? 1 : 0;
        }
}

void Revovavi3D::PrepareShadowEdges(MeshObjectX& mesh) {
    if (mesh.edges.count > 0 || mesh.frames.count == 0) return;
    const MeshGroup& frame = mesh.frames.items[0];
    const std::int32_t n = frame.renderVertices.count / 3;
    if (n <= 0) return;
    mesh.edges.Reserve(3 * n);
    mesh.edges.count = 3 * n;
    std::vector<std::int32_t> ids;
    render3d::WeldedPositionIds(frame, ids);
    render3d::LinkEdges(ids, n, mesh.edges.items);
}

void Revovavi3D::MarkLitFaces(MeshObjectX& mesh, const BuildVertex* vertices, const float (&light)[3]) {
    const std::int32_t n = mesh.edges.count / 3;
    mesh.faceFlags.Reserve(std::max(n, 1));
    mesh.faceFlags.count = n;
    render3d::MarkFaces(vertices, n, light, mesh.faceFlags.items, mesh.edges.items);
}

void Revovavi3D::DrawShadowVolume(MeshObjectX& mesh, const BuildVertex* vertices, const float (&light)[3], int caps) {
    const std::int32_t n = std::min(mesh.faceFlags.count, mesh.edges.count / 3);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    auto extruded = [&light](const BuildVertex& v) { glVertex4f(v.x - light[0], v.y - light[1], v.z - light[2], 0.0f); };
    auto plain = [](const BuildVertex& v) { glVertex3f(v.x, v.y, v.z); };
    const GLenum up = gGl.hasStencilWrap ? GL_INCR_WRAP : GL_INCR;
    const GLenum down = gGl.hasStencilWrap ? GL_DECR_WRAP : GL_DECR;
    for (int pass = 0; pass < 2; ++pass) {
        glEnable(GL_CULL_FACE);
        glStencilOp(GL_KEEP, GL_KEEP, pass == 0 ? up : down);
        glCullFace(pass == 0 ? GL_BACK : GL_FRONT);
        glBegin(GL_QUADS);
        for (std::int32_t t = 0; t < n; ++t) {
            if (!mesh.faceFlags.items[t]) continue;
            for (int e = 0; e < 3; ++e) {
                if (!mesh.edges.items[3 * t + e].silhouette) continue;
                const BuildVertex& p = vertices[3 * t + (e + 1) % 3];
                const BuildVertex& q = vertices[3 * t + e];
                plain(p);
                plain(q);
                extruded(q);
                extruded(p);
            }
        }
        glEnd();
        if (caps) {
            glBegin(GL_TRIANGLES);
            for (std::int32_t t = 0; t < n; ++t)
                for (int c = 0; c < 3; ++c) {
                    if (mesh.faceFlags.items[t]) plain(vertices[3 * t + c]);
                    else extruded(vertices[3 * t + c]);
                }
            glEnd();
        }
    }
}
