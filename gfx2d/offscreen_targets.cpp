// OpenGLRevovavi: off-screen targets.
//
// The software builds have no second render surface, so a target borrows the
// top-left corner of the back buffer: selecting it saves that corner into the
// reserved sprite 65503, shows the target's picture there and narrows the
// viewport to it; releasing it captures the corner back into the target's
// sprite and restores the screen.  PresentFrame and the destructor release the
// selected target, so a selection never outlives its frame.
#include "gfx2d/opengl_revovavi.h"

void OpenGLRevovavi::CreateOffscreenTarget(std::uint32_t target, int sprite, int w, int h) {
    if (target >= static_cast<std::uint32_t>(kTargetCount) || !Info(sprite)) return;
    // The smallest power of two not below the size, but at least 2; sizes the
    // engine cannot hold stop growing at the cap and give an empty picture.
    int tw = 2, th = 2;
    while (tw < w && tw <= kMaxImageSide) tw *= 2;
    while (th < h && th <= kMaxImageSide) th *= 2;
    ReleaseSprite(sprite);
    RgbaImage image;
    image.Resize(tw, th);  // all bytes 0: every pixel transparent
    sprites[sprite].CreateFromImage(image, spriteColourKey);
    targets[target].sprite = sprite;
    SpriteInfo& r = spriteTable[sprite];
    r.width = static_cast<std::int16_t>(w);
    r.height = static_cast<std::int16_t>(h);
    r.textureWidth = static_cast<std::int16_t>(tw);
    r.textureHeight = static_cast<std::int16_t>(th);
}

void OpenGLRevovavi::SelectOffscreenTarget(std::uint32_t target) {
    if (target >= static_cast<std::uint32_t>(kTargetCount)) return;
    if (currentTarget >= 0) ReleaseOffscreenTarget();
    currentTarget = static_cast<std::int32_t>(target);
    const int s = targets[target].sprite;
    const SpriteInfo* r = Info(s);
    const int w = r ? r->width : 0, h = r ? r->height : 0;
    SetViewport(0, 0, w, h);
    CaptureSprite(kTargetSaveSprite, 0, 0, w, h);
    FillRect(0, 0, static_cast<float>(w), static_cast<float>(h), spriteColourKey);
    BlitSprite(s, 0, 0);
}

void OpenGLRevovavi::ReleaseOffscreenTarget() {
    if (currentTarget >= 0) {
        const int s = targets[currentTarget].sprite;
        if (const SpriteInfo* r = Info(s)) {
            CaptureSprite(s, 0, 0, r->width, r->height);
            FillRect(0, 0, r->textureWidth, r->textureHeight, 0);
        }
        BlitSprite(kTargetSaveSprite, 0, 0);
    }
    SetViewport(0, 0, 0, 0);
    currentTarget = -1;
}
