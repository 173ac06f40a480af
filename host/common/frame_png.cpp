// PNG output of simulated frames through libpng (see frame_png.h).
#include "host/common/frame_png.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace hostcommon {

namespace {

struct FileCloser {
    std::FILE* file;
    ~FileCloser() {
        if (file) std::fclose(file);
    }
};

}  // namespace

bool WriteRgb565Png(const char* path, const std::uint16_t* pixels, int width, int height, int pitch) {
    if (width <= 0 || height <= 0) return false;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* out = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            Rgb565ToRgb(pixels[static_cast<std::size_t>(y) * pitch + x], out[0], out[1], out[2]);
        }
    }
    return WriteRgbPng(path, rgb.data(), width, height);
}

bool WriteRgbPng(const char* path, const std::uint8_t* rgb, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(&rgb[static_cast<std::size_t>(y) * width * 3]);

    FileCloser out{std::fopen(path, "wb")};
    if (!out.file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, out.file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fflush(out.file) == 0;
}

}  // namespace hostcommon
