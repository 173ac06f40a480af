// BMP pictures: the reader for the 12-byte (OS/2) and 40-byte (Windows) headers
// with 1, 4, 8, 24 and 32 bits per pixel, and the 24-bit writer the image savers
// use.  Fields are assembled byte by byte (little-endian), never by copying
// structures.
//
// Everything a file claims is checked against the file before it is used: the
// header and palette must be there, the palette lies between the headers and
// the pixel data offset, and all rows must be in the file, so a truncated or
// lying file is refused before any picture memory is allocated.  Rows are
// stored bottom-up unless the height is negative (top-down).
//
// Run-length encoded pictures (8 bits with compression 1, 4 bits with
// compression 2) are decoded, since common tools write 8-bit BMPs that way;
// every run is kept inside the picture, pixels the runs skip are black, and a
// stream that stops before its end mark is refused.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/file_access.h"
#include "gfx2d/image_files.h"

namespace {

std::uint32_t U16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool ReadExactly(std::FILE* f, void* buffer, std::size_t n) { return std::fread(buffer, n, 1, f) == 1; }

struct BmpPalette {
    std::uint8_t bgr[256][3];
    int entries = 0;
};

// The colour of a palette index; an index past the palette gives black.
void PaletteColour(const BmpPalette& palette, unsigned index, std::uint8_t* rgba) {
    if (index < static_cast<unsigned>(palette.entries)) {
        rgba[0] = palette.bgr[index][2];
        rgba[1] = palette.bgr[index][1];
        rgba[2] = palette.bgr[index][0];
    }
    rgba[3] = 255;
}

// Pixel j of an uncompressed row.
void RawPixel(const std::uint8_t* row, std::int64_t j, unsigned bits, const BmpPalette& palette, std::uint8_t* px) {
    switch (bits) {
        case 1: PaletteColour(palette, (row[j / 8] >> (7 - j % 8)) & 1u, px); break;
        case 4: PaletteColour(palette, (j % 2 == 0 ? row[j / 2] >> 4 : row[j / 2]) & 0xFu, px); break;
        case 8: PaletteColour(palette, row[j], px); break;
        default: {
            const std::uint8_t* s = row + j * (bits / 8);  // B, G, R (and a byte not read)
            px[0] = s[2];
            px[1] = s[1];
            px[2] = s[0];
            px[3] = 255;
        }
    }
}

// Decodes a run-length stream into palette indices, bottom row first in the
// stream, top row first in indices; -1 marks pixels the runs skip.
bool DecodeRle(const std::uint8_t* data, std::size_t size, unsigned bits, std::int64_t width, std::int64_t height,
               std::vector<std::int16_t>& indices) {
    indices.assign(static_cast<std::size_t>(width * height), -1);
    std::int64_t x = 0, y = height - 1;  // y counts picture rows from the top
    std::size_t at = 0;
    auto put = [&](unsigned index) {
        if (x < width && y >= 0) indices[static_cast<std::size_t>(y * width + x)] = static_cast<std::int16_t>(index);
        ++x;
    };
    while (at + 2 <= size) {
        const unsigned count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {  // a run of one value (4 bits: two alternating nibbles)
            for (unsigned i = 0; i < count; ++i) put(bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 15));
        } else if (value == 0) {  // end of line
            x = 0;
            --y;
        } else if (value == 1) {  // end of picture
            return true;
        } else if (value == 2) {  // move right and up
            if (at + 2 > size) return false;
            x += data[at];
            y -= data[at + 1];
            at += 2;
        } else {  // a literal stretch of `value` indices, padded to 16 bits
            const std::size_t bytes = bits == 8 ? value : (value + 1) / 2;
            if (at + bytes > size) return false;
            for (unsigned i = 0; i < value; ++i)
                put(bits == 8 ? data[at + i] : (i % 2 == 0 ? data[at + i / 2] >> 4 : data[at + i / 2] & 15));
            at += bytes + (bytes & 1);
        }
        if (y < 0) return true;  // every row done
    }
    return false;  // the stream stopped early
}

