// The pocket device's wave-out output, as the mixer (platform/wince/mixer)
// uses it, on SDL2's audio: unsigned 8-bit samples, mono or stereo, at the rate
// asked (SDL converts to what the sound card takes).
//
// The program queues buffers (WAVEHDR) that it prepared; the device plays them
// in order and hands each back when it has played it: the header is marked
// done and MM_WOM_DONE (the output, the header) is posted to the thread named
// at the open (CALLBACK_THREAD).  With nothing queued the device plays
// silence.  Pause holds the output where it is, restart goes on, reset hands
// every queued buffer back at once (each with its MM_WOM_DONE), and close
// refuses while buffers are queued.
//
// There is one device, the default one, when SDL's audio starts (the driver is
// SDL's choice, or SDL_AUDIODRIVER's: "dummy" plays nothing at the pace of a
// sound card, "disk" writes the bytes to SDL_DISKAUDIOFILE); none when it does
// not, and then every open fails.
#pragma once

#include <cstdint>

#include "host/wince/wince_types.h"

namespace wce {

using HWAVEOUT = std::uintptr_t;
using MMRESULT = UINT;

struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};

struct WAVEHDR {
    char* lpData = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBytesRecorded = 0;
    std::uintptr_t dwUser = 0;
    DWORD dwFlags = 0;
    DWORD dwLoops = 0;
    WAVEHDR* lpNext = nullptr;
    std::uintptr_t reserved = 0;
};

inline constexpr WORD WAVE_FORMAT_PCM = 1;
inline constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;

inline constexpr DWORD CALLBACK_NULL = 0x00000000;
inline constexpr DWORD CALLBACK_THREAD = 0x00020000;

inline constexpr DWORD WHDR_DONE = 0x01;
inline constexpr DWORD WHDR_PREPARED = 0x02;
inline constexpr DWORD WHDR_INQUEUE = 0x10;

inline constexpr UINT MM_WOM_OPEN = 0x3BB;
inline constexpr UINT MM_WOM_CLOSE = 0x3BC;
inline constexpr UINT MM_WOM_DONE = 0x3BD;

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_STILLPLAYING = 33;
inline constexpr MMRESULT WAVERR_UNPREPARED = 34;

// 1 when SDL's audio starts, else 0.
UINT waveOutGetNumDevs();
// Opens the device for the format (PCM, 8 bits, 1 or 2 channels, a rate of
// at least 1000 Hz), playing at once; with CALLBACK_THREAD the callback is a
// thread id (wince_threads.h) and MM_WOM_OPEN is posted to it.
MMRESULT waveOutOpen(HWAVEOUT* output, UINT device, const WAVEFORMATEX* format, std::uintptr_t callback,
                     std::uintptr_t instance, DWORD flags);
// Refused (WAVERR_STILLPLAYING) while buffers are queued; MM_WOM_CLOSE then.
MMRESULT waveOutClose(HWAVEOUT output);
MMRESULT waveOutPrepareHeader(HWAVEOUT output, WAVEHDR* header, UINT size);
// Refused while the buffer is queued.
MMRESULT waveOutUnprepareHeader(HWAVEOUT output, WAVEHDR* header, UINT size);
// Queues a prepared buffer that is not queued yet.
MMRESULT waveOutWrite(HWAVEOUT output, WAVEHDR* header, UINT size);
MMRESULT waveOutPause(HWAVEOUT output);
MMRESULT waveOutRestart(HWAVEOUT output);
MMRESULT waveOutReset(HWAVEOUT output);

}  // namespace wce

namespace wcehost {

// How many bytes of the program's buffers the output has played so far, and
// how many bytes of silence it played for want of a buffer (tests).
std::uint64_t WaveOutBytesPlayed(wce::HWAVEOUT output);
std::uint64_t WaveOutSilentBytes(wce::HWAVEOUT output);
// How many outputs are open.
int OpenWaveOutCount();
// Lets SDL's audio start afresh at the next use, with the driver the
// environment names then; nothing while an output is open (tests).
void RestartWaveOutAudio();

}  // namespace wcehost
