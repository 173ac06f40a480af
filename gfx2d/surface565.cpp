// Surface565: building surfaces from pictures and from the screen, and drawing
// them into the back buffer (plain, keyed, blended and stretched).
#include "gfx2d/surface565.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx2d/colour565.h"
#include "gfx2d/image_files.h"
#include "platform/screen_device.h"
#include "platform/surface_memory.h"
#include "runtime/engine_log.h"

void Surface565::Release() {
    SurfaceFree(pixels);
    SurfaceFree(rowFlags);
    pixels = nullptr;
    rowFlags = nullptr;
    width = height = 0;
    keyUsed = 0;
}

bool Surface565::AllocateBuffers(std::int64_t w, std::int64_t h) {
    if (!ImageSizeAccepted(w, h)) return false;
    pixels = static_cast<std::uint16_t*>(SurfaceAlloc(static_cast<std::uint32_t>(w * h * 2)));
    rowFlags = static_cast<std::uint8_t*>(SurfaceAlloc(static_cast<std::uint32_t>(h)));
    if (pixels && rowFlags) return true;
    SurfaceFree(pixels);
    SurfaceFree(rowFlags);
    pixels = nullptr;
    rowFlags = nullptr;
    return false;
}

void Surface565::FailOutOfMemory() {
    LogLine("Out of memory");
    Release();
}

void Surface565::CreateFromImage(const RgbaImage& image, std::uint32_t colourKey, ClipRect* rect) {
    key = ColourTo565(colourKey);
    Release();
    ClipRect whole{0, image.width - 1, 0, image.height - 1};
    ClipRect& r = rect ? *rect : whole;
    if (r.x2 > image.width - 1) r.x2 = image.width - 1;
    if (r.y2 > image.height - 1) r.y2 = image.height - 1;
    // A rectangle starting outside the picture, or empty, gives an empty surface.
    if (r.x1 < 0 || r.y1 < 0 || r.x2 < r.x1 || r.y2 < r.y1 || !image.data) return;
    const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
    if (!AllocateBuffers(w, h)) {
        FailOutOfMemory();
        return;
    }
    width = w;
    height = h;
    keyUsed = 0;
    for (int y = 0; y < h; ++y) {
        std::uint8_t flag = 0;
        std::uint16_t* out = pixels + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = image.Pixel(r.x1 + x, r.y1 + y);
            if (p[3] != 0) {
                out[x] = Rgb8To565(p[0], p[1], p[2]);
            } else {
                out[x] = key;
                flag = 1;
            }
        }
        rowFlags[y] = flag;
        keyUsed |= flag;
    }
    if (!keyUsed) key = 0xFFFF;
}

int Surface565::LoadFile(const char* fileName, std::uint32_t colourKey, ClipRect* rect) {
    RgbaImage image;
    if (!LoadImageFile(image, fileName, colourKey)) return 0;
    CreateFromImage(image, colourKey, rect);
    return 1;
}

void Surface565::Blit(int x, int y, int sx1, int sy1, int sx2, int sy2) const {
    if (!pixels) return;
    ScreenDevice& screen = Screen();
    // Offsets from source to destination; everything in 64 bits so that no
    // position the program passes can overflow.
    const std::int64_t ox = static_cast<std::int64_t>(x) - sx1, oy = static_cast<std::int64_t>(y) - sy1;
    std::int64_t x1 = std::max<std::int64_t>({sx1, 0, -ox});
    std::int64_t y1 = std::max<std::int64_t>({sy1, 0, -oy});
    std::int64_t x2 = std::min<std::int64_t>({sx2, width, screen.clipWidth - ox});
    std::int64_t y2 = std::min<std::int64_t>({sy2, height, screen.clipHeight - oy});
    const int cols = static_cast<int>(x2 - x1), rows = static_cast<int>(y2 - y1);
    if (x2 - x1 <= 0 || y2 - y1 <= 0) return;
    const int dx = static_cast<int>(x1 + ox) + screen.originX, dy = static_cast<int>(y1 + oy) + screen.originY;
    const int sx = static_cast<int>(x1), sy = static_cast<int>(y1);
    if (screen.blendValue == 0) {
        screen.CopyRect(pixels, width * 2, sx, sy, dx, dy, cols, rows, keyUsed ? key : ScreenDevice::kNoKey);
        return;
    }
    for (int r = 0; r < rows; ++r) {
        const std::uint16_t* src = pixels + static_cast<std::size_t>(sy + r) * width + sx;
        std::uint16_t* dst = screen.backBuffer + static_cast<std::size_t>(dy + r) * screen.width + dx;
        const bool skipKey = keyUsed && rowFlags[sy + r];
        for (int c = 0; c < cols; ++c)
            if (!skipKey || src[c] != key) screen.WritePixel(dst + c, src[c]);
    }
}

