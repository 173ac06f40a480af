// Sound effects through SDL_mixer.
#include "platform/gp2x/sound_output.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

SoundOutput::SoundOutput() {
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 256) != 0) return;
    opened = true;
    Mix_Volume(-1, 128);
    Mix_VolumeMusic(64);
}

void SoundOutput::Close() {
    if (opened) Mix_CloseAudio();
    opened = false;
}

// The mixer's channel table exists only while the device is open: asking it
// about a channel before or after would read freed memory.
bool SoundOutput::IsChannelPlaying(int, int channel) const {
    return opened && channel != -1 && Mix_Playing(channel) != 0;
}

int SoundOutput::StopAll(int) {
    if (opened) Mix_HaltChannel(-1);
    return 1;
}

int SoundSample::Load(SoundOutput& output, const char* fileName, int) {
    Free();
    // Without an audio device nothing can be loaded: the slot stays empty.
    if (!output.opened) return 1;
    if (SDL_RWops* rw = SDL_RWFromFile(fileName, "rb")) chunk_ = Mix_LoadWAV_RW(rw, 1);
    return 1;
}

int SoundSample::Play(int, int volumePercent) {
    if (!chunk_) return -1;
    Mix_VolumeChunk(chunk_, volumePercent * 128 / 100);
    return Mix_PlayChannelTimed(-1, chunk_, 0, -1);
}

void SoundSample::Free() {
    if (chunk_) Mix_FreeChunk(chunk_);
    chunk_ = nullptr;
}
