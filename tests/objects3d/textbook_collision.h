// Textbook collision tests, written independently of the engine's, for the
// cross-checks of the collision tests and for the collision benchmark's plain
// loop: the exact distance of a point from a triangle (the closest point by
// Voronoi regions), the Möller-Trumbore line-triangle crossing, and the
// separating-axis test of an oriented box against a triangle worked in the
// box's own frame.  Templated on the scalar: the tests use double, the
// benchmark float.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace textbook {

template <typename T>
struct Vec {
    T x, y, z;
};

template <typename T>
Vec<T> operator+(Vec<T> a, Vec<T> b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template <typename T>
Vec<T> operator-(Vec<T> a, Vec<T> b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
template <typename T>
Vec<T> operator*(T s, Vec<T> v) {
    return {s * v.x, s * v.y, s * v.z};
}
template <typename T>
T Dot(Vec<T> a, Vec<T> b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <typename T>
Vec<T> Cross(Vec<T> a, Vec<T> b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
template <typename T>
T Norm(Vec<T> v) {
    return std::sqrt(Dot(v, v));
}

// The point of triangle abc nearest to p, by the region p projects into.
template <typename T>
Vec<T> ClosestPointOnTriangle(Vec<T> p, Vec<T> a, Vec<T> b, Vec<T> c) {
    const Vec<T> ab = b - a, ac = c - a, ap = p - a;
    const T d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Vec<T> bp = p - b;
    const T d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const T vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + (d1 / (d1 - d3)) * ab;
    const Vec<T> cp = p - c;
    const T d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const T vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + (d2 / (d2 - d6)) * ac;
    const T va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b);
    const T denom = 1 / (va + vb + vc);
    return a + (vb * denom) * ab + (vc * denom) * ac;
}

template <typename T>
T PointTriangleDistance(Vec<T> p, Vec<T> a, Vec<T> b, Vec<T> c) {
    return Norm(p - ClosestPointOnTriangle(p, a, b, c));
}

// Where the line origin + t dir crosses triangle abc (t of either sign), with
// the barycentric u, v of the crossing; `crosses` is false for a line in or
// parallel to the plane and for a crossing outside the triangle.
template <typename T>
struct LineCrossing {
    bool crosses = false;
    T t = 0, u = 0, v = 0, det = 0;
};

template <typename T>
LineCrossing<T> MollerTrumbore(Vec<T> origin, Vec<T> dir, Vec<T> a, Vec<T> b, Vec<T> c) {
    LineCrossing<T> r;
    const Vec<T> e1 = b - a, e2 = c - a;
    const Vec<T> p = Cross(dir, e2);
    r.det = Dot(e1, p);
    if (r.det == 0) return r;
    const T inverse = 1 / r.det;
    const Vec<T> s = origin - a;
    r.u = Dot(s, p) * inverse;
    const Vec<T> q = Cross(s, e1);
    r.v = Dot(dir, q) * inverse;
    r.t = Dot(e2, q) * inverse;
    r.crosses = r.u >= 0 && r.v >= 0 && r.u + r.v <= 1;
    return r;
}

// An oriented box: centre, unit axes and half extents.
template <typename T>
struct Box {
    Vec<T> centre;
    Vec<T> axis[3];
    T extent[3];
};

// The separating-axis test of the box against triangle abc, worked in the
// box's frame where it is centred and axis-aligned.  For each of the 13
// candidate axes (the box's three, the triangle's normal, then each box axis
// crossed with each edge) the gap between the two projections, divided by the
// axis's length: positive where the axis separates, 0 for an axis of zero
// length.  The shapes overlap when no gap is positive.
template <typename T>
std::array<T, 13> SeparationGaps(const Box<T>& box, Vec<T> a, Vec<T> b, Vec<T> c) {
    auto local = [&](Vec<T> p) {
        const Vec<T> d = p - box.centre;
        return Vec<T>{Dot(d, box.axis[0]), Dot(d, box.axis[1]), Dot(d, box.axis[2])};
    };
    const Vec<T> v[3] = {local(a), local(b), local(c)};
    const Vec<T> f[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    const Vec<T> unit[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::array<Vec<T>, 13> axes;
    axes[0] = unit[0], axes[1] = unit[1], axes[2] = unit[2];
    axes[3] = Cross(f[0], f[1]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) axes[4 + 3 * i + j] = Cross(unit[i], f[j]);
    std::array<T, 13> gaps{};
    for (int k = 0; k < 13; ++k) {
        const Vec<T> l = axes[k];
        const T length = Norm(l);
        if (length == 0) continue;
        const T r = box.extent[0] * std::fabs(l.x) + box.extent[1] * std::fabs(l.y) + box.extent[2] * std::fabs(l.z);
        const T p0 = Dot(l, v[0]), p1 = Dot(l, v[1]), p2 = Dot(l, v[2]);
        const T low = std::min({p0, p1, p2}), high = std::max({p0, p1, p2});
        gaps[k] = std::max(low - r, -r - high) / length;
    }
    return gaps;
}

template <typename T>
bool BoxOverlapsTriangle(const Box<T>& box, Vec<T> a, Vec<T> b, Vec<T> c) {
    const std::array<T, 13> gaps = SeparationGaps(box, a, b, c);
    return *std::max_element(gaps.begin(), gaps.end()) <= 0;
}

// The largest cosine of the angle between the unit axis and the direction
// from the apex to a point of triangle abc: 1 where the axis crosses the
// triangle ahead of the apex; otherwise the largest is found on the boundary,
// at a corner or at the one point of an edge where the cosine's derivative
// along the edge is 0.  A cone of half angle h below 90 degrees reaches the
// triangle when this is at least cos h.
template <typename T>
T LargestAxisCosine(Vec<T> axis, Vec<T> apex, Vec<T> a, Vec<T> b, Vec<T> c) {
    const LineCrossing<T> crossing = MollerTrumbore(apex, axis, a, b, c);
    if (crossing.crosses && crossing.t > 0) return 1;
    auto cosine = [&](Vec<T> p) {
        const Vec<T> d = p - apex;
        return Dot(axis, d) / Norm(d);
    };
    T best = std::max({cosine(a), cosine(b), cosine(c)});
    const Vec<T> ends[3][2] = {{a, b}, {b, c}, {c, a}};
    for (const auto& end : ends) {
        // Along p(s) = start + s e the cosine is (m + s n) / sqrt(q + 2 s r + s^2 g).
        const Vec<T> d = end[0] - apex, e = end[1] - end[0];
        const T m = Dot(axis, d), n = Dot(axis, e), q = Dot(d, d), r = Dot(d, e), g = Dot(e, e);
        const T denominator = n * r - m * g;
        if (denominator == 0) continue;
        const T s = (m * r - n * q) / denominator;
        if (s > 0 && s < 1) best = std::max(best, cosine(end[0] + s * e));
    }
    return best;
}

}  // namespace textbook
