// OpenGLRevovavi: the viewport, the blend rule, and single pixels, lines and
// filled rectangles drawn into the back buffer of the program's screen.
//
// The viewport moves the screen's drawing origin and sets its clip rectangle
// (blits, fills and captures are clipped to it; pixels and lines only to the
// screen) and gives the software renderer a pixel-space projection with y
// growing downwards.
#include <algorithm>
#include <cmath>

#include "gfx2d/colour565.h"
#include "gfx2d/sprite_frames.h"
#include "gfx2d/opengl_revovavi.h"
#include "platform/screen_device.h"
#include "runtime/engine_singletons.h"
#include "runtime/numeric_convert.h"
#include "softrender/matrix_stack.h"
#include "softrender/render_context.h"

namespace {

int Trunc(float v) { return conv::ToInt(static_cast<double>(v)); }

// The back-buffer pixel at (x, y) relative to the origin, or null off the screen.
std::uint16_t* ScreenPixel(std::int64_t x, std::int64_t y) {
    const ScreenDevice& screen = Screen();
    const std::int64_t px = x + screen.originX, py = y + screen.originY;
    if (!screen.backBuffer || px < 0 || px >= screen.width || py < 0 || py >= screen.height) return nullptr;
    return screen.backBuffer + py * screen.width + px;
}

// Lines far longer than any screen are first cut to a box around it, so that a
// line between extreme coordinates neither overflows nor walks billions of
// points.  Lines inside the box are drawn exactly as given.
constexpr double kLineBox = 65536.0;

bool CutLineToBox(int& x1, int& y1, int& x2, int& y2) {
    double t0 = 0.0, t1 = 1.0;
    const double ax = x1, ay = y1, dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax + kLineBox, kLineBox - ax, ay + kLineBox, kLineBox - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    const int nx1 = static_cast<int>(std::lround(ax + t0 * dx)), ny1 = static_cast<int>(std::lround(ay + t0 * dy));
    const int nx2 = static_cast<int>(std::lround(ax + t1 * dx)), ny2 = static_cast<int>(std::lround(ay + t1 * dy));
    x1 = nx1;
    y1 = ny1;
    x2 = nx2;
    y2 = ny2;
    return true;
}

}  // namespace

void OpenGLRevovavi::SetViewport(int x, int y, int w, int h) {
    ScreenDevice& screen = Screen();
    if (w < 1 || h < 1) {
        w = screen.width;
        h = screen.height;
    }
    viewportX = x;
    viewportY = y;
    viewportW = w;
    viewportH = h;
    screen.originX = std::max(x, 0);
    screen.originY = std::max(y, 0);
    screen.clipWidth =
        static_cast<int>(std::min<std::int64_t>(w, static_cast<std::int64_t>(screen.width) - screen.originX));
    screen.clipHeight =
        static_cast<int>(std::min<std::int64_t>(h, static_cast<std::int64_t>(screen.height) - screen.originY));
    swr::SetCullFace(0x404);
    swr::LoadIdentity();
    swr::EnableDepthTest(0);
    swr::SetViewport(x, y, w, h);
    swr::Ortho(0, w, h, 0, -1.0f, 1.0f);
}

void ApplyBlendFactor(float f) {
    if (f == 0.0f || std::isnan(f)) {
        Screen().SetBlendMode(0);
        if (gGraphics) gGraphics->alpha = 1.0f;
        return;
    }
    // Clamped to 16 bits before it is stored, so a large factor stays additive
    // (or mixing) instead of wrapping to the other sign.
    std::int16_t v = conv::ToInt16(static_cast<double>(f * 255.0f));
    v = f < 0.0f ? std::min<std::int16_t>(v, -1) : std::max<std::int16_t>(v, 1);
    Screen().SetBlendMode(v);
    if (gGraphics) gGraphics->alpha = std::min(std::fabs(f), 1.0f);
}

void OpenGLRevovavi::PlotPixel(float x, float y, std::uint32_t colour) {
    if (std::uint16_t* p = ScreenPixel(Trunc(x), Trunc(y))) Screen().WritePixel(p, ColourTo565(colour));
}

std::uint32_t OpenGLRevovavi::ReadPixel(int x, int y) {
    const std::uint16_t* p = ScreenPixel(x, y);
    return p ? Colour565ToBgr(*p) : 0;
}

void OpenGLRevovavi::PlotLine(float x1, float y1, float x2, float y2, std::uint32_t colour) {
    int ix1 = Trunc(x1), iy1 = Trunc(y1), ix2 = Trunc(x2), iy2 = Trunc(y2);
    const auto outside = [](int v) { return v < -kLineBox || v > kLineBox; };
    if ((outside(ix1) || outside(iy1) || outside(ix2) || outside(iy2)) && !CutLineToBox(ix1, iy1, ix2, iy2)) return;
    Screen().PlotLine(ix1, iy1, ix2, iy2, ColourTo565(colour));
}

void OpenGLRevovavi::FillRect(float x, float y, float w, float h, std::uint32_t colour) {
    NormaliseRect(x, y, w, h);
    // Cut to the clip rectangle here, in 64 bits, so extreme sizes cannot
    // overflow the screen's own arithmetic; what is filled does not change.
    const std::int64_t left = std::max<std::int64_t>(Trunc(x), 0), top = std::max<std::int64_t>(Trunc(y), 0);
    ScreenDevice& screen = Screen();
    const std::int64_t right =
        std::min<std::int64_t>(static_cast<std::int64_t>(Trunc(x)) + Trunc(w), screen.clipWidth);
    const std::int64_t bottom =
        std::min<std::int64_t>(static_cast<std::int64_t>(Trunc(y)) + Trunc(h), screen.clipHeight);
    if (right <= left || bottom <= top) return;
    screen.FillRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                    static_cast<int>(bottom - top), ColourTo565(colour));
}

std::uint32_t OpenGLRevovavi::QuantizedColourKey() const {
    if (spriteColourKey == 0) return 0;
    // The key as the screen stores it: the RGB565 round trip, worked out
    // without touching the screen.
    const std::uint32_t bgr = Colour565ToBgr(ColourTo565(spriteColourKey));
    return ((bgr & 0xFF) << 24) | (((bgr >> 8) & 0xFF) << 16) | (((bgr >> 16) & 0xFF) << 8);
}

void OpenGLRevovavi::SetSmoothFiltering(bool) {}
