// Saving a block of screen or sprite pixels as an image file, the format
// chosen by the name: PNG when it ends in ".png" in any letter case (a name of
// nothing but those four characters excepted), else a 24-bit BMP.  Pixels of
// the sprite colour key, compared as the frame buffer stores the key, are
// singled out: transparent in a PNG, the colour 0x8000FF in a BMP.  Shared by
// the software and the OpenGL graphics contexts.
#pragma once

#include <cstdint>

// Whether the name asks for a PNG file.
bool NamesPngFile(const char* name);

// Saves the w x h pixels at the start of a block of B, G, R bytes, stride
// pixels a row, rows top first or (bottomUp) bottom first.  key: the
// quantised key as 0xRRGGBB00, or 0 for black.  1 written; 0 for no name, an
// empty or oversized picture, a stride below w, or a file that could not be
// written.
int SaveKeyedImageFile(const char* fileName, const std::uint8_t* bgr, int w, int h, int stride, bool bottomUp,
                       std::uint32_t key);
