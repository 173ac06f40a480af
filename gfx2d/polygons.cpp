// Polygons and textured frames: the drawing the 2D layer hands to the software
// renderer instead of blitting.
//
//   BindSpriteTexture    a sprite's surface becomes the renderer's texture,
//                        with the surface's colour key
//   BeginPolygon, AddPolygonVertex, FlushPolygon
//                        a triangle fan built vertex by vertex, with vertex
//                        colours and, while a sprite is bound, texture
//                        coordinates given in picture pixels from the top left
//   BlitAnimFrameRotZoom one animation frame turned about its centre and zoomed
//   BlitAnimFrameScaled  one animation frame stretched to a rectangle
//
// Everything is drawn in the pixel coordinates the viewport sets up (an
// orthographic projection, y down).  Sprite numbers outside the table bind no
// texture and draw no frame; a frame size that leaves no frame in a row of the
// picture draws nothing.
#include <cmath>
#include <cstdint>

#include "gfx2d/opengl_revovavi.h"
#include "gfx2d/polygon_batch.h"
#include "softrender/batches.h"
#include "softrender/render_context.h"

PolygonBatch gPolygonBatch;

namespace {

// The texture rectangle of frame k of a sprite: u from the left, v from the
// bottom of the texture.  False when the sprite has no frame size or its
// frames do not fit a row of the picture.
struct FrameTexture {
    float uLeft, uRight, vBottom, vTop;
};

bool FrameTextureOf(const SpriteInfo& r, int frame, FrameTexture& out) {
    const std::int64_t fw = r.frameWidth, fh = r.frameHeight;
    std::int64_t column = 0, row = 0;
    if (fh == 0 || !AnimFrameCell(r, frame, column, row)) return false;
    const float du = static_cast<float>(fw) / static_cast<float>(r.textureWidth);
    out.uLeft = du * static_cast<float>(column);
    out.uRight = out.uLeft + du;
    out.vBottom = static_cast<float>(r.height - (row * fh + fh)) / static_cast<float>(r.textureHeight);
    out.vTop = static_cast<float>(fh) / static_cast<float>(r.textureHeight) + out.vBottom;
    return true;
}

// Four x, y, u, v records drawn as a fan: textured, no vertex colours.
void DrawFrameQuad(const float (&records)[16]) {
    swr::DrawArrays(swr::kModeTriangleFan, 4, records, 0, 0, 1, 0, 0);
}

}  // namespace

void OpenGLRevovavi::BindSpriteTexture(int sprite) {
    gPolygonBatch.textureSprite = sprite;
    const Surface565* s = sprite >= 0 ? Sprite(sprite) : nullptr;
    if (!s) {
        swr::SetTexture(nullptr, 0, 0);
        return;
    }
    swr::SetTexture(s->pixels, s->width, s->height);
    swr::SetColorKey(s->key, s->keyUsed);
}

void OpenGLRevovavi::BindSpriteTexture(int sprite, int, int) { BindSpriteTexture(sprite); }

void OpenGLRevovavi::BeginPolygon(int sprite) {
    BindSpriteTexture(sprite);
    gPolygonBatch.vertices.Reserve(8);
    gPolygonBatch.vertices.count = 0;
}

void OpenGLRevovavi::AddPolygonVertex(int x, int y, float u, float v, std::uint32_t colour) {
    PolygonTexture texture{};
    const SpriteInfo* info = gPolygonBatch.textureSprite >= 0 ? Info(gPolygonBatch.textureSprite) : nullptr;
    if (info)
        texture = {static_cast<float>(info->textureWidth), static_cast<float>(info->textureHeight),
                   static_cast<float>(info->height)};
    AppendPolygonVertex(x, y, u, v, colour, info ? &texture : nullptr, spriteColourKey, alpha);
}

void OpenGLRevovavi::FlushPolygon() {
    const GrowArray<PolygonVertex>& v = gPolygonBatch.vertices;
    if (v.count == 0) return;
    swr::DrawArrays(swr::kModeTriangleFan, v.count, reinterpret_cast<const float*>(v.items), 0, 0,
                    gPolygonBatch.textureSprite >= 0 ? 1 : 0, 1, 1);
}

void OpenGLRevovavi::BlitAnimFrameRotZoom(int sprite, int frame, float x, float y, float angle, float zoom) {
    const SpriteInfo* info = Info(sprite);
    FrameTexture t;
    if (!info || !FrameTextureOf(*info, frame, t)) return;
    const float fw = info->frameWidth, fh = info->frameHeight;
    const float hw = fw * (zoom * 0.5f), hh = fh * (zoom * 0.5f);
    // The frame turns about its own centre; (x, y) is where its unturned,
    // unzoomed top-left corner would be.
    const float cx = x + static_cast<float>(info->frameWidth / 2);
    const float cy = y + static_cast<float>(info->frameHeight / 2);
    const float radians = angle * 0.017453292f;
    const float sn = std::sin(radians), cs = std::cos(radians);
    BindSpriteTexture(sprite);
    const float records[16] = {
        std::ceil(cx - hw * cs - hh * sn), std::ceil(cy - hh * cs + hw * sn), t.uLeft,  t.vTop,
        std::ceil(cx - hw * cs + hh * sn), std::ceil(cy + hh * cs + hw * sn), t.uLeft,  t.vBottom,
        std::ceil(cx + hw * cs + hh * sn), std::ceil(cy + hh * cs - hw * sn), t.uRight, t.vBottom,
        std::ceil(cx + hw * cs - hh * sn), std::ceil(cy - hh * cs - hw * sn), t.uRight, t.vTop,
    };
    DrawFrameQuad(records);
}

void OpenGLRevovavi::BlitAnimFrameScaled(int sprite, int frame, float x, float y, float w, float h) {
    const SpriteInfo* info = Info(sprite);
    FrameTexture t;
    if (!info || !FrameTextureOf(*info, frame, t)) return;
    const float left = std::ceil(x), top = std::ceil(y);
    const float right = left + std::ceil(w) + 0.1f, bottom = top + std::ceil(h) + 0.1f;
    BindSpriteTexture(sprite);
    const float records[16] = {
        left,  top,    t.uLeft,  t.vTop,    left,  bottom, t.uLeft,  t.vBottom,
        right, bottom, t.uRight, t.vBottom, right, top,    t.uRight, t.vTop,
    };
    DrawFrameQuad(records);
}
