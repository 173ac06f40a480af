/*
 * Tests the BMP and PNG readers and writers of gfx2d against fixture pictures, hand-built BMP
 * bytes and patched PNG bytes. BmpLayout and MakeBmp build a BMP in memory whose every header
 * field can be made false. LoadBmpBytes and LoadPngBytes then write it to a relative path and run
 * the real loader on it. Decoded pictures are turned into comma lists by Rgba and compared with
 * the raw .rgba dumps stored beside each fixture. Chunks and PatchChunk locate PNG chunks and
 * rewrite fields while keeping the CRC valid, so a change reaches the reader's checks instead of
 * failing the checksum. The writers are checked by reading their output back with Pillow in a
 * child process, and by checking the bytes of the written BMP header and the PNG chunk types.
 */
#include "gfx2d/image_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "tests/gfx2d/gfx2d_test_support.h"
#include "tests/support/child_process.h"

namespace {

using gfxtest::Bytes;
using gfxtest::ReadFileBytes;
using gfxtest::TempDir;
using gfxtest::WriteFileBytes;

// Joined by literal concatenation, so GFX2D_FIXTURES_DIR must expand to a string literal.
const std::string kFixtures = GFX2D_FIXTURES_DIR "/images/";

// Writes the n low bytes of v at b[at], least significant first: v = 0x1234 with n = 2 gives 0x34,
// 0x12. The caller must make sure at + n is within b.
void PutLE(Bytes& b, std::size_t at, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A BMP as a writer would lay it out; every field can be set to a lie.
struct BmpLayout {
    // 12 selects the short core header with 16-bit width and height and 3-byte palette entries;
    // any other value gets the 40-byte layout.
    int headerSize = 40;
    // Signed 64-bit so that negative, zero and out-of-range sizes can be asked for. A negative
    // height is written as its two's complement low bytes, which marks a top-down BMP.
    std::int64_t width = 2, height = 2;
    int bits = 24;
    int paletteEntries = 0;            // entries written between header and pixels
    std::int64_t dataOffset = -1;      // -1: right after the palette
    std::int64_t pixelBytes = -1;      // -1: stride x |height|
    // Written only for the 40-byte header, at offset 30.
    std::uint32_t compression = 0;
    std::uint8_t fill = 0x5A;          // pixel bytes
};

Bytes MakeBmp(const BmpLayout& s) {
    // The stride rounds bits per row up to a whole 32-bit word. For 3 pixels of 24 bits, (72 + 31)
    // / 32 = 3 words, which is 12 bytes.
    const int entry = s.headerSize == 12 ? 3 : 4;
    const std::int64_t stride = ((s.bits * s.width + 31) / 32) * 4;
    const std::int64_t absHeight = s.height < 0 ? -s.height : s.height;
    const std::int64_t pixels = s.pixelBytes >= 0 ? s.pixelBytes : stride * absHeight;
    const std::int64_t paletteAt = 14 + s.headerSize;
    // dataOffset only changes the number stored at offset 10. The pixels are always placed after
    // the palette, so a false offset points somewhere other than where the data really is.
    const std::int64_t offset = s.dataOffset >= 0 ? s.dataOffset : paletteAt + s.paletteEntries * entry;
    Bytes b(static_cast<std::size_t>(paletteAt + s.paletteEntries * entry + pixels), 0);
    b[0] = 'B';
    b[1] = 'M';
    // The file-size field holds the real length of the buffer, whatever the other fields claim.
    PutLE(b, 2, b.size(), 4);
    PutLE(b, 10, static_cast<std::uint64_t>(offset), 4);
    PutLE(b, 14, static_cast<std::uint64_t>(s.headerSize), 4);
    if (s.headerSize == 12) {
        PutLE(b, 18, static_cast<std::uint64_t>(s.width), 2);
        PutLE(b, 20, static_cast<std::uint64_t>(s.height), 2);
        PutLE(b, 22, 1, 2);
        PutLE(b, 24, static_cast<std::uint64_t>(s.bits), 2);
    } else {
        PutLE(b, 18, static_cast<std::uint64_t>(s.width), 4);
        PutLE(b, 22, static_cast<std::uint64_t>(s.height), 4);
        PutLE(b, 26, 1, 2);
        PutLE(b, 28, static_cast<std::uint64_t>(s.bits), 2);
        PutLE(b, 30, s.compression, 4);
    }
    for (int i = 0; i < s.paletteEntries; ++i) {
        // Entries start right after the info header. In 4-byte entries the fourth byte stays zero.
        std::uint8_t* e = &b[static_cast<std::size_t>(paletteAt + i * entry)];
        e[0] = static_cast<std::uint8_t>(i * 3);       // B
        e[1] = static_cast<std::uint8_t>(i * 5);       // G
        e[2] = static_cast<std::uint8_t>(255 - i);     // R
    }
    // The pixel area is the last `pixels` bytes of the buffer. With pixelBytes set, it can be
    // shorter than the header's sizes require.
    std::fill(b.end() - pixels, b.end(), s.fill);
    return b;
}

// Renders width x height x 4 bytes as decimal values followed by commas, so a mismatch in
// EXPECT_EQ prints readably.
std::string Rgba(const RgbaImage& image) {
    std::ostringstream out;
    for (int i = 0; i < image.width * image.height * 4; ++i) out << int(image.data[i]) << ",";
    return out.str();
}

// Same form for raw bytes, so a fixture's .rgba dump compares directly with a decoded image.
std::string Rgba(const Bytes& bytes) {
    std::ostringstream out;
    for (std::uint8_t b : bytes) out << int(b) << ",";
    return out.str();
}

struct ManifestEntry {
    std::string file;
    bool loads;
    int width, height;
};

// Each line of manifest.txt is "file loads width height", and blank lines and '#' lines are
// skipped. An unopenable manifest yields an empty list, which the caller's size check catches.
std::vector<ManifestEntry> Manifest() {
    std::vector<ManifestEntry> out;
    std::ifstream in(kFixtures + "manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ManifestEntry e;
        int loads;
        fields >> e.file >> loads >> e.width >> e.height;
        e.loads = loads != 0;
        out.push_back(e);
    }
    return out;
}

// A name of exactly ".png" does not count; only names longer than the suffix do.
bool IsPng(const std::string& name) { return name.size() > 4 && name.substr(name.size() - 4) == ".png"; }

// The loader is chosen by extension. A refused file must leave width 0 and no data, and a loaded
// one must match its size and its .rgba dump byte for byte.
TEST(ImageFixtures, OtherToolsPicturesReadAsThoseToolsSeeThem) {
    const std::vector<ManifestEntry> entries = Manifest();
    ASSERT_GE(entries.size(), 30u);
    for (const ManifestEntry& e : entries) {
        SCOPED_TRACE(e.file);
        RgbaImage image;
        const std::string path = kFixtures + e.file;
        const int loaded = IsPng(e.file) ? image.LoadPngImage(path.c_str(), kNoColourKey)
                                         : LoadBmpImage(image, path.c_str(), kNoColourKey);
        ASSERT_EQ(loaded, e.loads ? 1 : 0);
        if (!e.loads) {
            EXPECT_EQ(image.width, 0);
            EXPECT_EQ(image.data, nullptr);
            continue;
        }
        ASSERT_EQ(image.width, e.width);
        ASSERT_EQ(image.height, e.height);
        EXPECT_EQ(Rgba(image), Rgba(ReadFileBytes(path + ".rgba")));
    }
}

// Each file's content is stored under the other format's extension, and LoadImageFile must still
// decode both by content.
TEST(ImageFixtures, EveryLoaderTriesBmpThenPngWhateverTheName) {
    TempDir folder;
    const std::string disguised = folder / "picture.png";
    WriteFileBytes(disguised, ReadFileBytes(kFixtures + "bmp40_24bit.bmp"));
    const std::string pngAsBmp = folder / "picture.bmp";
    WriteFileBytes(pngAsBmp, ReadFileBytes(kFixtures + "png_rgb_8.png"));
    RgbaImage a, b;
    ASSERT_EQ(LoadImageFile(a, disguised.c_str(), kNoColourKey), 1);
    ASSERT_EQ(LoadImageFile(b, pngAsBmp.c_str(), kNoColourKey), 1);
    EXPECT_EQ(Rgba(a), Rgba(ReadFileBytes(kFixtures + "bmp40_24bit.bmp.rgba")));
    EXPECT_EQ(Rgba(b), Rgba(ReadFileBytes(kFixtures + "png_rgb_8.png.rgba")));
}

RgbaImage* LoadBmpBytes(const Bytes& bytes, std::uint32_t key = kNoColourKey) {
    // One static image is shared by all calls, so each call overwrites the picture a previous
    // returned pointer refers to.
    static RgbaImage image;
    // A relative path, so the file lands in the working directory. Callers create a TempDir first.
    const std::string path = "case.bmp";  // in the calling test's folder
    WriteFileBytes(path, bytes);
    return LoadBmpImage(image, path.c_str(), key) ? &image : nullptr;
}

TEST(BmpReader, RowsArePaddedToFourBytes) {
    TempDir dir;
    struct Case {
        int width, bits, stride;
    };
    // The stride is the padded row size. 12 px of 4 bits is 6 bytes, padded to 8; 33 px of 1 bit
    // is 5 bytes, padded to 8; 9 px of 1 bit is 2 bytes, padded to 4.
    for (const Case& c : {Case{3, 24, 12}, Case{12, 4, 8}, Case{5, 32, 20}, Case{9, 1, 4}, Case{33, 1, 8},
                          Case{5, 8, 8}}) {
        SCOPED_TRACE(std::to_string(c.width) + " px of " + std::to_string(c.bits) + " bits");
        BmpLayout s;
        s.width = c.width;
        s.height = 3;
        s.bits = c.bits;
        // Depths of 8 bits or fewer need a palette, or the reader refuses the file, as the
        // malformed cases check.
        s.paletteEntries = c.bits <= 8 ? 2 : 0;
        s.fill = 0;
        EXPECT_NE(LoadBmpBytes(MakeBmp(s)), nullptr);
        // One byte of pixel data short: refused.
        s.pixelBytes = c.stride * 3 - 1;
        EXPECT_EQ(LoadBmpBytes(MakeBmp(s)), nullptr);
    }
}

TEST(BmpReader, BottomUpAndTopDownRowsBothComeOutTopRowFirst) {
    TempDir dir;
    BmpLayout s;
    s.width = 1;
    s.height = 2;
    Bytes up = MakeBmp(s);
    // File row 0 is blue (B G R = 255 0 0), file row 1 red.
    up[54] = 255, up[55] = 0, up[56] = 0;
    up[58] = 0, up[59] = 0, up[60] = 255;
    RgbaImage* image = LoadBmpBytes(up);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Rgba(*image), "255,0,0,255,0,0,255,255,");  // red on top: bottom-up
    // Offset 22 is the height; -2 keeps two rows but declares them stored top row first.
    PutLE(up, 22, static_cast<std::uint32_t>(-2), 4);
    image = LoadBmpBytes(up);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(Rgba(*image), "0,0,255,255,255,0,0,255,");  // blue on top: top-down
}

TEST(BmpReader, PixelsOfSmallPictures) {
    TempDir dir;
    struct Case {
        const char* what;
        BmpLayout layout;
        Bytes pixels;  // the first pixel bytes after the headers and palette
        std::uint32_t key;
        const char* expected;
    };
    // Height is 1 and the fill is 9, so any pixel byte the case does not set shows up as 9.
    auto layout = [](int headerSize, int width, int bits, int paletteEntries, std::uint32_t compression) {
        BmpLayout s;
        s.headerSize = headerSize;
        s.width = width;
        s.height = 1;
        s.bits = bits;
        s.paletteEntries = paletteEntries;
        s.compression = compression;
        s.fill = 9;
        return s;
    };
    // The key is packed as R | G << 8 | B << 16. A matching pixel becomes all zero, while a pixel
    // differing by one step stays opaque. Indices 2 and 255 are past a 2-entry palette and come
    // out black. Compression 1 on a 24-bit picture decodes as plain pixels.
    const Case cases[] = {
        // No common tool writes this combination: 4-byte pixels whose fourth
        // byte is not read, after a 12-byte header.
        {"12-byte header with 32 bits", layout(12, 2, 32, 0, 0), {10, 20, 30, 0, 40, 50, 60, 7}, kNoColourKey,
         "30,20,10,255,60,50,40,255,"},
        {"key colour becomes clear black", layout(40, 2, 24, 0, 0), {255, 0, 255, 255, 0, 254}, 0xFF00FF,
         "0,0,0,0,254,0,255,255,"},
        // Palette entry i of MakeBmp is R 255 - i, G 5 i, B 3 i.
        {"index past the palette is black", layout(40, 3, 8, 2, 0), {1, 2, 255}, kNoColourKey,
         "254,5,3,255,0,0,0,255,0,0,0,255,"},
        {"run-length claimed for 24 bits is ignored", layout(40, 1, 24, 0, 1), {}, kNoColourKey, "9,9,9,255,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = MakeBmp(c.layout);
        // Same position as MakeBmp's default data offset: headers plus palette entries of 3 or 4
        // bytes.
        const std::size_t at = 14 + c.layout.headerSize + c.layout.paletteEntries * (c.layout.headerSize == 12 ? 3 : 4);
        std::copy(c.pixels.begin(), c.pixels.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        RgbaImage* image = LoadBmpBytes(b, c.key);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Rgba(*image), c.expected);
    }
}

// A palette picture of 4 x 3 with a run-length stream.
Bytes RunLengthBmp(int bits, const Bytes& stream) {
    BmpLayout s;
    s.width = 4;
    s.height = 3;
    s.bits = bits;
    s.paletteEntries = 16;
    // 1 is run-length for 8 bits and 2 for 4 bits. The stream length is the pixel size, so the
    // stream ends the file.
    s.compression = bits == 8 ? 1 : 2;
    s.pixelBytes = static_cast<std::int64_t>(stream.size());
    Bytes b = MakeBmp(s);
    std::copy(stream.begin(), stream.end(), b.end() - static_cast<std::ptrdiff_t>(stream.size()));
    return b;
}

// Palette entry i of MakeBmp is R 255 - i, G 5 i, B 3 i; skipped pixels are black.
std::string Entries(std::initializer_list<int> indices) {
    std::string out;
    for (int i : indices)
        out += i < 0 ? "0,0,0,255," : std::to_string(255 - i) + "," + std::to_string(5 * i) + "," +
                                           std::to_string(3 * i) + ",255,";
    return out;
}

TEST(BmpReader, RunLengthPicturesAreDecoded) {
    TempDir dir;
    struct Case {
        const char* what;
        int bits;
        Bytes stream;
        const char* expected;  // empty: refused
    };
    // Rows come bottom-up: the first row of the stream is the picture's last.
    const std::string eightBit = Entries({-1, -1, -1, -1, 5, 6, 7, -1, 1, 1, 1, 2});
    const std::string fourBit = Entries({-1, -1, -1, -1, 9, 10, 11, -1, 1, 2, 1, 2});
    const std::string clipped = Entries({-1, -1, -1, -1, -1, -1, -1, -1, 3, 3, 3, 3});
    // Tracing the 8-bit stream: 3,1 and 1,2 give 1,1,1,2 on the bottom row. 0,0 ends the line. 0,3
    // is a literal of 5,6,7, followed by one pad byte to reach an even length. 0,1 ends the
    // picture, so the top row stays black. The 4-bit case works the same way: 4,0x12 alternates
    // the nibbles 1,2,1,2, and the literal 0x9A,0xB0 gives 9,10,11. The run of 200 fills only its
    // own row. The move 0,2 jumps 250 right and 250 up, so the following run draws nothing.
    const Case cases[] = {
        {"8 bits: runs, a literal stretch, end of line, end of picture", 8,
         {3, 1, 1, 2, 0, 0, 0, 3, 5, 6, 7, 0, 0, 1}, ""},
        {"4 bits: alternating nibbles and a literal stretch", 4, {4, 0x12, 0, 0, 0, 3, 0x9A, 0xB0, 0, 1}, ""},
        {"a run past the row's end stays in the picture", 8, {200, 3, 0, 1}, ""},
        {"a move past the picture stays in it", 8, {0, 2, 250, 250, 5, 4, 0, 1}, ""},
        {"stream stops before its end mark", 8, {3, 1, 1, 2}, nullptr},
        {"literal stretch longer than the stream", 8, {0, 40, 1, 2, 3}, nullptr},
        {"move cut short", 8, {0, 2, 1}, nullptr},
    };
    // Holds the pictures of the first four cases in order. The refused cases have a null expected
    // and are skipped before this array is read.
    const std::string expected[] = {eightBit, fourBit, clipped, Entries({-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                                         -1})};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        RgbaImage* image = LoadBmpBytes(RunLengthBmp(c.bits, c.stream));
        if (c.expected == nullptr) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Rgba(*image), expected[i]);
    }
    // Top-down pictures cannot be run-length encoded.
    Bytes topDown = RunLengthBmp(8, {0, 1});
    // Height -3 makes the picture top-down, which the reader must refuse with run-length
    // compression.
    PutLE(topDown, 22, static_cast<std::uint32_t>(-3), 4);
    EXPECT_EQ(LoadBmpBytes(topDown), nullptr);
}

