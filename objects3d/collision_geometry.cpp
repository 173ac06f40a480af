// Collision geometry (see collision_geometry.h).
//
// Each test rejects as early as it can: the box test stops at the first
// separating axis in its fixed order, the sphere test at the plane distance
// before any polygon or edge work, the ray test before the barycentric work
// when the line is parallel.  Intermediate values are locals, so the tests are
// re-entrant and allocate nothing.
//
// The NaN guards are there because a comparison with NaN is false: without
// them no axis would separate a box with a NaN in it (an overlap), and a
// sliver triangle whose barycentric denominator rounds to 0 would let a ray
// through with NaN coordinates.
#include "objects3d/collision_geometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// 0.99 x 2 pi as the float 0x40C70D23: the angle sum from which a point
// counts as inside a polygon.
const float kInsideAngleSum = std::bit_cast<float>(std::uint32_t{0x40C70D23u});

bool HasNaN(const Vector3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

bool IsZero(const Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// True when the axis separates the box from the triangle: the triangle's
// projections all lie below, or all above, the box's interval m - rad .. m + rad.
bool AxisSeparates(const Vector3& axis, const Vector3& centre, const Vector3& a, const Vector3& b,
                   const Vector3& c, const Vector3& v0, const Vector3& v1, const Vector3& v2) {
    const float rad = std::fabs(Dot(axis, a)) + std::fabs(Dot(axis, b)) + std::fabs(Dot(axis, c));
    const float p0 = Dot(axis, v0), p1 = Dot(axis, v1), p2 = Dot(axis, v2);
    const float m = Dot(axis, centre);
    if (std::max({p0, p1, p2}) < m - rad) return true;
    return std::min({p0, p1, p2}) > m + rad;
}

// The second-order test of the cone against one edge from p (with d = p -
// apex, ad = axis.d) along e; `startInside` and `endInside` tell which ends lie
// on the cone's side of the apex.  Along the edge, q(t) = c0 + 2 c1 t + c2 t^2
// is (axis.(p + t e - apex))^2 - k |p + t e - apex|^2, at its highest at t* =
// -c1 / c2, which the range checks keep on the edge.  With one end behind the
// apex, t* must also lie on the cone's side (axis.(p + t* e - apex) >= 0,
// that is c1 ae - ad c2 >= 0): beyond it q measures the mirrored cone, and an
// edge leading away from the cone would count as crossing it.
bool ConeHitsEdge(const Vector3& axis, float k, const Vector3& d, float ad, const Vector3& e, bool startInside,
                  bool endInside) {
    const float ae = Dot(axis, e);
    const float c2 = ae * ae - k * Dot(e, e);
    if (!(c2 < 0.0f)) return false;
    const float c1 = ae * ad - k * Dot(e, d);
    const float c0 = ad * ad - k * Dot(d, d);
    const bool reaches = c1 * c1 >= c0 * c2;
    if (startInside && endInside) return 0.0f <= c1 && c1 <= -c2 && reaches;
    const bool onConeSide = c1 * ae - ad * c2 >= 0.0f;
    if (startInside) return 0.0f <= c1 && reaches && onConeSide;
    return c1 <= -c2 && reaches && onConeSide;
}

}  // namespace

int BoxOverlapsTriangle(const Vector3& centre, const Vector3& a, const Vector3& b, const Vector3& c,
                        const Vector3& v0, const Vector3& v1, const Vector3& v2) {
    if (HasNaN(centre) || HasNaN(a) || HasNaN(b) || HasNaN(c) || HasNaN(v0) || HasNaN(v1) || HasNaN(v2)) return 0;
    const Vector3 e0 = v1 - v0, e1 = v2 - v1, e2 = v0 - v2;
    const Vector3 axes[13] = {a,           b,           c,           Cross(e0, e1), Cross(a, e0),
                              Cross(a, e1), Cross(a, e2), Cross(b, e0), Cross(b, e1),  Cross(b, e2),
                              Cross(c, e0), Cross(c, e1), Cross(c, e2)};
    for (const Vector3& axis : axes)
        if (AxisSeparates(axis, centre, a, b, c, v0, v1, v2)) return 0;
    return 1;
}

int SphereHitsTriangle(const Vector3* triangle, const Vector3& centre, int, float radius) {
    Vector3 n = Cross(triangle[2] - triangle[0], triangle[1] - triangle[0]);
    Normalise(n);
    const float d = Dot(n, centre) - Dot(n, triangle[0]);
    if (!(std::fabs(d) < radius)) return 0;
    if (PointInPolygon(centre - d * n, triangle, 3)) return 1;
    for (int i = 0; i < 3; ++i) {
        Vector3 nearest;
        ClosestPointOnSegment(nearest, triangle[i], triangle[(i + 1) % 3], centre);
        if (radius > Length(centre - nearest)) return 1;
    }
    return 0;
}

float RayHitsTriangle(const Vector3* triangle, const Vector3& origin, const Vector3& second) {
    const Vector3 u = triangle[1] - triangle[0], v = triangle[2] - triangle[0];
    const Vector3 n = Cross(u, v);
    if (IsZero(n)) return 0.0f;
    const Vector3 dir = second - origin;
    const float b = Dot(n, dir);
    if (b == 0.0f) return 0.0f;
    const float r = -Dot(n, origin - triangle[0]) / b;
    if (std::isnan(r)) return 0.0f;
    const Vector3 w = (origin + r * dir) - triangle[0];
    const float uu = Dot(u, u), uv = Dot(u, v), vv = Dot(v, v), wu = Dot(w, u), wv = Dot(w, v);
    const float den = uv * uv - uu * vv;
    if (den == 0.0f) return 0.0f;
    const float s = (uv * wv - vv * wu) / den;
    if (std::isnan(s) || s < 0.0f || s > 1.0f) return 0.0f;
    const float t = (uv * wu - uu * wv) / den;
    if (std::isnan(t) || t < 0.0f || s + t > 1.0f) return 0.0f;
    return r;
}

int ConeHitsTriangle(const Vector3& axis, const Vector3& apex, float cosHalfAngle, const Vector3* triangle) {
    const float k = cosHalfAngle * cosHalfAngle;
    // The face test does not read the angle: a NaN angle would let it through.
    if (std::isnan(k)) return 0;
    // A cone without an axis reaches nothing; the face test would take every
    // triangle ahead of the apex along its normal for one it does.
    if (IsZero(axis)) return 0;
    Vector3 d[3];
    float ad[3];
    int inside = 0;  // bit i: corner i lies on the cone's side of the apex
    for (int i = 0; i < 3; ++i) {
        d[i] = triangle[i] - apex;
        ad[i] = Dot(axis, d[i]);
        if (ad[i] >= 0.0f) {
            if (ad[i] * ad[i] - k * Dot(d[i], d[i]) >= 0.0f) return 1;
            inside |= 1 << i;
        }
    }
    const bool in0 = inside & 1, in1 = inside & 2, in2 = inside & 4;
    if ((in0 || in1) && ConeHitsEdge(axis, k, d[0], ad[0], triangle[1] - triangle[0], in0, in1)) return 1;
    if ((in0 || in2) && ConeHitsEdge(axis, k, d[0], ad[0], triangle[2] - triangle[0], in0, in2)) return 1;
    if ((in1 || in2) && ConeHitsEdge(axis, k, d[1], ad[1], triangle[2] - triangle[1], in1, in2)) return 1;
    if (inside == 0) return 0;

    const Vector3 e0 = triangle[1] - triangle[0], e1 = triangle[2] - triangle[0];
    const Vector3 n = Cross(e0, e1);
    const float nd = Dot(n, axis);
    const float nd0 = Dot(n, d[0]);
    const Vector3 u = (nd0 * axis) - (nd * d[0]);
    const Vector3 w = Cross(n, u);
    const float we0 = Dot(w, e0), we1 = Dot(w, e1);
    const float limit = nd * Dot(n, n);
    // The axis meets the plane at apex + (nd0 / nd) axis: only a meeting
    // ahead of the apex (nd0 of the sign of nd) puts the axis through the face.
    if (nd >= 0.0f) return nd0 >= 0.0f && we0 <= 0.0f && we1 >= 0.0f && we1 - we0 <= limit ? 1 : 0;
    return nd0 <= 0.0f && we0 >= 0.0f && we1 <= 0.0f && we1 - we0 >= limit ? 1 : 0;
}

int PointInPolygon(const Vector3& point, const Vector3* vertices, int count) {
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Vector3 a = vertices[i] - point, b = vertices[(i + 1) % count] - point;
        const float lengths = Length(a) * Length(b);
        // The cosine is not clamped: rounding past 1 gives NaN, and the point
        // then counts as outside.
        if (static_cast<double>(lengths) > 1e-8) sum += std::acos(Dot(a, b) / lengths);
    }
    return sum >= kInsideAngleSum ? 1 : 0;
}

