// The 3D camera on OpenGL: the cull tangent and projection of the camera
// set-up, its default state read back from GL, the look-at matrix against a
// textbook one, the cull modes, the shadow pass switch and the axes marker.
#include <cmath>

#include "tests/platform_win32/gl/render3d_test_support.h"

namespace {

using render3dtest::Context3D;
using render3dtest::FreshCamera;

// Reads one of GL's current 4 x 4 matrices in the column-major order that glGetFloatv gives.
std::array<float, 16> Matrix(GLenum which) {
    std::array<float, 16> m{};
    glGetFloatv(which, m.data());
    return m;
}

// The diagonal sits at indices 0, 5, 10 and 15, the ones where i % 5 == 0; every other entry must
// be exactly zero.
bool IsIdentity(const std::array<float, 16>& m) {
    for (int i = 0; i < 16; ++i)
        if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) return false;
    return true;
}

// A positive field of view gives a perspective matrix, while zero or a negative one does not. At
// 30 the cull tangent is tan 35 degrees, and at 84, 85, 0 and -60 it is tan89 in every case.
TEST(Camera3D, CullTangentAndProjectionFollowTheFieldOfView) {
    const float tan89 = std::tan(1.5533430576f);
    struct Case {
        float fov;
        float cullTangent;
        bool perspective;
    };
    const Case cases[] = {
        {30, std::tan(35.0f * 0.017453292f), true},
        {84, tan89, true},
        {85, tan89, true},
        {0, tan89, false},
        {-60, tan89, false},
    };
    for (const Case& k : cases) {
        Revovavi3D& c = FreshCamera(k.fov);
        // The tolerance scales with the expected value because tan89 is large.
        EXPECT_NEAR(c.cullTangent, k.cullTangent, 1e-3 * std::fabs(k.cullTangent)) << k.fov;
        const auto p = Matrix(GL_PROJECTION_MATRIX);
        if (k.fov == 0) {
            // A box of no size is refused, as OpenGL refuses it.
            EXPECT_TRUE(IsIdentity(p));
        } else if (k.perspective) {
            // A -1 at index 11 marks a perspective matrix, the one that copies -z into w.
            EXPECT_EQ(p[11], -1.0f) << k.fov;
            // The half angle in radians is fov x pi / 360. For 30 that is 15 degrees, so p[5] is
            // about 1 / 0.268 = 3.73.
            const float h = render3d::TangentApprox(k.fov * 3.14159265f / 360.0f);
            EXPECT_NEAR(p[5], 1.0f / h, 1e-3) << k.fov;
            // The x scale is the y scale divided by the 800 / 600 aspect of the screen.
            EXPECT_NEAR(p[0], p[5] * 600.0f / 800.0f, 1e-3);
        } else {
            // An orthographic matrix keeps 1 in its w corner.
            EXPECT_EQ(p[15], 1.0f);
            // near = 1: half height 100 x T(30 degrees).
            EXPECT_NEAR(p[5], 1.0f / (100.0f * render3d::TangentApprox(30.0f * 3.14159265f / 180.0f)), 1e-6);
        }
    }
    // The approximation is the tangent up to 45 degrees (wider fields of view
    // take it past its range, as they always did).
    for (float degrees : {1.0f, 30.0f, 45.0f}) {
        // The approximation must stay within a relative 2e-5 of std::tan at each of these angles.
        const float x = degrees * 3.14159265f / 180.0f;
        EXPECT_NEAR(render3d::TangentApprox(x), std::tan(x), 2e-5f * std::tan(x)) << degrees;
    }
}

