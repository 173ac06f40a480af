// The matrix stack and the projection builders (see matrix_stack.h).
#include "softrender/matrix_stack.h"

#include <cstdint>

namespace swr {

namespace {

// Every modelview operation below reads and writes the level at modelviewTop, so a push before a
// multiply leaves the parent level intact for the matching pop.
Matrix& Current() { return gRenderContext.modelviewStack[gRenderContext.modelviewTop]; }

// (numerator << 16) / denominator in 64 bits, truncated toward zero, low 32
// bits kept; a zero denominator gives 0 instead of a trap.
Fixed Ratio(std::int64_t numerator, std::int64_t denominator) {
    if (denominator == 0) return 0;
    // The shift is done on the unsigned bit pattern so a negative numerator shifts without signed
    // overflow; for example numerator 2 x 65536 over denominator 4 x 65536 gives 32768, which is
    // 0.5 in 16.16.
    std::int64_t shifted = static_cast<std::int64_t>(static_cast<std::uint64_t>(numerator) << 16);
    return static_cast<Fixed>(shifted / denominator);
}

// The 16.16 vector (x, y, z) scaled to unit length.
// Negations wrap like the other 32-bit differences (WrapSub).
Fixed WrapNeg(Fixed a) { return WrapSub(0, a); }

// The squares sum to a 32.32 value; shifting right by 16 gives the 16.16 squared length passed to
// FixedInvSqrt, and each component is then multiplied by that result.
void Normalise(Fixed& x, Fixed& y, Fixed& z) {
    // Each square fits 64 bits; their sum wraps for saturated vectors.
    std::uint64_t squares = static_cast<std::uint64_t>(static_cast<std::int64_t>(x) * x) +
                            static_cast<std::uint64_t>(static_cast<std::int64_t>(y) * y) +
                            static_cast<std::uint64_t>(static_cast<std::int64_t>(z) * z);
    Fixed r = FixedInvSqrt(static_cast<Fixed>(static_cast<std::uint32_t>(squares >> 16)));
    x = FixedMul(x, r);
    y = FixedMul(y, r);
    z = FixedMul(z, r);
}

// (a1 * b1 - a2 * b2) >> 16 in 64 bits: one component of a cross product.
Fixed CrossTerm(Fixed a1, Fixed b1, Fixed a2, Fixed b2) {
    // Both products are 32.32; subtracting them as unsigned wraps instead of overflowing, and the
    // arithmetic shift of the signed result brings it back to 16.16.
    const std::uint64_t difference = static_cast<std::uint64_t>(static_cast<std::int64_t>(a1) * b1) -
                                     static_cast<std::uint64_t>(static_cast<std::int64_t>(a2) * b2);
    return static_cast<Fixed>(static_cast<std::int64_t>(difference) >> 16);
}

}  // namespace

Matrix IdentityMatrix() {
    Matrix m{};
    // The matrix is row-major with index row * 4 + col, so elements 0, 5, 10 and 15 form the
    // diagonal.
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = kFixedOne;
    return m;
}

Matrix MultiplyMatrices(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Four products of saturated elements can pass the 64-bit range:
            // the sum wraps instead of overflowing.
            std::uint64_t sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<std::uint64_t>(static_cast<std::int64_t>(a.m[i * 4 + k]) * b.m[k * 4 + j]);
            // Each product keeps its low bits until the sum is complete, and only then is it
            // shifted once to 16.16.
            r.m[i * 4 + j] = static_cast<Fixed>(static_cast<std::int64_t>(sum) >> 16);
        }
    }
    return r;
}

void PushMatrix() {
    RenderContext& c = gRenderContext;
    if (c.modelviewTop + 1 >= kModelviewLevels) return;
    // The new level starts as a copy of its parent, so a multiply after a push composes with the
    // parent transform.
    c.modelviewStack[c.modelviewTop + 1] = c.modelviewStack[c.modelviewTop];
    ++c.modelviewTop;
}

void PopMatrix() {
    // Level 0 is never left, so surplus pops keep the base matrix current.
    if (gRenderContext.modelviewTop > 0) --gRenderContext.modelviewTop;
}

void LoadIdentity() { Current() = IdentityMatrix(); }

void MultMatrix(const float* m) {
    Matrix b{};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) b.m[row * 4 + col] = FloatToFixed(m[col * 4 + row]);
    // Post-multiplying applies the new matrix to vertices before the transforms already on the
    // level.
    Current() = MultiplyMatrices(Current(), b);
}

void LookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ, float upX, float upY,
            float upZ) {
    const Fixed ex = FloatToFixed(eyeX), ey = FloatToFixed(eyeY), ez = FloatToFixed(eyeZ);
    const Fixed ux0 = FloatToFixed(upX), uy0 = FloatToFixed(upY), uz0 = FloatToFixed(upZ);
    Fixed fx = WrapSub(FloatToFixed(centreX), ex), fy = WrapSub(FloatToFixed(centreY), ey),
          fz = WrapSub(FloatToFixed(centreZ), ez);
    // f is the unit direction from eye to centre.
    Normalise(fx, fy, fz);

    // The up vector is taken as given, not normalised.
    Fixed sx = CrossTerm(fy, uz0, fz, uy0);
    Fixed sy = CrossTerm(fz, ux0, fx, uz0);
    Fixed sz = CrossTerm(fx, uy0, fy, ux0);
    Normalise(sx, sy, sz);

    // u = s x f; s is perpendicular to f and both are unit length, so u is not normalised again.
    const Fixed ux = CrossTerm(sy, fz, sz, fy);
    const Fixed uy = CrossTerm(sz, fx, sx, fz);
    const Fixed uz = CrossTerm(sx, fy, sy, fx);

    Matrix rotation{};
    rotation.m[0] = sx, rotation.m[1] = sy, rotation.m[2] = sz;
    rotation.m[4] = ux, rotation.m[5] = uy, rotation.m[6] = uz;
    // The third row is -f, so the camera looks down its negative z axis.
    rotation.m[8] = WrapNeg(fx), rotation.m[9] = WrapNeg(fy), rotation.m[10] = WrapNeg(fz);
    rotation.m[15] = kFixedOne;
    Matrix translation = IdentityMatrix();
    translation.m[3] = WrapNeg(ex);
    translation.m[7] = WrapNeg(ey);
    translation.m[11] = WrapNeg(ez);
    // The translation moves the eye to the origin first, then the rotation is applied.
    Current() = MultiplyMatrices(rotation, translation);
}

