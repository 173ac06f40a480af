// The pocket device's sound output: `WinCeMixer`, the engine's own mixer on the
// device's wave-out output.  It owns the output device, a ring of five output
// buffers, a mixing thread that refills each buffer as the device hands it
// back, two music channels (0 and 1, `ModChannel`, the module player) and eight
// effect channels (2..9, `SFXChannel`, the sound slots' samples), and a master
// volume.  Output is unsigned 8-bit, mono or stereo (left, then right).
//
// Rates: 11025, 22050 and 44100 Hz run as asked, any other at 22050; a buffer
// holds about 27 ms (298, 588 or 1176 frames), so the ring queues about 133 ms.
// Each buffer is first queued with only 8 bytes of silence; the device hands it
// back at once and from then on the thread mixes and queues it at full length.
//
// Threads: the program's main thread makes every call here; the mixing thread
// (MixerThread) waits on the device's completion messages in its own queue and
// mixes under the mixer lock (a critical section), which every channel change
// of the main thread, the volume changes and the playing tests take as well.
// Sample data and module images belong to their holders: a sound slot or a
// module that loads anew or is released first stops the channels playing its
// old data (StopChannelsPlaying), so the thread never reads freed memory.
//
// A mixer can also be opened without an output (OpenOffline): then nothing
// mixes by itself, and the caller runs MixBuffer (tests, benchmarks).
#pragma once

#include <cstdint>

#include "host/wince/wince_threads.h"
#include "host/wince/wince_wave_out.h"
#include "platform/wince/mixer/channel.h"
#include "platform/wince/mixer/mod_channel.h"

struct WinCeSoundSlot;

inline constexpr std::uint32_t kNoMixerChannel = 0xFFFF;

class WinCeMixer {
public:
    static constexpr int kBuffers = 5;
    static constexpr int kMusicChannels = 2;
    static constexpr int kEffectChannels = 8;
    static constexpr std::uint32_t kPrimingBytes = 8;

    WinCeMixer();
    ~WinCeMixer();
    WinCeMixer(const WinCeMixer&) = delete;
    WinCeMixer& operator=(const WinCeMixer&) = delete;

    // 1 when the output runs; 0 when already open, or when the buffer, the
    // thread, the events or every device fail (everything made is released).
    int MixerOpen(std::uint32_t rate, std::uint8_t stereo);
    // Open with the rate's buffers and tables but no thread and no device.
    int OpenOffline(std::uint32_t rate, std::uint8_t stereo);
    // Stops the thread (resuming a paused output first), closes the device,
    // frees the buffer; 1, also when not open.
    int MixerClose();
    bool IsOpen() const { return opened != 0; }

    // Mixes one output buffer into the current buffer.  The caller holds the
    // lock, or no thread runs (an offline mixer).
    void MixBuffer();

    // 0..1: that music channel; 2..9: effect channel n - 2; else null.
    Channel* GetChannel(std::uint32_t n);
    static constexpr std::uint32_t MusicChannelCount() { return kMusicChannels; }
    static constexpr std::uint32_t EffectChannelCount() { return kEffectChannels; }
    std::uint32_t CountPlayingMusic();
    std::uint32_t CountPlayingEffects();

    // Starts the slot on the first free effect channel: its number 2..9, or
    // 0xFFFF (closed, an empty slot, no free channel).
    std::uint32_t PlaySample(const WinCeSoundSlot& slot);
    void StopSample(std::uint32_t channel);
    bool IsSamplePlaying(std::uint32_t channel);
    // Effect channels 2..7 only; 8 and 9 are not touched.
    void PauseEffects();
    void ResumeEffects();
    void PauseMusic();
    void ResumeMusic();
    // Pauses the device and suspends the thread, or resumes both.
    void PauseOutput();
    void ResumeOutput();
    void SetMasterVolume(std::uint32_t v);
    std::uint32_t GetMasterVolume() const { return masterVolume; }

    // Bytes of one output buffer (one per frame and channel).
    std::uint32_t BytesPerBuffer() const { return samplesPerBuffer << stereoShift; }

    // The lock around channel changes: the critical section while open.
    void Lock();
    void Unlock();

    // The thread's entry: 0 when told to stop, -1 (as a DWORD) for no mixer.
    static wce::DWORD MixerThread(void* mixer);

    // ---- state ----
    wce::HWAVEOUT device = 0;
    wce::WAVEFORMATEX format{};
    wce::WAVEHDR headers[kBuffers]{};
    wce::HANDLE thread = 0;
    wce::DWORD threadId = 0;
    wce::CRITICAL_SECTION lock{};
    wce::HANDLE stopEvent = 0;
    wce::HANDLE doneEvent = 0;
    std::uint8_t opened = 0;
    std::uint32_t outputRate = 22050;
    ModChannel music[kMusicChannels];
    SFXChannel effects[kEffectChannels];
    const std::uint16_t* stepTable = nullptr;
    std::uint8_t* mixBuffer = nullptr;
    std::uint32_t samplesPerBuffer = 0;
    std::uint32_t mixBufferSize = 0;
    std::uint8_t* currentBuffer = nullptr;
    std::uint32_t stereoShift = 0;
    std::uint32_t masterVolume = 64;
    bool outputPaused = false;
    bool offline = false;

private:
    // Steps 1 to 3 of an open: rate, tables, volume and the silent buffer.
    bool PrepareOpen(std::uint32_t rate, std::uint8_t stereo);
    // Releases what an open made, in reverse.
    void ReleaseOpen();
};

// Stops, in every mixer, the effect channels that play these samples and the
// music channels that play this module (either may be null).
void StopChannelsPlaying(const std::uint8_t* samples, const ModuleData* module);
