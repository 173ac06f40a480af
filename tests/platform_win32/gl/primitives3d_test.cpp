// Points, lines and the wire shapes: what they hand to GL (counted in GL's
// feedback mode) and the state they leave behind.
#include <vector>

#include "tests/platform_win32/gl/render3d_test_support.h"

namespace {

using render3dtest::FreshCamera;

// The feedback tokens of what the callable draws: a line segment follows a
// line token or a line-reset token, a point a point token.
struct Feedback {
    // Counts of line segments and points seen in the feedback buffer.
    int segments = 0, points = 0;
};

// Runs the draw in feedback mode into a buffer of 65536 floats and walks the tokens GL wrote. In
// GL_3D each vertex is three floats, so a line or line-reset token spans 1 + 2 x 3 = 7 values, a
// point 1 + 3 = 4, a pass-through 2. Any other token, such as a polygon, ends the walk. On
// overflow glRenderMode returns a negative count, so the loop runs zero times and both counts stay
// 0.
template <typename Draw>
Feedback Record(Draw draw) {
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode is what yields the number of values written.
    const GLint values = glRenderMode(GL_RENDER);
    Feedback f;
    for (GLint i = 0; i < values;) {
        const GLint token = static_cast<GLint>(buffer[static_cast<std::size_t>(i)]);
        if (token == GL_LINE_RESET_TOKEN || token == GL_LINE_TOKEN) ++f.segments, i += 7;
        else if (token == GL_POINT_TOKEN) ++f.points, i += 4;
        else if (token == GL_PASS_THROUGH_TOKEN) i += 2;
        else break;
    }
    return f;
}

TEST(Primitives3D, SubdivideLineMakesFourLoopsPerLevel) {
    Revovavi3D& c = FreshCamera();
    c.SetLookAt(0, 0, 10, 0, 0, 0);
    const float centre[3] = {0, 0, 0};
    const auto& v = render3d::kIcosahedronVertices;
    // A loop is three segments.
    for (const auto& [depth, loops] : {std::pair{0, 1}, {1, 4}, {2, 16}, {3, 64}}) {
        const Feedback f = Record([&] { SubdivideLine(centre, 1.0f, v[0], v[4], v[1], depth); });
        EXPECT_EQ(f.segments, 3 * loops) << depth;
    }
    // The sphere: 20 faces at depth 1, 80 triangles.
    EXPECT_EQ(Record([&] { c.DrawDebugSphere({0, 0, 0}, 1.0f, 0x00FF00, 1); }).segments, 240);
    // Its corners lie on the sphere.
    for (const auto& p : v) EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0f, 1e-6);
}

TEST(Primitives3D, TheBoxHasTwelveEdgesEvenWhenEmpty) {
    Revovavi3D& c = FreshCamera();
    c.SetLookAt(0, 0, 10, 0, 0, 0);
    const Feedback box = Record([&] { c.DrawDebugBox({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 2, 0}, 0xFF, 5); });
    // 12 edges are expected whether the axes span a box or, as in the next call, all are zero and
    // every edge has length 0.
    EXPECT_EQ(box.segments, 12);
    const Feedback empty = Record([&] { c.DrawDebugBox({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0xFF, 1); });
    EXPECT_EQ(empty.segments, 12);
}

TEST(Primitives3D, EveryPrimitiveRestoresLightingBlendingAndColour) {
    OpenGLRevovavi& g = desktoptest::Context();
    Revovavi3D& c = FreshCamera();
    c.SetLookAt(0, 0, 10, 0, 0, 0);
    // Lighting, blending and an alpha of 0.5 are set before the primitives so the checks can see
    // whether each one puts them back.
    c.lightMask = 1;
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
    g.alpha = 0.5f;
    const float a[3] = {0, 0, 0}, b[3] = {1, 1, 0};
    struct Case {
        const char* name;
        // The lambdas capture nothing, so each converts to this plain function pointer; that is
        // why some take arrays they never use.
        void (*draw)(Revovavi3D&, const float (&)[3], const float (&)[3]);
    };
    const Case cases[] = {
        {"point", [](Revovavi3D& r, const float (&p)[3], const float(&)[3]) { r.DrawPoint(p, 0xFF, 1000); }},
        {"line", [](Revovavi3D& r, const float (&p)[3], const float (&q)[3]) { r.DrawLine(p, q, 0xFF00, 3); }},
        {"sphere", [](Revovavi3D& r, const float(&)[3], const float(&)[3]) { r.DrawDebugSphere({0, 0, 0}, 2, 0xFF, 5); }},
        {"box",
         [](Revovavi3D& r, const float(&)[3], const float(&)[3]) {
             // The size arguments here (1000, 70000) are far above 1; afterwards the line width
             // and point size must still read back as 1.
             r.DrawDebugBox({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0xFF, 70000);
         }},
    };
    for (const Case& k : cases) {
        k.draw(c, a, b);
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << k.name;
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << k.name;
        EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL)) << k.name;
        EXPECT_FALSE(glIsEnabled(GL_POINT_SMOOTH) || glIsEnabled(GL_LINE_SMOOTH)) << k.name;
        float width = 0, size = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        glGetFloatv(GL_POINT_SIZE, &size);
        EXPECT_EQ(width, 1.0f) << k.name;
        EXPECT_EQ(size, 1.0f) << k.name;
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        // A depth of 1 means each primitive popped every matrix it pushed.
        EXPECT_EQ(depth, 1) << k.name;
        render3dtest::ExpectCleanDrawState(0.5f);
    }
    // The context is shared across tests, so the state set above is undone here.
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    c.lightMask = 0;
    g.alpha = 1.0f;
}

TEST(Primitives3D, ALineIsDrawnInItsColour) {
    Revovavi3D& c = FreshCamera();
    c.SetLookAt(0, 0, 10, 0, 0, 0);
    // The line runs from x = -3 to 3 just above y = 0, in front of a camera at z = 10 looking at
    // the origin, so it crosses the screen's centre pixel (400, 300).
    const float from[3] = {-3, 0.01f, 0}, to[3] = {3, 0.01f, 0};
    c.DrawLine(from, to, 0x00FF00, 9);
    // Finishes drawing before the pixel is read back.
    glFinish();
    const auto p = render3dtest::Pixel(400, 300);
    EXPECT_EQ(p[0], 0);
    // Green is checked with a margin (above 200); red and blue must be exactly 0.
    EXPECT_GT(p[1], 200);
    EXPECT_EQ(p[2], 0);
}

}  // namespace