bool DecodeBmp(std::FILE* f, RgbaImage& image, std::uint32_t key) {
    const std::int64_t fileSize = OpenFileSize(f);
    std::uint8_t head[14 + 4];
    if (fileSize < 0 || !ReadExactly(f, head, sizeof head)) return false;
    if (head[0] != 'B' || head[1] != 'M') return false;
    const std::int64_t dataOffset = U32(head + 10);
    const std::uint32_t headerSize = U32(head + 14);

    std::int64_t width = 0, height = 0;
    unsigned bits = 0, compression = 0;
    std::uint8_t info[36];
    if (headerSize == 12) {
        if (!ReadExactly(f, info, 8)) return false;
        width = U16(info);
        height = U16(info + 2);
        bits = U16(info + 6);
    } else if (headerSize == 40) {
        if (!ReadExactly(f, info, 36)) return false;
        width = static_cast<std::int32_t>(U32(info));
        height = static_cast<std::int32_t>(U32(info + 4));
        bits = U16(info + 10);
        compression = U32(info + 12);
    } else {
        return false;
    }
    const std::int64_t headersEnd = 14 + static_cast<std::int64_t>(headerSize);
    if (dataOffset < headersEnd || dataOffset > fileSize) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;

    // Rows are bottom-up unless the height is negative.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (!ImageSizeAccepted(width, height)) return false;

    // The palette fills the space between the headers and the pixel data.
    BmpPalette palette;
    const int entrySize = headerSize == 12 ? 3 : 4;
    const std::int64_t paletteEntries = (dataOffset - headersEnd) / entrySize;
    palette.entries = static_cast<int>(paletteEntries < 256 ? paletteEntries : 256);
    for (int i = 0; i < palette.entries; ++i) {
        std::uint8_t entry[4];
        if (!ReadExactly(f, entry, static_cast<std::size_t>(entrySize))) return false;
        std::memcpy(palette.bgr[i], entry, 3);
    }
    if (bits <= 8 && palette.entries == 0) return false;

    const bool runLength = (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    if (runLength && topDown) return false;  // the format has no top-down runs
    const std::int64_t stride = ((bits * width + 31) / 32) * 4;
    // A run-length stream is read up to the end of the file, but never more
    // than its longest possible form (two bytes a pixel, four a row).
    std::int64_t pixelBytes = stride * height;
    if (runLength) pixelBytes = std::min(fileSize - dataOffset, height * (width * 2 + 4) + 2);
    if (dataOffset + pixelBytes > fileSize) return false;
    if (std::fseek(f, static_cast<long>(dataOffset), SEEK_SET) != 0) return false;
    auto* rows = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(pixelBytes ? pixelBytes : 1)));
    if (!rows) return false;
    std::vector<std::int16_t> indices;
    bool ok = ReadExactly(f, rows, static_cast<std::size_t>(pixelBytes)) &&
              (!runLength || DecodeRle(rows, static_cast<std::size_t>(pixelBytes), bits, width, height, indices)) &&
              image.Resize(static_cast<int>(width), static_cast<int>(height));
    for (std::int64_t i = 0; ok && i < height; ++i) {
        for (std::int64_t j = 0; j < width; ++j) {
            std::uint8_t* px = image.Pixel(static_cast<int>(j), static_cast<int>(i));
            if (runLength) {
                const int index = indices[static_cast<std::size_t>(i * width + j)];
                if (index >= 0) PaletteColour(palette, static_cast<unsigned>(index), px);
                px[3] = 255;  // pixels the runs skipped stay black
            } else {
                RawPixel(rows + (topDown ? i : height - 1 - i) * stride, j, bits, palette, px);
            }
            if (key != kNoColourKey &&
                (px[0] | (static_cast<std::uint32_t>(px[1]) << 8) | (static_cast<std::uint32_t>(px[2]) << 16)) ==
                    key)
                std::memset(px, 0, 4);
        }
    }
    std::free(rows);
    return ok;
}

void PutU16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
    PutU16(p, v & 0xFFFFu);
    PutU16(p + 2, v >> 16);
}

}  // namespace

int LoadBmpImage(RgbaImage& image, const char* fileName, std::uint32_t key) {
    std::FILE* f = OpenFileForReading(fileName);
    bool ok = f && DecodeBmp(f, image, key);
    if (f) std::fclose(f);
    if (!ok) image.Clear();
    return ok ? 1 : 0;
}

int WriteBmp24(std::FILE* file, const std::uint8_t* bgr, int width, int height) {
    if (width < 0 || height < 0) return 0;
    // In 64 bits: a size the file's 32-bit fields cannot hold is refused.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * 3 + 3) & ~std::uint64_t{3};
    const std::uint64_t pixelBytes = stride * static_cast<std::uint64_t>(height);
    if (54 + pixelBytes > UINT32_MAX) return 0;
    std::uint8_t header[54] = {'B', 'M'};
    PutU32(header + 2, static_cast<std::uint32_t>(54 + pixelBytes));
    PutU32(header + 10, 54);
    PutU32(header + 14, 40);
    PutU32(header + 18, static_cast<std::uint32_t>(width));
    PutU32(header + 22, static_cast<std::uint32_t>(height));
    PutU16(header + 26, 1);
    PutU16(header + 28, 24);
    PutU32(header + 38, 10000);
    PutU32(header + 42, 10000);
    // calloc: the padding at the end of each row is written as zeros.
    auto* block = static_cast<std::uint8_t*>(std::calloc(pixelBytes ? pixelBytes : 1, 1));
    if (!block) return 0;
    for (int k = 0; k < height; ++k)
        std::memcpy(block + static_cast<std::size_t>(height - 1 - k) * stride,
                    bgr + static_cast<std::size_t>(k) * width * 3, static_cast<std::size_t>(width) * 3);
    bool ok = std::fwrite(header, sizeof header, 1, file) == 1 &&
              (pixelBytes == 0 || std::fwrite(block, pixelBytes, 1, file) == 1);
    std::free(block);
    return ok ? 1 : 0;
}
