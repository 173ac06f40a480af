// Module images and their header fields (see module_data.h).
#include "platform/wince/mixer/module_data.h"

#include <new>

#include "host/wince/wince_files.h"
#include "platform/wince/mixer/wince_mixer.h"
#include "platform/wince/wince_file.h"

namespace {

// Offsets of the song length, restart byte and order list; every read through them lies inside the
// 1084-byte header that callers must provide.
constexpr std::size_t kSongLengthOffset = 950;
constexpr std::size_t kRestartOffset = 951;
constexpr std::size_t kOrdersOffset = 952;

// Most significant byte first: the bytes 0x01 0x2C give 300.
std::uint32_t BigEndian16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0]) << 8 | p[1]; }

}  // namespace

void ModuleData::Release() {
    // An empty holder returns at once, so a second Release, or destroying an empty holder, stops
    // no channels.
    if (!data) return;
    // Channels are stopped before the memory goes, so the mixing thread cannot read a freed image;
    // the null samples argument matches no effect channel.
    StopChannelsPlaying(nullptr, this);
    // A borrowed image (owned 0) stays with its owner; only the holder's pointer is dropped.
    if (owned) delete[] data;
    data = nullptr;
    size = 0;
    owned = 0;
}

int LoadModuleFile(ModuleData& module, const char* fileName) {
    WinCeFile file;
    if (!file.Open(fileName, WinCeFile::Mode::Read)) return 0;
    // A file shorter than the header is refused before any memory is taken, so later header reads
    // stay in bounds.
    if (file.size < kModuleHeaderSize) return 0;
    std::uint8_t* image = new (std::nothrow) std::uint8_t[file.size];
    if (!image) return 0;
    wce::DWORD got = 0;
    // A failed or short read frees the new image and leaves the holder with its old module.
    if (!wce::ReadFile(file.handle, image, file.size, &got, nullptr) || got != file.size) {
        delete[] image;
        return 0;
    }
    // The old module is released only once the new image is fully read, so every failure above
    // leaves the holder unchanged.
    module.Release();
    module.data = image;
    module.size = file.size;
    module.owned = 1;
    return 1;
}

ModuleSampleRecord ModuleSample(const std::uint8_t* image, int sample) {
    // Records are 30 bytes apart from offset 20: sample 1 at 20, sample 31 at 920.
    const std::uint8_t* r = image + 20 + 30 * (sample - 1);
    ModuleSampleRecord record;
    record.lengthWords = BigEndian16(r + 22);
    record.finetune = r[24] & 0x0F;
    // A volume byte of 70 reads as 64.
    record.volume = r[25] > 64 ? 64 : r[25];
    record.loopStartWords = BigEndian16(r + 26);
    record.loopLengthWords = BigEndian16(r + 28);
    return record;
}

std::uint32_t ModSongLength(const std::uint8_t* image) {
    const std::uint32_t length = image[kSongLengthOffset];
    return length > kModuleMaxSongLength ? kModuleMaxSongLength : length;
}

std::uint32_t ModRestartPosition(const std::uint8_t* image) {
    const std::uint32_t restart = image[kRestartOffset];
    // Tested against the clamped length: restart 5 in a song of length 5 gives 0.
    return restart == 127 || restart >= ModSongLength(image) ? 0 : restart;
}

std::uint32_t ModOrder(const std::uint8_t* image, std::uint32_t position) {
    // The mask keeps the index inside the 128-byte list: position 130 reads order 2.
    return image[kOrdersOffset + (position & 127)];
}

std::uint32_t ModPatternCount(const std::uint8_t* image) {
    const std::uint32_t length = ModSongLength(image);
    std::uint32_t highest = 0;
    for (std::uint32_t i = 0; i < length; ++i)
        if (image[kOrdersOffset + i] > highest) highest = image[kOrdersOffset + i];
    // highest starts at 0, so a song of length 0 still counts one pattern.
    return highest + 1;
}

std::uint16_t SwapBytes16(std::uint16_t value) { return static_cast<std::uint16_t>(value << 8 | value >> 8); }

std::uint32_t SwapBytePairs(std::uint32_t value) {
    // Swaps the two bytes of each 16-bit half: 0x11223344 becomes 0x22114433.
    return (value & 0xFF00FF00u) >> 8 | (value & 0x00FF00FFu) << 8;
}
