// Sound effects through SDL_mixer.
#include "platform/gp2x/sound_output.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include "files/file_names.h"
#include "platform/platform_roles.h"
#include "runtime/numeric_convert.h"
#include "runtime/sound_commands.h"

_Mix_Music* gMusic = nullptr;

namespace {
bool AudioOpen() { return gSoundOutput && gSoundOutput->opened && gSoundSlots; }
}  // namespace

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

// ---- the sound role ----

void SoundSlotLoad(int slot, const char* fileName, int extra) {
    if (AudioOpen()) gSoundSlots[slot].Load(*gSoundOutput, fileName, extra);
}

int SoundSlotPlay(int slot, double pan, int volumePercent) {
    if (!gSoundSlots) return -1;
    return gSoundSlots[slot].Play(conv::ToInt(pan * 255.0), volumePercent);
}

// The channel alone names the sound: the mixer plays any slot on any channel.
bool SoundSlotPlaying(int, int channel) { return gSoundOutput && gSoundOutput->IsChannelPlaying(0, channel); }

void SoundSlotStop(int slot) {
    if (gSoundOutput) gSoundOutput->StopAll(slot);
}

void MusicOpenAndPlay(const char* fileName) {
    BasicString found;
    if (!AudioOpen()) {
        SDL_SetError("the audio device is not open");
    } else if (GetNoCaseName4Input(fileName, found)) {
        gMusic = Mix_LoadMUS(found.CStr());
    }
    if (gMusic) {
        Mix_PlayMusic(gMusic, -1);
        Mix_VolumeMusic(128);
    } else {
        LogLine("PLAYMUSIC:");
        LogLine(SDL_GetError());
    }
}

void MusicHalt() {
    if (gMusic) Mix_FreeMusic(gMusic);
    gMusic = nullptr;
}

void MusicSetLevel(BasicNumber volume) { Mix_VolumeMusic(conv::ToInt(static_cast<double>(volume) * 128.0)); }

// The sound library loops the music by itself.
void RunMusicCheck() {}

int RunMovie() {
    LogLine("PLAYMOVIE + LOOPMOVIE only on Win32");
    return 0;
}

void CmdPlayMovie(BasicString) { RunMovie(); }
void CmdLoopMovie(BasicString) { RunMovie(); }
