// Image loading on the pocket device: through the shell's loader into a
// 24-bit bitmap, with the colour key as the bitmap holds it; and the files it
// must refuse.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "gfx2d/image_files.h"
#include "host/wince/wince_gdi.h"
#include "tests/gfx2d/picture_writer.h"
#include "tests/platform/wince/wince_test_support.h"

namespace {

// Colours are packed with red in the low byte, green in the middle and blue in the high byte, so
// this key is red 0xFF with blue 0x80.
constexpr std::uint32_t kKey = 0x8000FF;

// A 4 x 3 picture: its top-left pixel is red, the key colour at (2, 1).
std::uint32_t Colour(int x, int y) {
    if (x == 0 && y == 0) return 0x0000FF;
    if (x == 2 && y == 1) return kKey;
    // Other pixels get red x*40, green y*60 and blue 0x20, so (1, 2) gives 0x207828; the blue 0x20
    // keeps them apart from both the red corner and the key.
    return static_cast<std::uint32_t>(x * 40 | (y * 60) << 8 | 0x200000);
}

class ImageLoading : public wincetest::PocketDevice {
protected:
    void SetUp() override {
        PocketDevice::SetUp();
        wcehost::Device().programPath = "\\Game\\game.exe";
        ::mkdir(device_.HostPath("Game").c_str(), 0755);
        ::mkdir(device_.HostPath("Game/pics").c_str(), 0755);
    }
    // Names given to the loader are relative to the working folder \Game, so the host files go
    // under Game/.
    std::string Host(const std::string& name) const { return device_.HostPath("Game/" + name); }
    void WriteBmp(const std::string& name) { ASSERT_TRUE(gfxtest::WriteBmpFile(Host(name), 4, 3, Colour)); }
    // The same picture stored from its top row (a negative height).
    void WriteTopDownBmp(const std::string& name) {
        std::vector<std::uint8_t> f(54 + 16 * 3, 0);
        // BM signature, total size in byte 2, pixel data at offset 54, and an info header of 40
        // bytes.
        f[0] = 'B', f[1] = 'M', f[2] = static_cast<std::uint8_t>(f.size()), f[10] = 54, f[14] = 40;
        // Width 4 in the little-endian field at offset 18.
        f[18] = 4;
        // A negative height at offset 22 marks rows stored top row first.
        const std::int32_t height = -3;
        std::memcpy(&f[22], &height, 4);
        // One plane and 24 bits per pixel; each row is 12 bytes, four pixels of three, already a
        // multiple of four.
        f[26] = 1, f[28] = 24;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const std::uint32_t c = Colour(x, y);
                std::uint8_t* p = &f[54 + y * 12 + x * 3];
                // Each pixel is stored blue, green, red, the reverse of the packed order.
                p[0] = static_cast<std::uint8_t>(c >> 16), p[1] = static_cast<std::uint8_t>(c >> 8),
                p[2] = static_cast<std::uint8_t>(c);
            }
        std::ofstream(Host(name), std::ios::binary).write(reinterpret_cast<const char*>(f.data()), f.size());
    }
    void WriteBytes(const std::string& name, const std::string& bytes) {
        std::ofstream(Host(name), std::ios::binary) << bytes;
    }
    static void ExpectPicture(const RgbaImage& image, std::uint32_t key) {
        ASSERT_EQ(image.width, 4);
        ASSERT_EQ(image.height, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const std::uint8_t* p = image.Pixel(x, y);
                const std::uint32_t c = Colour(x, y);
                // The loaded pixel's first three bytes are red, green and blue, rebuilt into the
                // packed form for comparison.
                EXPECT_EQ(p[0] | p[1] << 8 | p[2] << 16, static_cast<int>(c)) << x << "," << y;
                // Alpha is 0 only where a key is given and the pixel has that colour; with
                // kNoColourKey every pixel is opaque.
                EXPECT_EQ(p[3], key != kNoColourKey && c == key ? 0 : 255) << x << "," << y;
            }
    }
};

