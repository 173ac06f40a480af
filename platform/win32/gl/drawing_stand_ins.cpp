// OpenGLRevovavi on the desktop: the drawing members as narrow stand-ins.
//
// The 2D drawing on OpenGL (sprites, polygons, pixels, lines, rectangles, text,
// capture, off-screen targets, image saving, picture loading and collision) is
// not built yet: until it is, these members keep the few records the rest of
// the program reads (the bound sprites, the frame sizes, the colour key, the
// selected target) and draw, load and save nothing; loads answer 0, reads of
// pixels 0 and collision tests no hit.  The blend mode and the back-buffer
// clear are GL state and are real.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/platform_roles.h"
#include "platform/win32/gl/opengl_revovavi.h"
#include "runtime/engine_singletons.h"

void ApplyBlendFactor(float f) {
    glEnable(GL_BLEND);
    if (f == 0.0f || std::isnan(f)) {
        glDisable(GL_BLEND);
    } else if (f > 0.0f) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    } else {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    const float a = (f == 0.0f || std::isnan(f)) ? 1.0f : std::min(std::fabs(f), 1.0f);
    if (gGraphics) gGraphics->alpha = a;
    glColor4f(1.0f, 1.0f, 1.0f, a);
}

// The desktop's back-buffer clear: black, as SetViewport sets the clear colour.
void ClearScreenBackBuffer() { glClear(GL_COLOR_BUFFER_BIT); }

void OpenGLRevovavi::BindSpriteTexture(int sprite, int secondSprite, int mipmapped) {
    boundSprite = sprite;
    boundSecond = secondSprite;
    boundMipmapped = mipmapped;
}

void OpenGLRevovavi::SetAnimFrameSize(int sprite, int frameWidth, int frameHeight) {
    if (SpriteInfo* r = Info(sprite)) {
        r->frameWidth = static_cast<std::int16_t>(std::clamp(frameWidth, -32768, 32767));
        r->frameHeight = static_cast<std::int16_t>(std::clamp(frameHeight, -32768, 32767));
    }
}

void OpenGLRevovavi::SetColourKey(std::uint32_t colour) { spriteKey = colour; }

void OpenGLRevovavi::ReleaseOffscreenTarget() { currentTarget = -1; }

void OpenGLRevovavi::BlitSprite(int, float, float) {}
void OpenGLRevovavi::BlitSpriteScaled(int, float, float, float, float) {}
void OpenGLRevovavi::BlitSpriteRotZoom(int, float, float, float, float) {}
void OpenGLRevovavi::BlitAnimFrame(int, int, float, float) {}
void OpenGLRevovavi::BlitAnimFrameRotZoom(int, int, float, float, float, float) {}
void OpenGLRevovavi::BlitAnimFrameScaled(int, int, float, float, float, float) {}
void OpenGLRevovavi::BlitBackground(int) {}
void OpenGLRevovavi::BlitSprite3D(int, float, float, float, float) {}
void OpenGLRevovavi::BeginPolygon(int) {}
void OpenGLRevovavi::AddPolygonVertex(int, int, float, float, std::uint32_t) {}
void OpenGLRevovavi::FlushPolygon() {}
void OpenGLRevovavi::PlotPixel(float, float, std::uint32_t) {}
std::uint32_t OpenGLRevovavi::ReadPixel(int, int) { return 0; }
void OpenGLRevovavi::PlotLine(float, float, float, float, std::uint32_t) {}
void OpenGLRevovavi::FillRect(float, float, float, float, std::uint32_t) {}
int OpenGLRevovavi::CaptureSprite(int, int, int, int, int) { return 0; }
void OpenGLRevovavi::CaptureBackground(int) {}
void OpenGLRevovavi::PrintText(int, const char*, float, float, float) {}
void OpenGLRevovavi::PrintText3D(int, const char*, float, float, float, float) {}
int OpenGLRevovavi::LoadSpriteImage(int, const char*, std::uint32_t, bool) { return 0; }
int OpenGLRevovavi::LoadBackgroundImage(int, const char*) { return 0; }
int OpenGLRevovavi::LoadFontImage(int, const char*) { return 0; }
void OpenGLRevovavi::LoadBuiltinFont(int) {}
std::int8_t OpenGLRevovavi::TestSpriteCollision(int, int, int, int, int, int) { return 0; }
std::int8_t OpenGLRevovavi::TestAnimCollision(int, int, int, int, int, int, int, int) { return 0; }
void OpenGLRevovavi::CreateOffscreenTarget(std::uint32_t, int, int, int) {}
void OpenGLRevovavi::SelectOffscreenTarget(std::uint32_t) {}
int OpenGLRevovavi::SaveScreenImage(const char*) { return 0; }
int OpenGLRevovavi::SaveSpriteImage(int, const char*) { return 0; }