// The cases are a near plane of zero or below, near equal to far, and a NaN or an infinite value
// in any argument. Each must leave the projection at identity and raise no GL error, so the camera
// has to skip the matrix call rather than let GL reject it.
TEST(Camera3D, ProjectionsOpenGlWouldRefuseLeaveTheIdentity) {
    Revovavi3D& c = Context3D();
    const float nan = std::nanf(""), inf = INFINITY;
    const float cases[][3] = {{0, 100, 60}, {-1, 100, 60}, {5, 5, 60}, {5, 5, -60}, {nan, 100, 60},
                              {1, inf, 60},  {1, 100, nan}, {inf, 1, -60}};
    for (const auto& k : cases) {
        c.SetupCamera(k[0], k[1], k[2]);
        EXPECT_TRUE(IsIdentity(Matrix(GL_PROJECTION_MATRIX))) << k[0] << " " << k[1] << " " << k[2];
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// The context and the camera are dirtied first (viewport, alpha, environment map, shadow light,
// texture offset, a pushed matrix), so every check below shows something SetupCamera itself
// resets.
TEST(Camera3D, SetupLeavesTheDefaultState) {
    OpenGLRevovavi& g = desktoptest::Context();
    g.SetViewport(100, 50, 400, 300);
    g.alpha = 0.75f;
    Revovavi3D& c = Context3D();
    c.environmentMap = 1;
    c.shadowLight = 1;
    c.textureOffsetU = 3;
    c.PushMatrix();
    c.SetupCamera(2, 50, 45);
    // GL counts y from the bottom: 600 - 50 - 300 = 250.
    EXPECT_EQ(desktoptest::CurrentViewport(), (desktoptest::Viewport{100, 250, 400, 300}));
    // These are the capabilities SetupCamera must leave switched on or off.
    const struct {
        GLenum cap;
        bool on;
    } enables[] = {{GL_DEPTH_TEST, true},  {GL_CULL_FACE, false},   {GL_ALPHA_TEST, true},  {GL_FOG, false},
                   {GL_LINE_SMOOTH, false}, {GL_POINT_SMOOTH, false}, {GL_STENCIL_TEST, false}, {GL_NORMALIZE, false},
                   {GL_LIGHTING, false},   {GL_COLOR_MATERIAL, true}, {GL_DITHER, true}};
    for (const auto& e : enables) EXPECT_EQ(glIsEnabled(e.cap) != 0, e.on) << std::hex << e.cap;
    GLint value = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LESS);
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CCW);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // The current colour's alpha follows the context's alpha.
    EXPECT_FLOAT_EQ(colour[3], 0.75f);
    // The sum is zero when the flags, the cull mode and the stack index are each back at zero; the
    // index returning to zero undoes the PushMatrix above.
    EXPECT_EQ(c.environmentMap + c.shadowLight + c.cullMode + c.stackIndex, 0);
    EXPECT_EQ(c.textureOffsetU, 0.0f);
    EXPECT_TRUE(IsIdentity(Matrix(GL_MODELVIEW_MATRIX)));
    EXPECT_EQ(c.cameraMatrix, Matrix4f::Identity());
    EXPECT_EQ(g.boundSprite, -1);
    // The context is one shared static, so the viewport and alpha are put back for the tests that
    // follow.
    g.SetViewport(0, 0, 0, 0);
    g.alpha = 1.0f;
}

// The textbook look-at: forward f = normalised (target - eye), side s = f x
// up, true up u = s x f, rows s, u, -f, then the eye moved to the origin.
std::array<float, 16> ReferenceLookAt(const double (&e)[3], const double (&t)[3], const double (&up)[3]) {
    double f[3] = {t[0] - e[0], t[1] - e[1], t[2] - e[2]};
    auto normalise = [](double (&v)[3]) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (double& c : v) c /= l;
    };
    normalise(f);
    double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    normalise(s);
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    // Column-major storage: element m[4 * i + row] is column i, so s, u and -f become rows 0 to 2.
    std::array<float, 16> m{};
    for (int i = 0; i < 3; ++i) {
        m[4 * i] = static_cast<float>(s[i]);
        m[4 * i + 1] = static_cast<float>(u[i]);
        m[4 * i + 2] = static_cast<float>(-f[i]);
    }
    // The translation column is minus each row dotted with the eye. For eye (0, 0, 10) looking at
    // the origin, row 2 is (0, 0, 1), so m[14] = -10.
    for (int r = 0; r < 3; ++r)
        m[12 + r] = static_cast<float>(-(m[r] * e[0] + m[4 + r] * e[1] + m[8 + r] * e[2]));
    m[15] = 1.0f;
    return m;
}

