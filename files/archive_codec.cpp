// The archive codec: LZO1X framing through liblzo2 and the engine's LZSS format.
#include "files/archive_codec.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

// lzo_init runs exactly once, even when several threads call this first; its result is kept, so a
// failed initialisation makes every later LZO call fail too.
bool LzoReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = lzo_init() == LZO_E_OK; });
    return ready;
}

// Assembles four bytes least significant first: bytes 0x10 0x27 0x00 0x00 give 10000.
std::uint32_t ReadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// LZO1X never gets more than 255 bytes out of one stream byte (a long match
// spends one zero byte per 255 bytes of length); a length beyond that bound
// cannot be honest.
std::uint64_t LzoOutputBound(std::uint32_t streamBytes) {
    // For a 10-byte stream the bound is 10*256 + 4096 = 6656 bytes; the 64-bit product keeps a
    // stream near 4 GiB from wrapping.
    return static_cast<std::uint64_t>(streamBytes) * 256u + 4096u;
}

// Keeps the low six bits of each byte, so there are 4096 buckets of 12 bits: 'A' (0x41) then 'B'
// (0x42) land in (1 << 6) | 2 = 66. Pairs that differ only in their upper bits share a bucket, so
// the packer compares the real bytes before it uses a candidate.
int Bucket(std::uint8_t first, std::uint8_t second) { return ((first & 63) << 6) | (second & 63); }

// LZSS items of one group: the flag byte and up to eight literals or references.
struct LzssGroup {
    // Bit 0x80 >> i is set when item i is a reference.
    std::uint8_t flag = 0;
    int items = 0;
    // Eight two-byte references is the most a group can hold.
    std::uint8_t bytes[16] = {};
    int length = 0;
};

}  // namespace

// Only the output side is cleared; the ring keeps old bytes, but the LZSS decoder never reads
// further back than the current call has written.
void ArchiveCodec::Reset() {
    std::free(output);
    output = nullptr;
    capacity_ = 0;
    outputLength = 0;
    ringPos = 0;
}

// Frees any earlier buffer first. A zero request still gets one byte from malloc, while capacity_
// stays 0 so nothing counts as room.
bool ArchiveCodec::Allocate(std::uint32_t bytes) {
    std::free(output);
    output = static_cast<std::uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes));
    capacity_ = output ? bytes : 0;
    return output != nullptr;
}

// At every kilobyte boundary, and whenever the buffer is full, it is resized to that boundary plus
// 8 bytes: 1032 bytes at length 0, 2056 at length 1024. A failed realloc throws std::bad_alloc and
// leaves the old buffer in output.
void ArchiveCodec::PutByte(std::uint8_t byte) {
    std::uint32_t length = static_cast<std::uint32_t>(outputLength);
    if (length % 1024 == 0 || length >= capacity_) {
        std::uint32_t grown = (length / 1024) * 1024 + 1032;
        void* bigger = std::realloc(output, grown);
        if (!bigger) throw std::bad_alloc();
        output = static_cast<std::uint8_t*>(bigger);
        capacity_ = grown;
    }
    output[length] = byte;
    // The ring gets every byte too, so an LZSS reference can copy bytes that this same reference
    // has just produced.
    ring[ringPos] = byte;
    ringPos = static_cast<std::uint16_t>((ringPos + 1) % kWindow);
    ++outputLength;
}

// Each bucket is 16 slots, newest first; the memmove shifts slots 0 to 14 down by one, so the 16th
// position falls off.
void ArchiveCodec::InsertHash(std::uint8_t first, std::uint8_t second, std::int32_t position) {
    if (!chains_) ClearChains();
    std::int32_t* chain = &chains_[Bucket(first, second) * kChainLength];
    std::memmove(chain + 1, chain, (kChainLength - 1) * sizeof(std::int32_t));
    chain[0] = position;
}

void ArchiveCodec::ClearChains() {
    // -1 marks an empty slot; it is below any window start, so a chain walk stops there.
    if (!chains_) chains_ = std::make_unique<std::int32_t[]>(kBuckets * kChainLength);
    std::fill_n(chains_.get(), kBuckets * kChainLength, -1);
}

