// Vector3: the points and vectors of the collision queries, three single
// floats, with the few operations the queries use.
//
// The operations are written out in a fixed order (a dot product sums x, then
// y, then z) so that the queries give the same answers wherever they run; the
// build never contracts a multiply and an add.  Lengths follow the rule of the
// 3D geometry: a squared length counts as zero unless, widened to double, it
// is above 1e-7.
#pragma once

#include <cmath>

struct Vector3 {
    float x, y, z;
};

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator*(float s, const Vector3& v) { return {s * v.x, s * v.y, s * v.z}; }

inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float LengthSquared(const Vector3& v) { return Dot(v, v); }
// The length; 0 when the squared length is not above 1e-7.
inline float Length(const Vector3& v) {
    const float squared = LengthSquared(v);
    return static_cast<double>(squared) > 1e-7 ? std::sqrt(squared) : 0.0f;
}
// To unit length, unless the squared length is not above 1e-7 or its root is
// 0 (the vector is then left as it is).
inline void Normalise(Vector3& v) {
    const float squared = LengthSquared(v);
    if (!(static_cast<double>(squared) > 1e-7)) return;
    const float length = std::sqrt(squared);
    if (length == 0.0f) return;
    v.x /= length;
    v.y /= length;
    v.z /= length;
}
