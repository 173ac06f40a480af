// Sound and music commands over SDL_mixer.
//
// Slot numbers below 0 lie outside the slot table: loading into one does
// nothing and playing one answers -1.  When the audio device could not be
// opened, nothing is loaded, so every play answers -1 and no music plays: the
// program runs on, silent.
#include "runtime/sound_commands.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <algorithm>
#include <cstdlib>

#include "files/file_names.h"
#include "files/media_archive.h"
#include "platform/gp2x/sound_output.h"
#include "runtime/engine_log.h"
#include "runtime/engine_singletons.h"
#include "runtime/numeric_convert.h"

std::uint8_t gSoundOptionFlag = 1;

namespace {

constexpr int kCommandSlots = 128;
constexpr int kHighestSlot = kCommandSlots - 1;
constexpr int kMusicNameRoom = 1024;

BasicString* g_musicName = nullptr;

bool AudioOpen() { return gSoundOutput && gSoundOutput->opened && gSoundSlots; }

}  // namespace

BasicNumber CmdLoadSound(BasicString fileName, BasicNumber slot, BasicNumber extra) {
    if (DataArchive) ResolveMediaFile(DataArchive, fileName, fileName);
    int s = std::min(conv::ToInt(slot), kHighestSlot);
    if (s < 0 || !AudioOpen()) return 1;
    gSoundSlots[s].Load(*gSoundOutput, fileName.CStr(), conv::ToInt(extra));
    return 1;
}

BasicNumber CmdPlaySound(BasicNumber slot, BasicNumber pan, BasicNumber volume) {
    int s = conv::ToInt(slot);
    if (s < 0 || !gSoundSlots) return -1;
    double pn = static_cast<double>(pan);
    int p = conv::ToInt(pn >= 1.0 ? 255.0 : pn >= -1.0 ? pn * 255.0 : -255.0);
    double v = static_cast<double>(volume) * 100.0;
    int percent = v >= 100.0 ? 100 : v < 0.0 ? 0 : conv::ToInt(v);
    int channel = gSoundSlots[std::min(s, kHighestSlot)].Play(p, percent);
    if (channel < 0) return channel;
    BasicNumber slotPart = s < kCommandSlots ? slot : BasicNumber(kHighestSlot);
    return static_cast<BasicNumber>(channel) + 256 * slotPart;
}

BasicNumber CmdIsSoundPlaying(BasicNumber soundId) {
    if (soundId < 0 || !gSoundOutput) return 0;
    int channel = conv::ToInt(soundId) & 0xFF;
    return gSoundOutput->IsChannelPlaying(0, channel) ? 1 : 0;
}

void CmdStopAllSounds() {
    if (!gSoundOutput) return;
    for (int slot = 0; slot < kCommandSlots; ++slot) gSoundOutput->StopAll(slot);
}

void FreeMusicName() {
    delete g_musicName;
    g_musicName = nullptr;
}

void PLAYMUSIC(BasicString fileName) {
    CmdStopMusic();
    if (!g_musicName) {
        g_musicName = new BasicString();
        std::atexit(FreeMusicName);
    }
    g_musicName->Assign(fileName);
    g_musicName->Reserve(kMusicNameRoom);
    if (!MusicArchive || !ResolveMediaFile(MusicArchive, *g_musicName, *g_musicName)) return;

    BasicString found;
    if (!AudioOpen()) {
        SDL_SetError("the audio device is not open");
    } else if (GetNoCaseName4Input(g_musicName->CStr(), found)) {
        gMusic = Mix_LoadMUS(found.CStr());
    }
    if (gMusic) {
        Mix_PlayMusic(gMusic, -1);
        Mix_VolumeMusic(128);
    } else {
        LogLine("PLAYMUSIC:");
        LogLine(SDL_GetError());
    }
    if (gMusicVolume != 1) {
        gMusicVolume = 1;
        Mix_VolumeMusic(128);
    }
}

void CmdSetMusicVolume(BasicNumber volume) {
    if (volume == gMusicVolume) return;
    gMusicVolume = volume;
    Mix_VolumeMusic(conv::ToInt(static_cast<double>(volume) * 128.0));
}

void CmdSetOptionFlag(BasicNumber flag) { gSoundOptionFlag = flag != 0 ? 1 : 0; }

int RunMovie() {
    LogLine("PLAYMOVIE + LOOPMOVIE only on Win32");
    return 0;
}

void CmdPlayMovie(BasicString) { RunMovie(); }
void CmdLoopMovie(BasicString) { RunMovie(); }