// Reset frees the previous call's output, so a pointer into it must not be kept across calls. Any
// mode other than kLzoMode selects LZSS.
std::int32_t ArchiveCodec::Decode(const std::uint8_t* input, std::int32_t size) {
    Reset();
    failed_ = false;
    return mode == kLzoMode ? DecodeLzo(input, size) : DecodeLzss(input, size);
}

std::int32_t ArchiveCodec::Encode(const std::uint8_t* input, std::int32_t size) {
    Reset();
    failed_ = false;
    return mode == kLzoMode ? EncodeLzo(input, size) : EncodeLzss(input, size);
}

// The length header is checked against the fixed cap and against what the stream could expand to
// before anything is allocated.
std::int32_t ArchiveCodec::DecodeLzo(const std::uint8_t* input, std::int32_t size) {
    if (size < 4 || !LzoReady()) {
        failed_ = true;
        return 0;
    }
    std::uint32_t streamBytes = static_cast<std::uint32_t>(size) - 4;
    std::uint32_t length = ReadLe32(input);
    if (length > kMaxUnpackedLength || length > LzoOutputBound(streamBytes) || !Allocate(length)) {
        failed_ = true;
        return 0;
    }
    // produced goes in as the buffer's room and comes back as the bytes written; the safe decoder
    // stops rather than writing past that room.
    lzo_uint produced = length;
    int result = lzo1x_decompress_safe(input + 4, streamBytes, output, &produced, nullptr);
    outputLength = static_cast<std::int32_t>(produced);
    if (result != LZO_E_OK) {
        failed_ = true;
        return 0;
    }
    // A stream that ends early would leave the tail of the member unwritten.
    if (produced != length) failed_ = true;
    return outputLength;
}

std::int32_t ArchiveCodec::EncodeLzo(const std::uint8_t* input, std::int32_t size) {
    if (size < 0 || !LzoReady()) {
        failed_ = true;
        return 0;
    }
    std::uint32_t length = static_cast<std::uint32_t>(size);
    // Room for the header plus liblzo's worst-case growth of incompressible input: for 1000 bytes,
    // 4 + 1000 + 62 + 64 + 3 = 1133.
    std::uint64_t worst = 4u + length + length / 16u + 64u + 3u;
    if (worst > 0x7FFFFFFFu || !Allocate(static_cast<std::uint32_t>(worst))) {
        failed_ = true;
        return 0;
    }
    for (int i = 0; i < 4; ++i) output[i] = static_cast<std::uint8_t>(length >> (8 * i));
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint packed = 0;
    if (lzo1x_1_compress(input, length, output + 4, &packed, work.data()) != LZO_E_OK) {
        failed_ = true;
        return 0;
    }
    outputLength = static_cast<std::int32_t>(4 + packed);
    return outputLength;
}

// Input that runs out before the end marker, or a reference reaching further back than has been
// written, marks the call failed and returns 0.
std::int32_t ArchiveCodec::DecodeLzss(const std::uint8_t* input, std::int32_t size) {
    std::int32_t at = 0;
    auto fail = [this] {
        failed_ = true;
        return 0;
    };
    for (;;) {
        if (at >= size) return fail();
        std::uint8_t flag = input[at++];
        for (int item = 0; item < 8; ++item) {
            // Flag bits are taken from the most significant down, one per item.
            if ((flag & (0x80 >> item)) == 0) {
                if (at >= size) return fail();
                PutByte(input[at++]);
                continue;
            }
            if (at >= size) return fail();
            std::uint8_t b0 = input[at++];
            // The packer's counts are at least 3, so it never writes a reference whose first byte
            // is 0; that value marks the end.
            if (b0 == 0) return outputLength;
            if (at >= size) return fail();
            std::uint8_t b1 = input[at++];
            // b0 = 0x35 and b1 = 0x10 give distance 3*128 + 16 = 400 and count 5 + 2 = 7.
            int distance = (b0 >> 4) * 128 + b1;
            int count = (b0 & 15) + 2;
            // The ring only holds the last 2048 bytes: a distance reaches the
            // byte (distance mod 2048) back, and 2048 back for a multiple of it.
            int reach = ((distance + kWindow - 1) % kWindow) + 1;
            if (reach > outputLength) return fail();
            // Copying one byte at a time through PutByte lets a reference overlap its own output:
            // distance 1 with count 5 repeats the last byte five times.
            for (int k = 0; k < count; ++k) PutByte(ring[(ringPos + 2 * kWindow - distance) % kWindow]);
        }
    }
}

