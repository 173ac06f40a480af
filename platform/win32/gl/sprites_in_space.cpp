// OpenGLRevovavi on the desktop: sprites and text placed in the 3D scene.  A
// sprite becomes a billboard that faces the camera (its axes are the current
// modelview's right and up), standing on the given point; a text becomes a
// row of camera-facing glyph squares centred on the point, or, with size 0,
// flat screen text centred where the point is seen, at the point's depth.
// Both draw through the context's vertex array in one call.  Sprite and font
// numbers outside their tables draw nothing (the 3D sprite command passes its
// number as a signed 16-bit value, so a negative one is simply outside).
#include <GL/gl.h>

#include "platform/win32/gl/font_geometry.h"
#include "platform/win32/gl/opengl_revovavi.h"

namespace {

struct Vec3 {
    float x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }

// The camera's right and up axes in the current modelview.
void CameraAxes(const GLfloat (&m)[16], Vec3& right, Vec3& up) {
    right = {m[0], m[4], m[8]};
    up = {m[1], m[5], m[9]};
}

TexVertex At(Vec3 p, float s, float t) { return {p.x, p.y, p.z, s, t}; }

// Restores culling and lighting as they were, on every way out.
class CullAndLightOff {
public:
    CullAndLightOff() : cull_(glIsEnabled(GL_CULL_FACE)), light_(glIsEnabled(GL_LIGHTING)) {
        if (cull_) glDisable(GL_CULL_FACE);
        if (light_) glDisable(GL_LIGHTING);
    }
    ~CullAndLightOff() {
        if (cull_) glEnable(GL_CULL_FACE);
        if (light_) glEnable(GL_LIGHTING);
    }
    CullAndLightOff(const CullAndLightOff&) = delete;
    CullAndLightOff& operator=(const CullAndLightOff&) = delete;

private:
    GLboolean cull_, light_;
};

}  // namespace

void OpenGLRevovavi::BlitSprite3D(int sprite, float x, float y, float z, float scale) {
    const SpriteInfo* r = Info(sprite);
    if (!r) return;
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    Vec3 right, up;
    CameraAxes(m, right, up);
    const Vec3 p{x, y, z};
    const float hw = static_cast<float>(r->width >> 2) * scale, hh = static_cast<float>(r->height >> 1) * scale;
    const Vec3 a = p - right * hw, b = p + right * hw, c = b + up * hh, d = a + up * hh;
    const float smax = (r->width - 0.5f) / r->texWidth, tmax = (r->height - 0.5f) / r->texHeight;
    BindSpriteTexture(sprite, -1, 0);
    vertices.Reserve(4);
    vertices.count = 4;
    vertices.items[0] = At(a, 0, 0);
    vertices.items[1] = At(b, smax, 0);
    vertices.items[2] = At(c, smax, tmax);
    vertices.items[3] = At(d, 0, tmax);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    DrawVertexArray(GL_QUADS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void OpenGLRevovavi::PrintText3D(int slot, const char* text, float x, float y, float z, float size) {
    if (slot < 0 || slot >= kFontCount) return;
    CullAndLightOff state;
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const int font = kFirstFontSprite + slot;
    const std::int32_t len = GlyphCountToDraw(text);
    if (size == 0.0f) {
        GLfloat pm[16];
        GLint vp[4];
        glGetFloatv(GL_PROJECTION_MATRIX, pm);
        glGetIntegerv(GL_VIEWPORT, vp);
        float e[4], c[4];
        const float in[4] = {x, y, z, 1.0f};
        for (int i = 0; i < 4; ++i) e[i] = m[i] * in[0] + m[4 + i] * in[1] + m[8 + i] * in[2] + m[12 + i] * in[3];
        for (int i = 0; i < 4; ++i) c[i] = pm[i] * e[0] + pm[4 + i] * e[1] + pm[8 + i] * e[2] + pm[12 + i] * e[3];
        if (c[3] == 0.0f) return;
        const float nx = c[0] / c[3], ny = c[1] / c[3], nz = c[2] / c[3];
        const float wx = vp[0] + vp[2] * (1.0f + nx) * 0.5f, wy = vp[1] + vp[3] * (1.0f + ny) * 0.5f;
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0.0, viewWidth, viewHeight, 0.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        const FontGeometry f = FontGeometryOf(sprites[font]);
        PrintText(slot, text, wx - vp[0] - static_cast<float>(len) * f.cw * 0.5f,
                  static_cast<float>(vp[1] + vp[3]) - wy - f.gh, -nz);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        return;
    }
    if (len == 0) return;
    BindSpriteTexture(font, -1, 0);
    const FontGeometry f = FontGeometryOf(sprites[font]);
    Vec3 right, up;
    CameraAxes(m, right, up);
    const float side = static_cast<float>(f.cw) * size;
    Vec3 bl = Vec3{x, y, z} - right * (side * static_cast<float>(len) * 0.5f);
    Vec3 br = bl + right * side, tr = br + up * side, tl = tr - right * side;
    vertices.Reserve(4 * len);
    vertices.count = 4 * len;
    TexVertex* v = vertices.items;
    const Vec3 step = right * side;
    for (std::int32_t i = 0; i < len; ++i, v += 4) {
        float s0, s1, t0, t1;
        f.Cell(static_cast<unsigned char>(text[i]), s0, s1, t0, t1);
        v[0] = At(bl, s0, t0);
        v[1] = At(br, s1, t0);
        v[2] = At(tr, s1, t1);
        v[3] = At(tl, s0, t1);
        bl = bl + step;
        br = br + step;
        tr = tr + step;
        tl = tl + step;
    }
    DrawVertexArray(GL_QUADS);
}
