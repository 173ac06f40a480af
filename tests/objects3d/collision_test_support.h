// What the collision tests share: meshes made straight from render vertices
// (so corners sit exactly where a case puts them, without the quantising of
// built objects), with their bounds, placed into a slot of the 3D context;
// seeded random shapes for the cross-checks, and the widening of a Vector3
// for the textbook tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "objects3d/revovavi3d.h"
#include "objects3d/vector3.h"
#include "tests/objects3d/textbook_collision.h"

namespace collisiontest {

// The render vertices of one frame, three per triangle.
using Frame = std::vector<Vector3>;

// The unit right triangle (0, 0, 0), (1, 0, 0), (0, 1, 0).
inline Frame UnitTriangle() { return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}; }

// A mesh with these frames and their bounding spheres.
inline MeshObjectX MeshOf(std::initializer_list<Frame> frames) {
    MeshObjectX mesh;
    for (const Frame& frame : frames) {
        MeshGroup group;
        for (const Vector3& p : frame) {
            BuildVertex v{};
            v.x = p.x, v.y = p.y, v.z = p.z;
            group.renderVertices.Append(v);
        }
        mesh.frames.Append(group);
    }
    mesh.ComputeBounds();
    return mesh;
}

// The slot holds these meshes (a scene when there are several).
inline void PutMeshes(Revovavi3D& context, int slot, std::initializer_list<MeshObjectX> meshes) {
    ObjectSlot* s = context.Slot(slot);
    for (const MeshObjectX& mesh : meshes) s->meshes.Append(mesh);
    s->loaded = 1;
    s->scene = meshes.size() > 1 ? 1 : 0;
}

using D3 = textbook::Vec<double>;
inline D3 Wide(const Vector3& v) { return {v.x, v.y, v.z}; }

inline std::string Text(const Vector3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

inline double LongestEdge(const D3& a, const D3& b, const D3& c) {
    return std::max({textbook::Norm(b - a), textbook::Norm(c - b), textbook::Norm(a - c)});
}

// Seeded random points, triangles and directions.
class SeededShapes {
public:
    explicit SeededShapes(std::uint32_t seed) : random_(seed) {}
    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random_); }
    // A point in [-extent, extent]^3.
    Vector3 Point(float extent) {
        return {Uniform(-extent, extent), Uniform(-extent, extent), Uniform(-extent, extent)};
    }
    // Corners in [-1, 1]^3.
    void Triangle(Vector3 (&t)[3]) {
        for (Vector3& v : t) v = Point(1);
    }
    Vector3 UnitVector() {
        for (;;) {
            const Vector3 v = Point(1);
            const float squared = LengthSquared(v);
            if (squared > 0.01f && squared <= 1) return (1 / std::sqrt(squared)) * v;
        }
    }
    // Three orthogonal unit vectors.
    void Frame(Vector3 (&axes)[3]) {
        axes[0] = UnitVector();
        axes[2] = Cross(axes[0], UnitVector());
        Normalise(axes[2]);
        axes[1] = Cross(axes[2], axes[0]);
    }

private:
    std::mt19937 random_;
};

// Counts of one cross-check: both answers, and the cases left out as too
// close to touching to tell.
struct Tally {
    int hits = 0, misses = 0, close = 0;
    void Count(bool hit) { ++(hit ? hits : misses); }
    // Both answers common (each above a tenth of the cases), the left-out
    // cases rare (below a twentieth), so that the check tells something.
    bool Balanced(int total) const { return hits > total / 10 && misses > total / 10 && close < total / 20; }
};

inline std::string Text(const Tally& t) {
    return std::to_string(t.hits) + " hits, " + std::to_string(t.misses) + " misses, " + std::to_string(t.close) +
           " left out";
}

}  // namespace collisiontest
