// The desktop host's audio: one device opened through SDL2_mixer at 22050 Hz,
// 16-bit stereo, which plays the music (media_window.h) and, added after the
// music in the mixer's post-mix step, the sound buffers below.
//
// A sound buffer is the stand-in for a static secondary buffer: PCM data
// (unsigned 8-bit or signed 16-bit samples, one or two channels, its own rate)
// written once through Lock and Unlock, played from its position to its end or
// in a loop, with a volume in hundredths of a decibel (0 full, -10000 silent)
// and a pan (-10000 left only .. 10000 right only).  A duplicate shares the
// data and has a position, volume and pan of its own.  A buffer made without
// controls refuses volume and pan.
//
// The mixing itself is a pure function (MixVoices) that tests call directly;
// the device's thread runs it under the sink's lock.  SDL_AUDIODRIVER=disk with
// SDL_DISKAUDIOFILE writes what the device plays to a file; with the dummy
// driver nothing is heard.
#pragma once

#include <cstdint>
#include <vector>

namespace win32host {

inline constexpr int kDeviceRate = 22050;

// Opens the device; false when there is none (the program runs on, silent).
bool OpenAudioDevice();
void CloseAudioDevice();
bool AudioDeviceOpen();

struct SoundFormat {
    int channels = 1;     // 1 or 2
    int rate = 22050;     // frames per second
    int bits = 16;        // 8 or 16
    int blockAlign = 2;   // bytes per frame: channels x bits / 8
};

// A new buffer of the format and size; -1 when it cannot be made (no device,
// a format other than the one above, a size of 0 or more than 256 MiB).
int CreateSoundBuffer(const SoundFormat& format, std::uint32_t bytes, bool controls);
// A second buffer on the same data; -1 when the buffer does not exist.
int DuplicateSoundBuffer(int buffer);
// Stops it and gives it up; the data goes with its last buffer.
void ReleaseSoundBuffer(int buffer);
// The writable data from the start: the whole buffer as the first region (the
// second is always empty); false for a buffer that does not exist or a count
// larger than the buffer.
bool LockSoundBuffer(int buffer, std::uint32_t bytes, std::uint8_t** first, std::uint32_t* firstBytes,
                     std::uint8_t** second, std::uint32_t* secondBytes);
bool UnlockSoundBuffer(int buffer);
bool PlaySoundBuffer(int buffer, bool looping);
bool StopSoundBuffer(int buffer);
// Moves the play position to a byte offset (cut to the buffer).
bool SetSoundBufferPosition(int buffer, std::uint32_t byteOffset);
// False when the buffer does not exist or was made without controls.
bool SetSoundBufferVolume(int buffer, std::int32_t hundredthsOfDecibel);
bool SetSoundBufferPan(int buffer, std::int32_t pan);
// Whether it plays; false also for a buffer that does not exist.
bool SoundBufferPlaying(int buffer, bool& playing);
// How many buffers exist (tests).
int SoundBufferCount();
// A copy of a buffer's voice as the device mixes it now (tests pull samples
// from it with MixVoices); false when the buffer does not exist.
bool SoundBufferVoice(int buffer, struct MixVoice& voice);

// One voice of the mixing: a buffer's data with its format, its position in
// frames of that format (a fraction between frames is carried), the two gains
// and whether it loops; the mixing moves the position on and clears playing
// when a voice that does not loop reaches its end.
struct MixVoice {
    const std::uint8_t* data = nullptr;
    std::uint32_t bytes = 0;
    SoundFormat format;
    double position = 0.0;
    float leftGain = 1.0f, rightGain = 1.0f;
    bool looping = false;
    bool playing = false;
};
// The gains of a volume and a pan in hundredths of a decibel, each side
// attenuated by the volume and the opposite side of the pan.
void GainsOf(std::int32_t volume, std::int32_t pan, float& left, float& right);
// Adds the playing voices into frames stereo frames of the device's rate (left,
// right interleaved), each sample saturated to 16 bits.
void MixVoices(MixVoice* voices, int count, std::int16_t* out, int frames);

}  // namespace win32host
