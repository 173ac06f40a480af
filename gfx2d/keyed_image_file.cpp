// Saving keyed pixel blocks as PNG or BMP files (see keyed_image_file.h).
#include "gfx2d/keyed_image_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/file_access.h"
#include "gfx2d/image_files.h"

bool NamesPngFile(const char* name) {
    if (!name) return false;
    const std::size_t n = std::strlen(name);
    // The cast to unsigned char keeps std::tolower defined for bytes above 127, and n > 4 requires
    // at least one character before the dot.
    return n > 4 && name[n - 4] == '.' && std::tolower(static_cast<unsigned char>(name[n - 3])) == 'p' &&
           std::tolower(static_cast<unsigned char>(name[n - 2])) == 'n' &&
           std::tolower(static_cast<unsigned char>(name[n - 1])) == 'g';
}

int SaveKeyedImageFile(const char* fileName, const std::uint8_t* pixels, int width, int height, int stride,
                       bool bottomUp, std::uint32_t k) {
    if (!fileName || !*fileName || !pixels || !ImageSizeAccepted(width, height) || stride < width) return 0;
    // The key's top three bytes are red, green and blue: 0x8000FF00 gives kR 0x80, kG 0 and kB
    // 0xFF, matched below against the source's B, G, R byte order.
    const std::uint8_t kR = static_cast<std::uint8_t>(k >> 24), kG = static_cast<std::uint8_t>(k >> 16),
                       kB = static_cast<std::uint8_t>(k >> 8);
    // Row `row` counted from the top.
    auto source = [&](int j, int row) {
        // With bottomUp the top output row reads the last stored row: for height 4, row 0 reads
        // stored row 3.
        const std::size_t r = static_cast<std::size_t>(bottomUp ? height - 1 - row : row);
        // Byte offset of pixel j: stride 320, row 2, j 5 gives (640 + 5) x 3 = 1935.
        return pixels + (r * static_cast<std::size_t>(stride) + static_cast<std::size_t>(j)) * 3;
    };
    auto isKey = [&](const std::uint8_t* s) { return s[0] == kB && s[1] == kG && s[2] == kR; };
    // Multiplied as size_t, so the product does not overflow int.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (NamesPngFile(fileName)) {
        // The vector starts as all zeros, so a key pixel only needs its blue byte set; green, red
        // and alpha stay 0.
        std::vector<std::uint8_t> bgra(count * 4);
        for (int row = 0; row < height; ++row)
            for (int j = 0; j < width; ++j) {
                const std::uint8_t* s = source(j, row);
                std::uint8_t* d = &bgra[(static_cast<std::size_t>(row) * width + j) * 4];
                if (isKey(s)) {
                    d[0] = 255;  // B 255, alpha 0
                } else {
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                    d[3] = 255;
                }
            }
        return SavePngFile(fileName, bgra.data(), width, height) != 0 ? 1 : 0;
    }
    std::vector<std::uint8_t> bgr(count * 3);
    for (int row = 0; row < height; ++row)
        for (int j = 0; j < width; ++j) {
            const std::uint8_t* s = source(j, row);
            std::uint8_t* d = &bgr[(static_cast<std::size_t>(row) * width + j) * 3];
            if (isKey(s)) {
                d[0] = 128;  // the colour 0x8000FF
                d[1] = 0;
                d[2] = 255;
            } else {
                std::memcpy(d, s, 3);
            }
        }
    std::FILE* f = OpenFileForWriting(fileName);
    if (!f) return 0;
    int ok = WriteBmp24(f, bgr.data(), width, height);
    // A failed close can mean buffered bytes never reached the file, so it counts as a failed
    // write.
    if (std::fclose(f) != 0) ok = 0;
    return ok;
}