namespace {

// Whether any of the n pixels equals the key; the whole row is read, without
// stopping early, so the test runs as wide operations.
bool RowHoldsKey(const std::uint16_t* row, std::int64_t n, std::uint16_t key) {
    std::uint16_t found = 0;  // 16 bits wide, like the pixels: a plain compare-and-or
    for (std::int64_t i = 0; i < n; ++i) found |= static_cast<std::uint16_t>(row[i] == key ? 0xFFFF : 0);
    return found != 0;
}

// The horizontal part of a stretch, worked out once per blit from the source
// column of each destination column: pieces that copy source pixels one to
// one, pieces that write each source pixel twice (the usual two-fold stretch)
// and pieces that pick their pixels one by one.  A row stretched through the
// pieces is exactly the row the column table gives; the first two kinds run as
// wide copies instead of one lookup per pixel.
class RowStretch {
public:
    explicit RowStretch(const std::vector<std::int32_t>& columns) : columns_(columns) {
        const std::size_t n = columns.size();
        std::size_t i = 0;
        while (i < n) {
            std::size_t run = 1;  // destination pixels showing this source pixel
            while (i + run < n && columns[i + run] == columns[i]) ++run;
            const Kind kind = run == 1 ? kCopy : run == 2 ? kDouble : kPick;
            Piece* last = pieces_.empty() ? nullptr : &pieces_.back();
            const bool follows = last && last->kind == kind && kind != kPick &&
                                 last->source + last->sources == columns[i];
            if (follows) {
                ++last->sources;
            } else if (kind == kPick && last && last->kind == kPick) {
                last->count += static_cast<std::int32_t>(run);
            } else {
                pieces_.push_back({kind, static_cast<std::int32_t>(i), columns[i], 1, static_cast<std::int32_t>(run)});
            }
            i += run;
        }
        // Short copies and doubles cost more as pieces than as picks (a
        // shrinking stretch makes a piece of every pixel): they join the
        // picks around them.
        std::vector<Piece> merged;
        for (Piece p : pieces_) {
            if (p.kind != kPick && p.sources < kShortestPiece) {
                p.count = p.kind == kDouble ? 2 * p.sources : p.sources;
                p.kind = kPick;
            }
            if (p.kind == kPick && !merged.empty() && merged.back().kind == kPick)
                merged.back().count += p.count;
            else
                merged.push_back(p);
        }
        pieces_ = std::move(merged);
    }

    void Stretch(const std::uint16_t* source, std::uint16_t* out) const {
        for (const Piece& p : pieces_) {
            std::uint16_t* to = out + p.first;
            const std::uint16_t* from = source + p.source;
            switch (p.kind) {
                case kCopy:
                    std::memcpy(to, from, static_cast<std::size_t>(p.sources) * sizeof *to);
                    break;
                case kDouble:
                    for (std::int32_t k = 0; k < p.sources; ++k) {
                        to[2 * k] = from[k];
                        to[2 * k + 1] = from[k];
                    }
                    break;
                case kPick:
                    for (std::int32_t k = 0; k < p.count; ++k) to[k] = source[columns_[p.first + k]];
                    break;
            }
        }
    }

private:
    static constexpr std::int32_t kShortestPiece = 4;
    enum Kind { kCopy, kDouble, kPick };
    struct Piece {
        Kind kind;
        std::int32_t first;    // first destination column
        std::int32_t source;   // first source column (copies and doubles)
        std::int32_t sources;  // source pixels (copies and doubles)
        std::int32_t count;    // destination pixels (picks)
    };
    const std::vector<std::int32_t>& columns_;
    std::vector<Piece> pieces_;
};

}  // namespace