// Before each look-at a matrix is pushed and moved, so the call must also empty the stack. The
// camera's own copy must equal GL's modelview bit for bit.
TEST(Camera3D, LookAtMatchesTheTextbookMatrixAndResetsTheStack) {
    Revovavi3D& c = FreshCamera();
    const double cases[][3][3] = {
        {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}},
        {{5, 3, -2}, {1, 1, 1}, {0, 1, 0}},
        {{-7, 20, 4}, {3, -2, 8}, {0.2, 1, 0.1}},
        {{1, 2, 3}, {1, 2, 2}, {1, 0, 0}},
    };
    for (const auto& k : cases) {
        c.up[0] = static_cast<float>(k[2][0]), c.up[1] = static_cast<float>(k[2][1]),
        c.up[2] = static_cast<float>(k[2][2]);
        // This leaves stack level 1 in use, so the stackIndex check below proves SetLookAt reset
        // it.
        c.PushMatrix();
        c.MoveMatrix(1, 2, 3);
        c.SetLookAt(static_cast<float>(k[0][0]), static_cast<float>(k[0][1]), static_cast<float>(k[0][2]),
                    static_cast<float>(k[1][0]), static_cast<float>(k[1][1]), static_cast<float>(k[1][2]));
        const auto expected = ReferenceLookAt(k[0], k[1], k[2]);
        const auto actual = Matrix(GL_MODELVIEW_MATRIX);
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(actual[i], expected[i], 1e-5) << i;
            EXPECT_EQ(c.cameraMatrix.m[i], actual[i]);
        }
        EXPECT_EQ(c.stackIndex, 0);
        EXPECT_EQ(c.levels[0].combined, Matrix4f::Identity());
    }
    // Eye on the target: zero rows, no failure.
    c.up[0] = 0, c.up[1] = 1, c.up[2] = 0;
    c.SetLookAt(1, 1, 1, 1, 1, 1);
    const auto m = Matrix(GL_MODELVIEW_MATRIX);
    // With forward of zero length the rotation rows come out zero, yet the homogeneous corner
    // stays 1.
    EXPECT_EQ(m[0], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
}

TEST(Camera3D, CullModesSetFaceWindingAndCulling) {
    Revovavi3D& c = FreshCamera();
    struct Case {
        int mode;
        bool culling;
        GLint front;
    };
    // Mode 0 turns culling off with counter-clockwise fronts, 1 culls with clockwise fronts, and
    // -1 culls with counter-clockwise fronts.
    const Case cases[] = {{0, false, GL_CCW}, {1, true, GL_CW}, {-1, true, GL_CCW}};
    for (const Case& k : cases) {
        c.SetCullMode(k.mode);
        EXPECT_EQ(c.cullMode, k.mode);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) != 0, k.culling) << k.mode;
        GLint front = 0;
        glGetIntegerv(GL_FRONT_FACE, &front);
        EXPECT_EQ(front, k.front) << k.mode;
    }
    // 2 is kept and changes nothing.
    c.SetCullMode(1);
    c.SetCullMode(2);
    EXPECT_EQ(c.cullMode, 2);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint front = 0;
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(front, GL_CW);
}

