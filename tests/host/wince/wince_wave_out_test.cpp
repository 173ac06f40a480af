// The wave-out output on SDL's dummy audio: formats it takes and refuses,
// buffers played in order and handed back to the callback thread, pause,
// reset and close, and no device when SDL's audio cannot start.
#include "host/wince/wince_wave_out.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>
#include <vector>

#include "host/wince/wince_files.h"
#include "host/wince/wince_threads.h"
#include "host/wince/wince_windows.h"

namespace {

using namespace wce;

// Block alignment is channels times bits over eight, and the byte rate follows from it: the
// default two channels of 8 bits give 2 bytes a frame and 44100 bytes a second at 22050 Hz.
WAVEFORMATEX Format(WORD channels = 2, DWORD rate = 22050, WORD bits = 8, WORD tag = WAVE_FORMAT_PCM) {
    WAVEFORMATEX f;
    f.wFormatTag = tag;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    f.wBitsPerSample = bits;
    return f;
}

// The done messages the main thread's queue holds: their headers in order.
std::vector<WAVEHDR*> TakeDone(HWAVEOUT output, std::size_t wanted) {
    // Polls for up to two seconds. On a timeout it returns what arrived, so a shortfall shows up
    // as a smaller vector in the caller's comparison rather than as a hang.
    std::vector<WAVEHDR*> done;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (done.size() < wanted && std::chrono::steady_clock::now() < deadline) {
        MSG m;
        while (PeekMessageW(&m, 0, MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE)) {
            // With CALLBACK_THREAD each done message carries the output handle in wParam and the
            // finished header in lParam.
            EXPECT_EQ(m.wParam, output);
            done.push_back(reinterpret_cast<WAVEHDR*>(m.lParam));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done;
}

// Empties the range from MM_WOM_OPEN to MM_WOM_DONE, which also takes in MM_WOM_CLOSE. Open and
// close messages are then out of the way, and a later TakeDone sees only this test's done
// messages.
void DropMessages() {
    MSG m;
    while (PeekMessageW(&m, 0, MM_WOM_OPEN, MM_WOM_DONE, PM_REMOVE)) {
    }
}

TEST(WaveOut, FormatsItTakesAndRefuses) {
    // The dummy audio driver gives exactly one device, number 0, so device 1 below is out of
    // range.
    ASSERT_EQ(waveOutGetNumDevs(), 1u);
    struct Case {
        const char* what;
        WAVEFORMATEX format;
        MMRESULT expected;
    };
    // Only 8-bit PCM with one or two channels and a non-zero rate is accepted. Tag 3 stands for
    // any format that is not PCM.
    const Case cases[] = {
        {"8-bit stereo", Format(2), MMSYSERR_NOERROR},
        {"8-bit mono at 11025 Hz", Format(1, 11025), MMSYSERR_NOERROR},
        {"16 bits", Format(2, 22050, 16), WAVERR_BADFORMAT},
        {"three channels", Format(3), WAVERR_BADFORMAT},
        {"no channels", Format(0), WAVERR_BADFORMAT},
        {"rate 0", Format(2, 0), WAVERR_BADFORMAT},
        {"not PCM", Format(2, 22050, 8, 3), WAVERR_BADFORMAT},
    };
    for (const Case& c : cases) {
        HWAVEOUT output = 0;
        EXPECT_EQ(waveOutOpen(&output, 0, &c.format, 0, 0, CALLBACK_NULL), c.expected) << c.what;
        if (c.expected == MMSYSERR_NOERROR) {
            // Each format that opens is closed again at once, so the count checked at the end
            // counts only handles a refused open might have left.
            EXPECT_EQ(waveOutClose(output), MMSYSERR_NOERROR) << c.what;
        }
    }
    HWAVEOUT output = 0;
    const WAVEFORMATEX f = Format();
    EXPECT_EQ(waveOutOpen(&output, 1, &f, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveOutOpen(nullptr, 0, &f, 0, 0, CALLBACK_NULL), MMSYSERR_INVALPARAM);
    EXPECT_EQ(waveOutClose(12345), MMSYSERR_INVALHANDLE);
    // Zero shows that neither the refused opens nor the bad handle left an output registered.
    EXPECT_EQ(wcehost::OpenWaveOutCount(), 0);
}

TEST(WaveOut, QueuedBuffersArePlayedInOrderAndHandedBack) {
    const WAVEFORMATEX f = Format();
    HWAVEOUT output = 0;
    // WAVE_MAPPER is accepted in place of device 0. CALLBACK_THREAD posts to this thread's queue,
    // so MM_WOM_OPEN must already be there when waveOutOpen returns.
    ASSERT_EQ(waveOutOpen(&output, WAVE_MAPPER, &f, GetCurrentThreadId(), 0, CALLBACK_THREAD), MMSYSERR_NOERROR);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, 0, MM_WOM_OPEN, MM_WOM_OPEN, PM_REMOVE));

    std::vector<char> bytes(3 * 1000, 100);
    WAVEHDR headers[3];
    for (int i = 0; i < 3; ++i) {
        headers[i].lpData = bytes.data() + i * 1000;
        // The first buffer is 8 bytes and the other two are 1000 each, so a full play comes to 8 +
        // 1000 + 1000 = 2008 bytes.
        headers[i].dwBufferLength = i == 0 ? 8 : 1000;
    }
    // Writing a header before it is prepared is refused, and the header is left untouched for the
    // prepare below.
    EXPECT_EQ(waveOutWrite(output, &headers[0], sizeof(WAVEHDR)), WAVERR_UNPREPARED);
    // Pausing before any write keeps all three buffers queued, so the checks on queued headers
    // below cannot race with playback.
    EXPECT_EQ(waveOutPause(output), MMSYSERR_NOERROR);
    for (WAVEHDR& h : headers) {
        ASSERT_EQ(waveOutPrepareHeader(output, &h, sizeof h), MMSYSERR_NOERROR);
        EXPECT_EQ(h.dwFlags, WHDR_PREPARED);
        ASSERT_EQ(waveOutWrite(output, &h, sizeof h), MMSYSERR_NOERROR);
        EXPECT_EQ(h.dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
    }
    // A header already in the queue cannot be written again or unprepared, and the output cannot
    // close while buffers wait.
    EXPECT_EQ(waveOutWrite(output, &headers[1], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutUnprepareHeader(output, &headers[1], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutClose(output), WAVERR_STILLPLAYING);
    // Paused, nothing plays.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    // After 40 ms of pause not one byte has been counted as played.
    EXPECT_EQ(wcehost::WaveOutBytesPlayed(output), 0u);
    EXPECT_EQ(waveOutRestart(output), MMSYSERR_NOERROR);
    const std::vector<WAVEHDR*> done = TakeDone(output, 3);
    EXPECT_EQ(done, (std::vector<WAVEHDR*>{&headers[0], &headers[1], &headers[2]}));
    EXPECT_EQ(wcehost::WaveOutBytesPlayed(output), 2008u);
    for (WAVEHDR& h : headers) {
        // When a buffer finishes, WHDR_INQUEUE is cleared and WHDR_DONE is set. Unpreparing then
        // clears only WHDR_PREPARED.
        EXPECT_EQ(h.dwFlags, WHDR_PREPARED | WHDR_DONE);
        EXPECT_EQ(waveOutUnprepareHeader(output, &h, sizeof h), MMSYSERR_NOERROR);
        EXPECT_EQ(h.dwFlags, WHDR_DONE);
    }
    // With nothing queued the output plays silence.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Once the queue runs dry the output keeps playing and counts silent bytes. The test waits up
    // to two seconds for the first of them.
    while (wcehost::WaveOutSilentBytes(output) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(wcehost::WaveOutSilentBytes(output), 0u);
    EXPECT_EQ(waveOutClose(output), MMSYSERR_NOERROR);
    // Closing posts MM_WOM_CLOSE, and afterwards the handle is refused.
    ASSERT_TRUE(PeekMessageW(&m, 0, MM_WOM_CLOSE, MM_WOM_CLOSE, PM_REMOVE));
    EXPECT_EQ(waveOutPause(output), MMSYSERR_INVALHANDLE);
}

TEST(WaveOut, ResetHandsEveryQueuedBufferBack) {
    const WAVEFORMATEX f = Format(1);
    HWAVEOUT output = 0;
    ASSERT_EQ(waveOutOpen(&output, 0, &f, GetCurrentThreadId(), 0, CALLBACK_THREAD), MMSYSERR_NOERROR);
    DropMessages();
    // Pausing keeps all four 4096-byte buffers in the queue until the reset.
    waveOutPause(output);
    std::vector<char> bytes(4 * 4096, 1);
    WAVEHDR headers[4];
    for (int i = 0; i < 4; ++i) {
        headers[i].lpData = bytes.data() + i * 4096;
        headers[i].dwBufferLength = 4096;
        waveOutPrepareHeader(output, &headers[i], sizeof(WAVEHDR));
        waveOutWrite(output, &headers[i], sizeof(WAVEHDR));
    }
    EXPECT_EQ(waveOutReset(output), MMSYSERR_NOERROR);
    // A reset hands back every queued buffer, in the order it was written, although none of them
    // played.
    EXPECT_EQ(TakeDone(output, 4), (std::vector<WAVEHDR*>{&headers[0], &headers[1], &headers[2], &headers[3]}));
    for (WAVEHDR& h : headers) EXPECT_EQ(h.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
    EXPECT_EQ(waveOutClose(output), MMSYSERR_NOERROR);
    DropMessages();
}

TEST(WaveOut, ADoneMessageForAThreadThatEndedIsDropped) {
    DWORD id = 0;
    // The thread ends at once, so its id names a thread that no longer has a queue.
    const HANDLE thread = CreateThread(nullptr, 0, [](void*) -> DWORD { return 0; }, nullptr, 0, &id);
    ASSERT_EQ(WaitForSingleObject(thread, 2000), WAIT_OBJECT_0);
    CloseHandle(thread);
    const WAVEFORMATEX f = Format();
    HWAVEOUT output = 0;
    ASSERT_EQ(waveOutOpen(&output, 0, &f, id, 0, CALLBACK_THREAD), MMSYSERR_NOERROR);
    std::vector<char> bytes(8, 0);
    WAVEHDR h;
    h.lpData = bytes.data();
    h.dwBufferLength = 8;
    waveOutPrepareHeader(output, &h, sizeof h);
    // The done message for this buffer has nowhere to go. The output must still play all 8 bytes
    // and close normally.
    waveOutWrite(output, &h, sizeof h);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (wcehost::WaveOutBytesPlayed(output) < 8 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(wcehost::WaveOutBytesPlayed(output), 8u);
    EXPECT_EQ(waveOutClose(output), MMSYSERR_NOERROR);
}

TEST(WaveOut, NoDeviceWhenSdlAudioCannotStart) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    wcehost::RestartWaveOutAudio();
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
    const WAVEFORMATEX f = Format();
    HWAVEOUT output = 0;
    EXPECT_EQ(waveOutOpen(&output, 0, &f, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    wcehost::RestartWaveOutAudio();
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
}

}  // namespace
