// Music state and its stop.
#include "runtime/music_state.h"

#include <SDL/SDL_mixer.h>

_Mix_Music* gMusic = nullptr;
BasicNumber gMusicVolume = -1;

void CmdStopMusic() {
    gMusicVolume = -1;
    if (gMusic) Mix_FreeMusic(gMusic);
    gMusic = nullptr;
}
