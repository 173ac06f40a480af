// Music and movies on the desktop (see win32_music.h) and the desktop's bodies
// of the music role.
#include "platform/win32/win32_music.h"

#include <algorithm>
#include <cstdio>

#include "files/media_archive.h"
#include "platform/graphics_context.h"
#include "platform/platform_roles.h"
#include "platform/win32/win32_input.h"
#include "platform/win32/win32_program.h"
#include "runtime/engine_singletons.h"
#include "runtime/frame_times.h"
#include "runtime/numeric_convert.h"
#include "runtime/sound_commands.h"

// Zero or less means no music loop is pending. MusicOpenAndPlay and RunMusicCheck set it to the
// time since start plus the music's length, and MusicHalt clears it.
double MusicEndTime = 0.0;

namespace {

// This is the floor for a known length, and the spacing between checks when the length is unknown.
constexpr long kShortestMusicMs = 500;
constexpr int kMovieNameRoom = 256;

MediaWindowOpener g_opener = nullptr;
std::unique_ptr<win32host::MediaWindow> g_music;
bool g_musicLengthKnown = true;

std::unique_ptr<win32host::MediaWindow> OpenMedia(const char* name, bool movie) {
    return g_opener ? g_opener(name, movie) : win32host::OpenMediaWindow(name, movie);
}

// The length the check waits for: a known one of at least 500 ms, or 500 ms
// between looks at music that does not tell its length.
long MusicLength(win32host::MediaWindow& music, bool& known) {
    // Lengths are read in milliseconds, and a negative length marks music that does not tell it:
    // 200 gives 500, 3000 stays 3000, and -1 gives 500 with known false.
    music.SetTimeFormatMs();
    const long length = music.Length();
    known = length >= 0;
    return known ? std::max(length, kShortestMusicMs) : kShortestMusicMs;
}

// The pointer goes while the media window is made and comes back as it was.
void HidePointerForMedia(Win32Input& input) {
    // With the mouse device the level drops to 5 (exclusive) while the media window is made.
    if (input.mouseDevice) input.mouseLevel = 5;
    win32host::ShowSystemPointer(false);
    input.pointerShown = 0;
}

void RestorePointerAfterMedia(Win32Input& input, std::uint8_t wasShown) {
    // The level is 6 (shared) when the pointer was shown and 5 otherwise; a shown pointer is first
    // put back at the stored mouse position.
    if (input.mouseDevice) input.mouseLevel = wasShown ? 6 : 5;
    if (wasShown) {
        win32host::SetCursorPosition(input.mouseX, input.mouseY);
        win32host::ShowSystemPointer(true);
    } else {
        win32host::ShowSystemPointer(false);
    }
    input.pointerShown = wasShown;
}

}  // namespace

MediaWindowOpener SetMediaWindowOpener(MediaWindowOpener opener) {
    MediaWindowOpener previous = g_opener;
    g_opener = opener;
    return previous;
}

win32host::MediaWindow* MusicWindow() { return g_music.get(); }

void MusicHalt() {
    // Clearing the end time first keeps RunMusicCheck from restarting anything; the window is
    // stopped before it is destroyed.
    MusicEndTime = 0.0;
    if (g_music) g_music->Stop();
    g_music.reset();
}

void MusicOpenAndPlay(const char* fileName) {
    std::uint8_t wasShown = 1;
    if (gInput) {
        wasShown = gInput->pointerShown;
        HidePointerForMedia(*gInput);
    }
    // Assigning destroys any previous music window; when opening fails g_music is null,
    // MusicEndTime keeps its old value and RunMusicCheck does nothing.
    g_music = OpenMedia(fileName, false);
    if (g_music) {
        const long length = MusicLength(*g_music, g_musicLengthKnown);
        // For example, at time 10000 with a length of 3000 the music is due to restart at 13000.
        MusicEndTime = static_cast<double>(CmdTimeSinceStart()) + static_cast<double>(length);
        g_music->SeekToStart();
        g_music->Play();
    }
    if (gInput) RestorePointerAfterMedia(*gInput, wasShown);
    gPaused = 0;
    if (gInput && !gInput->pointerShown) {
        // Shown once and hidden again, so the window takes the pointer back.
        RestorePointerAfterMedia(*gInput, 1);
        RestorePointerAfterMedia(*gInput, 0);
    }
}

