// OpenGLRevovavi on the desktop: saving the screen or a sprite as a PNG or BMP
// file.  The pixels come back from OpenGL as blue, green, red with the bottom
// row first, rows without padding; the writer shared with the software
// builds chooses the format by the name and singles out the key colour as the
// frame buffer stores it.  An empty sprite saves nothing and answers 0.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <vector>

#include "gfx2d/keyed_image_file.h"
#include "platform/win32/gl/opengl_revovavi.h"
#include "platform/win32/gl/texture_upload.h"

int OpenGLRevovavi::SaveImageFile(const char* fileName, const std::uint8_t* bgr, int w, int h, int stride, int) {
    return SaveKeyedImageFile(fileName, bgr, w, h, stride, true, QuantizedColourKey());
}

int OpenGLRevovavi::SaveScreenImage(const char* fileName) {
    if (screenWidth <= 0 || screenHeight <= 0) return 0;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(screenWidth) * static_cast<std::size_t>(screenHeight) * 3);
    SetTightPackRows();
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, screenWidth, screenHeight, GL_BGR, GL_UNSIGNED_BYTE, block.data());
    return SaveImageFile(fileName, block.data(), screenWidth, screenHeight, screenWidth, screenHeight);
}

int OpenGLRevovavi::SaveSpriteImage(int sprite, const char* fileName) {
    const SpriteInfo* r = Info(sprite);
    if (!r || r->texture == 0 || r->width <= 0 || r->height <= 0 || r->texWidth <= 0 || r->texHeight <= 0) return 0;
    glBindTexture(GL_TEXTURE_2D, r->texture);
    std::vector<std::uint8_t> block(static_cast<std::size_t>(r->texWidth) * static_cast<std::size_t>(r->texHeight) * 3);
    SetTightPackRows();
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGR, GL_UNSIGNED_BYTE, block.data());
    // The picture's rows are the texture's lowest ones.
    const int w = std::min<int>(r->width, r->texWidth), h = std::min<int>(r->height, r->texHeight);
    return SaveImageFile(fileName, block.data(), w, h, r->texWidth, r->texHeight);
}