// The default frame buffer must have stencil bits, or there is no pass to test.
TEST(Camera3D, TheShadowPassClearsTheStencilAndItsEndRestoresWhatItChanged) {
    OpenGLRevovavi& g = desktoptest::Context();
    Revovavi3D& c = FreshCamera();
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    ASSERT_GT(bits, 0);
    // Leaving a pass that is not running changes nothing.
    glEnable(GL_BLEND);
    // SetFrameFlag(0) with no pass running must not touch blending.
    c.SetFrameFlag(0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glDisable(GL_BLEND);

    // The stencil is filled with 7 first, so reading 0 at the screen's centre proves that entering
    // the pass clears it.
    glClearStencil(7);
    glClear(GL_STENCIL_BUFFER_BIT);
    c.SetFrameFlag(1);
    EXPECT_EQ(c.shadowPass, 1);
    GLboolean mask[4];
    // Colour writes are masked off while the pass runs.
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[0]);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    GLubyte stencil = 99;
    glReadPixels(400, 300, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_EQ(stencil, 0) << "cleared on entry";

    // The program's 3D state before the end of the pass: a viewport, blending,
    // alpha, lighting and depth test.
    g.SetViewport(10, 20, 300, 200);
    // The state a program sets before ending the pass is built here, with the pass entered again
    // after SetupCamera.
    c.SetupCamera(1, 100, 60);
    c.SetFrameFlag(1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_LIGHTING);
    g.alpha = 0.3f;
    c.SetFrameFlag(0);
    EXPECT_EQ(c.shadowPass, 0);
    // Ending the pass puts back the viewport, flipped for GL as 600 - 20 - 200 = 380. It also
    // restores the blend, lighting, alpha, colour and depth masks, back-face culling, a less-than
    // depth test and a modelview stack one deep.
    EXPECT_EQ(desktoptest::CurrentViewport(), (desktoptest::Viewport{10, 380, 300, 200}));
    EXPECT_EQ(g.viewX, 10);
    EXPECT_EQ(g.viewWidth, 300);
    EXPECT_FLOAT_EQ(g.alpha, 0.3f);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint blend = 0;
    glGetIntegerv(GL_BLEND_DST, &blend);
    EXPECT_EQ(blend, GL_ONE);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_TRUE(depthMask);
    GLint value = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_BACK);
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LESS);
    GLint matrixDepth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &matrixDepth);
    EXPECT_EQ(matrixDepth, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    g.alpha = 1.0f;
    g.SetViewport(0, 0, 0, 0);
}

// A target with no stencil bits must refuse the pass. If the driver gives the target stencil bits
// anyway, the test is skipped after releasing it.
TEST(Camera3D, WithoutStencilBitsThereIsNoShadowPass) {
    OpenGLRevovavi& g = desktoptest::Context();
    Revovavi3D& c = FreshCamera();
    // An off-screen target keeps colour and depth only.
    g.CreateOffscreenTarget(3, 200, 64, 64);
    g.SelectOffscreenTarget(3);
    GLint bits = -1;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    if (bits != 0) {
        g.ReleaseOffscreenTarget();
        GTEST_SKIP() << "the target has stencil bits";
    }
    // The pass is refused: the flag stays 0, the stencil test stays off and colour writes stay on.
    c.SetFrameFlag(1);
    EXPECT_EQ(c.shadowPass, 0);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0]);
    c.SetLight(-3, 0xFFFFFF, 0, 10, 0, 0, 0, 0, 1, 0);
    EXPECT_EQ(c.shadowPass, 0) << "the effect light of shadows starts none either";
    // The light is cleared, then the target and its sprite are released, so the shared context
    // returns to its own frame buffer.
    c.SetLight(-3, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    g.ReleaseOffscreenTarget();
    g.ReleaseSprite(200);
}

// DrawAxes must ignore the pushed translation of 1000 and restore lighting and the colour's alpha.
// It must also leave line smoothing and colour material off.
TEST(Camera3D, AxesIgnoreTheStackAndRestoreLightingAndColour) {
    OpenGLRevovavi& g = desktoptest::Context();
    Revovavi3D& c = FreshCamera();
    c.SetLookAt(0, 0, 50, 0, 0, 0);
    c.lightMask = 1;
    glEnable(GL_LIGHTING);
    g.alpha = 0.5f;
    // This pushed, moved matrix stays in place for both draws, so finding the arrow near the
    // centre shows the stack was ignored.
    c.PushMatrix();
    c.MoveMatrix(1000, 0, 0);
    c.DrawAxes(0, 0, 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[3], 0.5f);
    // The red arrow runs from the screen's centre to the right.
    glDisable(GL_LIGHTING);
    c.lightMask = 0;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Just above the view axis, so that the smoothed line covers pixel centres.
    c.DrawAxes(0, 0.2f, 0);
    glFinish();
    bool red = false;
    // The arrow is searched for in a small block just right of the centre (400, 300); any red
    // channel above 100 counts.
    for (int x = 405; x < 440 && !red; ++x)
        for (int y = 300; y < 305 && !red; ++y) red = render3dtest::Pixel(x, y)[0] > 100;
    EXPECT_TRUE(red);
    g.alpha = 1.0f;
}

}  // namespace
