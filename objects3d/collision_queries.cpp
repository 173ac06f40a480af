// The collision queries of the 3D context (see revovavi3d.h): a sphere, a box,
// a ray or a cone against one animation frame of an object under the current
// matrix level.
//
// The shape moves, not the object: each mesh query brings the current level
// up to date (as drawing does), inverts its combined matrix as a rotation plus
// translation, and carries the shape's points into object space with it; a
// direction v given with a point p becomes G(p + v) - G p.  The frame's render
// vertices, three per triangle, are then tested in place with the triangle
// tests of collision_geometry.cpp.  The bounding sphere of the frame rejects
// far spheres, boxes and cones before any triangle work; the ray has no such
// test and visits every triangle to find the nearest crossing.
//
// The cone query (which no command calls) works in object space like the
// others, normalises its direction there (a direction whose squared length
// counts as zero is no axis, and misses), and rejects only cones that cannot
// reach the bounding sphere: the sphere stays a candidate when it holds the
// apex or when its centre lies within its radius of the cone's surface.
#include <cmath>
#include <cstdint>

#include "objects3d/collision_geometry.h"
#include "objects3d/revovavi3d.h"

namespace {

// The frame the queries test, or null: the frame number is compared unsigned
// (a negative one is past the end), and a frame needs one triangle.
const MeshGroup* QueryFrame(const MeshObjectX& mesh, int frame) {
    if (static_cast<std::uint32_t>(frame) >= static_cast<std::uint32_t>(mesh.frames.count)) return nullptr;
    const MeshGroup& group = mesh.frames.items[frame];
    return group.renderVertices.count >= 3 ? &group : nullptr;
}

Vector3 Position(const BuildVertex& v) { return {v.x, v.y, v.z}; }

// Triangle i of the frame: render vertices 3i, 3i + 1, 3i + 2.
void TriangleAt(const MeshGroup& frame, std::int32_t i, Vector3 (&triangle)[3]) {
    const BuildVertex* v = frame.renderVertices.items + 3 * i;
    triangle[0] = Position(v[0]), triangle[1] = Position(v[1]), triangle[2] = Position(v[2]);
}

std::int32_t TriangleCount(const MeshGroup& frame) { return frame.renderVertices.count / 3; }

// The point carried by a matrix.
Vector3 Carry(const Matrix4f& g, const Vector3& p) {
    float q[3] = {p.x, p.y, p.z};
    g.TransformPoint(q);
    return {q[0], q[1], q[2]};
}

// True unless the frame's bounding sphere lies farther than `reach` minus its
// radius from the point: (reach + R)^2 >= |point - C|^2.
bool WithinBounds(const MeshGroup& frame, const Vector3& point, float reach) {
    const Vector3 centre{frame.centre[0], frame.centre[1], frame.centre[2]};
    const float sum = reach + frame.radius;
    return sum * sum >= LengthSquared(point - centre);
}

// The ray's choice among crossings: the smallest positive parameter, else the
// negative one closest to 0, else 0.  Ties keep the earlier crossing.
class NearestCrossing {
public:
    void Take(float p) {
        if (p > 0.0f && (!hasFront_ || p < front_)) front_ = p, hasFront_ = true;
        else if (p < 0.0f && (!hasBehind_ || p > behind_)) behind_ = p, hasBehind_ = true;
    }
    float Result() const { return hasFront_ ? front_ : hasBehind_ ? behind_ : 0.0f; }

private:
    bool hasFront_ = false, hasBehind_ = false;
    float front_ = 0.0f, behind_ = 0.0f;
};

// World space to the object space of the current level: the rigid inverse of
// its combined matrix.
Matrix4f ObjectSpace(Revovavi3D& context) {
    context.UpdateMatrix();
    Matrix4f g = context.CurrentLevel().combined;
    g.InvertRigid();
    return g;
}

// A ray's origin and the point one step along its direction, carried into
// object space; the direction is normalised first (one too short for that is
// used as it is).
struct CarriedRay {
    Vector3 from, to;
};

CarriedRay CarryRay(Revovavi3D& context, const Vector3& origin, Vector3 direction) {
    Normalise(direction);
    const Matrix4f g = ObjectSpace(context);
    return {Carry(g, origin), Carry(g, origin + direction)};
}

}  // namespace

int Revovavi3D::SphereHitsMesh(const MeshObjectX& mesh, int frame, float radius, float x, float y, float z) {
    const MeshGroup* group = QueryFrame(mesh, frame);
    if (!group) return 0;
    const Vector3 centre = Carry(ObjectSpace(*this), {x, y, z});
    if (!WithinBounds(*group, centre, radius)) return 0;
    // A sphere around the first corner touches the object without more ado.
    if (radius * radius >= LengthSquared(centre - Position(group->renderVertices.items[0]))) return 1;
    Vector3 triangle[3];
    for (std::int32_t i = 0; i < TriangleCount(*group); ++i) {
        TriangleAt(*group, i, triangle);
        if (SphereHitsTriangle(triangle, centre, 3, radius)) return 1;
    }
    return 0;
}

