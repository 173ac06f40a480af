// OpenGLRevovavi on the desktop: pixels, lines, filled rectangles, pixel
// read-back, the blend mode, and the captures of a screen rectangle into a
// sprite and of the whole screen into a background slot.
//
// Primitives are drawn untextured in the viewport's pixel space, shifted by
// 3/8 of a pixel so that whole coordinates fall inside pixels, with the alpha
// test off; their colour takes the blend alpha, or alpha 0 for the sprite key.
// Reads and copies use the window's back buffer (GL counts its rows from the
// bottom); every read-back stores rows without padding.
//
// Captures are clipped to the screen, and an empty one changes nothing.  A
// capture replaces the sprite's picture, so the sprite's collision mask is
// freed with it.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/platform_roles.h"
#include "gfx2d/sprite_frames.h"
#include "platform/win32/gl/opengl_revovavi.h"
#include "platform/win32/gl/texture_upload.h"
#include "runtime/engine_singletons.h"

namespace {

// The capture picture of frame buffers without alpha, kept between captures.
std::vector<std::uint8_t> g_captureImage;
// Alpha bits of the frame buffer, read on the first capture (0 is read again).
GLint g_alphaBits = 0;

// A channel of 8 bits as a buffer of `bits` bits stores it and gives it back.
std::uint32_t Quantize(std::uint32_t channel, GLint bits) {
    if (bits <= 0 || bits >= 8) return channel;
    const std::uint32_t top = (1u << bits) - 1;
    const std::uint32_t stored = (channel * top + 127) / 255;
    return (stored * 255 + top / 2) / top;
}

void NewCaptureTexture(SpriteInfo& r, GLint tw, GLint th) {
    if (r.texture) glDeleteTextures(1, &r.texture);
    if (r.mipTexture) glDeleteTextures(1, &r.mipTexture);
    r.texture = 0;
    r.mipTexture = 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glGenTextures(1, &r.texture);
    glBindTexture(GL_TEXTURE_2D, r.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
}

}  // namespace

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

namespace {

// The set-up and tidy-up around one primitive (see the file's note).
class PrimitiveScope {
public:
    PrimitiveScope(OpenGLRevovavi& g, std::uint32_t colour) : g_(g) {
        glDisable(GL_ALPHA_TEST);
        const std::uint8_t a =
            colour == g.spriteKey ? 0 : static_cast<std::uint8_t>(static_cast<int>(255.0f * g.alpha) & 0xFF);
        glColor4ub(static_cast<GLubyte>(colour & 0xFF), static_cast<GLubyte>((colour >> 8) & 0xFF),
                   static_cast<GLubyte>((colour >> 16) & 0xFF), a);
        g.BindSpriteTexture(-1, -1, 0);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glTranslatef(0.375f, 0.375f, 0.0f);
        glMatrixMode(GL_MODELVIEW);
    }
    ~PrimitiveScope() {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glColor4f(1.0f, 1.0f, 1.0f, g_.alpha);
        glEnable(GL_ALPHA_TEST);
    }
    PrimitiveScope(const PrimitiveScope&) = delete;
    PrimitiveScope& operator=(const PrimitiveScope&) = delete;

private:
    OpenGLRevovavi& g_;
};

}  // namespace

void OpenGLRevovavi::PlotPixel(float x, float y, std::uint32_t colour) {
    PrimitiveScope scope(*this, colour);
    glBegin(GL_POINTS);
    glVertex2f(x, y);
    glEnd();
}

void OpenGLRevovavi::PlotLine(float x1, float y1, float x2, float y2, std::uint32_t colour) {
    PrimitiveScope scope(*this, colour);
    glBegin(GL_LINES);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glEnd();
    // GL leaves a line's last pixel out.
    glBegin(GL_POINTS);
    glVertex2f(x2, y2);
    glEnd();
}

void OpenGLRevovavi::FillRect(float x, float y, float w, float h, std::uint32_t colour) {
    NormaliseRect(x, y, w, h);
    PrimitiveScope scope(*this, colour);
    DrawTexturedRect({{x, y + h, 0, 0}, {x + w, y + h, 0, 0}, {x + w, y, 0, 0}, {x, y, 0, 0}});
}

std::uint32_t OpenGLRevovavi::ReadPixel(int x, int y) {
    std::uint8_t rgb[4] = {0, 0, 0, 0};
    if (x < 0 || y < 0 || x >= screenWidth || y >= screenHeight) return 0;
    SetTightPackRows();
    glReadBuffer(GL_BACK);
    glReadPixels(x, screenHeight - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return rgb[0] | (std::uint32_t{rgb[1]} << 8) | (std::uint32_t{rgb[2]} << 16);
}

std::uint32_t OpenGLRevovavi::QuantizedColourKey() {
    if (spriteKey == 0) return 0;
    GLint bits[3] = {8, 8, 8};
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    const std::uint32_t r = Quantize(spriteKey & 0xFF, bits[0]), g = Quantize((spriteKey >> 8) & 0xFF, bits[1]),
                        b = Quantize((spriteKey >> 16) & 0xFF, bits[2]);
    return (r << 24) | (g << 16) | (b << 8);
}

int OpenGLRevovavi::CaptureSprite(int sprite, int x, int y, int w, int h) {
    SpriteInfo* r = Info(sprite);
    if (!r) return 0;
    const std::int64_t x0 = std::max<std::int64_t>(x, 0), y0 = std::max<std::int64_t>(y, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{x} + w, screenWidth);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{y} + h, screenHeight);
    if (x1 <= x0 || y1 <= y0) return 0;
    const GLint cx = static_cast<GLint>(x0), cy = static_cast<GLint>(y0);
    const GLint cw = static_cast<GLint>(x1 - x0), ch = static_cast<GLint>(y1 - y0);
    const GLint tw = PowerOfTwoSide(cw, 32), th = PowerOfTwoSide(ch, 32);
    delete[] masks[sprite];
    masks[sprite] = nullptr;

    if (r->texture != 0 && r->texWidth == tw && r->texHeight == th)
        glBindTexture(GL_TEXTURE_2D, r->texture);
    else
        NewCaptureTexture(*r, tw, th);
    if (g_alphaBits == 0) glGetIntegerv(GL_ALPHA_BITS, &g_alphaBits);
    const GLint glRow = screenHeight - cy - ch;
    if (g_alphaBits > 0) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, cx, glRow, cw, ch);
    } else {
        // Without alpha in the frame buffer the key colour is made transparent
        // here, on the pixels as the buffer stores them.
        const std::size_t bytes = static_cast<std::size_t>(tw) * th * 4;
        g_captureImage.assign(bytes, 0);
        SetTightPackRows();
        glPixelStorei(GL_PACK_ROW_LENGTH, tw);
        glReadBuffer(GL_BACK);
        glReadPixels(cx, glRow, cw, ch, GL_BGRA, GL_UNSIGNED_BYTE, g_captureImage.data());
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        const std::uint32_t key = QuantizedColourKey() >> 8;
        for (std::size_t i = 0; i < bytes; i += 4) {
            const std::uint32_t bgr = g_captureImage[i] | (std::uint32_t{g_captureImage[i + 1]} << 8) |
                                      (std::uint32_t{g_captureImage[i + 2]} << 16);
            g_captureImage[i + 3] = bgr == key ? 0 : 255;
        }
        glBindTexture(GL_TEXTURE_2D, r->texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_BGRA, GL_UNSIGNED_BYTE, g_captureImage.data());
    }
    r->texWidth = static_cast<std::int16_t>(tw);
    r->texHeight = static_cast<std::int16_t>(th);
    r->width = static_cast<std::int16_t>(cw);
    r->height = static_cast<std::int16_t>(ch);
    return 1;
}

