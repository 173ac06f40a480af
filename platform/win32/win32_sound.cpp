// Sound effects on the desktop (see win32_sound.h) and the desktop's bodies of
// the sound role.
#include "platform/win32/win32_sound.h"

#include <algorithm>
#include <cstring>

#include "files/file_access.h"
#include "host/win32/audio_sink.h"
#include "platform/platform_roles.h"
#include "runtime/engine_singletons.h"
#include "runtime/numeric_convert.h"

// Start-up makes both; gSoundSlots holds kSoundSlotCount slots made with new[], so
// ReleaseSoundSlots frees it with delete[].
Win32SoundOutput* gSoundOutput = nullptr;
Win32SoundSlot* gSoundSlots = nullptr;

namespace {

// These are the format tags of the fmt chunk: plain PCM, and the extensible form whose real format
// sits in its subformat.
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The subformat GUID of PCM after its first two bytes (which hold the tag).
constexpr std::uint8_t kPcmSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// WAV stores its numbers little-endian, so bytes 0x44 0xAC 0x00 0x00 read as 44100.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The result is false when the seek fails or fewer than n bytes arrive; the offset is narrowed to
// long for fseek.
bool ReadAt(std::FILE* f, std::int64_t offset, void* buffer, std::size_t n) {
    return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(buffer, 1, n, f) == n;
}

}  // namespace

bool ReadWavLayout(std::FILE* f, WavLayout& layout) {
    const std::int64_t size = OpenFileSize(f);
    std::uint8_t riff[12];
    if (size < 12 || !ReadAt(f, 0, riff, sizeof riff)) return false;
    bool haveFormat = false;
    std::int64_t at = 12;
    // Every chunk takes at least its 8-byte header, so the walk ends.
    while (at + 8 <= size) {
        std::uint8_t header[8];
        if (!ReadAt(f, at, header, sizeof header)) return false;
        const std::uint32_t chunkSize = U32(header + 4);
        const std::int64_t body = at + 8;
        const std::int64_t left = size - body;
        // Only the first fmt chunk is read; a later one falls through and is skipped like any
        // other chunk.
        if (std::memcmp(header, "fmt ", 4) == 0 && !haveFormat) {
            std::uint8_t format[40] = {};
            // Fewer than 16 bytes cannot hold the fields read below, and a size past the end of
            // the file fails it. At most 40 bytes are read, which covers the extensible fields.
            if (chunkSize < 16 || static_cast<std::int64_t>(chunkSize) > left) return false;
            const std::size_t take = std::min<std::size_t>(chunkSize, sizeof format);
            if (!ReadAt(f, body, format, take)) return false;
            layout.formatTag = U16(format);
            layout.channels = U16(format + 2);
            layout.samplesPerSecond = U32(format + 4);
            layout.blockAlign = U16(format + 12);
            layout.bitsPerSample = U16(format + 14);
            if (layout.formatTag == kFormatExtensible) {
                // The extension holds the subformat: PCM is the only one taken.
                if (chunkSize < 40 || U16(format + 16) < 22 || U16(format + 24) != kFormatPcm ||
                    std::memcmp(format + 26, kPcmSubformatTail, sizeof kPcmSubformatTail) != 0)
                    return false;
            } else if (layout.formatTag != kFormatPcm) {
                return false;
            }
            // For example, 2 channels at 16 bits need a block align of 4, and 1 channel at 8 bits
            // needs 1.
            if ((layout.bitsPerSample != 8 && layout.bitsPerSample != 16) ||
                (layout.channels != 1 && layout.channels != 2) ||
                layout.blockAlign != layout.channels * layout.bitsPerSample / 8 || layout.samplesPerSecond == 0)
                return false;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            // A data chunk before an accepted fmt chunk, or one longer than the file, fails the
            // file.
            if (!haveFormat || static_cast<std::int64_t>(chunkSize) > left) return false;
            layout.dataOffset = static_cast<std::uint32_t>(body);
            layout.dataBytes = chunkSize;
            return true;
        }
        // An odd size is padded by one byte, so a 7-byte chunk at offset 12 moves the walk to 12 +
        // 8 + 7 + 1 = 28.
        at = body + static_cast<std::int64_t>(chunkSize) + (chunkSize & 1u);
    }
    return false;
}

