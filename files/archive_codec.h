// ArchiveCodec: packs and unpacks the members of the packed media archive.
//
// Mode 1 frames an LZO1X stream (liblzo2) behind the 32-bit little-endian
// length of the unpacked data; that is the only form the archive reader meets.
// Any other mode is the engine's own LZSS format: groups of one flag byte and
// up to eight items, each a literal byte or a two-byte reference into a
// 2048-byte window.  The packing direction serves the tools that build
// archives.  Unpacking trusts nothing in its input: lengths are capped before
// anything is allocated, and every read and back reference is bounded.
#pragma once

#include <cstdint>
#include <memory>

class ArchiveCodec {
public:
    static constexpr std::int32_t kLzoMode = 1;
    static constexpr int kBuckets = 4096;
    static constexpr int kChainLength = 16;
    static constexpr int kWindow = 2048;
    // No member unpacks to more than this; a longer length is a damaged stream.
    static constexpr std::uint32_t kMaxUnpackedLength = 256u << 20;

    ArchiveCodec() = default;
    ~ArchiveCodec() { Reset(); }
    ArchiveCodec(const ArchiveCodec&) = delete;
    ArchiveCodec& operator=(const ArchiveCodec&) = delete;

    // Releases output; outputLength and ringPos become 0.
    void Reset();
    // Appends one byte to output (growing it a kilobyte at a time) and to ring.
    void PutByte(std::uint8_t byte);
    // Puts the position at the head of the bucket of the byte pair, dropping the
    // oldest of the bucket's entries.
    void InsertHash(std::uint8_t first, std::uint8_t second, std::int32_t position);

    // Unpacks size bytes in the current mode into output: the unpacked length,
    // or 0 when the input is damaged (Failed() tells 0 bytes from a fault).
    std::int32_t Decode(const std::uint8_t* input, std::int32_t size);
    // Packs size bytes in the current mode into output: the packed length, or 0.
    std::int32_t Encode(const std::uint8_t* input, std::int32_t size);

    // True when the last Decode or Encode met damaged input or could not pack.
    bool Failed() const { return failed_; }
    // The bucket heads, newest first (-1 empty); for the packer's tests.
    const std::int32_t* Chain(int bucket) const { return chains_ ? &chains_[bucket * kChainLength] : nullptr; }

    std::uint8_t* output = nullptr;
    std::int32_t outputLength = 0;
    std::uint8_t ring[kWindow] = {};
    std::uint16_t ringPos = 0;
    std::int32_t mode = kLzoMode;

private:
    std::int32_t DecodeLzo(const std::uint8_t* input, std::int32_t size);
    std::int32_t EncodeLzo(const std::uint8_t* input, std::int32_t size);
    std::int32_t DecodeLzss(const std::uint8_t* input, std::int32_t size);
    std::int32_t EncodeLzss(const std::uint8_t* input, std::int32_t size);
    bool Allocate(std::uint32_t bytes);
    void ClearChains();

    // 4096 buckets of 16 positions, made on the first LZSS packing.
    std::unique_ptr<std::int32_t[]> chains_;
    std::uint32_t capacity_ = 0;
    bool failed_ = false;
};
