// Sound effects on the desktop: Win32SoundOutput owns the audio device
// (host/win32/audio_sink.h, standing in for the desktop's sound device, set to
// 22050 Hz 16-bit stereo), and each Win32SoundSlot holds one WAV file as up to
// four static buffers on the same data, so an effect can sound up to four times
// at once.  The engine's table has 256 slots; the commands use 0..127.
//
// A WAV file is read by walking its chunks by their sizes (each padded to an
// even length): the "fmt " chunk gives the format and the first "data" chunk
// after it the samples; other chunks are skipped.  Only PCM is taken (format
// tag 1, or the extensible tag with the PCM subformat), 8 or 16 bits, one or
// two channels, with a block align of channels x bits / 8; every size is
// checked against the bytes the file holds before anything is made.  A file
// that fails any of this loads nothing.
#pragma once

#include <cstdint>
#include <cstdio>

#include "host/common/message_queue.h"

class Win32SoundOutput {
public:
    Win32SoundOutput() = default;
    ~Win32SoundOutput() { Close(); }
    Win32SoundOutput(const Win32SoundOutput&) = delete;
    Win32SoundOutput& operator=(const Win32SoundOutput&) = delete;

    // 1 with the device open, 0 when there is none.
    int Open(hostcommon::WindowId window);
    // The new main window of the device (nothing without a device).
    void SetWindow(hostcommon::WindowId window);
    void Close();

    bool device = false;
};

// What LoadWavFile found in a file: the format and where the samples are.
struct WavLayout {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t dataOffset = 0;
    std::uint32_t dataBytes = 0;
};

// Reads a WAV file's chunks (see above); false when the file is not one this
// program plays.
bool ReadWavLayout(std::FILE* file, WavLayout& layout);

class Win32SoundSlot {
public:
    static constexpr int kMaxBuffers = 4;

    Win32SoundSlot() = default;
    ~Win32SoundSlot() { Free(); }
    Win32SoundSlot(const Win32SoundSlot&) = delete;
    Win32SoundSlot& operator=(const Win32SoundSlot&) = delete;

    // Loads the file into count buffers (1..4; fewer or more are cut); 1
    // loaded, 0 not (the slot is then empty).
    int Load(Win32SoundOutput* output, const char* fileName, int count);
    // Plays once (flags 1: in a loop) with pan -10000..10000 and a volume in
    // percent: the buffer that plays, or -1.  A slot of one buffer that still
    // plays does not start again; with more, the next buffer plays, restarted
    // from its start when it still plays.
    int Play(int pan, int volumePercent, std::uint32_t flags);
    int IsPlaying(int buffer);
    // Every buffer stopped and rewound: 1, or 0 on the first failure and for
    // an empty slot.
    int Stop();
    void Free();

    std::int32_t count = 0;
    std::int32_t current = 0;
    const char* fileName = nullptr;
    Win32SoundOutput* output = nullptr;
    int buffers[kMaxBuffers] = {};  // 0 = none; buffer 0 holds the data

private:
    bool LoadWavFile();
    int PickChannel();
};

// The desktop's sound output and its 256 slots (made by start-up, released by
// program end).
extern Win32SoundOutput* gSoundOutput;
extern Win32SoundSlot* gSoundSlots;
