// OpenGLRevovavi: saving the screen and sprites as PNG or BMP files, chosen by
// the file name, and the plain BMP writer for a surface.  Pixels of the sprite
// colour key are saved transparent in PNG and as the key colour in BMP.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/file_access.h"
#include "gfx2d/image_files.h"
#include "gfx2d/keyed_image_file.h"
#include "gfx2d/opengl_revovavi.h"
#include "platform/screen_device.h"
#include "runtime/engine_log.h"

namespace {

// RGB565 pixels as B, G, R bytes, the low bits of each channel 0.
std::vector<std::uint8_t> ToBgr(const std::uint16_t* pixels, std::size_t count) {
    std::vector<std::uint8_t> bgr(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t p = pixels[i];
        bgr[i * 3] = static_cast<std::uint8_t>((p & 0x1F) << 3);
        bgr[i * 3 + 1] = static_cast<std::uint8_t>(((p >> 5) & 0x3F) << 2);
        bgr[i * 3 + 2] = static_cast<std::uint8_t>((p >> 11) << 3);
    }
    return bgr;
}

}  // namespace

int OpenGLRevovavi::SaveImageFile(const char* fileName, const std::uint8_t* pixels, int width, int height,
                                  int stride) {
    return SaveKeyedImageFile(fileName, pixels, width, height, stride, false, QuantizedColourKey());
}

int OpenGLRevovavi::SaveScreenImage(const char* fileName) {
    Surface565 shot;
    shot.CaptureScreen(0, 0, Screen().width, Screen().height, spriteColourKey);
    if (!shot.HasPixels()) return 0;
    const std::vector<std::uint8_t> bgr = ToBgr(shot.pixels, static_cast<std::size_t>(shot.width) * shot.height);
    // The capture's own size: it is what the back buffer holds.
    return SaveImageFile(fileName, bgr.data(), shot.width, shot.height, shot.width);
}

int OpenGLRevovavi::SaveSpriteImage(int sprite, const char* fileName) {
    const Surface565* s = Sprite(sprite);
    if (!s || !s->HasPixels()) return 0;
    const SpriteInfo& r = spriteTable[sprite];
    const std::vector<std::uint8_t> bgr = ToBgr(s->pixels, static_cast<std::size_t>(s->width) * s->height);
    // The record's picture size, never more than the surface holds; rows are
    // the surface's own width apart.
    const int w = std::min<int>(r.width, s->width), h = std::min<int>(r.height, s->height);
    return SaveImageFile(fileName, bgr.data(), w, h, s->width);
}

int WriteBmpFile(const Surface565& surface, const char* fileName) {
    std::FILE* f = OpenFileForWriting(fileName);
    if (!f) {
        LogFormat("can't open out file %s\n", fileName);
        return 0;
    }
    int ok = 0;
    if (surface.HasPixels()) {
        const std::vector<std::uint8_t> bgr =
            ToBgr(surface.pixels, static_cast<std::size_t>(surface.width) * surface.height);
        ok = WriteBmp24(f, bgr.data(), surface.width, surface.height);
    }
    if (std::fclose(f) != 0) ok = 0;
    return ok;
}
