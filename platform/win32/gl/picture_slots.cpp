// OpenGLRevovavi on the desktop: filling the picture slots.  Sprites, fonts
// (sprites 65504..65535) and background slots are decoded by the picture
// readers (BMP first, then PNG) and turned into textures by UploadTexture.
//
// A slot is always either empty or holds textures whose sizes its record
// states: the record takes the sizes that were actually uploaded, so a picture
// larger than the driver's largest texture is recorded as the part it keeps.
// Backgrounds are cut into at most 8 x 8 square tiles; the tile size grows
// with the picture so that 8 tiles cover any picture the readers accept, and
// what would lie beyond the grid (only under a small texture limit) is left
// out.
#include <GL/gl.h>

#include <algorithm>

#include "gfx2d/image_files.h"
#include "platform/win32/gl/opengl_revovavi.h"
#include "platform/win32/gl/texture_upload.h"

namespace {

constexpr int kTilesPerSide = 8;

std::int16_t Short(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

int OpenGLRevovavi::LoadSpriteImage(int sprite, const char* fileName, std::uint32_t key, bool normalMap) {
    if (!Info(sprite)) return 0;
    ReleaseSprite(sprite);
    RgbaImage picture;
    if (!fileName || !LoadImageFile(picture, fileName, key) || picture.width == 0 || picture.height == 0) return 0;
    SpriteInfo& r = sprites[sprite];
    UploadedTexture up;
    const bool font = sprite >= kFirstFontSprite;
    if (!UploadTexture(picture, 0, 0, 0, 0, &r.texture, font ? nullptr : &r.mipTexture, font ? false : normalMap,
                       font, &up))
        return 0;
    r.texWidth = Short(up.texWidth);
    r.texHeight = Short(up.texHeight);
    r.width = Short(up.width);
    r.height = Short(up.height);
    return 1;
}

int OpenGLRevovavi::LoadFontImage(int slot, const char* fileName) {
    if (slot < 0 || slot >= kFontCount) return 0;
    return LoadSpriteImage(kFirstFontSprite + slot, fileName, fontKey, false);
}

void OpenGLRevovavi::LoadBuiltinFont(int slot) {
    if (slot < 0 || slot >= kFontCount) return;
    RgbaImage picture;
    picture.BuildBuiltinFontImage();
    SpriteInfo& r = sprites[kFirstFontSprite + slot];
    UploadedTexture up;
    if (!UploadTexture(picture, 0, 0, 0, 0, &r.texture, nullptr, false, true, &up)) return;
    r.texWidth = Short(up.texWidth);
    r.texHeight = Short(up.texHeight);
    r.width = Short(up.width);
    r.height = Short(up.height);
}

void OpenGLRevovavi::ReleaseAllSprites() {
    for (int i = 0; i < kSpriteCount; ++i) ReleaseSprite(i);
    for (int i = 0; i < kBackgroundCount; ++i) ReleaseBackground(i);
}

int OpenGLRevovavi::LoadBackgroundImage(int slot, const char* fileName) {
    if (slot < 0 || slot >= kBackgroundCount || !fileName) return 0;
    RgbaImage picture;
    if (!LoadImageFile(picture, fileName, kNoColourKey) || picture.width == 0 || picture.height == 0) return 0;
    const int m = BackgroundTileSize(picture.width, picture.height, MaxTextureSize());
    if (m <= 0) return 0;
    ReleaseBackground(slot);
    BackgroundSlot& b = backgrounds[slot];
    int rows = 0;
    for (int r = 0; r < kTilesPerSide && std::int64_t{r} * m < picture.height; ++r) {
        int tiles = 0;
        for (int c = 0; c < kTilesPerSide && std::int64_t{c} * m < picture.width; ++c) {
            std::uint32_t name = 0;
            UploadedTexture up;
            if (!UploadTexture(picture, c * m, r * m, m, m, &name, nullptr, false, false, &up)) return 0;
            b.tileTextures[c][r] = static_cast<std::int32_t>(name);
            b.texWidths[c][r] = up.texWidth;
            b.texHeights[c][r] = up.texHeight;
            b.tileWidths[c][r] = up.width;
            b.tileHeights[c][r] = up.height;
            // Counted as it is made, so a release deletes every tile made.
            tiles = c + 1;
            b.columns = std::max(b.columns, tiles);
            b.rows = std::max(b.rows, r + 1);
        }
        rows = r + 1;
    }
    b.rows = rows;
    return 1;
}
