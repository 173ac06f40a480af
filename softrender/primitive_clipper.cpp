// Clipping, projection and culling: what happens to the queued primitives when
// the vertex processor flushes.
//
// Clipping is done in homogeneous clip space against the six planes of the
// view volume (x, y and z each within -w..w), with no guard band: triangles by
// Sutherland-Hodgman into a fan, lines by their entry and exit parameters,
// points only rejected.  The interpolation parameter is 8.24, taken from the
// reciprocal of the distance difference.  Projection divides by w and maps to
// 28.4 screen coordinates and a depth value; a triangle's orientation then
// decides culling, and the rasterizer always gets it counter-clockwise.
//
// Every distance, difference and coordinate is 32-bit and wraps; nothing here
// can overrun the pool or the queue: a clipped polygon that would not fit is
// dropped.
#include <cstdint>

#include "softrender/interpolants.h"
#include "softrender/vertex_processor.h"

namespace swr {

namespace {

// Signed distance of a vertex to clip plane `plane` (0..5: x <= w, x >= -w,
// y <= w, y >= -w, z <= w, z >= -w); inside when 0 or more.
inline std::int32_t Distance(const ClipVertex& v, int plane) {
    const std::int32_t c = plane < 2 ? v.x : plane < 4 ? v.y : v.z;
    return (plane & 1) ? WrapAdd(v.w, c) : WrapSub(v.w, c);
}

inline std::uint32_t Outcode(const ClipVertex& v) {
    std::uint32_t code = 0;
    for (int plane = 0; plane < 6; ++plane)
        if (Distance(v, plane) < 0) code |= 1u << plane;
    return code;
}

// numerator / denominator in 8.24, by the reciprocal of the denominator.
inline std::int32_t ClipParameter(std::int32_t numerator, std::int32_t denominator) {
    return static_cast<std::int32_t>((static_cast<std::int64_t>(numerator) * FixedReciprocal(denominator)) >> 8);
}

inline std::int32_t Lerp824(std::int32_t a, std::int32_t b, std::int32_t t) {
    return WrapAdd(a, static_cast<std::int32_t>((static_cast<std::int64_t>(t) * WrapSub(b, a)) >> 24));
}

// Largest polygon a triangle can become: three vertices plus one per plane;
// more only comes of rounding, and such a polygon is dropped.
constexpr int kMaxPolygon = 16;

}  // namespace

std::int32_t VertexProcessor::EmitClipVertex(std::int32_t t, std::int32_t a, std::int32_t b) {
    const std::int32_t n = AllocClipVertex();
    if (n < 0) return -1;
    const ClipVertex& va = pool[a];
    const ClipVertex& vb = pool[b];
    ClipVertex& v = pool[n];
    v.x = Lerp824(va.x, vb.x, t);
    v.y = Lerp824(va.y, vb.y, t);
    v.z = Lerp824(va.z, vb.z, t);
    v.w = Lerp824(va.w, vb.w, t);
    const int varyings = target->GetVaryingCount();
    for (int i = 0; i < varyings && i < 8; ++i) v.varyings[i] = Lerp824(va.varyings[i], vb.varyings[i], t);
    return n;
}

void VertexProcessor::ClipTriangles() {
    std::uint32_t any = 0;
    for (std::int32_t i = 0; i < poolCount; ++i) any |= Outcode(pool[i]);
    if (any == 0) return;

    const std::int32_t queued = queueCount;
    for (std::int32_t k = 0; k + 3 <= queued; k += 3) {
        std::int32_t polygon[kMaxPolygon + 1];
        std::int32_t size = 3;
        for (int i = 0; i < 3; ++i) {
            polygon[i] = queue[k + i];
            queue[k + i] = -1;
        }
        bool dropped = polygon[0] < 0 || polygon[1] < 0 || polygon[2] < 0;
        for (int plane = 0; plane < 6 && !dropped; ++plane) {
            if (!(any & (1u << plane))) continue;
            polygon[size] = polygon[0];
            std::int32_t out[kMaxPolygon + 1];
            std::int32_t outSize = 0;
            for (std::int32_t e = 0; e < size && !dropped; ++e) {
                const std::int32_t prev = polygon[e], cur = polygon[e + 1];
                const std::int32_t h = Distance(pool[prev], plane), l = Distance(pool[cur], plane);
                if (h >= 0) {
                    if (outSize == kMaxPolygon) dropped = true;
                    else out[outSize++] = prev;
                }
                if (dropped || !((l <= 0 && h > 0) || (h <= 0 && l > 0))) continue;
                const std::int32_t made = l < 0 ? EmitClipVertex(ClipParameter(l, WrapSub(l, h)), cur, prev)
                                                : EmitClipVertex(ClipParameter(h, WrapSub(h, l)), prev, cur);
                if (made < 0 || outSize == kMaxPolygon) dropped = true;
                else out[outSize++] = made;
            }
            if (outSize < 3) dropped = true;
            for (std::int32_t i = 0; i < outSize; ++i) polygon[i] = out[i];
            size = outSize;
        }
        if (dropped || queueCount + 3 * (size - 2) > kQueueSize) continue;
        for (std::int32_t i = 1; i + 1 < size; ++i) {
            queue[queueCount++] = polygon[0];
            queue[queueCount++] = polygon[i];
            queue[queueCount++] = polygon[i + 1];
        }
    }
}

void VertexProcessor::ProjectVertices() {
    bool projected[kPoolSize] = {};
    for (std::int32_t k = 0; k < queueCount; ++k) {
        const std::int32_t i = queue[k];
        if (i < 0 || i >= poolCount || projected[i]) continue;
        projected[i] = true;
        ClipVertex& v = pool[i];
        const Fixed r = FixedReciprocal(v.w);
        const std::int32_t x = FixedMul(v.x, r), y = FixedMul(v.y, r), z = FixedMul(v.z, r);
        v.x = WrapAdd(centreX, WrapMul(x, halfWidth)) >> 12;
        v.y = WrapAdd(centreY, WrapMul(WrapSub(0, y), halfHeight)) >> 12;
        v.z = WrapAdd(depthCentre, FixedMul(z, depthHalfRange));
    }
}

void VertexProcessor::FlushTriangles() {
    ClipTriangles();
    ProjectVertices();
    for (std::int32_t k = 0; k + 3 <= queueCount; k += 3) {
        if (queue[k] < 0) continue;
        const ClipVertex& a = pool[queue[k]];
        const ClipVertex& b = pool[queue[k + 1]];
        const ClipVertex& c = pool[queue[k + 2]];
        const std::int32_t area = WrapSub(WrapMul(WrapSub(c.y, b.y), WrapSub(a.x, b.x)),
                                          WrapMul(WrapSub(a.y, b.y), WrapSub(c.x, b.x)));
        if (area > 0) {
            if (cullMode != 1) target->DrawTriangle(&a, &b, &c);
        } else if (cullMode != 2) {
            target->DrawTriangle(&c, &b, &a);
        }
    }
    poolCount = 0;
    queueCount = 0;
}

void VertexProcessor::ClipLines() {
    std::uint32_t any = 0;
    for (std::int32_t i = 0; i < poolCount; ++i) any |= Outcode(pool[i]);
    if (any == 0) return;
    for (std::int32_t k = 0; k + 2 <= queueCount; k += 2) {
        const std::int32_t a = queue[k], b = queue[k + 1];
        queue[k] = queue[k + 1] = -1;
        if (a < 0 || b < 0) continue;
        std::int32_t t0 = 0, t1 = 0;
        bool dropped = false;
        for (int plane = 0; plane < 6 && !dropped; ++plane) {
            if (!(any & (1u << plane))) continue;
            const std::int32_t da = Distance(pool[a], plane), db = Distance(pool[b], plane);
            if (da < 0 && db < 0) {
                dropped = true;
                break;
            }
            if (da < 0) {
                const std::int32_t t = ClipParameter(da, WrapSub(da, db));
                if (t > t0) t0 = t;
            }
            if (db < 0) {
                const std::int32_t t = ClipParameter(db, WrapSub(db, da));
                if (t > t1) t1 = t;
            }
            if (static_cast<std::int64_t>(t0) + t1 > 0xFFFFFF) dropped = true;
        }
        if (dropped) continue;
        std::int32_t first = a, second = b;
        if (Outcode(pool[a]) != 0) first = EmitClipVertex(t0, a, b);
        if (Outcode(pool[b]) != 0) second = EmitClipVertex(t1, b, a);
        if (first < 0 || second < 0) continue;
        queue[k] = first;
        queue[k + 1] = second;
    }
}

void VertexProcessor::FlushLines() {
    ClipLines();
    ProjectVertices();
    for (std::int32_t k = 0; k + 2 <= queueCount; k += 2)
        if (queue[k] >= 0 && queue[k + 1] >= 0) target->DrawLine(&pool[queue[k]], &pool[queue[k + 1]]);
    poolCount = 0;
    queueCount = 0;
}

void VertexProcessor::RejectClippedPoints() {
    for (std::int32_t k = 0; k < queueCount; ++k)
        if (queue[k] >= 0 && Outcode(pool[queue[k]]) != 0) queue[k] = -1;
}

void VertexProcessor::FlushPoints() {
    RejectClippedPoints();
    ProjectVertices();
    for (std::int32_t k = 0; k < queueCount; ++k)
        if (queue[k] >= 0) target->DrawPoint(&pool[queue[k]]);
    poolCount = 0;
    queueCount = 0;
}

}  // namespace swr