int Win32SoundOutput::Open(hostcommon::WindowId) {
    device = win32host::OpenAudioDevice();
    return device ? 1 : 0;
}

void Win32SoundOutput::SetWindow(hostcommon::WindowId) {}

// The flag is cleared either way, so the destructor's Close after an explicit one does nothing
// more.
void Win32SoundOutput::Close() {
    if (device) win32host::CloseAudioDevice();
    device = false;
}

int Win32SoundSlot::Load(Win32SoundOutput* out, const char* name, int n) {
    // The old buffers are stopped and rewound only while the old output still has a device, and
    // the first failure ends that pass; every buffer is still released below.
    if (output && output->device && count > 0) {
        for (int i = 0; i < count; ++i) {
            if (!buffers[i]) continue;
            if (!win32host::StopSoundBuffer(buffers[i]) || !win32host::SetSoundBufferPosition(buffers[i], 0)) break;
        }
    }
    for (int& b : buffers) {
        if (b) win32host::ReleaseSoundBuffer(b);
        b = 0;
    }
    current = 0;
    output = out;
    // Counts below 1 become 1 and counts above 4 become 4; without an open device the slot is left
    // empty.
    n = std::clamp(n, 1, kMaxBuffers);
    if (!output || !output->device) {
        count = 0;
        fileName = nullptr;
        return 0;
    }
    count = n;
    fileName = name;
    if (!LoadWavFile()) {
        count = 0;
        fileName = nullptr;
        return 0;
    }
    // Buffers 1 and on share buffer 0's data. A duplicate the host cannot make is stored as 0, and
    // a play that lands on it fails.
    for (int i = 1; i < count; ++i) buffers[i] = std::max(win32host::DuplicateSoundBuffer(buffers[0]), 0);
    return 1;
}

bool Win32SoundSlot::LoadWavFile() {
    if (!fileName) return false;
    std::FILE* f = OpenFileForReading(fileName);
    if (!f) return false;
    WavLayout w;
    if (!ReadWavLayout(f, w)) {
        std::fclose(f);
        return false;
    }
    win32host::SoundFormat format;
    format.channels = w.channels > 1 ? 2 : 1;
    // The rate is capped at the largest int before the conversion.
    format.rate = static_cast<int>(std::min<std::uint32_t>(w.samplesPerSecond, 0x7FFFFFFF));
    format.bits = w.bitsPerSample;
    format.blockAlign = w.blockAlign;
    // The buffer is first asked for with the flag set and, failing that, without it.
    int buffer = win32host::CreateSoundBuffer(format, w.dataBytes, true);
    if (buffer < 0) buffer = win32host::CreateSoundBuffer(format, w.dataBytes, false);
    if (buffer < 0) {
        // The slot cannot be used until it is loaded again.
        output = nullptr;
        std::fclose(f);
        return false;
    }
    buffers[0] = buffer;
    // The samples go in as the file has them, read once.
    bool filled = false;
    std::uint8_t* first = nullptr;
    std::uint8_t* second = nullptr;
    std::uint32_t firstBytes = 0, secondBytes = 0;
    // The lock may hand back two regions, which are filled from the file in order.
    if (std::fseek(f, static_cast<long>(w.dataOffset), SEEK_SET) == 0 &&
        win32host::LockSoundBuffer(buffer, w.dataBytes, &first, &firstBytes, &second, &secondBytes)) {
        filled = (firstBytes == 0 || std::fread(first, 1, firstBytes, f) == firstBytes) &&
                 (secondBytes == 0 || std::fread(second, 1, secondBytes, f) == secondBytes);
        // Unlock runs whenever the lock succeeded, even after a short read; the load counts only
        // if both reads and the unlock succeed.
        filled = win32host::UnlockSoundBuffer(buffer) && filled;
    }
    std::fclose(f);
    return filled;
}