// At each position the packer takes the longest match of up to 17 bytes within the last 2047
// bytes, or else a literal. Input shorter than two bytes gives 0, with no output and no fault.
std::int32_t ArchiveCodec::EncodeLzss(const std::uint8_t* input, std::int32_t size) {
    if (size < 2) return 0;
    ClearChains();

    // The byte after the last one, which the bucket of the last position asks
    // for, counts as 0.
    auto byteAt = [&](std::int32_t i) -> std::uint8_t { return i < size ? input[i] : 0; };
    auto push = [&](std::int32_t p) { InsertHash(input[p], byteAt(p + 1), p); };

    LzssGroup group;
    auto flush = [&] {
        PutByte(group.flag);
        for (int i = 0; i < group.length; ++i) PutByte(group.bytes[i]);
        group = LzssGroup{};
    };
    auto endItem = [&] {
        if (++group.items == 8) flush();
    };

    // The first byte can only be a literal, as nothing precedes it.
    push(0);
    group.bytes[group.length++] = input[0];
    endItem();
    std::int32_t p = 1;
    std::int32_t left = size - 1;
    while (left > 0) {
        // Keeps every distance at most 2047, the most the 11 distance bits (4 in the first byte, 7
        // in the second) can hold.
        const std::int32_t windowStart = p > 2047 ? p - 2047 : 0;
        // 17 is the longest count the 4-bit field can hold: 15 + 2.
        const int limit = left < 17 ? left : 17;
        std::int32_t best = -1;
        int bestLength = 0;
        auto consider = [&](std::int32_t c) {
            int n = 0;
            while (n < limit && input[c + n] == input[p + n]) ++n;
            if (n > bestLength) {
                bestLength = n;
                best = c;
            }
            // A 17-byte match cannot be beaten, so the search stops.
            return n == 17;
        };
        const std::int32_t* chain = &chains_[Bucket(input[p], byteAt(p + 1)) * kChainLength];
        bool done = false;
        int inWindow = 0;
        for (; inWindow < kChainLength && !done; ++inWindow) {
            if (chain[inWindow] < windowStart) break;  // also an empty entry
            done = consider(chain[inWindow]);
        }
        // When all 16 chain entries lay in the window and none reached 17 bytes, the older
        // positions the chain has dropped are tried one by one, down to the window start.
        if (!done && inWindow == kChainLength) {
            for (std::int32_t c = chain[kChainLength - 1] - 1; c >= windowStart && !done; --c) done = consider(c);
        }

        // A match of 2 or fewer costs as many bytes as literals; requiring 3 also keeps the count
        // field at 1 or more, so a reference's first byte is never the end marker 0.
        if (bestLength <= 2) {
            group.bytes[group.length++] = input[p];
            push(p);
            ++p;
            --left;
        } else {
            std::int32_t distance = p - best;
            group.flag = static_cast<std::uint8_t>(group.flag | (0x80 >> group.items));
            // Distance 400 and length 7 give (3 << 4) | 5 = 0x35 and 400 % 128 = 16, which
            // DecodeLzss reads back as 400 and 7.
            group.bytes[group.length++] = static_cast<std::uint8_t>(((distance >> 7) << 4) | (bestLength - 2));
            group.bytes[group.length++] = static_cast<std::uint8_t>(distance % 128);
            // Each covered position is hashed so that later matches can start inside this one.
            for (int k = 0; k < bestLength; ++k) push(p + k);
            p += bestLength;
            left -= bestLength;
        }
        endItem();
    }
    // The end marker is a reference item whose first byte is 0. When the open group has room, the
    // marker takes its next flag bit and the 0 follows the group's bytes; otherwise a new group
    // with flag 0xFF holds only the marker.
    if (group.items > 0) {
        group.flag = static_cast<std::uint8_t>(group.flag | (0x80 >> group.items));
        flush();
        PutByte(0);
    } else {
        PutByte(0xFF);
        PutByte(0);
    }
    return outputLength;
}
