// Sound slots and the WAVE reader (see wince_sound_slot.h).
#include "platform/wince/mixer/wince_sound_slot.h"

#include <cstring>
#include <memory>
#include <new>

#include "host/wince/wince_files.h"
#include "platform/wince/mixer/wince_mixer.h"
#include "platform/wince/wince_file.h"

namespace {

// The RIFF header is twelve bytes: its identifier, a size and the form type. Decode seeks straight
// past it to the first chunk.
constexpr std::uint64_t kRiffHeaderSize = 12;
// This is the fixed part of a "fmt " chunk that is read here, with channels at byte 2, rate at
// byte 4 and bits per sample at byte 14, all little-endian. A longer "fmt " chunk has its
// remainder skipped.
constexpr std::uint32_t kFormatFields = 16;

// Reads a file front to back, keeping its own offset so that chunk sizes are
// checked in 64 bits against what the file holds.
class ChunkReader {
public:
    // The offset starts at 0 and only moves through SkipTo, Skip and Read. The file must outlive
    // the reader.
    explicit ChunkReader(WinCeFile& file) : file_(file) {}

    // This is what remains between the tracked offset and the file's size, or 0 at or past the
    // end, so the data chunk's size can be compared without wrapping.
    std::uint64_t Left() const { return offset_ < file_.size ? file_.size - offset_ : 0; }

    // An offset beyond the file's size is refused before any seek. The tracked offset changes only
    // when the seek succeeds, and a Seek result of 0 counts as failure.
    bool SkipTo(std::uint64_t offset) {
        if (offset > file_.size) return false;
        if (file_.Seek(static_cast<std::int32_t>(offset), 0) == 0) return false;
        offset_ = offset;
        return true;
    }
    // Skips a chunk's body and, after an odd size, its pad byte.
    bool Skip(std::uint64_t size) { return SkipTo(offset_ + size + (size & 1)); }

    // Up to count bytes; how many came.
    std::uint64_t Read(void* buffer, std::uint64_t count) {
        std::uint64_t total = 0;
        auto* bytes = static_cast<std::uint8_t*>(buffer);
        while (total < count) {
            // Each ReadFile call asks for at most 0x40000000 bytes, so the request fits the 32-bit
            // DWORD count. A request for three times that takes three calls.
            const std::uint64_t ask = count - total < 0x40000000u ? count - total : 0x40000000u;
            wce::DWORD got = 0;
            // A failed call or a zero-byte read ends the loop, so a file shorter than count gives
            // a short total instead of looping.
            if (!wce::ReadFile(file_.handle, bytes + total, static_cast<wce::DWORD>(ask), &got, nullptr) || got == 0)
                break;
            total += got;
        }
        // The offset advances by what actually came, which keeps Left correct after a short read.
        offset_ += total;
        return total;
    }
    bool ReadExactly(void* buffer, std::uint64_t count) { return Read(buffer, count) == count; }

    // A chunk header: its identifier and size.
    bool ReadChunk(char id[4], std::uint32_t& size) {
        // The eight header bytes are four identifier bytes followed by the size, least significant
        // byte first.
        std::uint8_t h[8];
        if (!ReadExactly(h, 8)) return false;
        std::memcpy(id, h, 4);
        size = Little32(h + 4);
        return true;
    }

    // Both helpers assemble the value byte by byte, so the host's byte order does not matter.
    static std::uint32_t Little16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | p[1] << 8); }
    static std::uint32_t Little32(const std::uint8_t* p) {
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }

private:
    WinCeFile& file_;
    std::uint64_t offset_ = 0;
};

// length counts frames, and each frame becomes one unsigned 8-bit mono sample.
struct Decoded {
    std::unique_ptr<std::uint8_t[]> samples;
    std::uint32_t rate = 0;
    std::uint32_t length = 0;
};

