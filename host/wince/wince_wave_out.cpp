// The wave-out output on SDL2's audio (see wince_wave_out.h).  SDL calls Fill
// on its own audio thread under the device's lock; every call here that
// touches a queue takes the same lock, and the table of outputs has a mutex
// of its own, which SDL's thread never takes.
#include "host/wince/wince_wave_out.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "host/wince/wince_threads.h"

namespace wcehost {
namespace {

// Unsigned 8-bit samples centre on 128, so Fill writes this value wherever it has no buffer left
// and the gap plays as silence.
constexpr std::uint8_t kSilence = 128;
// Sample frames asked of SDL for each Fill call; at 8 bits stereo this is 1024 bytes a call, at
// mono 512.
constexpr Uint16 kSdlBufferFrames = 512;
// waveOutOpen answers WAVERR_BADFORMAT for a rate below this or above kHighestRate.
constexpr wce::DWORD kLowestRate = 1000;
constexpr wce::DWORD kHighestRate = 192000;
// Handles start here and step by 4 (0x5000, 0x5004, …), so an output handle is never 0.
constexpr wce::HWAVEOUT kFirstOutput = 0x5000;

// One open device. Fill receives a pointer to it as SDL's userdata before it enters the table, so
// it lives on the heap behind a unique_ptr and keeps its address until waveOutClose erases it.
struct Output {
    wce::HWAVEOUT handle = 0;
    SDL_AudioDeviceID device = 0;
    // A thread id when flags holds CALLBACK_THREAD; otherwise Notify never reads it.
    std::uintptr_t callback = 0;
    wce::DWORD flags = 0;
    // Under the device's lock.
    std::deque<wce::WAVEHDR*> queue;
    std::uint32_t offset = 0;  // bytes of the first queued buffer played
    // Bytes copied from the program's buffers and bytes of silence written; both only grow, and
    // WaveOutBytesPlayed and WaveOutSilentBytes read them under the device's lock.
    std::uint64_t played = 0;
    std::uint64_t silent = 0;
};

// The mutex guards open, next and audio. Fill never takes it, so a call here may wait on SDL's
// device lock while holding it without risk of a cycle.
struct Outputs {
    std::mutex mutex;
    std::map<wce::HWAVEOUT, std::unique_ptr<Output>> open;
    wce::HWAVEOUT next = kFirstOutput;
    int audio = 0;  // 0 not tried, 1 started, -1 failed
};

// Never destroyed: an output may still be open while the process exits.
Outputs& TheOutputs() {
    static Outputs* outputs = new Outputs();
    return *outputs;
}

// SDL's audio is tried once; a failure is kept (-1) until RestartWaveOutAudio sets it back to 0.
// The caller holds the table's mutex.
bool AudioStarted(Outputs& outputs) {
    if (outputs.audio == 0) outputs.audio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 ? 1 : -1;
    return outputs.audio == 1;
}

// Only CALLBACK_THREAD outputs are told anything; wParam is the output's handle. A failed post
// (the thread has ended) is ignored.
void Notify(const Output& output, wce::UINT message, wce::LPARAM lParam) {
    if ((output.flags & wce::CALLBACK_THREAD) == 0) return;
    wce::PostThreadMessageW(static_cast<wce::DWORD>(output.callback), message, output.handle, lParam);
}

// SDL's audio thread: the queued buffers in order, silence when none is left.
void SDLCALL Fill(void* userdata, Uint8* stream, int length) {
    // The Output that waveOutOpen passed as userdata.
    Output& output = *static_cast<Output*>(userdata);
    // A negative length from SDL is taken as a request for nothing.
    const std::uint32_t wanted = length > 0 ? static_cast<std::uint32_t>(length) : 0;
    std::uint32_t at = 0;
    while (at < wanted && !output.queue.empty()) {
        wce::WAVEHDR* header = output.queue.front();
        // What remains of the front buffer; the min keeps the subtraction from wrapping if offset
        // ever exceeds the length.
        const std::uint32_t left = header->dwBufferLength - std::min(output.offset, header->dwBufferLength);
        // With 1024 bytes wanted and a front buffer of 600 unplayed bytes, n is 600 and the buffer
        // is handed back; the next buffer then supplies the other 424.
        const std::uint32_t n = std::min(wanted - at, left);
        // A zero-length buffer gives n of 0, skips the copy, and is popped just below, so an empty
        // buffer is handed back at once rather than stalling the loop.
        if (n > 0) std::memcpy(stream + at, header->lpData + output.offset, n);
        at += n;
        output.offset += n;
        output.played += n;
        if (output.offset >= header->dwBufferLength) {
            output.queue.pop_front();
            output.offset = 0;
            // Flags change before the post so the receiving thread sees the header done and out of
            // the queue, and may write it again.
            header->dwFlags = (header->dwFlags & ~wce::WHDR_INQUEUE) | wce::WHDR_DONE;
            Notify(output, wce::MM_WOM_DONE, reinterpret_cast<wce::LPARAM>(header));
        }
    }
    // The rest of the stream, when the queue ran dry, is silence and is counted as such.
    if (at < wanted) {
        std::memset(stream + at, kSilence, wanted - at);
        output.silent += wanted - at;
    }
}

// The open output of a handle; the caller holds the table's mutex.
Output* Find(Outputs& outputs, wce::HWAVEOUT handle) {
    auto it = outputs.open.find(handle);
    return it == outputs.open.end() ? nullptr : it->second.get();
}

// Runs the work on an open output; the table's mutex is held.
template <typename Work>
wce::MMRESULT WithOutput(wce::HWAVEOUT handle, Work work) {
    // The checkpoint comes before the mutex, so a thread suspended here holds no lock of this file
    // while it waits.
    ThreadCheckpoint();
    Outputs& outputs = TheOutputs();
    std::lock_guard<std::mutex> guard(outputs.mutex);
    Output* output = Find(outputs, handle);
    // A handle never opened, or already closed.
    if (!output) return wce::MMSYSERR_INVALHANDLE;
    return work(*output);
}

// The same under the device's lock as well, for the work on the queue.
template <typename Work>
wce::MMRESULT WithQueue(wce::HWAVEOUT handle, Work work) {
    return WithOutput(handle, [&](Output& output) {
        // Lock order is always the table's mutex first, then the device's lock; Fill takes only
        // the latter.
        SDL_LockAudioDevice(output.device);
        const wce::MMRESULT result = work(output);
        SDL_UnlockAudioDevice(output.device);
        return result;
    });
}

}  // namespace

// For an unknown handle WithQueue's result is dropped and the answer is 0.
std::uint64_t WaveOutBytesPlayed(wce::HWAVEOUT handle) {
    std::uint64_t played = 0;
    WithQueue(handle, [&](Output& output) {
        played = output.played;
        return wce::MMSYSERR_NOERROR;
    });
    return played;
}

std::uint64_t WaveOutSilentBytes(wce::HWAVEOUT handle) {
    std::uint64_t silent = 0;
    WithQueue(handle, [&](Output& output) {
        silent = output.silent;
        return wce::MMSYSERR_NOERROR;
    });
    return silent;
}

int OpenWaveOutCount() {
    Outputs& outputs = TheOutputs();
    std::lock_guard<std::mutex> guard(outputs.mutex);
    return static_cast<int>(outputs.open.size());
}

// Refuses while any output is open, since closing the subsystem would pull devices from under
// them. Setting audio to 0 makes the next AudioStarted try again with the driver the environment
// names then.
void RestartWaveOutAudio() {
    Outputs& outputs = TheOutputs();
    std::lock_guard<std::mutex> guard(outputs.mutex);
    if (!outputs.open.empty()) return;
    if (outputs.audio == 1) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    outputs.audio = 0;
}

}  // namespace wcehost

