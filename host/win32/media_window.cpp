// The desktop host's media window over SDL2_mixer's music (see
// media_window.h).  The mixer plays one music at a time: a window that is
// closed while another took its place leaves that one alone.
#include "host/win32/media_window.h"

#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "host/win32/audio_sink.h"

namespace win32host {

namespace {

Mix_Music* g_current = nullptr;  // the music the mixer plays or last played

class MusicWindow final : public MediaWindow {
public:
    explicit MusicWindow(Mix_Music* music) : music_(music) {}
    ~MusicWindow() override {
        if (g_current == music_) {
            Mix_HaltMusic();
            g_current = nullptr;
        }
        Mix_FreeMusic(music_);
    }
    void SetTimeFormatMs() override {}
    long Length() override {
        const double seconds = Mix_MusicDuration(music_);
        if (!(seconds >= 0.0) || !std::isfinite(seconds) || seconds > 1.0e9) return -1;
        return static_cast<long>(seconds * 1000.0);
    }
    long Start() override { return 0; }
    long Position() override {
        if (g_current != music_) return 0;
        const double seconds = Mix_GetMusicPosition(music_);
        return seconds > 0.0 && seconds < 1.0e9 ? static_cast<long>(seconds * 1000.0) : 0;
    }
    void SetVolume(int volume) override {
        Mix_VolumeMusic(std::clamp(volume * MIX_MAX_VOLUME / 1000, 0, MIX_MAX_VOLUME));
    }
    bool Play() override {
        if (Playing()) return true;
        if (Mix_PlayMusic(music_, 0) != 0) return false;
        g_current = music_;
        return true;
    }
    void SeekToStart() override {
        if (g_current == music_) Mix_RewindMusic();
    }
    void Stop() override {
        if (g_current == music_) Mix_HaltMusic();
    }
    bool Playing() override { return g_current == music_ && Mix_PlayingMusic() != 0; }
    void SourceSize(int& width, int& height) override { width = height = 0; }
    void Place(int, int, int, int) override {}

private:
    Mix_Music* music_;
};

}  // namespace

std::unique_ptr<MediaWindow> OpenMediaWindow(const char* fileName, bool movie) {
    if (movie || !fileName || !AudioDeviceOpen()) return nullptr;
    Mix_Music* music = Mix_LoadMUS(fileName);
    if (!music) return nullptr;
    return std::make_unique<MusicWindow>(music);
}

}  // namespace win32host
