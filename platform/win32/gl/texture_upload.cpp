// Texture upload: rectangle, padding, edge fill, normal map and mipmap chain
// (see texture_upload.h).
#include "platform/win32/gl/texture_upload.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Cap set by SetMaxTextureSizeCap; while it is 0, MaxTextureSize reports the driver's value
// unchanged.
int g_maxTextureCap = 0;

// GL's pixel-store state for uploads: rows of exactly w texels.
void ResetUnpackState() {
    // Zero row length and skips make GL read each row as exactly w texels from the start of the
    // block, whatever pixel-store state earlier code left behind.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
}

void SetTextureParameters(GLint minFilter, GLint magFilter) {
    // Both axes repeat, so texture coordinates past 1 wrap around.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLfloat>(GL_REPEAT));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLfloat>(GL_REPEAT));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
}

}  // namespace

int MaxTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    // The cap wins when the driver reports 0 or less, or more than the cap: driver 8192 with cap
    // 1024 gives 1024, while driver 512 with cap 1024 stays 512.
    if (g_maxTextureCap > 0 && (size <= 0 || size > g_maxTextureCap)) size = g_maxTextureCap;
    return size;
}

void SetMaxTextureSizeCap(int cap) { g_maxTextureCap = cap > 0 ? cap : 0; }

// Doubles from `smallest` until it reaches size: size 300 from 2 gives 512, and size 0 or 1 gives
// 2 itself. The 2^30 stop keeps the result inside int.
int PowerOfTwoSide(std::int64_t size, int smallest) {
    std::int64_t side = smallest;
    while (side < size && side < (std::int64_t{1} << 30)) side *= 2;
    return static_cast<int>(side);
}

void FillTransparentEdges(std::uint8_t* texels, int w, int h) {
    // A transparent texel takes the truncated mean of up to eight opaque neighbours, so neighbours
    // (255,0,0) and (0,0,254) give (127,0,127). With no opaque neighbour it becomes black, and its
    // alpha stays 0 either way.
    auto at = [&](int c, int r) { return texels + (static_cast<std::size_t>(r) * w + c) * 4; };
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            std::uint8_t* t = at(c, r);
            if (t[3] != 0) continue;
            unsigned sum[3] = {0, 0, 0}, n = 0;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int nc = c + dc, nr = r + dr;
                    // Besides the texel itself, neighbours on the block's outermost rows and
                    // columns are skipped, so border texels never lend their colour.
                    if ((dc == 0 && dr == 0) || nc < 1 || nc > w - 2 || nr < 1 || nr > h - 2) continue;
                    const std::uint8_t* q = at(nc, nr);
                    if (q[3] == 0) continue;
                    sum[0] += q[0];
                    sum[1] += q[1];
                    sum[2] += q[2];
                    ++n;
                }
            // Only opaque texels are read and they never change, so the order
            // of the scan does not matter.
            for (int k = 0; k < 3; ++k) t[k] = static_cast<std::uint8_t>(n ? sum[k] / n : 0);
        }
}

void DownsampleMipLevel(std::uint8_t* texels, int& w, int& h) {
    const int sw = w;
    // Each side halves but never drops below 1, so a 4x1 level becomes 2x1 and then 1x1.
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    auto source = [&](int c, int r, int k) { return static_cast<unsigned>(texels[(static_cast<std::size_t>(r) * sw + c) * 4 + k]); };
    // Every new texel lies at or before every source texel still to be read,
    // so the level is written over the one it comes from.
    for (int r = 0; r < nh; ++r)
        for (int c = 0; c < nw; ++c)
            for (int k = 0; k < 4; ++k) {
                const unsigned s0 = source(2 * c, 2 * r, k);
                const bool right = c < nw - 1, below = r < nh - 1;
                unsigned v = s0;
                // The texel at (2c, 2r) weighs 4 of 9 against samples weighted 2, 2 and 1. On the
                // last column or row, only one neighbour is mixed in, at 2:1. The last texel of
                // all copies its source.
                if (right && below) {
                    v = (4 * s0 + 2 * source(2 * c + 1, 2 * r, k) + 2 * source(2 * c + 1, 2 * r + 2, k) +
                         source(2 * c, 2 * r + 2, k)) / 9;
                } else if (right) {
                    v = (2 * s0 + source(2 * c + 1, 2 * r, k)) / 3;
                } else if (below) {
                    v = (2 * s0 + source(2 * c, 2 * r + 2, k)) / 3;
                }
                texels[(static_cast<std::size_t>(r) * nw + c) * 4 + k] = static_cast<std::uint8_t>(v);
            }
    w = nw;
    h = nh;
}