TEST(BmpReader, MalformedAndHostileFilesAreRefusedCleanly) {
    TempDir dir;
    struct Case {
        const char* what;
        std::function<Bytes()> make;
    };
    // Returns a builder instead of bytes, so each case builds a fresh file when the loop calls it.
    auto layout = [](auto change) {
        return [change] {
            BmpLayout s;
            change(s);
            return MakeBmp(s);
        };
    };
    // Starts from the default 2 x 2, 24-bit file of 70 bytes and edits its bytes directly, for
    // fields BmpLayout cannot make false.
    auto bytes = [](auto change) {
        return [change] {
            Bytes b = MakeBmp(BmpLayout{});
            change(b);
            return b;
        };
    };
    // Numbers below are against that default. Offset 40 points inside the 54 bytes of headers.
    // Offset 60 leaves 10 of the 16 pixel bytes needed. The palette case claims data at 1078 with
    // 8 bits in a 70-byte file. 8192 x 8192 is the size the size-cap case expects to be refused.
    const Case cases[] = {
        {"empty file", [] { return Bytes{}; }},
        {"signature only", [] { return Bytes{'B', 'M'}; }},
        {"wrong signature", bytes([](Bytes& b) { b[1] = 'A'; })},
        {"cut inside the file header", bytes([](Bytes& b) { b.resize(10); })},
        {"cut inside the info header", bytes([](Bytes& b) { b.resize(30); })},
        {"header size 0", bytes([](Bytes& b) { PutLE(b, 14, 0, 4); })},
        {"header size 108", bytes([](Bytes& b) { PutLE(b, 14, 108, 4); })},
        {"header size 4 GB", bytes([](Bytes& b) { PutLE(b, 14, 0xFFFFFFFF, 4); })},
        {"width 0", layout([](BmpLayout& s) { s.width = 0; })},
        {"negative width", bytes([](Bytes& b) { PutLE(b, 18, static_cast<std::uint32_t>(-5), 4); })},
        {"height 0", layout([](BmpLayout& s) { s.height = 0; })},
        {"most negative height", bytes([](Bytes& b) { PutLE(b, 22, 0x80000000u, 4); })},
        {"huge width, no data", bytes([](Bytes& b) { PutLE(b, 18, 0x7FFFFFFF, 4); })},
        {"huge height, no data", bytes([](Bytes& b) { PutLE(b, 22, 0x7FFFFFFF, 4); })},
        {"size past the cap", bytes([](Bytes& b) {
             PutLE(b, 18, 8192, 4);
             PutLE(b, 22, 8192, 4);
         })},
        {"0 bits", layout([](BmpLayout& s) { s.bits = 0; })},
        {"16 bits", layout([](BmpLayout& s) { s.bits = 16; })},
        {"33 bits", layout([](BmpLayout& s) { s.bits = 33; })},
        {"offset before the headers end", layout([](BmpLayout& s) { s.dataOffset = 40; })},
        {"offset past the end", layout([](BmpLayout& s) { s.dataOffset = 100000; })},
        {"offset 4 GB", layout([](BmpLayout& s) { s.dataOffset = 0xFFFFFFF0; })},
        {"offset leaves too little pixel data", layout([](BmpLayout& s) { s.dataOffset = 60; })},
        {"8 bits without a palette", layout([](BmpLayout& s) { s.bits = 8; })},
        {"1 bit, 12-byte header, no palette", layout([](BmpLayout& s) {
             s.headerSize = 12;
             s.bits = 1;
         })},
        {"palette cut short", bytes([](Bytes& b) {
             // Offset 28 is the bit count; 8 bits makes the reader look for a palette up to the
             // claimed offset.
             PutLE(b, 10, 54 + 1024, 4);  // claims 256 entries that are not there
             PutLE(b, 28, 8, 2);
         })},
        {"pixel data cut", layout([](BmpLayout& s) { s.pixelBytes = 5; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadBmpBytes(c.make()), nullptr);
    }
    // A refused file leaves the image empty.
    TempDir folder;
    WriteFileBytes(folder / "bad.bmp", Bytes{'B', 'M', 1});
    RgbaImage image;
    // Gives the image storage beforehand, so the checks below prove that a refusal releases it and
    // does not merely leave it unused.
    image.Resize(4, 4);
    EXPECT_EQ(LoadBmpImage(image, (folder / "bad.bmp").c_str(), kNoColourKey), 0);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.capacity, 0);
    EXPECT_EQ(LoadBmpImage(image, (folder / "missing.bmp").c_str(), kNoColourKey), 0);
}

// ---- PNG ----------------------------------------------------------------

struct Chunk {
    std::size_t at;  // offset of the length field
    std::uint32_t length;
    std::string type;
};

std::vector<Chunk> Chunks(const Bytes& png) {
    std::vector<Chunk> out;
    // Chunks start after the 8-byte signature. Each one is a 4-byte big-endian length, a 4-byte
    // type, the data and a 4-byte CRC, so the next starts 12 + length bytes later. The walk stops
    // when fewer than 8 bytes remain.
    std::size_t at = 8;
    while (at + 8 <= png.size()) {
        std::uint32_t n = (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        out.push_back({at, n, std::string(png.begin() + at + 4, png.begin() + at + 8)});
        at += 12 + n;
    }
    return out;
}

// Sets a 32-bit big-endian field inside a chunk and mends the chunk's CRC.
void PatchChunk(Bytes& png, const Chunk& c, std::size_t offsetInData, std::uint32_t value) {
    std::size_t at = c.at + 8 + offsetInData;
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    // The PNG CRC covers the type and the data (4 + length bytes), not the length field. It is
    // seeded with zlib's crc32(0, ...) and stored big-endian after the data.
    uLong crc = crc32(0, png.data() + c.at + 4, 4 + c.length);
    std::size_t crcAt = c.at + 8 + c.length;
    for (int i = 0; i < 4; ++i) png[crcAt + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
}

int LoadPngBytes(const Bytes& bytes, RgbaImage& image, std::uint32_t key = kNoColourKey) {
    const std::string path = "case.png";  // in the calling test's folder
    WriteFileBytes(path, bytes);
    return image.LoadPngImage(path.c_str(), key);
}

// The key colour and the neighbouring pixel (5, 2) show that only the exact colour goes clear. A
// key of 0 leaves the RGBA fixture identical to its dump, and the grey fixture's black pixel stays
// opaque.
TEST(PngReader, KeyAppliesToRgbPicturesOnly) {
    RgbaImage image;
    const std::string rgb = kFixtures + "png_rgb_8.png";
    // Pixel (4, 2) of the fixture is R 80, G 74, B 44.
    ASSERT_EQ(image.LoadPngImage(rgb.c_str(), 80 | (74 << 8) | (44 << 16)), 1);
    const std::uint8_t* p = image.Pixel(4, 2);
    EXPECT_EQ(p[0] + p[1] + p[2] + p[3], 0);
    EXPECT_EQ(image.Pixel(5, 2)[3], 255);
    // RGBA keeps its own alpha; grey never takes the key (its pixel 0,0 is black).
    ASSERT_EQ(image.LoadPngImage((kFixtures + "png_rgba_8.png").c_str(), 0), 1);
    EXPECT_EQ(Rgba(image), Rgba(ReadFileBytes(kFixtures + "png_rgba_8.png.rgba")));
    ASSERT_EQ(image.LoadPngImage((kFixtures + "png_grey_8.png").c_str(), 0), 1);
    EXPECT_EQ(image.Pixel(0, 0)[3], 255);
}

TEST(PngReader, BrokenAndHostileFilesAreRefusedCleanly) {
    TempDir dir;
    const Bytes good = ReadFileBytes(kFixtures + "png_rgb_8_interlaced.png");
    const std::vector<Chunk> chunks = Chunks(good);
    const Chunk ihdr = chunks.front();
    // The end of the last IDAT chunk, CRC included, which is where the picture data is complete.
    std::size_t idatEnd = 0;
    for (const Chunk& c : chunks)
        if (c.type == "IDAT") idatEnd = c.at + 12 + c.length;
    ASSERT_EQ(ihdr.type, "IHDR");
    ASSERT_GT(idatEnd, 0u);
    RgbaImage image;
    ASSERT_EQ(LoadPngBytes(good, image), 1);

    // Cut anywhere before the picture data is complete: never loaded, even
    // when all rows but the last could be decoded.
    for (std::size_t cut = 0; cut < idatEnd; cut += (cut < 64 ? 1 : 7)) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        ASSERT_EQ(LoadPngBytes(Bytes(good.begin(), good.begin() + cut), image), 0);
        EXPECT_EQ(image.width, 0);
    }

    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
    };
    const Case cases[] = {
        {"bad signature", [](Bytes& b) { b[1] = 'Q'; }},
        {"damaged picture data", [&](Bytes& b) { b[idatEnd - 20] ^= 0x55; }},
        {"width past the limit", [&](Bytes& b) { PatchChunk(b, ihdr, 0, 100000); }},
        {"width 2^31 - 1", [&](Bytes& b) { PatchChunk(b, ihdr, 0, 0x7FFFFFFF); }},
        {"height 0", [&](Bytes& b) { PatchChunk(b, ihdr, 4, 0); }},
        {"8192 x 8192: more pixels than the cap", [&](Bytes& b) {
             PatchChunk(b, ihdr, 0, 8192);
             PatchChunk(b, ihdr, 4, 8192);
         }},
        {"bit depth 3", [&](Bytes& b) {
             // Offset 8 of the IHDR data is the bit depth. The direct write is not covered by the
             // CRC until PatchChunk recomputes it, and PatchChunk also sets the width field to 13.
             b[ihdr.at + 8 + 8] = 3;
             PatchChunk(b, ihdr, 0, 13);
         }},
        {"chunk claiming 2 GB", [&](Bytes& b) {
             const Chunk& c = chunks[1];
             // The second chunk's length becomes 0x7FF0F0F0 and its CRC is not mended, so its
             // length alone must lead to refusal.
             for (int i = 0; i < 4; ++i) b[c.at + i] = i == 0 ? 0x7F : 0xF0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        c.change(b);
        EXPECT_EQ(LoadPngBytes(b, image), 0);
        EXPECT_EQ(image.width, 0);
    }
    // After all that the reader still works.
    ASSERT_EQ(LoadPngBytes(good, image), 1);
    EXPECT_EQ(Rgba(image), Rgba(ReadFileBytes(kFixtures + "png_rgb_8_interlaced.png.rgba")));
}

TEST(PngReader, ReadStateIsReleasedWhateverHappens) {
    int w, h, rowBytes, channels;
    const std::string path = kFixtures + "png_palette_4.png";
    // A 4-bit palette picture is delivered expanded to three channels of one byte, so each row
    // holds w x 3 bytes.
    ASSERT_EQ(OpenPngFile(path.c_str(), w, h, rowBytes, channels), 1);
    EXPECT_EQ(channels, 3);
    EXPECT_EQ(rowBytes, w * 3);
    // Opening again discards the read in progress; cleanup twice is harmless.
    ASSERT_EQ(OpenPngFile((kFixtures + "png_palette_8_trns.png").c_str(), w, h, rowBytes, channels), 1);
    EXPECT_EQ(channels, 4);
    PngReadCleanup();
    PngReadCleanup();
    // With no read open, reading rows must fail and not touch its null arguments.
    EXPECT_EQ(PngReadRows(nullptr, nullptr), 0);
    EXPECT_EQ(OpenPngFile("no such file.png", w, h, rowBytes, channels), 0);
    // Grey-with-alpha is refused at open time.
    EXPECT_EQ(OpenPngFile((kFixtures + "png_grey_alpha_8.png").c_str(), w, h, rowBytes, channels), 0);
}

// ---- writers ------------------------------------------------------------

struct PillowPicture {
    std::string header;  // format, mode, width, height
    std::string rgbaHex;
};

PillowPicture ReadWithPillow(const std::string& path) {
    // PILLOW_READER is a script expected to print two lines, "format mode width height" and the
    // pixels as RGBA hex.
    testsupport::ChildResult r = testsupport::RunProgram("/usr/bin/python3", {PILLOW_READER, path});
    std::vector<std::string> lines = testsupport::Lines(r.out);
    // On short output the header carries the program's output, so the failing EXPECT shows why.
    if (lines.size() < 2) return {"unreadable: " + r.out, ""};
    return {lines[0], lines[1]};
}

// Lowercase, two digits per byte, to match the script's hex line.
std::string Hex(const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) out += {digits[b >> 4], digits[b & 15]};
    return out;
}

TEST(ImageWriters, SavedPicturesReadBackWithAnIndependentReader) {
    TempDir folder;
    // 5 x 3, rows of different colours so flips and swaps show.
    const int w = 5, h = 3;
    Bytes bgra(w * h * 4), bgr(w * h * 3), rgba, rgbOpaque;
    for (int i = 0; i < w * h; ++i) {
        // The values never wrap for i below 15 (r reaches at most 238 and g at least 129), so
        // every pixel differs and row flips or channel swaps change the result.
        const std::uint8_t r = static_cast<std::uint8_t>(i * 17), g = static_cast<std::uint8_t>(255 - i * 9),
                           b = static_cast<std::uint8_t>(i * 3 + 1), a = static_cast<std::uint8_t>(i * 16);
        bgra[i * 4] = b, bgra[i * 4 + 1] = g, bgra[i * 4 + 2] = r, bgra[i * 4 + 3] = a;
        bgr[i * 3] = b, bgr[i * 3 + 1] = g, bgr[i * 3 + 2] = r;
        rgba.insert(rgba.end(), {r, g, b, a});
        rgbOpaque.insert(rgbOpaque.end(), {r, g, b, 255});
    }
    const std::string png = folder / "out.png", bmp = folder / "out.bmp";
    // SavePngFile takes BGRA and WriteBmp24 takes BGR. The readers must see RGBA, with the BMP
    // fully opaque.
    ASSERT_EQ(SavePngFile(png.c_str(), bgra.data(), w, h), 1);
    std::FILE* f = std::fopen(bmp.c_str(), "wb");
    ASSERT_EQ(WriteBmp24(f, bgr.data(), w, h), 1);
    std::fclose(f);

    PillowPicture p = ReadWithPillow(png);
    EXPECT_EQ(p.header, "PNG RGBA 5 3");
    EXPECT_EQ(p.rgbaHex, Hex(rgba));
    PillowPicture b = ReadWithPillow(bmp);
    EXPECT_EQ(b.header, "BMP RGB 5 3");
    EXPECT_EQ(b.rgbaHex, Hex(rgbOpaque));

    // The engine's own readers agree.
    RgbaImage image;
    ASSERT_EQ(image.LoadPngImage(png.c_str(), kNoColourKey), 1);
    EXPECT_EQ(Rgba(image), Rgba(rgba));
    ASSERT_EQ(LoadBmpImage(image, bmp.c_str(), kNoColourKey), 1);
    EXPECT_EQ(Rgba(image), Rgba(rgbOpaque));
}

TEST(ImageWriters, SavedFilesHoldNothingButThePicture) {
    TempDir folder;
    const Bytes bgr(3 * 2 * 3, 0xAB);
    const std::string bmp = folder / "pad.bmp";
    std::FILE* f = std::fopen(bmp.c_str(), "wb");
    ASSERT_EQ(WriteBmp24(f, bgr.data(), 3, 2), 1);
    std::fclose(f);
    const Bytes b = ReadFileBytes(bmp);
    // Three 24-bit pixels are 9 bytes, padded to 12 per row: 54 + 24 = 78 bytes.
    ASSERT_EQ(b.size(), 54u + 12 * 2);  // rows of 9 bytes padded to 12
    EXPECT_EQ(b[2] | (b[3] << 8), 78);
    EXPECT_EQ(b[10], 54);
    EXPECT_EQ(b[14], 40);
    EXPECT_EQ(b[28], 24);
    // Offset 38 is the horizontal resolution in pixels per metre of the 40-byte header.
    EXPECT_EQ(b[38] | (b[39] << 8), 10000);
    for (int row = 0; row < 2; ++row)
        for (int pad = 9; pad < 12; ++pad) EXPECT_EQ(b[54 + row * 12 + pad], 0) << row << " " << pad;

    const Bytes bgra(4 * 4 * 4, 0x11);
    const std::string png = folder / "plain.png";
    ASSERT_EQ(SavePngFile(png.c_str(), bgra.data(), 4, 4), 1);
    std::string types;
    for (const Chunk& c : Chunks(ReadFileBytes(png))) types += c.type + " ";
    EXPECT_EQ(types.find("PLTE"), std::string::npos) << types;
    EXPECT_EQ(types.substr(0, 5), "IHDR ");
    EXPECT_EQ(types.substr(types.size() - 5), "IEND ");
}

TEST(ImageWriters, AFailedWriteIsReportedAsAFailure) {
    // A file-size limit makes the disk "fill up" part of the way through.
    testsupport::ChildResult r = testsupport::RunInChild([] {
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of killing
        // the child.
        std::signal(SIGXFSZ, SIG_IGN);
        TempDir folder;
        rlimit limit{200, 200};
        // Both files are cut off at 200 bytes, long before 64 x 64 pixels are written.
        setrlimit(RLIMIT_FSIZE, &limit);
        Bytes pixels(64 * 64 * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7919 >> 3);
        const int png = SavePngFile((folder / "big.png").c_str(), pixels.data(), 64, 64);
        std::FILE* f = std::fopen((folder / "big.bmp").c_str(), "wb");
        int bmp = WriteBmp24(f, pixels.data(), 64, 64);
        // A failure surfacing only when fclose flushes the buffer also counts as a failed save.
        if (std::fclose(f) != 0) bmp = 0;
        std::printf("png %d bmp %d\n", png, bmp);
        // _Exit skips stdio flushing and destructors, so the line must be flushed by hand or the
        // parent sees no output.
        std::fflush(stdout);
        std::_Exit(0);
    });
    EXPECT_NE(r.out.find("png 0 bmp 0\n"), std::string::npos) << r.out;
    // A folder that does not exist makes the save return 0.
    EXPECT_EQ(SavePngFile("/no/such/folder/x.png", Bytes(16).data(), 2, 2), 0);
}

}  // namespace
