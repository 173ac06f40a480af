// A four-channel module file in memory (`ModuleData`) and what is read from
// its layout.  The file is the 31-sample format of the Amiga trackers:
//
//   offset            size  field
//   0                 20    song title (not read)
//   20 + 30 (s - 1)   30    sample s = 1..31: name (22), length in words (16
//                           bits, big-endian), finetune (low four bits: 0..7,
//                           8..15 meaning -8..-1), volume (0..64), loop start
//                           and loop length in words (0 or 1: no loop)
//   950               1     song length: positions used in the order list
//   951               1     restart position (127, or not below the length: 0)
//   952               128   order list: a pattern number per position
//   1080              4     format tag (not examined)
//   1084              1024  per pattern: 64 rows of 4 cells of 4 bytes
//   1084 + 1024 n           the samples' signed 8-bit bytes, in sample order
//
// n is the highest pattern named by the first song-length orders, plus 1.
// Nothing in the file is trusted: a file shorter than its header is refused,
// the song length is at most 128, a volume above 64 is 64, and every read of a
// pattern cell or a sample byte past the end of the image reads 0.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kModuleHeaderSize = 1084;
inline constexpr std::size_t kModulePatternSize = 1024;
inline constexpr int kModuleSamples = 31;
inline constexpr int kModuleMaxSongLength = 128;

class ModuleData {
public:
    ModuleData() = default;
    ModuleData(const ModuleData&) = delete;
    ModuleData& operator=(const ModuleData&) = delete;
    // Stops every music channel playing it, then frees owned data.
    ~ModuleData() { Release(); }

    void SetVolume(std::uint32_t v) { volume = v > 64 ? 64 : v; }
    std::uint32_t GetVolume() const { return volume; }
    void SetLoop(std::uint8_t value) { loop = value; }
    std::uint8_t GetLoop() const { return loop; }

    // Stops the music channels that play this module, then frees the image
    // when it is owned; the holder is empty afterwards.
    void Release();

    std::uint8_t* data = nullptr;
    std::size_t size = 0;  // bytes of the image
    std::uint32_t volume = 64;
    std::uint8_t loop = 0;
    std::uint8_t owned = 0;
};

// Reads the whole file (the name resolved against the working folder) into new
// memory owned by the holder, after stopping and releasing what it held; 1, or
// 0 with the holder unchanged when the file cannot be opened, is shorter than
// the header or memory runs out.
int LoadModuleFile(ModuleData& module, const char* fileName);

// One sample's record, as read from the header (volume cut to 64, finetune to
// its low four bits).
struct ModuleSampleRecord {
    std::uint32_t lengthWords = 0;
    std::uint32_t finetune = 0;
    std::uint32_t volume = 0;
    std::uint32_t loopStartWords = 0;
    std::uint32_t loopLengthWords = 0;
};

// The header's fields of an image of at least kModuleHeaderSize bytes.
ModuleSampleRecord ModuleSample(const std::uint8_t* image, int sample);  // 1..31
// The song length, at most 128.
std::uint32_t ModSongLength(const std::uint8_t* image);
// The restart position: the byte, or 0 when it is 127 or not below the length.
std::uint32_t ModRestartPosition(const std::uint8_t* image);
// The pattern at a position of the order list (0..127).
std::uint32_t ModOrder(const std::uint8_t* image, std::uint32_t position);
// The highest pattern number among the first song-length orders + 1 (1 for a
// song of length 0).
std::uint32_t ModPatternCount(const std::uint8_t* image);

// Byte order helpers of the player that nothing calls.
std::uint16_t SwapBytes16(std::uint16_t value);
std::uint32_t SwapBytePairs(std::uint32_t value);
