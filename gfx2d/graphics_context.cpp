// OpenGLRevovavi: construction, destruction and the sprite table.
//
// The sprite, background and font tables are held by value; a surface owns
// pixel memory only while it holds a picture, so the 65536 sprites cost their
// empty records until the program loads something into them.
#include "gfx2d/opengl_revovavi.h"

OpenGLRevovavi::OpenGLRevovavi() {
    for (OffscreenTarget& t : targets) t.sprite = 0;
    spriteColourKey = kDefaultSpriteKey;
    fontColourKey = 0;
    spriteTable = new SpriteInfo[kSpriteCount]();
    for (int i = 0; i < kSpriteCount; ++i) {
        ResetSpriteRecord(i);
        sprites[i].Release();
    }
    for (Surface565& b : backgrounds) b.Release();
    currentTarget = -1;
    alpha = 0.0f;
}

OpenGLRevovavi::~OpenGLRevovavi() {
    // A selected target first gets its drawing and gives the screen corner back.
    ReleaseOffscreenTarget();
    ReleaseAllSprites();
    delete[] spriteTable;
    spriteTable = nullptr;
}

void OpenGLRevovavi::ResetSpriteRecord(int sprite) {
    SpriteInfo& r = spriteTable[sprite];
    r.texture = 0;
    r.texture2 = 0;
    r.textureWidth = -1;
    r.textureHeight = -1;
    r.width = 0;
    r.height = 0;
}

void OpenGLRevovavi::ReleaseAllSprites() {
    for (int i = 0; i < kSpriteCount; ++i) {
        ResetSpriteRecord(i);
        sprites[i].Release();
    }
    for (Surface565& b : backgrounds) b.Release();
}

void OpenGLRevovavi::SetScreenSize(int width, int height) {
    screenWidth = width;
    screenHeight = height;
    SetViewport(0, 0, 0, 0);
}
