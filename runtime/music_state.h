// The music that plays on the handheld's sound library: one piece at a time, and
// the cached music volume (-1 when no volume is set).
#pragma once

#include "config/build_constants.h"

struct _Mix_Music;

extern _Mix_Music* gMusic;
extern BasicNumber gMusicVolume;

// Stops and frees the music; the cached volume becomes -1.
void CmdStopMusic();
