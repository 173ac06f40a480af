// OpenGLRevovavi on the desktop: construction and destruction, the viewport
// with the fixed 2D state, the size queries and the release of sprites and
// background slots.
//
// The context is built before the window exists (glReady 0), so construction
// touches no OpenGL; texture names are deleted only while glReady is set.
#include <GL/gl.h>

#include <cstring>

#include "platform/win32/gl/opengl_revovavi.h"

OpenGLRevovavi::OpenGLRevovavi() {
    std::memset(targets, 0, sizeof targets);
    spriteKey = kDefaultSpriteKey;
    fontKey = 0;
    sprites = new SpriteInfo[kSpriteCount]();
    glContext = 0;
    glReady = 0;
    std::memset(backgrounds, 0, sizeof backgrounds);
    std::memset(masks, 0, sizeof masks);
    StartFrameClock();
    clockBase = ClockNow();
    smoothFiltering = 1;
    window = 0;
    for (int i = 0; i < kSpriteCount; ++i) ReleaseSprite(i);
    for (int i = 0; i < kBackgroundCount; ++i) ReleaseBackground(i);
    alpha = 0.0f;
    currentTarget = -1;
}

OpenGLRevovavi::~OpenGLRevovavi() {
    if (glReady) {
        ReleaseOffscreenTarget();
        for (FramebufferTarget& t : targets) t.Release();
    }
    std::memset(targets, 0, sizeof targets);
    CloseScreen();
    // The process's one context is ended by the host when the process ends.
    glContext = 0;
    delete[] sprites;
    sprites = nullptr;
    vertices.Release();
}

void OpenGLRevovavi::ReleaseSprite(int sprite) {
    if (sprite < 0 || sprite >= kSpriteCount || !sprites) return;
    SpriteInfo& r = sprites[sprite];
    if (glReady) {
        if (r.texture) glDeleteTextures(1, &r.texture);
        if (r.mipTexture) glDeleteTextures(1, &r.mipTexture);
        r.texture = 0;
        r.mipTexture = 0;
    }
    r.texWidth = -1;
    r.texHeight = -1;
    r.width = 0;
    r.height = 0;
    delete[] masks[sprite];
    masks[sprite] = nullptr;
}

void OpenGLRevovavi::ReleaseBackground(int slot) {
    if (slot < 0 || slot >= kBackgroundCount) return;
    BackgroundSlot& b = backgrounds[slot];
    if (glReady) {
        for (int c = 0; c < b.columns && c < 8; ++c) {
            for (int r = 0; r < b.rows && r < 8; ++r) {
                const GLuint name = static_cast<GLuint>(b.tileTextures[c][r]);
                if (name) glDeleteTextures(1, &name);
            }
        }
    }
    std::memset(&b, 0, sizeof b);
}

void DisableSetUpSwitches() {
    for (GLenum off : {GL_FOG, GL_LINE_SMOOTH, GL_POINT_SMOOTH, GL_POLYGON_SMOOTH, GL_STENCIL_TEST,
                       GL_POLYGON_OFFSET_POINT, GL_AUTO_NORMAL, GL_NORMALIZE, GL_LIGHTING})
        glDisable(off);
}

void OpenGLRevovavi::SetViewport(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) {
        w = screenWidth;
        h = screenHeight;
    }
    viewX = x;
    viewY = y;
    viewWidth = w;
    viewHeight = h;
    // GL counts rows from the bottom.
    glViewport(x, screenHeight - h - y, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, w, h, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.05f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    DisableSetUpSwitches();
    glShadeModel(GL_FLAT);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_DITHER);
    glDisable(GL_DEPTH_TEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);

    // Every viewport change turns smoothing back on.
    smoothFiltering = 1;
    BindSpriteTexture(-1, -1, 0);
}

void OpenGLRevovavi::SetScreenSize(int w, int h) {
    screenWidth = w;
    screenHeight = h;
    SetViewport(0, 0, 0, 0);
}

void OpenGLRevovavi::QuerySpriteSize(int sprite, int& width, int& height) {
    const SpriteInfo* r = Info(sprite);
    width = r ? r->width : 0;
    height = r ? r->height : 0;
}

void OpenGLRevovavi::QueryFontSize(int slot, int& width, int& height) {
    // The slot is tested before it is added to the first font's number.
    const SpriteInfo* r = slot >= 0 && slot < kFontCount ? Info(kFirstFontSprite + slot) : nullptr;
    if (!r) {
        width = height = 0;
        return;
    }
    // Fonts are cut into 16 columns and 8 rows, or 16 rows when the picture
    // is taller than wide.
    width = r->width / 16;
    height = r->width >= r->height ? r->height / 8 : (r->height / 8) / 2;
}

void OpenGLRevovavi::SetSmoothFiltering(int on) { smoothFiltering = on ? 1 : 0; }
