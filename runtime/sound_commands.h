// The BASIC program's sound-effect, music and movie commands on the handheld.
// Sound effects live in slots 0..127 of the engine's sound-slot table and play
// through the sound output; a sound id is slot x 256 + mixing channel.  Music is
// one file at a time, looping until stopped.  Movies are not played here.
#pragma once

#include <cstdint>

#include "config/build_constants.h"
#include "runtime/music_state.h"
#include "runtime/string/basic_string.h"

// The option flag of CmdSetOptionFlag (1 from the start; nothing here reads it).
extern std::uint8_t gSoundOptionFlag;

BasicNumber CmdLoadSound(BasicString fileName, BasicNumber slot, BasicNumber extra);
BasicNumber CmdPlaySound(BasicNumber slot, BasicNumber pan, BasicNumber volume);
BasicNumber CmdIsSoundPlaying(BasicNumber soundId);
void CmdStopAllSounds();
void PLAYMUSIC(BasicString fileName);
void CmdSetMusicVolume(BasicNumber volume);
void CmdSetOptionFlag(BasicNumber flag);
void CmdPlayMovie(BasicString fileName);
void CmdLoopMovie(BasicString fileName);
int RunMovie();
// Exit clean-up of the music-name text.
void FreeMusicName();