bool Decode(WinCeFile& file, Decoded& out) {
    ChunkReader reader(file);
    if (!reader.SkipTo(kRiffHeaderSize)) return false;
    char id[4];
    std::uint32_t size = 0;
    if (!reader.ReadChunk(id, size) || std::memcmp(id, "fmt ", 4) != 0 || size < kFormatFields) return false;
    std::uint8_t fmt[kFormatFields];
    if (!reader.ReadExactly(fmt, kFormatFields)) return false;
    const std::uint32_t channels = ChunkReader::Little16(fmt + 2);
    const std::uint32_t rate = ChunkReader::Little32(fmt + 4);
    const std::uint32_t bits = ChunkReader::Little16(fmt + 14);
    // Only 8 or 16 bits pass, so bytesPerSample below is 1 or 2 and frameSize is never 0.
    if (channels == 0 || rate == 0 || (bits != 8 && bits != 16)) return false;
    // The size is widened to 64 bits before Skip adds the pad byte, so a size near 2^32 cannot
    // wrap.
    if (!reader.Skip(std::uint64_t{size} - kFormatFields)) return false;

    // Chunks between "fmt " and "data" are skipped along with their pad bytes. Reaching the end of
    // the file first makes ReadChunk fail.
    for (;;) {
        if (!reader.ReadChunk(id, size)) return false;
        if (std::memcmp(id, "data", 4) == 0) break;
        if (!reader.Skip(size)) return false;
    }
    // The data chunk may not claim more than the file holds.
    if (size > reader.Left()) return false;
    const std::uint64_t bytesPerSample = bits / 8;
    const std::uint64_t frameSize = std::uint64_t{channels} * bytesPerSample;
    // For example, two channels at 16 bits give a frameSize of 4, so a 10-byte data chunk holds 2
    // whole frames and its last 2 bytes are ignored.
    const std::uint64_t frames = size / frameSize;
    if (frames == 0) return false;

    // One output byte is allocated per frame. With nothrow, a failed allocation refuses the file
    // instead of throwing.
    std::unique_ptr<std::uint8_t[]> samples(new (std::nothrow) std::uint8_t[frames]);
    if (!samples) return false;
    std::uint64_t got = 0;
    // 8-bit mono is already the slot's layout, so it is read straight into the samples.
    if (channels == 1 && bits == 8) {
        got = reader.Read(samples.get(), frames);
    } else {
        std::unique_ptr<std::uint8_t[]> raw(new (std::nothrow) std::uint8_t[frames * frameSize]);
        if (!raw) return false;
        // The byte count is divided down to whole frames, so a short read drops any trailing
        // partial frame.
        got = reader.Read(raw.get(), frames * frameSize) / frameSize;
        for (std::uint64_t f = 0; f < got; ++f) {
            const std::uint8_t* frame = raw.get() + f * frameSize;
            // The sum holds at most 65535 channels times 255, which fits in 32 bits.
            std::uint32_t sum = 0;
            for (std::uint32_t c = 0; c < channels; ++c) {
                if (bits == 8)
                    sum += frame[c];
                else  // the high byte, taken as signed and raised by 128
                    sum += static_cast<std::uint32_t>(static_cast<std::int8_t>(frame[2 * c + 1]) + 128);
            }
            // The average truncates, so 8-bit stereo values 100 and 101 give 100.
            samples[f] = static_cast<std::uint8_t>(sum / channels);
        }
    }
    // A short read keeps the whole frames that came.
    if (got == 0) return false;
    // out changes only on success, which lets LoadWav leave the slot untouched after a failure.
    out.samples = std::move(samples);
    out.rate = rate;
    // got is at most size, a 32-bit value, so this cast keeps it whole.
    out.length = static_cast<std::uint32_t>(got);
    return true;
}

}  // namespace

void WinCeSoundSlot::ReleaseSoundData() {
    if (!data) return;
    StopChannelsPlaying(data, nullptr);
    // A slot that does not own its samples only drops the pointer, and never deletes them.
    if (owned) delete[] data;
    data = nullptr;
    owned = 0;
}

void ReleaseSoundData(WinCeSoundSlot& slot) { slot.ReleaseSoundData(); }

int LoadWav(WinCeSoundSlot& slot, const char* fileName) {
    Decoded decoded;
    {
        // The file's scope ends before the slot is touched, so a failed open or decode returns
        // with the slot unchanged.
        WinCeFile file;
        if (!file.Open(fileName, WinCeFile::Mode::Read)) return 0;
        if (!Decode(file, decoded)) return 0;
    }
    // The old samples go only once no channel plays them.
    slot.ReleaseSoundData();
    // Ownership passes from the unique_ptr to the raw pointer. Setting owned to 1 makes
    // ReleaseSoundData delete[] it later, which matches the new[] in Decode.
    slot.data = decoded.samples.release();
    slot.rate = decoded.rate;
    slot.length = decoded.length;
    slot.owned = 1;
    return 1;
}
