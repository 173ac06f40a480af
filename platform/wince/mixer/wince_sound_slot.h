// The pocket device's sound slots: `WinCeSoundSlot` holds one sound effect as
// unsigned 8-bit mono samples (128 is silence) with their rate, ready for the
// mixer's effect channels, and `LoadWav` fills a slot from a RIFF WAVE file,
// turning any 8-bit or 16-bit PCM layout into 8-bit mono: a frame's channels
// are averaged (16-bit samples by their high byte, raised by 128).
//
// The file: "RIFF" header (not examined), then chunks of an identifier and a
// 32-bit little-endian size, an odd size followed by one pad byte.  The first
// chunk must be "fmt " (at least 16 bytes: format tag, not examined; channels;
// rate; bytes per second; block alignment; bits per sample); chunks up to
// "data" are skipped.  Refused (load 0): no "fmt " first, a short "fmt ", 0
// channels, rate 0, bits other than 8 and 16, no "data" before the end, a
// "data" chunk larger than what follows it in the file, no whole frame.  A
// failed load leaves the slot as it was.  A successful one replaces the
// samples only after stopping every effect channel that played the old ones.
#pragma once

#include <cstdint>

struct WinCeSoundSlot {
    WinCeSoundSlot() = default;
    WinCeSoundSlot(const WinCeSoundSlot&) = delete;
    WinCeSoundSlot& operator=(const WinCeSoundSlot&) = delete;
    ~WinCeSoundSlot() { ReleaseSoundData(); }

    void SetVolume(std::uint32_t v) { volume = v > 64 ? 64 : v; }
    std::uint32_t GetVolume() const { return volume; }
    void SetLoop(std::uint8_t value) { loop = value; }
    std::uint8_t GetLoop() const { return loop; }
    // Stops the effect channels playing the samples, then frees them when
    // the slot owns them.
    void ReleaseSoundData();

    std::uint8_t* data = nullptr;
    std::uint32_t rate = 0;
    std::uint32_t length = 0;
    std::uint32_t volume = 64;
    std::uint8_t loop = 0;
    std::uint8_t owned = 0;
};

// Fills the slot from the WAVE file (the name resolved against the working
// folder); 1 when it was filled, else 0 with the slot unchanged.
int LoadWav(WinCeSoundSlot& slot, const char* fileName);
void ReleaseSoundData(WinCeSoundSlot& slot);

// The 256 sound slots of the program, made before it starts.
inline constexpr int kWinCeSoundSlots = 256;