TEST_F(ImageLoading, KeyedPicturesKeepTheirCornerAndBothRowOrdersAgree) {
    WriteBmp("pics/a.bmp");
    WriteTopDownBmp("top.bmp");
    for (const char* name : {"pics/a.bmp", "top.bmp"}) {
        SCOPED_TRACE(name);
        for (const std::uint32_t key : {kKey, kNoColourKey}) {
            RgbaImage image;
            // Each file is loaded with the key and without it, and both must match the same
            // picture.
            ASSERT_EQ(LoadImageFile(image, name, key), 1);
            ExpectPicture(image, key);
        }
    }
    EXPECT_EQ(wcehost::GdiObjectCount(), 1) << "bitmaps and contexts given back (the stock brush stays)";
}

TEST_F(ImageLoading, PngLosesItsAlphaAndTakesTheKey) {
    std::vector<std::uint8_t> rgba(4 * 3 * 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint32_t c = Colour(x, y);
            std::uint8_t* p = &rgba[(y * 4 + x) * 4];
            // Column 3 is fully transparent in the PNG, yet the check demands alpha 255 there, so
            // the file's own alpha is not carried over.
            p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = c >> 16, p[3] = x == 3 ? 0 : 255;
        }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = 4;
    png.height = 3;
    png.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&png, Host("p.png").c_str(), 0, rgba.data(), 0, nullptr));
    RgbaImage image;
    // Upper case still finds p.png because the device's names ignore case.
    ASSERT_EQ(LoadImageFile(image, "P.PNG", kKey), 1);
    ExpectPicture(image, kKey);
}

TEST_F(ImageLoading, FilesTheLoaderCannotReadGiveAnEmptyPicture) {
    WriteBmp("good.bmp");
    std::ifstream in(Host("good.bmp"), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A BMP header claiming 100000 x 100000 pixels, and PNG headers of huge
    // or truncated pictures.
    std::string huge = good;
    const std::int32_t side = 100000;
    // The width and height fields at offsets 18 and 22 are both set to 100000.
    std::memcpy(&huge[18], &side, 4);
    std::memcpy(&huge[22], &side, 4);
    const std::string pngSignature = "\x89PNG\r\n\x1a\n";
    // A whole IHDR of a 65536 x 65536 RGBA picture, then nothing.
    unsigned char header[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 1, 0, 0, 0, 1, 0, 0, 8, 6, 0, 0, 0, 0, 0, 0, 0};
    // After the length field 13 come the type and data: width and height of 0x00010000 each, bit
    // depth 8, colour type 6 (RGBA); the CRC covers those 17 bytes.
    const unsigned long sum = crc32(0, header + 4, 17);
    // The CRC is stored big-endian in the last four bytes, 21 to 24, so the chunk itself is well
    // formed.
    for (int i = 0; i < 4; ++i) header[21 + i] = static_cast<unsigned char>(sum >> (24 - 8 * i));
    const std::string pngHuge = pngSignature + std::string(reinterpret_cast<const char*>(header), sizeof header);
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"empty.bmp", ""},
        {"truncated.bmp", good.substr(0, 40)},
        {"short.bmp", good.substr(0, good.size() - 5)},
        {"huge.bmp", huge},
        {"huge.png", pngHuge},
        {"truncated.png", pngSignature + "\0\0\0"},
        {"text.bmp", "not a picture at all"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        WriteBytes(f.name, f.bytes);
        RgbaImage image;
        // The picture starts at 2 x 2, so the checks show that a failed load empties it.
        image.Resize(2, 2);
        EXPECT_EQ(LoadImageFile(image, f.name, kKey), 0);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.data, nullptr);
    }
    RgbaImage image;
    EXPECT_EQ(LoadImageFile(image, "missing.bmp", kNoColourKey), 0);
    // A relative path climbing out of the device root loads nothing.
    EXPECT_EQ(LoadImageFile(image, "../../../../etc/passwd", kNoColourKey), 0);
    // None of the failed loads leaves a GDI object behind.
    EXPECT_EQ(wcehost::GdiObjectCount(), 0);
}

}  // namespace