Matrix BuildOrthoMatrix(Fixed left, Fixed right, Fixed bottom, Fixed top, Fixed nearValue, Fixed farValue) {
    // The differences are taken in 64 bits, so two extreme 16.16 planes do not overflow.
    const std::int64_t width = static_cast<std::int64_t>(right) - left;
    const std::int64_t height = static_cast<std::int64_t>(top) - bottom;
    const std::int64_t depth = static_cast<std::int64_t>(farValue) - nearValue;
    Matrix m{};
    // With left 0 and right 640, this is (131072 << 16) / 41943040 = 204, about 2/640 in 16.16.
    m.m[0] = Ratio(2 * kFixedOne, width);
    // With 0 and 640 this gives -65536, so left maps to -1 and right to +1.
    m.m[3] = Ratio(-(static_cast<std::int64_t>(right) + left), width);
    m.m[5] = Ratio(2 * kFixedOne, height);
    m.m[7] = Ratio(-(static_cast<std::int64_t>(top) + bottom), height);
    m.m[10] = Ratio(-2 * kFixedOne, depth);
    m.m[11] = Ratio(-(static_cast<std::int64_t>(farValue) + nearValue), depth);
    m.m[15] = kFixedOne;
    return m;
}

Matrix BuildFrustumMatrix(Fixed left, Fixed right, Fixed bottom, Fixed top, Fixed nearValue, Fixed farValue) {
    const std::int64_t width = static_cast<std::int64_t>(right) - left;
    const std::int64_t height = static_cast<std::int64_t>(top) - bottom;
    const std::int64_t depth = static_cast<std::int64_t>(farValue) - nearValue;
    const std::int64_t twoNear = 2 * static_cast<std::int64_t>(nearValue);
    // 2 near far of two saturated planes passes the 64-bit range: it wraps.
    const std::int64_t twoNearFar =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(twoNear) * static_cast<std::uint64_t>(farValue)) >> 16;
    Matrix m{};
    m.m[0] = Ratio(twoNear, width);
    m.m[2] = Ratio(static_cast<std::int64_t>(right) + left, width);
    m.m[5] = Ratio(twoNear, height);
    m.m[6] = Ratio(static_cast<std::int64_t>(top) + bottom, height);
    m.m[10] = Ratio(-(static_cast<std::int64_t>(farValue) + nearValue), depth);
    m.m[11] = Ratio(-twoNearFar, depth);
    // This moves -z into w for the perspective divide.
    m.m[14] = -kFixedOne;
    return m;
}

Matrix BuildPerspectiveMatrix(Fixed fieldOfView, Fixed aspect, Fixed nearValue, Fixed farValue) {
    // Half the angle, in radians (1143 = 65536 pi / 180, truncated).
    const Fixed half = static_cast<Fixed>((static_cast<std::int64_t>(fieldOfView / 2) * 1143) >> 16);
    const Fixed s = FixedSin(half);
    if (nearValue == farValue || s == 0 || aspect == 0) return IdentityMatrix();
    // This is the cotangent of the half angle in 16.16, which scales y directly and x after
    // dividing by aspect.
    const Fixed cot = Ratio(FixedCos(half), s);
    const std::int64_t depth = static_cast<std::int64_t>(farValue) - nearValue;
    // The 32.32 product is shifted back to 16.16 before the division by depth.
    const std::int64_t minusTwoNearFar = (-2 * static_cast<std::int64_t>(nearValue) * farValue) >> 16;
    Matrix m{};
    m.m[0] = Ratio(cot, aspect);
    m.m[5] = cot;
    m.m[10] = Ratio(-(static_cast<std::int64_t>(farValue) + nearValue), depth);
    m.m[11] = Ratio(minusTwoNearFar, depth);
    m.m[14] = -kFixedOne;
    return m;
}

void Ortho(std::int32_t left, std::int32_t right, std::int32_t bottom, std::int32_t top, float nearValue,
           float farValue) {
    // The integer bounds are converted exactly with IntToFixed; only near and far pass through
    // float truncation.
    gRenderContext.projection = BuildOrthoMatrix(IntToFixed(left), IntToFixed(right), IntToFixed(bottom),
                                                 IntToFixed(top), FloatToFixed(nearValue), FloatToFixed(farValue));
}

void Frustum(float left, float right, float bottom, float top, float nearValue, float farValue) {
    gRenderContext.projection = BuildFrustumMatrix(FloatToFixed(left), FloatToFixed(right), FloatToFixed(bottom),
                                                   FloatToFixed(top), FloatToFixed(nearValue), FloatToFixed(farValue));
}

void Perspective(float fieldOfView, float aspect, float nearValue, float farValue) {
    gRenderContext.projection = BuildPerspectiveMatrix(FloatToFixed(fieldOfView), FloatToFixed(aspect),
                                                       FloatToFixed(nearValue), FloatToFixed(farValue));
}

}  // namespace swr