void Surface565::BlitScaled(int ix1, int iy1, int ix2, int iy2) const {
    if (!pixels) return;
    const ScreenDevice& screen = Screen();
    std::int64_t x1 = std::min(ix1, ix2), x2 = std::max(ix1, ix2);
    std::int64_t y1 = std::min(iy1, iy2), y2 = std::max(iy1, iy2);
    if (y1 == y2) return;
    const std::int64_t skipX = std::max<std::int64_t>(-x1, 0), skipY = std::max<std::int64_t>(-y1, 0);
    const std::int64_t endX = x2 > screen.clipWidth ? screen.clipWidth - x1 : x2 - x1;
    const std::int64_t endY = y2 > screen.clipHeight ? screen.clipHeight - y1 : y2 - y1;
    if (endX - skipX <= 0 || endY - skipY <= 0) return;
    // One division per axis; the steps are 16.16.  The source column of each
    // destination column is worked out once, not once per row.
    const std::int64_t fx = 65536 / (x2 - x1), fy = 65536 / (y2 - y1);
    std::vector<std::int32_t> columns(static_cast<std::size_t>(endX - skipX));
    for (std::int64_t i = skipX; i < endX; ++i)
        columns[static_cast<std::size_t>(i - skipX)] = static_cast<std::int32_t>((i * width * fx) >> 16);
    const bool blended = screen.blendValue != 0;
    const std::size_t n = columns.size();
    // A row that writes every pixel (no blending, and no key pixel in its
    // source row) depends on its source row alone: the next destination row
    // stretched from the same source row is a copy of it.  Whether a source
    // row holds the key is read from its pixels, not from its row flag, which
    // some pictures leave clear for pixels that only turned into the key when
    // they became RGB565.
    const std::uint16_t* lastWholeSource = nullptr;
    const std::uint16_t* lastWholeRow = nullptr;
    const RowStretch stretch(columns);
    for (std::int64_t j = skipY; j < endY; ++j) {
        const std::uint16_t* srcRow = pixels + ((j * height * fy) >> 16) * width;
        std::uint16_t* dst =
            screen.backBuffer + (y1 + j + screen.originY) * screen.width + x1 + skipX + screen.originX;
        if (!blended && srcRow == lastWholeSource) {
            std::memcpy(dst, lastWholeRow, n * sizeof *dst);
            lastWholeRow = dst;
            continue;
        }
        if (!blended && (!keyUsed || !RowHoldsKey(srcRow, width, key))) {
            lastWholeSource = srcRow;
            lastWholeRow = dst;
            stretch.Stretch(srcRow, dst);
            continue;
        }
        lastWholeSource = nullptr;
        if (blended) {
            // The key test ignores whether the picture has key pixels.
            for (std::size_t i = 0; i < n; ++i)
                if (srcRow[columns[i]] != key) screen.WritePixel(dst + i, srcRow[columns[i]]);
        } else if (keyUsed) {
            for (std::size_t i = 0; i < n; ++i)
                if (srcRow[columns[i]] != key) dst[i] = srcRow[columns[i]];
        } else {
            for (std::size_t i = 0; i < n; ++i) dst[i] = srcRow[columns[i]];
        }
    }
}

void Surface565::CopyToScreen() const {
    if (!pixels) return;
    ScreenDevice& screen = Screen();
    screen.CopyRect(pixels, width * 2, 0, 0, 0, 0, std::min(width, screen.width), std::min(height, screen.height),
                    ScreenDevice::kNoKey);
}

void Surface565::CaptureScreen(int x1, int y1, int x2, int y2, std::uint32_t colourKey) {
    Release();
    const std::int64_t w = std::abs(static_cast<std::int64_t>(x1) - x2);
    const std::int64_t h = std::abs(static_cast<std::int64_t>(y1) - y2);
    // The surface keeps a size it cannot hold as an int only when it gets no
    // pixels anyway; such sizes are refused below.
    width = static_cast<std::int32_t>(std::min<std::int64_t>(w, INT32_MAX));
    height = static_cast<std::int32_t>(std::min<std::int64_t>(h, INT32_MAX));
    const ScreenDevice& screen = Screen();
    const std::int64_t cw = screen.clipWidth, ch = screen.clipHeight;
    if (x1 + w < 0 || x1 >= cw || y1 + h < 0 || y1 >= ch) return;  // wholly outside: a size, no pixels
    if (w == 0 || h == 0) return;
    const bool partial = y1 < 0 || y1 + h > ch || x1 < 0 || x1 + w > cw;
    if (!AllocateBuffers(w, h)) {
        FailOutOfMemory();
        return;
    }
    key = ColourTo565(colourKey);
    if (partial) std::fill(pixels, pixels + w * h, key);
    std::fill(rowFlags, rowFlags + h, static_cast<std::uint8_t>(partial ? 1 : 0));
    keyUsed = partial ? 1 : 0;
    const std::int64_t c0 = std::max<std::int64_t>(-x1, 0), c1 = std::min<std::int64_t>(x1 + w, cw) - x1;
    const std::int64_t r0 = std::max<std::int64_t>(-y1, 0), r1 = std::min<std::int64_t>(y1 + h, ch) - y1;
    // Whole rows: a copy, then a test for the key that reads the row without
    // stopping early, so both run as wide operations.
    for (std::int64_t r = r0; r < r1; ++r) {
        const std::uint16_t* src =
            screen.backBuffer + (y1 + r + screen.originY) * screen.width + x1 + screen.originX;
        std::uint16_t* dst = pixels + r * w;
        if (c1 <= c0) continue;
        std::memcpy(dst + c0, src + c0, static_cast<std::size_t>(c1 - c0) * sizeof *dst);
        if (RowHoldsKey(src + c0, c1 - c0, key)) {
            rowFlags[r] = 1;
            keyUsed = 1;
        }
    }
    if (!keyUsed) key = 0xFFFF;
}
