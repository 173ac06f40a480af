// Picture files: the engine's own BMP reader and writer, and PNG reading and
// writing through libpng with the engine's read, write and flush functions over
// a C-library file.  Readers fill an RgbaImage; writers take rows of bytes.
//
// Every reader checks what a file claims (sizes, palette, offsets, pixel data)
// against what the file holds before it allocates, and a file that fails part
// of the way leaves the image empty.
#pragma once

#include <cstdint>
#include <cstdio>

#include "gfx2d/rgba_image.h"

// BMP with a 12- or 40-byte header and 1, 4, 8, 24 or 32 bits per pixel.  Pixels
// of the key colour (0xBBGGRR; kNoColourKey for none) become (0, 0, 0, 0).
// 1 loaded; 0 refused, with the image emptied.
int LoadBmpImage(RgbaImage& image, const char* fileName, std::uint32_t key);

// The image-loading role: what every picture loader calls to turn a file into
// an RgbaImage, pixels of the key colour transparent.  Programs that decode
// pictures themselves try BMP first, then PNG, whatever the name's extension
// (image_loading.cpp); the pocket device hands the file to its shell library.
// 1 loaded; 0 not, with the image empty.
int LoadImageFile(RgbaImage& image, const char* fileName, std::uint32_t key);

// What libpng reads from and writes to.
struct PngFileSource {
    std::FILE* file;
    std::int64_t size;      // bytes in the file (reading)
    std::int64_t consumed;  // bytes handed over so far
};

// Opens a PNG, reads its header and sets up the conversion to 8 bits per
// channel with 1 (grey), 3 (RGB) or 4 (RGBA) channels; other kinds are refused.
// One PNG read is in progress at a time; opening discards an earlier one.
int OpenPngFile(const char* fileName, int& width, int& height, int& rowBytes, int& channels);
// Decodes the whole picture into rows[i] = block + i x rowBytes.  0 when the
// stream is broken or ends early: the picture must then not be used.
int PngReadRows(std::uint8_t* block, std::uint8_t** rows);
// Ends the read in progress: libpng's structures, the file, the source.
void PngReadCleanup();

// Writes an RGBA PNG; pixels are B, G, R, A, top row first, width x 4 bytes a
// row.  1 written, 0 not.
int SavePngFile(const char* fileName, const std::uint8_t* pixels, int width, int height);

// Writes a 24-bit bottom-up BMP with the 14- and 40-byte headers to an open
// file; bgr holds width x height pixels of B, G, R, top row first.  Row padding
// is written as zeros.  1 written, 0 on a write error.
int WriteBmp24(std::FILE* file, const std::uint8_t* bgr, int width, int height);
