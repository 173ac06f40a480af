// Music and movies on the desktop: a media window (host/win32/media_window.h)
// plays the music, and since it does not loop by itself the music check starts
// it again when it ends.  A movie would play in a child window fitted into the
// main window until it ends or a key or mouse button is pressed; the host
// opens no video, so a movie returns at once.
//
// The music check: with a known length it starts the music again once the time
// since start reaches the end it noted (lengths under 500 ms count as 500);
// music whose length the file does not tell is started again when it has
// stopped (looked at every 500 ms).  Each restart writes "kick" on standard
// output.
#pragma once

#include <memory>

#include "config/build_constants.h"
#include "host/win32/media_window.h"
#include "runtime/string/basic_string.h"

// The time since start at which the music ends; 0 or less: no looping music.
extern double MusicEndTime;

// Makes the media windows of the music and the movies (tests: a stand-in);
// null restores the host's.  Returns the previous one.
using MediaWindowOpener = std::unique_ptr<win32host::MediaWindow> (*)(const char* fileName, bool movie);
MediaWindowOpener SetMediaWindowOpener(MediaWindowOpener opener);
// The media window that plays the music (null when none plays).
win32host::MediaWindow* MusicWindow();

// Plays a movie in the main window (loop: again at its end) until a key or a
// mouse button is pressed; returns at once when it cannot be found or opened.
void RunMovie(BasicString fileName, int loop);
// The place of a picture of sourceWidth x sourceHeight fitted into a client
// area: as large as fits without changing its shape, centred.
void FitMovie(int sourceWidth, int sourceHeight, int clientWidth, int clientHeight, int& left, int& top,
              int& width, int& height);
// Connects the process's standard streams to a console: they are connected
// already on this host, so nothing is done.
void OpenConsole();
