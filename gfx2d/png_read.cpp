// PNG reading through libpng with the engine's own read function over a
// C-library file, and the conversion of the decoded rows into an RgbaImage.
//
// libpng reports errors by longjmp to the point its caller set with setjmp.  A
// longjmp must not cross a live C++ object, so every call into libpng happens
// in the small functions ReadPngHeader and DecodeRows, whose only state lives in
// this unit's plain variables; what is allocated around them is released by
// the callers after those functions return, normally or through the error path.
//
// The reader never trusts a file: a read that comes up short is an error, the
// picture size is bounded by libpng's user limits and the engine's own caps,
// and a picture whose decoding fails part of the way is not loaded.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "files/file_access.h"
#include "gfx2d/image_files.h"
#include "runtime/engine_log.h"

namespace {

// The read in progress (main thread only; one read at a time).
png_structp gReadPng = nullptr;
png_infop gReadInfo = nullptr;
PngFileSource* gReadSource = nullptr;

struct PngHeader {
    png_uint_32 width;
    png_uint_32 height;
    int bitDepth;
    int colourType;
    int channels;
    png_size_t rowBytes;
};

void PngReadCallback(png_structp png, png_bytep buffer, png_size_t n) {
    if (n == 0) return;
    auto* source = static_cast<PngFileSource*>(png_get_io_ptr(png));
    if (!source || !source->file) png_error(png, "no file to read");
    source->consumed += static_cast<std::int64_t>(n);
    if (std::fread(buffer, n, 1, source->file) != 1) png_error(png, "unexpected end of file");
}

// Reads the header and sets up the conversion to 8-bit grey, RGB or RGBA.
int ReadPngHeader(PngHeader* header) {
    if (setjmp(png_jmpbuf(gReadPng))) return 0;
    png_read_info(gReadPng, gReadInfo);
    const int colourType = png_get_color_type(gReadPng, gReadInfo);
    const int depth = png_get_bit_depth(gReadPng, gReadInfo);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_expand(gReadPng);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand(gReadPng);
    if (png_get_valid(gReadPng, gReadInfo, PNG_INFO_tRNS)) png_set_expand(gReadPng);
    if (depth == 16) png_set_strip_16(gReadPng);
    if (depth < 8) png_set_packing(gReadPng);
    // Interlaced pictures are assembled by png_read_image over all passes.
    png_set_interlace_handling(gReadPng);
    png_read_update_info(gReadPng, gReadInfo);
    header->width = png_get_image_width(gReadPng, gReadInfo);
    header->height = png_get_image_height(gReadPng, gReadInfo);
    header->bitDepth = png_get_bit_depth(gReadPng, gReadInfo);
    header->colourType = png_get_color_type(gReadPng, gReadInfo);
    header->channels = png_get_channels(gReadPng, gReadInfo);
    header->rowBytes = png_get_rowbytes(gReadPng, gReadInfo);
    return 1;
}

int DecodeRows(png_bytepp rows) {
    if (setjmp(png_jmpbuf(gReadPng))) return 0;
    png_read_image(gReadPng, rows);
    return 1;
}

}  // namespace

void PngReadCleanup() {
    if (gReadPng) png_destroy_read_struct(&gReadPng, gReadInfo ? &gReadInfo : nullptr, nullptr);
    gReadPng = nullptr;
    gReadInfo = nullptr;
    if (gReadSource) {
        if (gReadSource->file) std::fclose(gReadSource->file);
        std::free(gReadSource);
        gReadSource = nullptr;
    }
}

int OpenPngFile(const char* fileName, int& width, int& height, int& rowBytes, int& channels) {
    PngReadCleanup();
    std::FILE* f = OpenFileForReading(fileName);
    if (!f) return 0;
    gReadSource = static_cast<PngFileSource*>(std::malloc(sizeof(PngFileSource)));
    if (!gReadSource) {
        std::fclose(f);
        return 0;
    }
    *gReadSource = PngFileSource{f, OpenFileSize(f), 0};
    gReadPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (gReadPng) gReadInfo = png_create_info_struct(gReadPng);
    if (!gReadPng || !gReadInfo) {
        PngReadCleanup();
        return 0;
    }
    png_set_read_fn(gReadPng, gReadSource, PngReadCallback);
    // Bounds on what a file can make libpng allocate: the picture size, and the
    // size of any one chunk kept in memory.
    png_set_user_limits(gReadPng, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(gReadPng, 8 * 1024 * 1024);

    PngHeader header{};
    if (!ReadPngHeader(&header)) {
        PngReadCleanup();
        return 0;
    }
    bool ok = true;
    if (header.channels != 1 && header.channels != 3 && header.channels != 4) {
        ok = false;  // grey with alpha and the like: refused without a word
    } else if (header.bitDepth != 8) {
        LogFormat("File %s has bit depth %d.\n", fileName, header.bitDepth);
        LogLine("Only bit depth of 8 is supported.");
        ok = false;
    } else if (header.colourType != PNG_COLOR_TYPE_GRAY && header.colourType != PNG_COLOR_TYPE_RGB &&
               header.colourType != PNG_COLOR_TYPE_RGB_ALPHA) {
        LogFormat("File %s has unsupported color type.\n", fileName);
        LogLine("Types GRAY, RGB and RGB_ALPHA are supported.");
        ok = false;
    } else if (!ImageSizeAccepted(header.width, header.height) ||
               header.rowBytes != static_cast<png_size_t>(header.width) * header.channels) {
        ok = false;
    }
    if (!ok) {
        PngReadCleanup();
        return 0;
    }
    width = static_cast<int>(header.width);
    height = static_cast<int>(header.height);
    rowBytes = static_cast<int>(header.rowBytes);
    channels = header.channels;
    return 1;
}

int PngReadRows(std::uint8_t* block, std::uint8_t** rows) {
    if (!gReadPng || !gReadInfo) return 0;
    const png_uint_32 height = png_get_image_height(gReadPng, gReadInfo);
    const png_size_t rowBytes = png_get_rowbytes(gReadPng, gReadInfo);
    for (png_uint_32 i = 0; i < height; ++i) rows[i] = block + static_cast<std::size_t>(i) * rowBytes;
    return DecodeRows(rows);
}

int RgbaImage::LoadPngImage(const char* fileName, std::uint32_t key) {
    int w = 0, h = 0, rowBytes = 0, channels = 0;
    if (!OpenPngFile(fileName, w, h, rowBytes, channels)) {
        Clear();
        return 0;
    }
    auto* block = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(rowBytes) * h));
    auto* rows = static_cast<std::uint8_t**>(std::malloc(sizeof(std::uint8_t*) * static_cast<std::size_t>(h)));
    bool ok = block && rows && PngReadRows(block, rows) && Resize(w, h);
    for (int y = 0; ok && y < h; ++y) {
        const std::uint8_t* s = rows[y];
        for (int x = 0; x < w; ++x, s += channels) {
            std::uint8_t* d = Pixel(x, y);
            if (channels == 4) {
                std::memcpy(d, s, 4);
            } else if (channels == 3) {
                const std::uint32_t colour = s[0] | (static_cast<std::uint32_t>(s[1]) << 8) |
                                             (static_cast<std::uint32_t>(s[2]) << 16);
                if (key == kNoColourKey || colour != key) {
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                    d[3] = 255;
                }  // the key colour stays (0, 0, 0, 0)
            } else {
                d[0] = d[1] = d[2] = s[0];
                d[3] = 255;
            }
        }
    }
    std::free(rows);
    std::free(block);
    PngReadCleanup();
    if (!ok) Clear();
    return ok ? 1 : 0;
}
