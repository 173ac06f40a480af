// The sound-effect and music commands over the sound role of each program
// (platform/platform_roles.h): the commands convert their BASIC arguments and
// keep what every program shares (the slot range, the handle arithmetic, the
// music name and the cached music volume); the program's sound output plays.
//
// Slot numbers below 0 lie outside the slot table: loading into one does
// nothing and playing one answers -1.  A handle is channel + 256 x slot; asking
// about a negative handle (a play that failed) answers 0.
#include "runtime/sound_commands.h"

#include <algorithm>
#include <cstdlib>

#include "files/media_archive.h"
#include "platform/platform_roles.h"
#include "runtime/engine_singletons.h"
#include "runtime/numeric_convert.h"

std::uint8_t gSoundOptionFlag = 1;
BasicNumber gMusicVolume = -1;

namespace {

constexpr int kCommandSlots = 128;
constexpr int kHighestSlot = kCommandSlots - 1;
constexpr int kMusicNameRoom = 1024;

BasicString* g_musicName = nullptr;

}  // namespace

BasicNumber CmdLoadSound(BasicString fileName, BasicNumber slot, BasicNumber extra) {
    if (DataArchive) ResolveMediaFile(DataArchive, fileName, fileName);
    int s = std::min(conv::ToInt(slot), kHighestSlot);
    if (s < 0) return 1;
    SoundSlotLoad(s, fileName.CStr(), conv::ToInt(extra));
    return 1;
}

BasicNumber CmdPlaySound(BasicNumber slot, BasicNumber pan, BasicNumber volume) {
    int s = conv::ToInt(slot);
    if (s < 0) return -1;
    // Full left below -1 (and for NaN), full right from 1 on.
    double pn = static_cast<double>(pan);
    double p = pn >= 1.0 ? 1.0 : pn >= -1.0 ? pn : -1.0;
    double v = static_cast<double>(volume) * 100.0;
    int percent = v >= 100.0 ? 100 : v < 0.0 ? 0 : conv::ToInt(v);
    int channel = SoundSlotPlay(std::min(s, kHighestSlot), p, percent);
    if (channel < 0) return channel;
    BasicNumber slotPart = s < kCommandSlots ? slot : BasicNumber(kHighestSlot);
    return static_cast<BasicNumber>(channel) + 256 * slotPart;
}

BasicNumber CmdIsSoundPlaying(BasicNumber soundId) {
    if (soundId < 0) return 0;
    const int handle = conv::ToInt(soundId);
    return SoundSlotPlaying(handle / 256, handle & 0xFF) ? 1 : 0;
}

void CmdStopAllSounds() {
    for (int slot = 0; slot < kCommandSlots; ++slot) SoundSlotStop(slot);
}

void FreeMusicName() {
    delete g_musicName;
    g_musicName = nullptr;
}

void CmdStopMusic() {
    gMusicVolume = -1;
    MusicHalt();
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
    MusicOpenAndPlay(g_musicName->CStr());
    CmdSetMusicVolume(1);
}

void CmdSetMusicVolume(BasicNumber volume) {
    if (volume == gMusicVolume) return;
    gMusicVolume = volume;
    MusicSetLevel(volume);
}

void CmdSetOptionFlag(BasicNumber flag) { gSoundOptionFlag = flag != 0 ? 1 : 0; }
