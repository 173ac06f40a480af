/*
 * Checks the archive codec in its two modes and its match-finding helpers. In LZO mode a packed
 * member is a four-byte little-endian unpacked length followed by the library stream. These tests
 * compare it byte for byte with the packer's StoreMember and damage the length and the body. Mode
 * 0 is an LZSS format, tested against hand-written streams, round trips and malformed or truncated
 * input. The last test covers the hash buckets and Reset. Every case uses a fresh ArchiveCodec.
 */
#include "files/archive_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/archive_packer.h"

namespace {

using testsupport::Bytes;
using testsupport::BytesOf;
using testsupport::StoreMember;

// A null output gives empty bytes whatever outputLength says.
Bytes Output(const ArchiveCodec& codec) {
    return codec.output ? Bytes(codec.output, codec.output + codec.outputLength) : Bytes();
}

using testsupport::RandomBytes;

// Text-like data with many repeats at all distances.
Bytes Repetitive(std::size_t n, unsigned seed) {
    // The fixed seed makes each call with the same arguments return the same bytes.
    std::mt19937 rng(seed);
    const std::string words[] = {"block ", "row ", "score ", "NEXT ", "piece", "\r\n", "GAMEOVER "};
    Bytes b;
    while (b.size() < n) {
        const std::string& w = words[rng() % 7];
        b.insert(b.end(), w.begin(), w.end());
    }
    // Trims the last word so the result is exactly n bytes.
    b.resize(n);
    return b;
}

// Covers 1-, 2- and 3-byte inputs, a run of zeros, and repetitive and random data both below and
// above 65536 bytes.
std::vector<Bytes> SampleInputs() {
    return {BytesOf("AB"), BytesOf("ABC"), Bytes(1, 7), Bytes(5000, 0), Repetitive(3000, 1),
            RandomBytes(4096, 2), Repetitive(70000, 3), RandomBytes(70000, 4)};
}

TEST(ArchiveCodecLzo, PackingFramesTheLibraryStreamAndUnpackingRestoresIt) {
    for (const Bytes& input : SampleInputs()) {
        ArchiveCodec codec;
        codec.mode = ArchiveCodec::kLzoMode;
        // Encode returns the packed size, which must match the bytes actually in the output.
        std::int32_t packed = codec.Encode(input.data(), static_cast<std::int32_t>(input.size()));
        Bytes stored = Output(codec);
        ASSERT_EQ(packed, static_cast<std::int32_t>(stored.size()));
        // The frame is the unpacked length and LZO1X-1's own stream.
        EXPECT_EQ(stored, StoreMember(input));

        EXPECT_EQ(codec.Decode(stored.data(), packed), static_cast<std::int32_t>(input.size()));
        EXPECT_FALSE(codec.Failed());
        EXPECT_EQ(Output(codec), input);
    }
}

TEST(ArchiveCodecLzo, AnEmptyMemberUnpacksToNothing) {
    // A zero length header must decode to nothing without failing. Failure also returns 0, so only
    // Failed tells the two apart.
    Bytes stored = StoreMember({});
    ArchiveCodec codec;
    EXPECT_EQ(codec.Decode(stored.data(), static_cast<std::int32_t>(stored.size())), 0);
    EXPECT_FALSE(codec.Failed());
    EXPECT_EQ(codec.outputLength, 0);
}

TEST(ArchiveCodecLzo, DamagedStreamsFail) {
    const Bytes input = Repetitive(20000, 5);
    const Bytes stored = StoreMember(input);

    // Cut short: the bytes decoded before the fault are kept, the answer is 0.
    ArchiveCodec codec;
    // Half the stream: Decode answers 0 and reports failure, but the output keeps a correct prefix
    // of the input.
    EXPECT_EQ(codec.Decode(stored.data(), static_cast<std::int32_t>(stored.size() / 2)), 0);
    EXPECT_TRUE(codec.Failed());
    EXPECT_GT(codec.outputLength, 0);
    EXPECT_EQ(Output(codec), Bytes(input.begin(), input.begin() + codec.outputLength));

    struct Case {
        const char* what;
        std::uint32_t length;  // written over the stored length
        std::size_t keep;      // stored bytes handed in
    };
    const Case cases[] = {
        {"length far beyond what the stream can hold", 0xFFFFFFFFu, stored.size()},
        {"length beyond the cap", ArchiveCodec::kMaxUnpackedLength + 1, stored.size()},
        {"length shorter than the data", static_cast<std::uint32_t>(input.size() - 1), stored.size()},
        {"length longer than the data", static_cast<std::uint32_t>(input.size() + 1), stored.size()},
        {"no room for the length", static_cast<std::uint32_t>(input.size()), 3},
    };
    for (const Case& c : cases) {
        Bytes damaged = stored;
        // Writes c.length little-endian over the header. For the last case only three bytes are
        // passed, so the header itself is incomplete.
        for (int i = 0; i < 4; ++i) damaged[i] = static_cast<std::uint8_t>(c.length >> (8 * i));
        ArchiveCodec d;
        d.Decode(damaged.data(), static_cast<std::int32_t>(c.keep));
        EXPECT_TRUE(d.Failed()) << c.what;
    }

    // An impossible length is refused before anything is allocated.
    Bytes huge = stored;
    // A header of 0xFFFFFFFF must leave output null.
    for (int i = 0; i < 4; ++i) huge[i] = 0xFF;
    ArchiveCodec refused;
    EXPECT_EQ(refused.Decode(huge.data(), static_cast<std::int32_t>(huge.size())), 0);
    EXPECT_EQ(refused.output, nullptr);

    // Flipped bytes anywhere in the stream never read or write out of bounds.
    std::mt19937 rng(9);
    for (int round = 0; round < 200; ++round) {
        Bytes flipped = stored;
        // The offset starts at 4, so the header is untouched. XOR with 1 to 255 always changes the
        // byte. When a flip goes undetected, only the length is checked, not the content.
        flipped[4 + rng() % (flipped.size() - 4)] ^= static_cast<std::uint8_t>(1 + rng() % 255);
        ArchiveCodec f;
        f.Decode(flipped.data(), static_cast<std::int32_t>(flipped.size()));
        if (!f.Failed()) {
            EXPECT_EQ(f.outputLength, static_cast<std::int32_t>(input.size()));
        }
    }
}

Bytes PackLzss(const Bytes& input) {
    ArchiveCodec codec;
    // Mode 0 selects the LZSS format.
    codec.mode = 0;
    codec.Encode(input.data(), static_cast<std::int32_t>(input.size()));
    return Output(codec);
}

Bytes UnpackLzss(const Bytes& packed, bool* failed = nullptr) {
    ArchiveCodec codec;
    codec.mode = 0;
    codec.Decode(packed.data(), static_cast<std::int32_t>(packed.size()));
    if (failed) *failed = codec.Failed();
    return Output(codec);
}

TEST(ArchiveCodecLzss, KnownStreams) {
    // Exact expected bytes pin the format, so an encoder change that still round-trips but alters
    // its output fails here.
    EXPECT_EQ(PackLzss(BytesOf("AB")), (Bytes{0x20, 'A', 'B', 0x00}));
    EXPECT_EQ(UnpackLzss(Bytes{0x20, 'A', 'B', 0x00}), BytesOf("AB"));
    // Eight literals fill a group; the end takes a group of its own.
    EXPECT_EQ(PackLzss(BytesOf("abcdefgh")), (Bytes{0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xFF, 0x00}));
    // A reference one byte back repeats it.
    EXPECT_EQ(UnpackLzss(Bytes{0x60, 'X', 0x0F, 0x01, 0x00}), Bytes(18, 'X'));
    // Packing 18 copies of X must give back the same stream the line above unpacks, so encoder and
    // decoder agree on the one-literal-plus-reference form.
    EXPECT_EQ(PackLzss(Bytes(18, 'X')), (Bytes{0x60, 'X', 0x0F, 0x01, 0x00}));
    // Too short to pack.
    EXPECT_EQ(PackLzss(Bytes{1}), Bytes());
}

TEST(ArchiveCodecLzss, RoundTrips) {
    for (const Bytes& input : SampleInputs()) {
        // Inputs under 2 bytes are skipped, since a one-byte input packs to nothing.
        if (input.size() < 2) continue;
        Bytes packed = PackLzss(input);
        bool failed = true;
        EXPECT_EQ(UnpackLzss(packed, &failed), input) << input.size();
        EXPECT_FALSE(failed);
    }
    // Repeats within the window pack smaller.
    Bytes text = Repetitive(20000, 6);
    // The packed text must come out under half its size.
    EXPECT_LT(PackLzss(text).size(), text.size() / 2);
}

TEST(ArchiveCodecLzss, DecodingIsBoundedByItsInputAndOutput) {
    struct Case {
        const char* what;
        Bytes stream;
    };
    // Each stream must set Failed: missing data, a missing end, a reference outside the output so
    // far, and distance 0.
    const Case cases[] = {
        {"empty", {}},
        {"no end reference", {0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}},
        {"reference cut after its first byte", {0x40, 'a', 0x11}},
        {"literal missing", {0x00, 'a'}},
        {"reference before the start", {0x80, 0x01, 0x05}},
        {"reference one past the output", {0x40, 'a', 0x01, 0x02, 0x00}},
        {"distance 0 reaches a full window back", {0x40, 'a', 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        bool failed = false;
        UnpackLzss(c.stream, &failed);
        EXPECT_TRUE(failed) << c.what;
    }
    // Every cut of a good stream fails cleanly.
    Bytes packed = PackLzss(Repetitive(5000, 7));
    // Every proper prefix, from empty to one byte short, must be reported as failed.
    for (std::size_t n = 0; n + 1 < packed.size(); ++n) {
        bool failed = false;
        UnpackLzss(Bytes(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(n)), &failed);
        EXPECT_TRUE(failed) << n;
    }
}

TEST(ArchiveCodec, BucketsKeepTheSixteenNewestPositions) {
    ArchiveCodec codec;
    // Twenty positions share one byte pair. The bucket index joins the low six bits of each byte,
    // so 'a','b' gives 33 x 64 + 34.
    for (int i = 0; i < 20; ++i) codec.InsertHash('a', 'b', i);
    const std::int32_t* chain = codec.Chain((('a' & 63) << 6) | ('b' & 63));
    ASSERT_NE(chain, nullptr);
    // Newest first: 19 down to 4; positions 0 to 3 have been pushed out.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(chain[i], 19 - i);
    // A bucket never inserted into reads -1.
    EXPECT_EQ(codec.Chain(0)[0], -1);

    // Reset releases the output and keeps the mode.
    codec.mode = 0;
    // PutByte creates an output buffer, so Reset has something to release.
    codec.PutByte(1);
    codec.Reset();
    EXPECT_EQ(codec.output, nullptr);
    EXPECT_EQ(codec.outputLength, 0);
    EXPECT_EQ(codec.ringPos, 0);
    EXPECT_EQ(codec.mode, 0);
}

}  // namespace