int Win32SoundSlot::PickChannel() {
    // An empty slot, an out-of-range index or a missing buffer gives 0, which Play turns into -1.
    if (count <= 0 || current < 0 || current >= count || !buffers[current]) return 0;
    bool playing = false;
    win32host::SoundBufferPlaying(buffers[current], playing);
    if (playing) {
        // A single buffer that still plays gives 0 rather than cutting itself off.
        if (count == 1) return 0;
        // With 3 buffers and buffer 2 playing, buffer 0 is next, and it is stopped and rewound if
        // it still plays.
        current = (current + 1) % count;
        if (!buffers[current]) return 0;
        bool next = false;
        win32host::SoundBufferPlaying(buffers[current], next);
        if (next) {
            win32host::StopSoundBuffer(buffers[current]);
            win32host::SetSoundBufferPosition(buffers[current], 0);
        }
    }
    return buffers[current];
}

int Win32SoundSlot::Play(int pan, int volumePercent, std::uint32_t flags) {
    if (!output || !output->device || count <= 0 || !buffers[0]) return -1;
    const int buffer = PickChannel();
    if (!buffer) return -1;
    // Percent maps to the host's volume scale: 100 gives 0, 50 gives -5000, and 0 gives -10000.
    win32host::SetSoundBufferVolume(buffer, volumePercent * 100 - 10000);
    win32host::SetSoundBufferPan(buffer, pan);
    if (!win32host::PlaySoundBuffer(buffer, (flags & 1u) != 0)) return -1;
    // The result is the buffer's index, not its handle.
    return current;
}

int Win32SoundSlot::IsPlaying(int buffer) {
    if (buffer < 0 || buffer >= count || !buffers[buffer]) return 0;
    bool playing = false;
    return win32host::SoundBufferPlaying(buffers[buffer], playing) && playing ? 1 : 0;
}

int Win32SoundSlot::Stop() {
    if (count <= 0) return 0;
    for (int i = 0; i < count; ++i) {
        // An empty entry counts as a failure and ends the pass before later buffers are stopped.
        if (!buffers[i] || !win32host::StopSoundBuffer(buffers[i]) || !win32host::SetSoundBufferPosition(buffers[i], 0))
            return 0;
    }
    return 1;
}

void Win32SoundSlot::Free() {
    // Stop's result is ignored, so every buffer is released even when stopping fails.
    Stop();
    for (int& b : buffers) {
        if (b) win32host::ReleaseSoundBuffer(b);
        b = 0;
    }
    current = 0;
    count = 0;
}

// ---- the sound role ----

void SoundSlotLoad(int slot, const char* fileName, int extra) {
    // The extra argument is the buffer count, which Load clamps to 1..4.
    if (gSoundSlots && gSoundOutput) gSoundSlots[slot].Load(gSoundOutput, fileName, extra);
}

int SoundSlotPlay(int slot, double pan, int volumePercent) {
    if (!gSoundSlots) return -1;
    // A pan of -1..1 is scaled to -10000..10000, so 0.25 gives 2500.
    return gSoundSlots[slot].Play(conv::ToInt(pan * 10000.0), volumePercent, 0);
}

bool SoundSlotPlaying(int slot, int channel) {
    if (!gSoundSlots || slot < 0 || slot >= kSoundSlotCount) return false;
    return gSoundSlots[slot].IsPlaying(channel) != 0;
}

void SoundSlotStop(int slot) {
    if (gSoundSlots) gSoundSlots[slot].Stop();
}

bool ReleaseSoundSlots() {
    if (!gSoundSlots) return false;
    delete[] gSoundSlots;  // destroys the slots from the last to the first
    gSoundSlots = nullptr;
    return true;
}

bool ReleaseSoundOutput() {
    if (!gSoundOutput) return false;
    delete gSoundOutput;
    gSoundOutput = nullptr;
    return true;
}