void MusicSetLevel(BasicNumber volume) {
    // The volume is scaled by 1000 before it reaches the window, so 0.5 gives 500.
    if (g_music) g_music->SetVolume(conv::ToInt(static_cast<double>(volume) * 1000.0));
}

void RunMusicCheck() {
    // Nothing happens without a pending loop, before the noted end, or without a music window.
    if (MusicEndTime <= 0.0 || static_cast<double>(CmdTimeSinceStart()) < MusicEndTime || !g_music) return;
    bool known = true;
    const long length = MusicLength(*g_music, known);
    // The next end moves on by the length, so music of unknown length that still plays is looked
    // at again 500 later.
    MusicEndTime = static_cast<double>(CmdTimeSinceStart()) + static_cast<double>(length);
    if (!known && g_music->Playing()) return;
    // Each restart writes "kick" and flushes so the line shows at once.
    std::puts("kick");
    std::fflush(stdout);
    g_music->Play();
    g_music->SeekToStart();
    g_music->Play();
}

void FitMovie(int sourceWidth, int sourceHeight, int clientWidth, int clientHeight, int& left, int& top,
              int& width, int& height) {
    left = top = width = height = 0;
    // Any size of zero or less leaves all four results at zero.
    if (sourceWidth <= 0 || sourceHeight <= 0 || clientWidth <= 0 || clientHeight <= 0) return;
    // The smaller ratio keeps the whole picture inside: 640x480 in 1920x1080 takes 2.25, giving
    // 1440x1080 at left 240, top 0.
    const double scale = std::min(static_cast<double>(clientWidth) / sourceWidth,
                                  static_cast<double>(clientHeight) / sourceHeight);
    width = conv::ToInt(sourceWidth * scale);
    height = conv::ToInt(sourceHeight * scale);
    left = (clientWidth - width) / 2;
    top = (clientHeight - height) / 2;
}

void RunMovie(BasicString fileName, int loop) {
    // Room is reserved before the name is resolved in place against the music archive.
    fileName.Reserve(kMovieNameRoom);
    if (!MusicArchive || !ResolveMediaFile(MusicArchive, fileName, fileName)) return;
    std::unique_ptr<win32host::MediaWindow> movie = OpenMedia(fileName.CStr(), true);
    if (!movie) return;
    // An end of zero or less skips the playing loop, so the movie is only stopped.
    const long end = movie->Start() + movie->Length();
    int sourceWidth = 0, sourceHeight = 0;
    movie->SourceSize(sourceWidth, sourceHeight);
    int left = 0, top = 0, width = 0, height = 0;
    if (gGraphics)
        FitMovie(sourceWidth, sourceHeight, gGraphics->screenWidth, gGraphics->screenHeight, left, top, width,
                 height);
    movie->Place(left, top, width, height);
    // A key or button still held from before does not end the movie at once.
    while (gInput && (gInput->AnyKeyPressed() || gInput->AnyMouseButton())) {
        if (gGraphics) gGraphics->PumpMessages();
        SleepMs(1);
    }
    if (movie->Play() && end > 0) {
        for (;;) {
            const long position = movie->Position();
            if (gInput && (gInput->AnyKeyPressed() || gInput->AnyMouseButton())) break;
            // Each pass runs the music check, so background music keeps looping during the movie.
            RunMusicCheck();
            if (gGraphics) gGraphics->PumpMessages();
            // With loop set the movie is rewound and played again on reaching its end; otherwise
            // reaching the end leaves the loop.
            if (loop && position >= end) {
                movie->SeekToStart();
                movie->Play();
            } else if (position >= end) {
                break;
            }
            SleepMs(1);
        }
    }
    movie->Stop();
}

// Both pass a copy of the name, which RunMovie enlarges and overwrites with the resolved path.
void CmdPlayMovie(BasicString fileName) { RunMovie(BasicString(fileName), 0); }
void CmdLoopMovie(BasicString fileName) { RunMovie(BasicString(fileName), 1); }

void OpenConsole() {}
