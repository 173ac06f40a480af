// The camera's view frustum as six world-space planes, the sphere test that
// object drawing culls with, and the projections between world points and
// window coordinates (see render3d.h).
//
// Planes come in the order right, left, bottom, top, far, near, each scaled
// so that (a, b, c) has length 1 (a plane whose (a, b, c) is zero is kept as
// it is and culls nothing).  The projections read the viewport and matrices
// GL holds at the call; window y counts from the top of the window, as the
// program's screen coordinates do.
#include <GL/gl.h>

#include <cmath>

#include "objects3d/revovavi3d.h"
#include "platform/win32/gl/opengl_revovavi.h"
#include "platform/win32/gl/render3d.h"

// Column-major product out = a * b, the element at row r and column c being index 4 * c + r; the
// sum goes to r first, so out may be the same array as a or b. ExtractFrustum passes the
// projection then the modelview, giving the matrix that takes a point straight to clip space.
void render3d::MultiplyMatrix(const float (&a)[16], const float (&b)[16], float (&out)[16]) {
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[4 * k + row] * b[4 * c + k];
            r[4 * c + row] = sum;
        }
    for (int i = 0; i < 16; ++i) out[i] = r[i];
}

// Cofactor inverse worked in double: inv first holds the adjugate, and only a finite, non-zero
// determinant lets it through. On failure out is left untouched and false is returned.
bool render3d::InvertMatrix(const float (&m)[16], float (&out)[16]) {
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = m[i];
    double inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The determinant is expanded along the first column of m, reusing the cofactors already in
    // inv.
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (det == 0.0 || !std::isfinite(det)) return false;
    float r[16];
    // A finite determinant can still give entries too large for a float, so each one is checked
    // and out is written only after all 16 pass.
    for (int i = 0; i < 16; ++i) {
        r[i] = static_cast<float>(inv[i] / det);
        if (!std::isfinite(r[i])) return false;
    }
    for (int i = 0; i < 16; ++i) out[i] = r[i];
    return true;
}

// Affine only: the bottom row is ignored and there is no divide by w, so it suits the camera and
// object matrices but not a projection. The temporary lets out be p itself.
void render3d::TransformPoint(const float (&m)[16], const float (&p)[3], float (&out)[3]) {
    float r[3];
    for (int row = 0; row < 3; ++row) r[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
}

// The planes come from sums and differences of the rows of projection times modelview, so they lie
// in whatever space the modelview maps from at the call; SetLookAt and SetupCamera call this right
// after loading the camera matrix, which makes them world space. With both matrices identity the
// right plane is row 3 minus row 0, that is (-1, 0, 0, 1), keeping x <= 1.
void Revovavi3D::ExtractFrustum() {
    float p[16], m[16], c[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    render3d::MultiplyMatrix(p, m, c);
    // Reads row r, column k of the column-major product.
    auto row = [&c](int r, int k) { return c[4 * k + r]; };
    for (int k = 0; k < 4; ++k) {
        frustumPlanes[0][k] = row(3, k) - row(0, k);
        frustumPlanes[1][k] = row(3, k) + row(0, k);
        frustumPlanes[2][k] = row(3, k) + row(1, k);
        frustumPlanes[3][k] = row(3, k) - row(1, k);
        frustumPlanes[4][k] = row(3, k) - row(2, k);
        frustumPlanes[5][k] = row(3, k) + row(2, k);
    }
    // Dividing all four numbers by the length of (a, b, c) turns a plane value into a signed
    // distance, so SphereInFrustum can compare it with a radius.
    for (float(&plane)[4] : frustumPlanes) {
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        // A plane without a direction (as a parallel camera's far plane can
        // be) keeps its numbers; SphereInFrustum does not cull by it.
        if (length == 0.0f || !std::isfinite(length)) continue;
        for (float& v : plane) v /= length;
    }
}

// A sphere is rejected only when it lies wholly behind one plane. With the right plane (-1, 0, 0,
// 1) and radius 1, a centre at x = 2 gives -1 <= -1 and is culled (touching counts as outside),
// while x = 1.5 gives -0.5 and is kept.
int Revovavi3D::SphereInFrustum(float x, float y, float z, float radius) const {
    for (const float(&plane)[4] : frustumPlanes) {
        if (plane[0] == 0.0f && plane[1] == 0.0f && plane[2] == 0.0f) continue;
        if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] <= -radius) return 0;
    }
    return 1;
}

// Eye space through the modelview, clip space through the projection, a divide by w, then the
// viewport. On failure it returns 0 and leaves the outputs as they were. With viewport (0, 0, 640,
// 480), screen height 480 and ndc (0, 0.5), it gives x 320 and y 480 - 360 = 120.
int Revovavi3D::WorldToScreen(float x, float y, float z, float& screenX, float& screenY, float& depth) {
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    float p[16], m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    float e[4], c[4];
    for (int r = 0; r < 4; ++r) e[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    for (int r = 0; r < 4; ++r) c[r] = p[r] * e[0] + p[4 + r] * e[1] + p[8 + r] * e[2] + p[12 + r] * e[3];
    if (c[3] == 0.0f || !std::isfinite(c[3])) return 0;
    const float nx = c[0] / c[3], ny = c[1] / c[3], nz = c[2] / c[3];
    if (!std::isfinite(nx) || !std::isfinite(ny) || !std::isfinite(nz)) return 0;
    // Rows count from the top of the window (GL's from its bottom).
    const GLint height = context2D ? context2D->screenHeight : v[1] + v[3];
    screenX = static_cast<float>(v[0]) + (nx + 1.0f) * static_cast<float>(v[2]) * 0.5f;
    screenY = static_cast<float>(height) - (static_cast<float>(v[1]) + static_cast<float>(v[3]) * (ny + 1.0f) * 0.5f);
    // Depth maps ndc -1..1 to 0..1 and does not read glDepthRange.
    depth = (nz + 1.0f) * 0.5f;
    return 1;
}

// Undoes projection times modelview: x and y are taken relative to the viewport origin (v[0],
// v[1]) with no flip of y, and depth 0 lands on the near plane and 1 on the far.
int Revovavi3D::ScreenToWorld(float x, float y, float depth, float& worldX, float& worldY, float& worldZ) {
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    // An empty viewport would divide by zero below.
    if (v[2] <= 0 || v[3] <= 0) return 0;
    float p[16], m[16], a[16], inverse[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    render3d::MultiplyMatrix(p, m, a);
    if (!render3d::InvertMatrix(a, inverse)) return 0;
    const float in[4] = {(x - static_cast<float>(v[0])) * 2.0f / static_cast<float>(v[2]) - 1.0f,
                         (y - static_cast<float>(v[1])) * 2.0f / static_cast<float>(v[3]) - 1.0f, 2.0f * depth - 1.0f,
                         1.0f};
    float out[4];
    for (int r = 0; r < 4; ++r)
        out[r] = inverse[r] * in[0] + inverse[4 + r] * in[1] + inverse[8 + r] * in[2] + inverse[12 + r] * in[3];
    // A zero or non-finite w (a point at infinity) gives 0, and the outputs are kept.
    if (out[3] == 0.0f || !std::isfinite(out[3])) return 0;
    const float wx = out[0] / out[3], wy = out[1] / out[3], wz = out[2] / out[3];
    if (!std::isfinite(wx) || !std::isfinite(wy) || !std::isfinite(wz)) return 0;
    worldX = wx, worldY = wy, worldZ = wz;
    return 1;
}
