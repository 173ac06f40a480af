// Matrix4f products, the rigid inverse and rotations (see matrix4f.h).
#include "objects3d/matrix4f.h"

#include <cmath>

namespace {

// Element (row, column).
float& At(Matrix4f& a, int row, int column) { return a.m[column * 4 + row]; }
// The read-only twin of the writable accessor, using the same column-major index column * 4 + row.
float At(const Matrix4f& a, int row, int column) { return a.m[column * 4 + row]; }

}  // namespace

Matrix4f Matrix4f::Identity() {
    Matrix4f r{};
    // With r == c, the index c * 4 + r gives 0, 5, 10 and 15, which are the diagonal elements
    // (0,0) to (3,3).
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

Matrix4f Matrix4f::operator*(const Matrix4f& b) const {
    Matrix4f r{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            // Element (row, column) of the product is row `row` of this matrix dotted with column
            // `column` of b. The result goes into a fresh r, so neither operand is changed while
            // it is still being read.
            for (int k = 0; k < 4; ++k) sum += At(*this, row, k) * At(b, k, column);
            At(r, row, column) = sum;
        }
    }
    return r;
}

bool Matrix4f::operator==(const Matrix4f& b) const {
    for (int i = 0; i < 16; ++i)
        if (m[i] != b.m[i]) return false;
    return true;
}

void Matrix4f::InvertRigid() {
    // The copy is needed because transposing in place would overwrite elements before their mirror
    // is read.
    const Matrix4f a = *this;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) At(*this, row, column) = At(a, column, row);
    // Each new translation component is minus the dot product of one original rotation column with
    // the old translation. For example, the identity rotation with translation (5, 0, 0) gives
    // m[12] = -5.
    m[12] = -(a.m[0] * a.m[12]) - a.m[1] * a.m[13] - a.m[2] * a.m[14];
    m[13] = -(a.m[4] * a.m[12]) - a.m[5] * a.m[13] - a.m[6] * a.m[14];
    m[14] = -(a.m[8] * a.m[12]) - a.m[9] * a.m[13] - a.m[10] * a.m[14];
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
}

void Matrix4f::TransformPoint(float (&p)[3]) const {
    const float x = p[0], y = p[1], z = p[2];
    p[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
    p[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
    p[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
}

bool RotationMatrix(float angle, float x, float y, float z, Matrix4f& out) {
    // This converts degrees to radians, about pi / 180 per degree. For example, 90 becomes about
    // 1.5707963.
    const float radians = angle * 0.017453292f;
    const float s = std::sin(radians), c = std::cos(radians);
    Matrix4f r = Matrix4f::Identity();
    if (x == 0.0f && y == 0.0f && z != 0.0f) {
        // A negative single component flips the sine, which is the same as rotating by -angle. For
        // example, (0, 0, -3) rotates about z by -angle.
        const float sz = z > 0.0f ? s : -s;
        At(r, 0, 0) = c, At(r, 1, 1) = c, At(r, 0, 1) = -sz, At(r, 1, 0) = sz;
    } else if (x == 0.0f && y != 0.0f && z == 0.0f) {
        const float sy = y > 0.0f ? s : -s;
        At(r, 0, 0) = c, At(r, 2, 2) = c, At(r, 0, 2) = sy, At(r, 2, 0) = -sy;
    } else if (x != 0.0f && y == 0.0f && z == 0.0f) {
        const float sx = x > 0.0f ? s : -s;
        At(r, 1, 1) = c, At(r, 2, 2) = c, At(r, 1, 2) = -sx, At(r, 2, 1) = sx;
    } else {
        const float length = std::sqrt(x * x + y * y + z * z);
        // Written as a negated comparison, so a NaN length also returns false. This happens before
        // out is written.
        if (!(static_cast<double>(length) > 0.0001)) return false;
        x /= length, y /= length, z /= length;
        const float k = 1.0f - c;
        // The standard rotation about a unit axis: an axis-term times (1 - c), plus c on the
        // diagonal, plus or minus s times an axis component off it.
        At(r, 0, 0) = x * x * k + c, At(r, 0, 1) = x * y * k - z * s, At(r, 0, 2) = x * z * k + y * s;
        At(r, 1, 0) = x * y * k + z * s, At(r, 1, 1) = y * y * k + c, At(r, 1, 2) = y * z * k - x * s;
        At(r, 2, 0) = x * z * k - y * s, At(r, 2, 1) = y * z * k + x * s, At(r, 2, 2) = z * z * k + c;
    }
    out = r;
    return true;
}
