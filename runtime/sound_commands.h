// The BASIC program's sound-effect, music and movie commands.  Sound effects
// live in slots 0..127 of the engine's sound-slot table and play through the
// program's sound output; a sound id is slot x 256 + channel.  Music is one
// file at a time, looping until stopped.  The commands are shared; what plays
// is each program's sound role (platform/platform_roles.h).
#pragma once

#include <cstdint>

#include "config/build_constants.h"
#include "runtime/string/basic_string.h"

// The option flag of CmdSetOptionFlag (1 from the start; nothing here reads it).
extern std::uint8_t gSoundOptionFlag;
// The music volume last set, -1 when none is (after every stop).
extern BasicNumber gMusicVolume;

BasicNumber CmdLoadSound(BasicString fileName, BasicNumber slot, BasicNumber extra);
BasicNumber CmdPlaySound(BasicNumber slot, BasicNumber pan, BasicNumber volume);
BasicNumber CmdIsSoundPlaying(BasicNumber soundId);
void CmdStopAllSounds();
void PLAYMUSIC(BasicString fileName);
// Stops and closes the music; the cached volume becomes -1.
void CmdStopMusic();
void CmdSetMusicVolume(BasicNumber volume);
void CmdSetOptionFlag(BasicNumber flag);
// Movies: each program's own body (the handheld plays none).
void CmdPlayMovie(BasicString fileName);
void CmdLoopMovie(BasicString fileName);
// Exit clean-up of the music-name text.
void FreeMusicName();