int Revovavi3D::BoxHitsMesh(const MeshObjectX& mesh, int frame, const Vector3& centre, const Vector3& a,
                            const Vector3& b, const Vector3& c) {
    const MeshGroup* group = QueryFrame(mesh, frame);
    if (!group) return 0;
    const Matrix4f g = ObjectSpace(*this);
    const Vector3 boxCentre = Carry(g, centre);
    // The corner offset a + b + c, as given, stands for the box's reach.
    if (!WithinBounds(*group, boxCentre, Length(a + b + c))) return 0;
    const Vector3 ga = Carry(g, centre + a) - boxCentre;
    const Vector3 gb = Carry(g, centre + b) - boxCentre;
    const Vector3 gc = Carry(g, centre + c) - boxCentre;
    Vector3 triangle[3];
    for (std::int32_t i = 0; i < TriangleCount(*group); ++i) {
        TriangleAt(*group, i, triangle);
        if (BoxOverlapsTriangle(boxCentre, ga, gb, gc, triangle[0], triangle[1], triangle[2])) return 1;
    }
    return 0;
}

float Revovavi3D::RayHitsMesh(const MeshObjectX& mesh, int frame, float x, float y, float z, float dx, float dy,
                              float dz) {
    const MeshGroup* group = QueryFrame(mesh, frame);
    if (!group) return 0.0f;
    const CarriedRay ray = CarryRay(*this, {x, y, z}, {dx, dy, dz});
    NearestCrossing nearest;
    Vector3 triangle[3];
    for (std::int32_t i = 0; i < TriangleCount(*group); ++i) {
        TriangleAt(*group, i, triangle);
        nearest.Take(RayHitsTriangle(triangle, ray.from, ray.to));
    }
    return nearest.Result();
}

float Revovavi3D::ConeHitsMesh(const MeshObjectX& mesh, int frame, float x, float y, float z, float dx, float dy,
                               float dz, float halfAngle) {
    const float radians = halfAngle * 0.017453292f;
    const MeshGroup* group = QueryFrame(mesh, frame);
    if (!group) return 0.0f;
    // A direction whose squared length counts as zero gives the cone no axis,
    // and a cone without an axis reaches nothing.
    if (!(static_cast<double>(LengthSquared({dx, dy, dz})) > 1e-7)) return 0.0f;
    const CarriedRay ray = CarryRay(*this, {x, y, z}, {dx, dy, dz});
    const Vector3 apex = ray.from;
    Vector3 axis = ray.to - apex;
    Normalise(axis);

    // The triangle test sees the cone of the squared cosine, so the surface is
    // taken at |cos| and |sin|.  Distance of the centre from the surface:
    // (distance from the axis) cos - (depth along the axis) sin.
    const Vector3 toCentre = Vector3{group->centre[0], group->centre[1], group->centre[2]} - apex;
    const float radius = group->radius;
    if (!(radius * radius >= LengthSquared(toCentre))) {
        const float depth = Dot(toCentre, axis);
        const float offAxis = Length(toCentre - depth * axis);
        const float cosine = std::fabs(std::cos(radians)), sine = std::fabs(std::sin(radians));
        if (!(offAxis * cosine - depth * sine <= radius)) return 0.0f;
    }

    const float cosHalfAngle = std::cos(radians);
    Vector3 triangle[3];
    for (std::int32_t i = 0; i < TriangleCount(*group); ++i) {
        TriangleAt(*group, i, triangle);
        if (ConeHitsTriangle(axis, apex, cosHalfAngle, triangle)) return 1.0f;
    }
    return 0.0f;
}

int Revovavi3D::SphereHitsObject(int slot, int frame, float radius, float x, float y, float z) {
    const ObjectSlot* s = Slot(slot);
    if (!s) return 0;
    for (std::int32_t m = 0; m < s->meshes.count; ++m)
        if (SphereHitsMesh(s->meshes.items[m], frame, radius, x, y, z)) return 1;
    return 0;
}

int Revovavi3D::BoxHitsObject(int slot, int frame, const Vector3& centre, const Vector3& a, const Vector3& b,
                              const Vector3& c) {
    const ObjectSlot* s = Slot(slot);
    if (!s) return 0;
    for (std::int32_t m = 0; m < s->meshes.count; ++m)
        if (BoxHitsMesh(s->meshes.items[m], frame, centre, a, b, c)) return 1;
    return 0;
}

float Revovavi3D::RayHitsObject(int slot, int frame, float x, float y, float z, float dx, float dy, float dz) {
    const ObjectSlot* s = Slot(slot);
    if (!s) return 0.0f;
    NearestCrossing nearest;
    for (std::int32_t m = 0; m < s->meshes.count; ++m)
        nearest.Take(RayHitsMesh(s->meshes.items[m], frame, x, y, z, dx, dy, dz));
    return nearest.Result();
}

float Revovavi3D::ConeHitsObject(int slot, int frame, float x, float y, float z, float dx, float dy, float dz,
                                 float halfAngle) {
    const ObjectSlot* s = Slot(slot);
    if (!s) return 0.0f;
    for (std::int32_t m = 0; m < s->meshes.count; ++m)
        if (ConeHitsMesh(s->meshes.items[m], frame, x, y, z, dx, dy, dz, halfAngle) != 0.0f) return 1.0f;
    return 0.0f;
}
