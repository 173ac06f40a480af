// OpenGLRevovavi: the 32 font slots and text.  A font comes from a picture file
// in which the font colour key is transparent; a slot whose file cannot be read
// gets the built-in font, drawn by the program itself, so text always shows.
#include "gfx2d/opengl_revovavi.h"
#include "runtime/numeric_convert.h"

int OpenGLRevovavi::LoadFontImage(int slot, const char* fileName) {
    BitmapFont* font = Font(slot);
    return font ? font->LoadFile(fileName, fontColourKey) : 0;
}

void OpenGLRevovavi::LoadBuiltinFont(int slot) {
    BitmapFont* font = Font(slot);
    if (!font) return;
    RgbaImage image;
    image.BuildBuiltinFontImage();
    // The built-in picture marks its background with alpha 0 and has no black
    // stroke pixels, so black serves as its key whatever the font key is.
    font->BuildFromImage(image, 0);
}

void OpenGLRevovavi::PrintText(int slot, const char* text, float x, float y) {
    if (const BitmapFont* font = Font(slot))
        font->Print(text, conv::ToInt(static_cast<double>(x)), conv::ToInt(static_cast<double>(y)));
}

void OpenGLRevovavi::QueryFontSize(int slot, int& width, int& height) {
    const BitmapFont* font = Font(slot);
    width = font ? font->glyphWidth : 0;
    height = font ? font->glyphHeight : 0;
}

void OpenGLRevovavi::PrintText3D(int, const char*, float, float, float, float) {}
