// Texture upload: the one place where a decoded picture (RgbaImage) becomes an
// OpenGL texture of the desktop renderer.
//
// A rectangle of the picture is placed in the lower left corner of a texture
// whose sides are powers of two of at least 2, its bottom row as texel row 0,
// so texture coordinate (0, 0) is the rectangle's bottom left pixel; the rest
// of the texture is transparent black.  With linear filtering the colour of
// every transparent texel is filled from its opaque neighbours, so samples next
// to a sprite's edge fade toward the edge's colour instead of toward black.  A
// picture can be turned into a normal map first, and a second texture with a
// full mipmap chain (computed here, not by the driver) can be made beside the
// one-level texture.
//
// Rectangles wider or taller than the largest texture the driver takes are
// cut to their left and top part; the caller learns the sizes that were
// actually uploaded and records those.
#pragma once

#include <cstdint>

#include "gfx2d/rgba_image.h"

// The largest texture side: GL_MAX_TEXTURE_SIZE, or less while a cap is set.
int MaxTextureSize();
// Caps MaxTextureSize (tests of the limits; 0 removes the cap).
void SetMaxTextureSizeCap(int cap);

// The smallest power of two that is at least `smallest` (itself a power of
// two) and not below size; sizes beyond 2^30 give 2^30.
int PowerOfTwoSide(std::int64_t size, int smallest);

// What an upload made: the rectangle's size as uploaded and its texture size.
struct UploadedTexture {
    int width = 0, height = 0;
    int texWidth = 0, texHeight = 0;
};

// Uploads the rectangle (x, y, w, h) of the picture (top left pixel; w = 0:
// to the right edge, h = 0: to the bottom; parts outside the picture stay
// transparent).  The name *texture holds on entry is deleted and replaced;
// with mipTexture, a mipmapped texture is made there too (its old name is the
// caller's to delete).  nearest: GL_NEAREST and no edge fill, else GL_LINEAR
// with the fill.  False, touching nothing, when the rectangle is empty.
bool UploadTexture(const RgbaImage& picture, int x, int y, int w, int h, std::uint32_t* texture,
                   std::uint32_t* mipTexture, bool normalMap, bool nearest, UploadedTexture* uploaded = nullptr);

// Replaces the picture's pixels by its normal map (from the blue channel,
// neighbours wrapping around the edges); a flat picture gives (127, 127, 255).
void BuildNormalMap(RgbaImage& picture);

// The transparent texels of a w x h block of RGBA texels take the average
// colour of their opaque neighbours that lie strictly inside the block.
void FillTransparentEdges(std::uint8_t* texels, int w, int h);

// Reduces a w x h level of RGBA texels, in place at the start of the block,
// to the next level of the chain; its size comes back in w and h.
void DownsampleMipLevel(std::uint8_t* texels, int& w, int& h);

// Read-backs store rows of exactly their width: pack alignment 1, no row
// length or skips (callers size their blocks for unpadded rows).
void SetTightPackRows();

// The tile side of a background picture: the smallest power of two of at
// least 512 with which 8 tiles cover the picture's larger side, but no more
// than the largest texture.
int BackgroundTileSize(int width, int height, int maxTexture);
