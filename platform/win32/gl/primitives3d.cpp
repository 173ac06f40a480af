// Points, lines, the wire sphere and the wire box of the 3D context, drawn in
// immediate mode in the model-view space current at the call (the object
// matrix stack is not applied); see render3d.h.
//
// Every primitive draws untextured (the program's texture selection is not
// brought back), unlit while lights are on (lighting comes back afterwards),
// with GL_COLOR_MATERIAL for its colour; it leaves the drawing colour white
// at the context's alpha.  The wire shapes draw without blending and bring
// the blending back as it was.
#include <GL/gl.h>

#include <cmath>

#include "objects3d/revovavi3d.h"
#include "platform/win32/gl/opengl_revovavi.h"
#include "platform/win32/gl/render3d.h"

namespace {

constexpr float kX = 0.525731087f, kZ = 0.850650787f;

void Colour(std::uint32_t colour) {
    glColor3f(static_cast<float>(colour & 255) / 255.0f, static_cast<float>((colour >> 8) & 255) / 255.0f,
              static_cast<float>((colour >> 16) & 255) / 255.0f);
}

// What every primitive does around its drawing.
class PrimitiveState {
public:
    explicit PrimitiveState(Revovavi3D& context) : context_(context) {
        if (context.context2D) context.context2D->BindSpriteTexture(-1, -1, 0);
        glEnable(GL_COLOR_MATERIAL);
        if (context.lightMask) glDisable(GL_LIGHTING);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
    }
    ~PrimitiveState() {
        glPopMatrix();
        if (context_.lightMask) glEnable(GL_LIGHTING);
        glColor4f(1.0f, 1.0f, 1.0f, context_.context2D ? context_.context2D->alpha : 1.0f);
        glDisable(GL_COLOR_MATERIAL);
    }
    PrimitiveState(const PrimitiveState&) = delete;
    PrimitiveState& operator=(const PrimitiveState&) = delete;

private:
    Revovavi3D& context_;
};

// Blending off for the wire shapes, back as it was afterwards.
class NoBlending {
public:
    NoBlending() : was_(glIsEnabled(GL_BLEND)) { glDisable(GL_BLEND); }
    ~NoBlending() {
        if (was_) glEnable(GL_BLEND);
    }
    NoBlending(const NoBlending&) = delete;
    NoBlending& operator=(const NoBlending&) = delete;

private:
    GLboolean was_;
};

float LineWidthOf(float width) { return std::isfinite(width) && width > 0.0f ? width : 1.0f; }

// The wire shapes take their width as a 16-bit whole number.
float WireWidth(float width) {
    const float clamped = std::isfinite(width) ? std::fmax(-32768.0f, std::fmin(32767.0f, width)) : 1.0f;
    return LineWidthOf(static_cast<float>(static_cast<std::int16_t>(clamped)));
}

}  // namespace

const float render3d::kIcosahedronVertices[12][3] = {
    {-kX, 0, kZ}, {kX, 0, kZ},  {-kX, 0, -kZ}, {kX, 0, -kZ}, {0, kZ, kX},  {0, kZ, -kX},
    {0, -kZ, kX}, {0, -kZ, -kX}, {kZ, kX, 0},  {-kZ, kX, 0}, {kZ, -kX, 0}, {-kZ, -kX, 0},
};

const std::uint8_t render3d::kIcosahedronFaces[20][3] = {
    {0, 4, 1},  {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},  {8, 10, 1}, {8, 3, 10}, {5, 3, 8},  {5, 2, 3},  {2, 7, 3},
    {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6}, {0, 1, 6},  {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11},
};

void SubdivideLine(const float (&centre)[3], float radius, const float (&p)[3], const float (&q)[3],
                   const float (&r)[3], int depth) {
    if (depth <= 0) {
        glBegin(GL_LINE_LOOP);
        for (const float* v : {p, q, r})
            glVertex3f(centre[0] + radius * v[0], centre[1] + radius * v[1], centre[2] + radius * v[2]);
        glEnd();
        return;
    }
    auto middle = [](const float (&a)[3], const float (&b)[3], float (&out)[3]) {
        out[0] = a[0] + b[0], out[1] = a[1] + b[1], out[2] = a[2] + b[2];
        const float squared = out[0] * out[0] + out[1] * out[1] + out[2] * out[2];
        if (static_cast<double>(squared) > 1e-7) {
            const float length = std::sqrt(squared);
            for (float& c : out) c /= length;
        }
    };
    float pq[3], qr[3], rp[3];
    middle(p, q, pq);
    middle(q, r, qr);
    middle(r, p, rp);
    SubdivideLine(centre, radius, p, pq, rp, depth - 1);
    SubdivideLine(centre, radius, q, qr, pq, depth - 1);
    SubdivideLine(centre, radius, r, rp, qr, depth - 1);
    SubdivideLine(centre, radius, pq, qr, rp, depth - 1);
}

void Revovavi3D::DrawPoint(const float (&point)[3], std::uint32_t colour, float size) {
    PrimitiveState state(*this);
    glEnable(GL_POINT_SMOOTH);
    glPointSize(LineWidthOf(size));
    Colour(colour);
    glBegin(GL_POINTS);
    glVertex3fv(point);
    glEnd();
    glPointSize(1.0f);
    glDisable(GL_POINT_SMOOTH);
}

void Revovavi3D::DrawLine(const float (&from)[3], const float (&to)[3], std::uint32_t colour, float width) {
    PrimitiveState state(*this);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(LineWidthOf(width));
    Colour(colour);
    glBegin(GL_LINES);
    glVertex3fv(from);
    glVertex3fv(to);
    glEnd();
    glLineWidth(1.0f);
    glDisable(GL_LINE_SMOOTH);
}

void Revovavi3D::DrawDebugSphere(const Vector3& centre, float radius, std::uint32_t colour, float width) {
    PrimitiveState state(*this);
    NoBlending blending;
    // The width is a 16-bit number for the wire shapes.
    glLineWidth(WireWidth(width));
    Colour(colour);
    const float c[3] = {centre.x, centre.y, centre.z};
    for (const auto& face : render3d::kIcosahedronFaces)
        SubdivideLine(c, radius, render3d::kIcosahedronVertices[face[0]], render3d::kIcosahedronVertices[face[1]],
                      render3d::kIcosahedronVertices[face[2]], 1);
    glLineWidth(1.0f);
}

void Revovavi3D::DrawDebugBox(const Vector3& centre, const Vector3& a, const Vector3& b, const Vector3& c,
                              std::uint32_t colour, float width) {
    PrimitiveState state(*this);
    NoBlending blending;
    glLineWidth(WireWidth(width));
    Colour(colour);
    const Vector3 a2 = 2.0f * a, b2 = 2.0f * b, c2 = 2.0f * c;
    const Vector3 zero{0.0f, 0.0f, 0.0f};
    auto edge = [](const Vector3& from, const Vector3& along) {
        glVertex3f(from.x, from.y, from.z);
        glVertex3f(from.x + along.x, from.y + along.y, from.z + along.z);
    };
    glBegin(GL_LINES);
    Vector3 p = centre - a - b - c;
    edge(p, a2), edge(p, b2), edge(p, c2);
    p = p + a2;
    edge(p, b2), edge(p, c2);
    p = p + b2;
    edge(p, zero - a2), edge(p, c2);
    p = p + c2;
    edge(p, zero - a2), edge(p, zero - b2);
    p = p - a2;
    edge(p, zero - b2), edge(p, zero - c2);
    p = p - b2;
    edge(p, a2);
    glEnd();
    glLineWidth(1.0f);
}