void OpenGLRevovavi::CaptureBackground(int slot) {
    if (slot < 0 || slot >= kBackgroundCount) return;
    const int maxTex = MaxTextureSize();
    const int W = screenWidth, H = screenHeight;
    if (W <= 0 || H <= 0 || maxTex <= 0) return;
    int T = 128;
    while (T < std::max(W, H) && T < maxTex) T *= 2;
    T = std::min(T, maxTex);  // never a tile the driver cannot hold
    BackgroundSlot& b = backgrounds[slot];
    // Tiles the grid has no room for are left out.
    const int columns = static_cast<int>(std::min<std::int64_t>(8, (std::int64_t{W} + T - 1) / T));
    const int rows = static_cast<int>(std::min<std::int64_t>(8, (std::int64_t{H} + T - 1) / T));
    // Tiles of an earlier, larger grid go.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            if (i < columns && j < rows) continue;
            GLuint name = static_cast<GLuint>(b.tileTextures[i][j]);
            if (name && glReady) glDeleteTextures(1, &name);
            b.tileTextures[i][j] = b.texWidths[i][j] = b.texHeights[i][j] = 0;
            b.tileWidths[i][j] = b.tileHeights[i][j] = 0;
        }
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const int px = i * T, py = j * T;
            if (b.texWidths[i][j] == T && b.texHeights[i][j] == T && b.tileTextures[i][j] != 0) {
                glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(b.tileTextures[i][j]));
            } else {
                GLuint name = static_cast<GLuint>(b.tileTextures[i][j]);
                if (name) glDeleteTextures(1, &name);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                glGenTextures(1, &name);
                b.tileTextures[i][j] = static_cast<std::int32_t>(name);
                glBindTexture(GL_TEXTURE_2D, name);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, T, T, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            }
            const int w = std::min(T, W - px), h = std::min(T, H - py);
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, px, H - py - h, w, h);
            b.texWidths[i][j] = b.texHeights[i][j] = T;
            b.tileWidths[i][j] = w;
            b.tileHeights[i][j] = h;
        }
    b.columns = columns;
    b.rows = rows;
}
