// Sound output of the handheld: SDL_mixer opens the audio device, and each
// SoundSample slot holds one loaded sound effect that plays on any free mixing
// channel.  A device that cannot be opened is not reported; the program runs on,
// silent: nothing loads, every play answers -1 and no music plays.  The
// handheld's bodies of the sound role (platform/platform_roles.h) are here.
#pragma once

#include <cstdint>

struct Mix_Chunk;
struct _Mix_Music;

class SoundOutput {
public:
    SoundOutput();  // opens the audio device
    void Close();
    bool IsChannelPlaying(int slot, int channel) const;
    int StopAll(int slot);

    std::uint32_t word = 0;
    bool opened = false;
};

class SoundSample {
public:
    SoundSample() = default;
    SoundSample(const SoundSample&) = delete;
    SoundSample& operator=(const SoundSample&) = delete;
    ~SoundSample() { Free(); }

    int Load(SoundOutput& output, const char* fileName, int extra);
    int Play(int pan, int volumePercent);
    void Free();
    bool Loaded() const { return chunk_ != nullptr; }

private:
    Mix_Chunk* chunk_ = nullptr;
};

// The handheld's sound output and its 256 slots (kSoundSlotCount): made by
// start-up, released by program end.
extern SoundOutput* gSoundOutput;
extern SoundSample* gSoundSlots;
// The music that plays: one piece at a time, looping by itself.
extern _Mix_Music* gMusic;

// The handheld plays no movies: says so in the log and answers 0.
int RunMovie();
