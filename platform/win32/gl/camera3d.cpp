// The 3D context's camera on OpenGL: the model matrix of a draw, the cull
// mode, the depth clear, the look-at and the camera set-up with its default
// 3D state, the shadow pass that the flip ends every frame, and the axes
// marker (see render3d.h for the other units).
//
// The shadow pass counts shadow volumes in the stencil buffer and, when it
// ends, darkens every pixel whose count is not 0 by drawing black at half
// alpha over the whole screen.  It runs only where the frame has stencil bits;
// it clears the stencil when it starts, and leaves the viewport, blending,
// alpha and the enables it touched as they were.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>

#include "objects3d/revovavi3d.h"
#include "platform/win32/gl/opengl_revovavi.h"
#include "platform/win32/gl/render3d.h"

namespace {

constexpr float kTan89 = 57.28996163f;  // tan(1.5533430576)

void ReadMatrix(GLenum which, float (&m)[16]) { glGetFloatv(which, m); }

GLint StencilBits() {
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    return bits;
}

}  // namespace

float render3d::TangentApprox(float x) {
    const float t = x * x;
    return x * (1.0f + t * (0.3333314f + t * (0.1333924f + t * (0.05337406f + t * (0.02456509f +
                                                                                 t * (0.002900525f + t * 0.009516809f))))));
}

void Revovavi3D::ApplyMatrix() {
    UpdateMatrix();
    glMultMatrixf(CurrentLevel().combined.m);
}

void Revovavi3D::ClearZBuffer() { glClear(GL_DEPTH_BUFFER_BIT); }

void Revovavi3D::SetCullMode(int mode) {
    cullMode = static_cast<std::int8_t>(mode);
    if (mode == 0) {
        glDisable(GL_CULL_FACE);
    } else if (mode == 1) {
        glFrontFace(GL_CW);
        glEnable(GL_CULL_FACE);
    } else if (mode == -1) {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
    }
}

void Revovavi3D::LoadObjectMatrix(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                                  float upX, float upY, float upZ) {
    auto normalise = [](float (&v)[3]) {
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (length != 0.0f)
            for (float& c : v) c /= length;
    };
    float f[3] = {eyeX - targetX, eyeY - targetY, eyeZ - targetZ};
    normalise(f);
    float s[3] = {upY * f[2] - upZ * f[1], upZ * f[0] - upX * f[2], upX * f[1] - upY * f[0]};
    normalise(s);
    float u[3] = {f[1] * s[2] - f[2] * s[1], f[2] * s[0] - f[0] * s[2], f[0] * s[1] - f[1] * s[0]};
    normalise(u);
    const float m[16] = {s[0], u[0], f[0], 0.0f, s[1], u[1], f[1], 0.0f, s[2], u[2], f[2], 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    glLoadIdentity();
    glMultMatrixf(m);
    glTranslatef(-eyeX, -eyeY, -eyeZ);
}

int Revovavi3D::SetLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ) {
    eye[0] = eyeX, eye[1] = eyeY, eye[2] = eyeZ;
    target[0] = targetX, target[1] = targetY, target[2] = targetZ;
    glMatrixMode(GL_MODELVIEW);
    LoadObjectMatrix(eyeX, eyeY, eyeZ, targetX, targetY, targetZ, up[0], up[1], up[2]);
    ReadMatrix(GL_MODELVIEW_MATRIX, cameraMatrix.m);
    ResetStack();
    ExtractFrustum();
    return 1;
}

void Revovavi3D::SetupCamera(float nearValue, float farValue, float fieldOfView) {
    SetFrameFlag(0);
    // A new camera starts with an empty depth buffer, as the camera command
    // asks on this program (after the pass, which holds depth writes off).
    ClearZBuffer();
    SetCameraFields(nearValue, farValue, fieldOfView);

    float aspect = 1.0f;
    if (context2D) {
        OpenGLRevovavi& c = *context2D;
        glViewport(c.viewX, c.screenHeight - c.viewHeight - c.viewY, c.viewWidth, c.viewHeight);
        aspect = static_cast<float>(c.viewWidth) / static_cast<float>(c.viewHeight);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const float x = std::fabs(fieldOfView) * 3.14159265f / 360.0f;
    const bool perspective = fieldOfView > 0.0f;
    const float h = perspective ? nearValue * render3d::TangentApprox(x) : nearValue * render3d::TangentApprox(x) * 100.0f;
    const double l = -aspect * h, r = aspect * h, b = -h, t = h;
    const bool finite = std::isfinite(l) && std::isfinite(r) && std::isfinite(b) && std::isfinite(t) &&
                        std::isfinite(nearValue) && std::isfinite(farValue);
    // What OpenGL refuses (an empty box, near at or behind the eye) leaves the
    // identity, as it would; so do numbers that are not finite.
    const bool box = finite && l != r && b != t && nearValue != farValue;
    if (perspective) {
        if (box && nearValue > 0.0f && farValue > 0.0f) glFrustum(l, r, b, t, nearValue, farValue);
    } else {
        if (box) glOrtho(l, r, b, t, nearValue, farValue);
        cullTangent = kTan89;
    }

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.05f);
    glColor4f(1.0f, 1.0f, 1.0f, context2D ? context2D->alpha : 1.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    DisableSetUpSwitches();
    glShadeModel(GL_SMOOTH);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DITHER);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);

    ReadMatrix(GL_MODELVIEW_MATRIX, cameraMatrix.m);
    environmentMap = 0;
    shadowLight = 0;
    ResetStack();
    cullMode = 0;
    glDisable(GL_CULL_FACE);
    textureOffsetU = textureOffsetV = 0.0f;
    if (context2D) context2D->BindSpriteTexture(-1, -1, 0);

    eye[0] = eye[1] = eye[2] = 0.0f;
    target[0] = target[1] = 0.0f, target[2] = -1.0f;
    LoadObjectMatrix(eye[0], eye[1], eye[2], target[0], target[1], target[2], up[0], up[1], up[2]);
    ReadMatrix(GL_MODELVIEW_MATRIX, cameraMatrix.m);
    ResetStack();
    ExtractFrustum();
}

