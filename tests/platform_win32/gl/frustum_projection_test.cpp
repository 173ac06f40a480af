// The view frustum's planes, the sphere test at its edge, and the projections
// between world and window: round trips, the target at the viewport's centre,
// rows from the window's top, and the cases that answer false.
#include <cmath>

#include "tests/platform_win32/gl/render3d_test_support.h"

namespace {

using render3dtest::FreshCamera;

TEST(Frustum3D, PlanesAreUnitAndFaceInward) {
    Revovavi3D& c = FreshCamera(90);
    c.SetLookAt(0, 0, 0, 0, 0, -1);
    // Order: right, left, bottom, top, far, near.
    for (const auto& plane : c.frustumPlanes)
        EXPECT_NEAR(std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]), 1.0f, 1e-5);
    EXPECT_NEAR(c.frustumPlanes[4][2], 1.0f, 1e-5) << "far faces back toward the eye";
    EXPECT_NEAR(c.frustumPlanes[4][3], 100.0f, 1e-2);
    EXPECT_NEAR(c.frustumPlanes[5][2], -1.0f, 1e-5);
    EXPECT_NEAR(c.frustumPlanes[5][3], -1.0f, 1e-4);
    EXPECT_LT(c.frustumPlanes[0][0], 0.0f);
    EXPECT_GT(c.frustumPlanes[1][0], 0.0f);
    // The camera moved: the planes follow it into world space.
    c.SetLookAt(0, 0, 50, 0, 0, 0);
    EXPECT_NEAR(c.frustumPlanes[5][3], 49.0f, 1e-3);
    EXPECT_EQ(c.SphereInFrustum(0, 0, 0, 1), 1);
    EXPECT_EQ(c.SphereInFrustum(0, 0, 60, 1), 0);
}

TEST(Frustum3D, ASphereTouchingAPlaneFromOutsideIsOut) {
    Revovavi3D& c = FreshCamera(60);
    // A box |x|, |y|, |z| < 10, plane by plane.
    const float box[6][4] = {{-1, 0, 0, 10}, {1, 0, 0, 10}, {0, 1, 0, 10}, {0, -1, 0, 10}, {0, 0, -1, 10}, {0, 0, 1, 10}};
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k) c.frustumPlanes[i][k] = box[i][k];
    struct Case {
        float x, y, z, radius;
        int inside;
    };
    const Case cases[] = {{12, 0, 0, 2, 0},      {12, 0, 0, 2.001f, 1}, {0, -14, 0, 4, 0}, {0, -14, 0, 4.001f, 1},
                          {0, 0, 10.5f, 0.5f, 0}, {0, 0, 10.5f, 0.501f, 1}, {0, 0, 0, 0, 1}, {10, 0, 0, 0, 0}};
    for (const Case& k : cases)
        EXPECT_EQ(c.SphereInFrustum(k.x, k.y, k.z, k.radius), k.inside) << k.x << " " << k.y << " " << k.z << " "
                                                                         << k.radius;
    // A plane without a direction culls nothing.
    c.frustumPlanes[2][0] = c.frustumPlanes[2][1] = c.frustumPlanes[2][2] = 0.0f;
    c.frustumPlanes[2][3] = -5.0f;
    EXPECT_EQ(c.SphereInFrustum(0, 0, 0, 0), 1);
    // The camera's own planes: just behind the near plane is out.
    c.SetupCamera(1, 100, 60);
    EXPECT_EQ(c.SphereInFrustum(0, 0, 1, 1.9f), 0);
    EXPECT_EQ(c.SphereInFrustum(0, 0, 1, 2.1f), 1);
}

TEST(Projection3D, WorldAndScreenRoundTrip) {
    OpenGLRevovavi& g = desktoptest::Context();
    struct Case {
        int viewX, viewY, viewW, viewH;
    };
    for (const Case& v : {Case{0, 0, 0, 0}, Case{100, 50, 400, 300}}) {
        g.SetViewport(v.viewX, v.viewY, v.viewW, v.viewH);
        Revovavi3D& c = render3dtest::Context3D();
        c.SetupCamera(1, 100, 60);
        c.SetLookAt(3, 4, 20, 1, 2, -5);
        float sx = 0, sy = 0, depth = 0;
        // The target sits at the viewport's centre, rows counted from the top.
        ASSERT_EQ(c.WorldToScreen(1, 2, -5, sx, sy, depth), 1);
        const float width = v.viewW ? v.viewW : 800.0f, height = v.viewH ? v.viewH : 600.0f;
        EXPECT_NEAR(sx, v.viewX + width / 2, 1e-2);
        EXPECT_NEAR(sy, v.viewY + height / 2, 1e-2);
        for (const auto& p : {std::array<float, 3>{1, 2, -5}, {-4, 7, 0}, {10, -3, -40}}) {
            ASSERT_EQ(c.WorldToScreen(p[0], p[1], p[2], sx, sy, depth), 1);
            // The program's screen-to-world turns its rows into GL's.
            float x = 0, y = 0, z = 0;
            ASSERT_EQ(c.ScreenToWorld(sx, 600.0f - sy, depth, x, y, z), 1);
            EXPECT_NEAR(x, p[0], 2e-2);
            EXPECT_NEAR(y, p[1], 2e-2);
            EXPECT_NEAR(z, p[2], 2e-2);
        }
    }
    g.SetViewport(0, 0, 0, 0);
}

TEST(Projection3D, TheScreenCentreMapsBackOntoTheViewAxis) {
    Revovavi3D& c = FreshCamera(60);
    c.SetLookAt(0, 0, 10, 0, 0, 0);
    float x = 1, y = 1, z = 1;
    ASSERT_EQ(c.ScreenToWorld(400, 300, 0.5f, x, y, z), 1);
    EXPECT_NEAR(x, 0.0f, 1e-3);
    EXPECT_NEAR(y, 0.0f, 1e-3);
    EXPECT_LT(z, 10.0f);
    // A point behind the camera still projects.
    float sx, sy, depth;
    EXPECT_EQ(c.WorldToScreen(1, 1, 20, sx, sy, depth), 1);
}

TEST(Projection3D, DegenerateCasesAnswerFalseAndKeepTheOutputs) {
    Revovavi3D& c = FreshCamera(60);
    float a = 7, b = 8, d = 9;
    // A singular matrix: everything projected onto one point.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(0, 0, 0);
    EXPECT_EQ(c.ScreenToWorld(400, 300, 0.5f, a, b, d), 0);
    // w = 0: a point in the eye's own plane.
    glLoadIdentity();
    EXPECT_EQ(c.WorldToScreen(1, 1, 0, a, b, d), 0);
    // An empty viewport.
    glViewport(0, 0, 0, 0);
    EXPECT_EQ(c.ScreenToWorld(0, 0, 0.5f, a, b, d), 0);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 8);
    EXPECT_EQ(d, 9);
    // Numbers that are not finite answer false rather than NaN outputs.
    glViewport(0, 0, 800, 600);
    const float nan = std::nanf("");
    EXPECT_EQ(c.WorldToScreen(nan, 0, -5, a, b, d), 0);
    EXPECT_EQ(a, 7);
    desktoptest::Context().SetViewport(0, 0, 0, 0);
}

TEST(Projection3D, InverseIsTheCofactorInverse) {
    const float m[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    float inverse[16], product[16];
    ASSERT_TRUE(render3d::InvertMatrix(m, inverse));
    render3d::MultiplyMatrix(m, inverse, product);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-6) << i;
    const float singular[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_FALSE(render3d::InvertMatrix(singular, inverse));
}

}  // namespace
