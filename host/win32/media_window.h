// The desktop host's media window: what plays a music file (and would play a
// movie), in the shape of the media control window the desktop's music and
// movie commands talk to.  Music plays through SDL2_mixer on the audio device
// (audio_sink.h): every format it decodes (WAV, Ogg Vorbis, MP3, modules; no
// MIDI).  No video can be opened here: a movie's window is never made.
#pragma once

#include <memory>

namespace win32host {

class MediaWindow {
public:
    MediaWindow() = default;
    virtual ~MediaWindow() = default;
    MediaWindow(const MediaWindow&) = delete;
    MediaWindow& operator=(const MediaWindow&) = delete;

    // Times from here on are in milliseconds.
    virtual void SetTimeFormatMs() = 0;
    // The length, -1 when the file does not tell it.
    virtual long Length() = 0;
    // The first position and the current one.
    virtual long Start() = 0;
    virtual long Position() = 0;
    // 1000 is the normal volume.
    virtual void SetVolume(int volume) = 0;
    // Plays from the current position (nothing when it plays already); false
    // when it cannot.
    virtual bool Play() = 0;
    virtual void SeekToStart() = 0;
    virtual void Stop() = 0;
    virtual bool Playing() = 0;
    // The picture's own size (0 x 0 for sound).
    virtual void SourceSize(int& width, int& height) = 0;
    // The window covers the rectangle of its parent's client area and its
    // picture fills it.
    virtual void Place(int left, int top, int width, int height) = 0;
};

// A media window on the file; null when it cannot be opened (a missing or
// undecodable file, no audio device, and every movie).
std::unique_ptr<MediaWindow> OpenMediaWindow(const char* fileName, bool movie);

}  // namespace win32host