void Revovavi3D::SetFrameFlag(int value) {
    const std::uint8_t flag = static_cast<std::uint8_t>(value & 0xFF);
    if (flag == shadowPass) return;
    if (flag != 0) {
        // No stencil, no pass: casters then draw nothing.
        if (StencilBits() <= 0) return;
        shadowPass = flag;
        glShadeModel(GL_FLAT);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilMask(~0u);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glEnable(GL_STENCIL_TEST);
        glDepthMask(GL_FALSE);
        glStencilFunc(GL_ALWAYS, 0, 0);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
        return;
    }
    shadowPass = 0;
    glCullFace(GL_BACK);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (context2D) {
        OpenGLRevovavi& c = *context2D;
        // What the darkening changes comes back afterwards: the enables, the
        // blending, the colour and lighting state, the viewport, the bound
        // textures, and the context's own records of them.
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT | GL_LIGHTING_BIT |
                     GL_HINT_BIT | GL_TEXTURE_BIT | GL_POLYGON_BIT);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        const int view[4] = {c.viewX, c.viewY, c.viewWidth, c.viewHeight};
        const float alpha = c.alpha;
        const std::int32_t bound[3] = {c.boundSprite, c.boundSecond, c.boundMipmapped};
        const std::uint8_t smoothing = c.smoothFiltering;

        c.SetViewport(0, 0, 0, 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        c.alpha = 0.5f;
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_NOTEQUAL, 0, ~0u);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        c.FillRect(0.0f, 0.0f, static_cast<float>(c.screenWidth), static_cast<float>(c.screenHeight), 0);
        glDisable(GL_BLEND);

        c.viewX = view[0], c.viewY = view[1], c.viewWidth = view[2], c.viewHeight = view[3];
        c.alpha = alpha;
        c.boundSprite = bound[0], c.boundSecond = bound[1], c.boundMipmapped = bound[2];
        c.smoothFiltering = smoothing;
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
    glShadeModel(GL_SMOOTH);
    glDepthFunc(GL_LESS);
    glDisable(GL_STENCIL_TEST);
    glStencilMask(~0u);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
}

void Revovavi3D::DrawAxes(float x, float y, float z) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(cameraMatrix.m);
    const bool textured = context2D && context2D->boundSprite >= 0;
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LINE_SMOOTH);
    if (textured) glDisable(GL_TEXTURE_2D);
    if (lightMask) glDisable(GL_LIGHTING);
    glTranslatef(x, y, z);
    glScalef(20.0f, 20.0f, 20.0f);
    // Per axis: its colour, the tip, then the two barbs of one plane and the
    // two of the other.
    struct Arrow {
        float colour[3];
        float tip[3];
        float barbs[4][3];
    };
    static const Arrow kArrows[3] = {
        {{1, 0, 0}, {1, 0, 0}, {{0.75f, 0.25f, 0}, {0.75f, -0.25f, 0}, {0.75f, 0, 0.25f}, {0.75f, 0, -0.25f}}},
        {{0, 1, 0}, {0, 1, 0}, {{0, 0.75f, 0.25f}, {0, 0.75f, -0.25f}, {0.25f, 0.75f, 0}, {-0.25f, 0.75f, 0}}},
        {{0, 0, 1}, {0, 0, 1}, {{0.25f, 0, 0.75f}, {-0.25f, 0, 0.75f}, {0, 0.25f, 0.75f}, {0, -0.25f, 0.75f}}},
    };
    for (const Arrow& a : kArrows) {
        glColor3fv(a.colour);
        glBegin(GL_LINE_STRIP);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glVertex3fv(a.tip);
        glVertex3fv(a.barbs[0]);
        glVertex3fv(a.barbs[1]);
        glVertex3fv(a.tip);
        glVertex3fv(a.barbs[2]);
        glVertex3fv(a.barbs[3]);
        glVertex3fv(a.tip);
        glEnd();
    }
    if (lightMask) glEnable(GL_LIGHTING);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_COLOR_MATERIAL);
    if (textured) glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, context2D ? context2D->alpha : 1.0f);
    glPopMatrix();
}
