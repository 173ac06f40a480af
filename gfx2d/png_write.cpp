// PNG writing through libpng with the engine's own write and flush functions.
//
// As for reading, libpng's longjmp must not cross a live C++ object: all libpng
// calls that can fail happen in EncodePng, which keeps its state in the plain
// record below.  The picture is written as RGBA with 8 bits per channel and no
// palette chunk, so a saved file holds nothing but the picture.  A write that
// fails (a full disk) is reported as a failure.
#include <png.h>

#include <csetjmp>
#include <cstdlib>

#include "files/file_access.h"
#include "gfx2d/image_files.h"

namespace {

struct PngWriteState {
    png_structp png;
    png_infop info;
    png_bytepp rows;
};
PngWriteState gWrite;  // main thread only

void PngWriteCallback(png_structp png, png_bytep data, png_size_t n) {
    if (n == 0) return;
    auto* source = static_cast<PngFileSource*>(png_get_io_ptr(png));
    if (!source || !source->file || std::fwrite(data, n, 1, source->file) != 1) png_error(png, "write failed");
    source->consumed += static_cast<std::int64_t>(n);
}

void PngFlushCallback(png_structp) {}

int EncodePng(PngFileSource* source, png_uint_32 width, png_uint_32 height) {
    if (setjmp(png_jmpbuf(gWrite.png))) return 0;
    png_set_write_fn(gWrite.png, source, PngWriteCallback, PngFlushCallback);
    png_set_IHDR(gWrite.png, gWrite.info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(gWrite.png, gWrite.info);
    png_set_packing(gWrite.png);
    png_set_bgr(gWrite.png);
    png_write_image(gWrite.png, gWrite.rows);
    png_write_end(gWrite.png, nullptr);
    return 1;
}

}  // namespace

int SavePngFile(const char* fileName, const std::uint8_t* pixels, int width, int height) {
    if (!ImageSizeAccepted(width, height)) return 0;
    std::FILE* f = OpenFileForWriting(fileName);
    if (!f) return 0;
    PngFileSource source{f, 0, 0};
    gWrite = PngWriteState{};
    gWrite.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (gWrite.png) gWrite.info = png_create_info_struct(gWrite.png);
    gWrite.rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * static_cast<std::size_t>(height)));
    int ok = 0;
    if (gWrite.png && gWrite.info && gWrite.rows) {
        for (int i = 0; i < height; ++i)
            gWrite.rows[i] = const_cast<png_bytep>(pixels + static_cast<std::size_t>(i) * width * 4);
        ok = EncodePng(&source, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height));
    }
    if (gWrite.png) png_destroy_write_struct(&gWrite.png, gWrite.info ? &gWrite.info : nullptr);
    std::free(gWrite.rows);
    gWrite = PngWriteState{};
    if (std::fclose(f) != 0) ok = 0;
    return ok;
}
