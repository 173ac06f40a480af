// PNG output of simulated frames through libpng (see frame_png.h).
#include "host/common/frame_png.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace hostcommon {

namespace {

// The encoder's message of a failure; errno is added when the system set it
// (a failed write ends in libpng's own "Write Error").
struct EncoderError {
    std::string message;
};

[[noreturn]] void OnEncoderError(png_structp png, png_const_charp message) {
    auto* error = static_cast<EncoderError*>(png_get_error_ptr(png));
    error->message = message ? message : "the PNG encoder failed";
    if (errno != 0) error->message += std::string(": ") + std::strerror(errno);
    png_longjmp(png, 1);
}

void OnEncoderWarning(png_structp, png_const_charp) {}

std::string SystemReason() { return errno != 0 ? std::strerror(errno) : "unknown error"; }

// Encodes the rows into the open file; false with the encoder's message.  The
// encoder reports failures by a long jump back here, so this function holds
// nothing that needs a destructor besides what the error record keeps.
bool EncodeRows(std::FILE* file, png_bytep* rows, int width, int height, EncoderError& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnEncoderError, OnEncoderWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        error.message = "the PNG encoder could not start";
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    errno = 0;
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WriteRgb565Png(const char* path, const std::uint16_t* pixels, int width, int height, int pitch,
                    std::string& reason) {
    if (width <= 0 || height <= 0) {
        reason = "empty picture";
        return false;
    }
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* out = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            Rgb565ToRgb(pixels[static_cast<std::size_t>(y) * pitch + x], out[0], out[1], out[2]);
        }
    }
    return WriteRgbPng(path, rgb.data(), width, height, reason);
}

bool WriteRgbPng(const char* path, const std::uint8_t* rgb, int width, int height, std::string& reason) {
    if (width <= 0 || height <= 0) {
        reason = "empty picture";
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(&rgb[static_cast<std::size_t>(y) * width * 3]);

    errno = 0;
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        reason = SystemReason();
        return false;
    }
    EncoderError error;
    bool written = EncodeRows(file, rows.data(), width, height, error);
    // What stdio still holds reaches the file only now: a full disk shows here.
    errno = 0;
    if (written && std::fflush(file) != 0) {
        written = false;
        error.message = SystemReason();
    }
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (written && !closed) {
        written = false;
        error.message = SystemReason();
    }
    if (!written) {
        reason = error.message;
        // A cut-off file is no picture: do not leave it under the frame's name
        // (anything but a plain file, such as a link to a device, stays).
        struct stat entry {};
        if (::lstat(path, &entry) == 0 && S_ISREG(entry.st_mode)) std::remove(path);
    }
    return written;
}

}  // namespace hostcommon