int ClassifyPointPlane(const Vector3& point, const Vector3& normal, const Vector3& planePoint, float tolerance,
                       float& distance) {
    distance = Dot(normal, point) - Dot(normal, planePoint);
    if (std::fabs(distance) < tolerance) return 1;
    return distance > tolerance ? 2 : 0;
}

int SegmentHitsPolygon(const Vector3* vertices, const Vector3& a, const Vector3& b, int count) {
    if (count < 3) return 0;
    Vector3 normal = Cross(vertices[2] - vertices[0], vertices[1] - vertices[0]);
    Normalise(normal);
    const float k = -Dot(normal, vertices[0]);
    const float sa = k + Dot(normal, a), sb = k + Dot(normal, b);
    if (!(sa * sb < 0.0f)) return 0;
    Vector3 dir = b - a;
    Normalise(dir);
    const float nd = Dot(normal, dir);
    Vector3 crossing = a;
    if (nd != 0.0f) crossing = a + (-sa / nd) * dir;
    return PointInPolygon(crossing, vertices, count);
}

Vector3& LinePlaneIntersection(Vector3& out, const Vector3& normal, const Vector3& q1, const Vector3& q2, float d) {
    Vector3 dir = q2 - q1;
    Normalise(dir);
    const float nd = Dot(normal, dir);
    if (nd == 0.0f) return out = q1;
    const float t = -(Dot(normal, q1) + d) / nd;
    return out = q1 + t * dir;
}

Vector3& ClosestPointOnSegment(Vector3& out, const Vector3& a, const Vector3& b, const Vector3& p) {
    Vector3 u = b - a;
    Normalise(u);
    const float length = Length(b - a);
    if (static_cast<double>(length) < 1e-8) return out = a;
    const float s = Dot(u, p - a);
    if (s <= 0.0f) return out = a;
    if (s >= length) return out = b;
    return out = a + s * u;
}

int SphereTouchesPolygonEdges(const Vector3& centre, const Vector3* vertices, int count, float radius) {
    for (int i = 0; i < count; ++i) {
        Vector3 nearest;
        ClosestPointOnSegment(nearest, vertices[i], vertices[(i + 1) % count], centre);
        if (Length(centre - nearest) < radius) return 1;
    }
    return 0;
}