namespace wce {

using wcehost::Output;

// Asking for the count starts SDL's audio as a side effect.
UINT waveOutGetNumDevs() {
    wcehost::ThreadCheckpoint();
    wcehost::Outputs& outputs = wcehost::TheOutputs();
    std::lock_guard<std::mutex> guard(outputs.mutex);
    return wcehost::AudioStarted(outputs) ? 1 : 0;
}

MMRESULT waveOutOpen(HWAVEOUT* handle, UINT device, const WAVEFORMATEX* format, std::uintptr_t callback,
                     std::uintptr_t, DWORD flags) {
    wcehost::ThreadCheckpoint();
    // A null pointer fails before the format is looked at.
    if (!handle || !format) return MMSYSERR_INVALPARAM;
    if (format->wFormatTag != WAVE_FORMAT_PCM || format->wBitsPerSample != 8 ||
        (format->nChannels != 1 && format->nChannels != 2) || format->nSamplesPerSec < wcehost::kLowestRate ||
        format->nSamplesPerSec > wcehost::kHighestRate)
        return WAVERR_BADFORMAT;
    wcehost::Outputs& outputs = wcehost::TheOutputs();
    std::lock_guard<std::mutex> guard(outputs.mutex);
    // Audio that did not start answers MMSYSERR_NODRIVER before the device id is checked.
    if (!wcehost::AudioStarted(outputs)) return MMSYSERR_NODRIVER;
    // Only device 0 or WAVE_MAPPER names the one device.
    if (device != 0 && device != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;

    auto output = std::make_unique<Output>();
    output->handle = outputs.next;
    output->callback = callback;
    output->flags = flags;
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = static_cast<int>(format->nSamplesPerSec);
    want.format = AUDIO_U8;
    want.channels = static_cast<Uint8>(format->nChannels);
    want.samples = wcehost::kSdlBufferFrames;
    want.callback = &wcehost::Fill;
    want.userdata = output.get();
    output->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // On failure next is not advanced and the unique_ptr frees the Output.
    if (output->device == 0) return MMSYSERR_NODRIVER;
    outputs.next += 4;
    *handle = output->handle;
    // The reference is taken before the move, because output is empty afterwards.
    Output& opened = *output;
    outputs.open[opened.handle] = std::move(output);
    // Unpaused only once the Output is in the table; with nothing queued Fill plays silence from
    // here on.
    SDL_PauseAudioDevice(opened.device, 0);
    wcehost::Notify(opened, MM_WOM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

// Refuses while anything is queued; the program must reset or let the buffers finish first.
MMRESULT waveOutClose(HWAVEOUT handle) {
    wcehost::ThreadCheckpoint();
    wcehost::Outputs& outputs = wcehost::TheOutputs();
    std::lock_guard<std::mutex> guard(outputs.mutex);
    Output* output = wcehost::Find(outputs, handle);
    if (!output) return MMSYSERR_INVALHANDLE;
    SDL_LockAudioDevice(output->device);
    // The queue is read under the device's lock because Fill pops from it.
    const bool busy = !output->queue.empty();
    SDL_UnlockAudioDevice(output->device);
    if (busy) return WAVERR_STILLPLAYING;
    // Closing the device stops Fill before erase frees the Output that Fill points to.
    SDL_CloseAudioDevice(output->device);
    // The notice is posted before the erase, while the Output still exists.
    wcehost::Notify(*output, MM_WOM_CLOSE, 0);
    outputs.open.erase(handle);
    return MMSYSERR_NOERROR;
}

// Preparing only sets a flag. A null or short header is refused before the handle is checked.
MMRESULT waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size) {
    if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    return wcehost::WithQueue(handle, [&](Output&) {
        if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
        header->dwFlags |= WHDR_PREPARED;
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size) {
    if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    return wcehost::WithQueue(handle, [&](Output&) {
        if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
        header->dwFlags &= ~WHDR_PREPARED;
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveOutWrite(HWAVEOUT handle, WAVEHDR* header, UINT size) {
    if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    return wcehost::WithQueue(handle, [&](Output& output) {
        if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
        if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
        // DONE is cleared so the program can watch for Fill setting it again.
        header->dwFlags = (header->dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
        output.queue.push_back(header);
        return MMSYSERR_NOERROR;
    });
}

// Pause and restart leave the queue and offset alone, so playback resumes mid-buffer; while paused
// Fill is not called and the silence count does not grow.
MMRESULT waveOutPause(HWAVEOUT handle) {
    return wcehost::WithOutput(handle, [](Output& output) {
        SDL_PauseAudioDevice(output.device, 1);
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveOutRestart(HWAVEOUT handle) {
    return wcehost::WithOutput(handle, [](Output& output) {
        SDL_PauseAudioDevice(output.device, 0);
        return MMSYSERR_NOERROR;
    });
}

// Every queued buffer, the partly played front one included, is handed back in queue order; offset
// returns to 0 so the next written buffer plays from its start. The pause state is unchanged.
MMRESULT waveOutReset(HWAVEOUT handle) {
    return wcehost::WithQueue(handle, [](Output& output) {
        for (WAVEHDR* header : output.queue) {
            header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
            wcehost::Notify(output, MM_WOM_DONE, reinterpret_cast<LPARAM>(header));
        }
        output.queue.clear();
        output.offset = 0;
        return MMSYSERR_NOERROR;
    });
}

}  // namespace wce