void BuildNormalMap(RgbaImage& picture) {
    const int W = picture.width, H = picture.height;
    if (W <= 0 || H <= 0 || !picture.data) return;
    // A separate buffer is needed because every output texel reads its neighbours' original blue.
    // Writing in place would feed finished normals into later gradients.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(W) * H * 4, 0);
    auto blue = [&](int c, int r) {
        // Indices wrap around the picture, so with W = 64, column -1 reads column 63 and column 64
        // reads column 0.
        c = ((c % W) + W) % W;
        r = ((r % H) + H) % H;
        return static_cast<float>(picture.data[(static_cast<std::size_t>(r) * W + c) * 4 + 2]);
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Sobel sums with weights 1, 2, 1, divided by 255, so a full black-to-white step
            // across the kernel gives a gradient of 4.
            const float gx = (blue(x + 1, y - 1) + 2.0f * blue(x + 1, y) + blue(x + 1, y + 1) - blue(x - 1, y - 1) -
                              2.0f * blue(x - 1, y) - blue(x - 1, y + 1)) /
                             255.0f;
            const float gy = (blue(x - 1, y + 1) + 2.0f * blue(x, y + 1) + blue(x + 1, y + 1) - blue(x - 1, y - 1) -
                              2.0f * blue(x, y - 1) - blue(x + 1, y - 1)) /
                             255.0f;
            // On a flat picture gx = gy = 0 and L = 1, which gives 127, 127, 255, since the casts
            // truncate 127.5 to 127.
            const float L = std::sqrt(gx * gx + gy * gy + 1.0f);
            std::uint8_t* d = &out[(static_cast<std::size_t>(y) * W + x) * 4];
            d[0] = static_cast<std::uint8_t>(255.0f * 0.5f * (1.0f - gx / L));
            d[1] = static_cast<std::uint8_t>(255.0f * 0.5f * (1.0f + gy / L));
            d[2] = static_cast<std::uint8_t>(255.0f * 0.5f * (1.0f + 1.0f / L));
            // Alpha is copied unchanged, so transparency survives the conversion.
            d[3] = picture.data[(static_cast<std::size_t>(y) * W + x) * 4 + 3];
        }
    std::copy(out.begin(), out.end(), picture.data);
}

bool UploadTexture(const RgbaImage& picture, int x, int y, int w, int h, std::uint32_t* texture,
                   std::uint32_t* mipTexture, bool normalMap, bool nearest, UploadedTexture* uploaded) {
    const int M = MaxTextureSize();
    std::int64_t rw = w, rh = h;
    // With w = 0 the width runs to the right edge: a picture 300 wide with x = 50 gives 250. An x
    // at or past the edge gives 0 or less, and the call returns false before anything is allocated
    // or deleted.
    if (rw == 0) rw = static_cast<std::int64_t>(picture.width) - x;
    if (rh == 0) rh = static_cast<std::int64_t>(picture.height) - y;
    if (rw <= 0 || rh <= 0 || M <= 0 || !texture) return false;
    rw = std::min<std::int64_t>(rw, M);
    rh = std::min<std::int64_t>(rh, M);
    // Sides are clamped to M before rounding up, so a 250x100 rectangle gets a 256x128 texture.
    const int tw = PowerOfTwoSide(rw, 2), th = PowerOfTwoSide(rh, 2);

    // The work buffer: a picture of tw x th texels, so the normal map can work
    // on it as on any picture.
    RgbaImage work;
    work.data = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(tw) * th, 4));
    // calloc zeroes the block, so everything outside the copied rectangle is transparent black. A
    // failed allocation throws before any GL state is touched.
    if (!work.data) throw std::bad_alloc();
    work.width = tw;
    work.height = th;
    // The copy bounds are clipped to the picture. Rectangle parts at negative coordinates or past
    // the edges keep their zero texels.
    const std::int64_t i0 = std::max(x, 0), i1 = std::min<std::int64_t>(picture.width, std::int64_t{x} + rw);
    const std::int64_t j0 = std::max(y, 0), j1 = std::min<std::int64_t>(picture.height, std::int64_t{y} + rh);
    for (std::int64_t j = j0; j < j1; ++j) {
        // Rows are flipped: picture row y lands on work row rh - 1 and the rectangle's last row on
        // row 0, matching GL's bottom-up rows.
        std::uint8_t* row = work.data + static_cast<std::size_t>(rh - 1 - (j - y)) * tw * 4;
        for (std::int64_t i = i0; i < i1; ++i)
            std::copy_n(picture.data + (static_cast<std::size_t>(j) * picture.width + i) * 4, 4, row + (i - x) * 4);
    }
    // The edge fill runs before any normal map, so filled colours of transparent texels also feed
    // the gradients.
    if (!nearest) FillTransparentEdges(work.data, tw, th);

    ResetUnpackState();
    // The old name is deleted only when it is non-zero. *texture is zeroed in between so it never
    // holds a deleted name.
    GLuint name = *texture;
    if (name) glDeleteTextures(1, &name);
    *texture = 0;
    glGenTextures(1, &name);
    *texture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    SetTextureParameters(nearest ? GL_NEAREST : GL_LINEAR, nearest ? GL_NEAREST : GL_LINEAR);
    if (normalMap) BuildNormalMap(work);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, work.data);

    if (mipTexture) {
        ResetUnpackState();
        GLuint mip = 0;
        glGenTextures(1, &mip);
        *mipTexture = mip;
        glBindTexture(GL_TEXTURE_2D, mip);
        SetTextureParameters(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
        int lw = tw, lh = th;
        // Each level is uploaded, then reduced in place until a 1x1 level has gone up. A 512x128
        // start gives 10 levels, from 512x128 down through 4x1 and 2x1 to 1x1.
        for (int level = 0;; ++level) {
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, lw, lh, 0, GL_RGBA, GL_UNSIGNED_BYTE, work.data);
            if (lw == 1 && lh == 1) break;
            DownsampleMipLevel(work.data, lw, lh);
        }
    }
    // Reports the sizes after clamping to M, not the requested w and h.
    if (uploaded) *uploaded = UploadedTexture{static_cast<int>(rw), static_cast<int>(rh), tw, th};
    return true;
}

void SetTightPackRows() {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
}

int BackgroundTileSize(int width, int height, int maxTexture) {
    const std::int64_t side = std::max(width, height);
    // 8 tiles must cover the larger side: 5000x3000 gives (5000 + 7) / 8 = 625, so the tile is
    // 1024. 640x480 gives 80, so the tile is 512. The result is then cut to maxTexture.
    const int m = PowerOfTwoSide((side + 7) / 8, 512);
    return std::min(m, maxTexture);
}
