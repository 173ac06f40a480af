// The pocket device's mixer (see wince_mixer.h).
#include "platform/wince/mixer/wince_mixer.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "host/wince/wince_files.h"
#include "host/wince/wince_system.h"
#include "host/wince/wince_windows.h"
#include "platform/wince/mixer/module_tables.h"
#include "platform/wince/mixer/wince_sound_slot.h"

namespace {

// Frames per output buffer (about 27 ms) at each rate.
struct RateChoice {
    std::uint32_t rate;
    std::uint32_t samplesPerBuffer;
};
// 588 frames at 22050 Hz last 26.7 ms; 298 at 11025 Hz and 1176 at 44100 Hz keep about the same
// time.
constexpr RateChoice kRates[] = {{11025, 298}, {22050, 588}, {44100, 1176}};
// Kept when the asked rate matches none of kRates.
constexpr RateChoice kDefaultRate = {22050, 588};

constexpr int kMixerThreadPriority = 1;  // one level below time-critical
// The thread tests the stop event with this timeout between message drains, which is also its only
// pause.
constexpr wce::DWORD kStopPollMs = 5;
// Slept after priming before the thread resumes, and after the thread stops before the device is
// closed.
constexpr wce::DWORD kSettleMs = 100;

// Every mixer that exists, so that released samples and modules can be taken
// off the channels of each.  Never destroyed: slots and modules of static
// objects release their data while the process exits.
struct MixerRegistry {
    std::mutex mutex;
    std::vector<WinCeMixer*> mixers;
};
MixerRegistry& Registry() {
    static MixerRegistry* registry = new MixerRegistry();
    return *registry;
}

}  // namespace

WinCeMixer::WinCeMixer() {
    // Channels get the default master volume 64 before any open, so PlaySample and SetVolume scale
    // correctly from the start.
    for (ModChannel& channel : music) channel.master = masterVolume;
    for (SFXChannel& channel : effects) channel.master = masterVolume;
    std::lock_guard<std::mutex> guard(Registry().mutex);
    // Registered under the registry mutex, so StopChannelsPlaying sees this mixer from now on.
    Registry().mixers.push_back(this);
}

WinCeMixer::~WinCeMixer() {
    // Closed first; once closed, Lock and Unlock do nothing, so a StopChannelsPlaying that still
    // finds this mixer only stops channels.
    MixerClose();
    std::lock_guard<std::mutex> guard(Registry().mutex);
    auto& mixers = Registry().mixers;
    // Removes every entry equal to this one.
    mixers.erase(std::remove(mixers.begin(), mixers.end(), this), mixers.end());
}

bool WinCeMixer::PrepareOpen(std::uint32_t rate, std::uint8_t stereo) {
    RateChoice choice = kDefaultRate;
    // Any rate not in kRates keeps the 22050 Hz default, so StepTable below never returns null.
    for (const RateChoice& r : kRates)
        if (r.rate == rate) choice = r;
    outputRate = choice.rate;
    samplesPerBuffer = choice.samplesPerBuffer;
    stepTable = StepTable(outputRate);
    // The shift doubles bytes per frame for stereo; mono and stereo use 1 and 2 bytes per frame.
    stereoShift = stereo != 0 ? 1 : 0;
    masterVolume = 64;
    format.wFormatTag = wce::WAVE_FORMAT_PCM;
    format.nChannels = static_cast<wce::WORD>(1u << stereoShift);
    format.nSamplesPerSec = outputRate;
    format.nAvgBytesPerSec = outputRate << stereoShift;
    format.nBlockAlign = static_cast<wce::WORD>(1u << stereoShift);
    format.wBitsPerSample = 8;
    format.cbSize = 0;
    // Five buffers: 588 x 5 = 2940 bytes mono, 5880 stereo at 22050 Hz.
    mixBufferSize = (samplesPerBuffer * kBuffers) << stereoShift;
    mixBuffer = new (std::nothrow) std::uint8_t[mixBufferSize];
    if (!mixBuffer) return false;
    // 128 is silence in unsigned 8-bit output.
    std::memset(mixBuffer, 128, mixBufferSize);
    currentBuffer = mixBuffer;
    // Made here and deleted in ReleaseOpen, so the critical section exists only while open; Lock
    // and Unlock test opened for that reason.
    wce::InitializeCriticalSection(&lock);
    return true;
}

void WinCeMixer::ReleaseOpen() {
    if (stopEvent) wce::CloseHandle(stopEvent);
    if (doneEvent) wce::CloseHandle(doneEvent);
    if (thread) wce::CloseHandle(thread);
    // Zeroed so a later open starts from nothing and the checks above skip already closed handles.
    stopEvent = doneEvent = thread = 0;
    threadId = 0;
    wce::DeleteCriticalSection(&lock);
    // The device reads the buffers until it is reset.
    if (device) {
        // Reset hands back every queued buffer, so unpreparing them and freeing the memory below
        // happen after the device has stopped reading.
        wce::waveOutReset(device);
        for (wce::WAVEHDR& header : headers) wce::waveOutUnprepareHeader(device, &header, sizeof header);
        wce::waveOutClose(device);
        device = 0;
    }
    // Cleared also when no device was opened, leaving no stale buffer pointers.
    for (wce::WAVEHDR& header : headers) header = wce::WAVEHDR{};
    delete[] mixBuffer;
    mixBuffer = currentBuffer = nullptr;
}

int WinCeMixer::MixerOpen(std::uint32_t rate, std::uint8_t stereo) {
    // An open mixer is left untouched.
    if (opened) return 0;
    if (!PrepareOpen(rate, stereo)) return 0;
    // Created suspended, so it cannot run its loop before the events and device it uses exist.
    thread = wce::CreateThread(nullptr, 0, &WinCeMixer::MixerThread, this, wce::CREATE_SUSPENDED, &threadId);
    if (thread) {
        stopEvent = wce::CreateEventW(nullptr, wce::FALSE, wce::FALSE, nullptr);
        doneEvent = wce::CreateEventW(nullptr, wce::FALSE, wce::FALSE, nullptr);
    }
    if (!thread || !stopEvent || !doneEvent) {
        ReleaseOpen();  // the suspended thread never runs
        return 0;
    }

    // Devices are tried in order and the first that accepts the format is kept; completion
    // messages go to the mixing thread's queue.
    const wce::UINT devices = wce::waveOutGetNumDevs();
    bool found = false;
    for (wce::UINT d = 0; d < devices && !found; ++d)
        found = wce::waveOutOpen(&device, d, &format, threadId, reinterpret_cast<std::uintptr_t>(this),
                                 wce::CALLBACK_THREAD) == wce::MMSYSERR_NOERROR;
    if (!found) {
        // Zeroed so ReleaseOpen does not reset or close a device that never opened.
        device = 0;
        ReleaseOpen();
        return 0;
    }

    // Each buffer goes out with 8 bytes of silence first; the device hands it
    // straight back, and the thread fills it from then on.
    wce::waveOutPause(device);
    const std::uint32_t bytes = BytesPerBuffer();
    for (int i = 0; i < kBuffers; ++i) {
        wce::WAVEHDR& header = headers[i];
        header = wce::WAVEHDR{};
        // Buffer i starts at i x BytesPerBuffer in the one allocation.
        header.lpData = reinterpret_cast<char*>(mixBuffer + i * bytes);
        header.dwBufferLength = kPrimingBytes;
        wce::waveOutPrepareHeader(device, &header, sizeof header);
        wce::waveOutWrite(device, &header, sizeof header);
    }
    wce::SetThreadPriority(thread, kMixerThreadPriority);
    wce::Sleep(kSettleMs);
    // The thread runs before the device restarts, so it is already waiting when the first primed
    // buffers come back.
    wce::ResumeThread(thread);
    wce::waveOutRestart(device);
    outputPaused = false;
    offline = false;
    opened = 1;
    return 1;
}

int WinCeMixer::OpenOffline(std::uint32_t rate, std::uint8_t stereo) {
    if (opened) return 0;
    if (!PrepareOpen(rate, stereo)) return 0;
    outputPaused = false;
    offline = true;
    opened = 1;
    return 1;
}

int WinCeMixer::MixerClose() {
    if (!opened) return 1;
    // An offline mixer has no thread or device to stop.
    if (!offline) {
        // A suspended thread could never signal that it stopped.
        if (outputPaused) ResumeOutput();
        wce::SetEvent(stopEvent);
        // The thread leaves its loop only at its stop test, and sets doneEvent just before
        // returning, so after this wait it touches nothing.
        wce::WaitForSingleObject(doneEvent, wce::INFINITE);
        wce::Sleep(kSettleMs);
    }
    // The thread no longer runs: nothing else takes the lock now.
    ReleaseOpen();
    opened = 0;
    offline = false;
    outputPaused = false;
    return 1;
}

wce::DWORD WinCeMixer::MixerThread(void* parameter) {
    auto* mixer = static_cast<WinCeMixer*>(parameter);
    // No mixer: exits at once with -1.
    if (!mixer) return static_cast<wce::DWORD>(-1);
    for (;;) {
        if (wce::WaitForSingleObject(mixer->stopEvent, kStopPollMs) == wce::WAIT_OBJECT_0) {
            wce::SetEvent(mixer->doneEvent);
            return 0;
        }
        wce::MSG message;
        // Drains every pending message before the next stop test.
        while (wce::PeekMessageW(&message, 0, 0, 0, PM_REMOVE)) {
            // Other messages, and completions of another device, are dropped.
            if (message.message != wce::MM_WOM_DONE || message.wParam != mixer->device) continue;
            // Only this mixer's own headers are refilled.
            wce::WAVEHDR* header = nullptr;
            for (wce::WAVEHDR& h : mixer->headers)
                if (reinterpret_cast<wce::LPARAM>(&h) == message.lParam) header = &h;
            if (!header) continue;
            // MixBuffer fills whichever buffer came back.
            mixer->currentBuffer = reinterpret_cast<std::uint8_t*>(header->lpData);
            // The lock is held only while mixing, not during the wave-out calls.
            wce::EnterCriticalSection(&mixer->lock);
            mixer->MixBuffer();
            wce::LeaveCriticalSection(&mixer->lock);
            wce::waveOutUnprepareHeader(mixer->device, header, sizeof *header);
            char* data = header->lpData;
            *header = wce::WAVEHDR{};
            header->lpData = data;
            header->dwBufferLength = mixer->BytesPerBuffer();
            wce::waveOutPrepareHeader(mixer->device, header, sizeof *header);
            wce::waveOutWrite(mixer->device, header, sizeof *header);
        }
    }
}

namespace {

std::uint8_t OutputByte(std::int32_t sum) {
    // Drops seven bits and clamps to -128..127 before offsetting to unsigned: sum 20000 gives 156,
    // clamped to 127 and byte 255; sum -256 gives -2 and byte 126.
    return static_cast<std::uint8_t>(std::clamp(sum >> 7, -128, 127) + 128);
}

}  // namespace

void WinCeMixer::MixBuffer() {
    std::uint8_t* out = currentBuffer;
    // Null when closed, so nothing is written.
    if (!out) return;
    const bool stereo = stereoShift != 0;
    for (std::uint32_t frame = 0; frame < samplesPerBuffer; ++frame) {
        // Each frame sums from zero: music channels first, then effects; stopped and paused ones
        // are skipped by IsPlaying.
        std::int32_t left = 0, right = 0;
        for (ModChannel& channel : music)
            if (channel.IsPlaying()) channel.MixFrame(left, right, stereo);
        for (SFXChannel& channel : effects)
            if (channel.IsPlaying()) channel.MixFrame(left, right, stereo);
        *out++ = OutputByte(left);
        // Stereo output interleaves left then right.
        if (stereo) *out++ = OutputByte(right);
    }
}

void WinCeMixer::Lock() {
    // While closed no thread mixes, so calls proceed without the critical section, which does not
    // exist then.
    if (opened) wce::EnterCriticalSection(&lock);
}

void WinCeMixer::Unlock() {
    if (opened) wce::LeaveCriticalSection(&lock);
}

Channel* WinCeMixer::GetChannel(std::uint32_t n) {
    // 0..1 map to music, 2..9 to effects 0..7, anything higher to null.
    if (n < kMusicChannels) return &music[n];
    if (n < kMusicChannels + kEffectChannels) return &effects[n - kMusicChannels];
    return nullptr;
}

std::uint32_t WinCeMixer::CountPlayingMusic() {
    Lock();
    std::uint32_t count = 0;
    for (const ModChannel& channel : music) count += channel.IsPlaying() ? 1 : 0;
    Unlock();
    return count;
}

std::uint32_t WinCeMixer::CountPlayingEffects() {
    Lock();
    std::uint32_t count = 0;
    for (const SFXChannel& channel : effects) count += channel.IsPlaying() ? 1 : 0;
    Unlock();
    return count;
}

std::uint32_t WinCeMixer::PlaySample(const WinCeSoundSlot& slot) {
    if (!opened || !slot.data) return kNoMixerChannel;
    std::uint32_t chosen = kNoMixerChannel;
    Lock();
    for (std::uint32_t i = 0; i < kEffectChannels; ++i) {
        SFXChannel& channel = effects[i];
        // A stopped channel is free, also one that was paused when it stopped.
        if (!channel.stopped) continue;
        channel.data = slot.data;
        // 8.8 source samples per output frame; a rate so low that the step
        // would be 0 still moves on, so every effect ends.
        const std::uint64_t step = (std::uint64_t{slot.rate} * 65536) / (std::uint64_t{outputRate} * 256);
        channel.step = static_cast<std::uint32_t>(std::max<std::uint64_t>(step, 1));
        channel.position = 0;
        // The end is in the same 8.8 units as the position.
        channel.end = std::uint64_t{slot.length} * 256;
        // Master is set before SetVolume so the slot's volume is scaled by the current master.
        channel.master = masterVolume;
        channel.loop = slot.loop;
        channel.SetVolume(slot.volume);
        channel.Start();
        // Effect channel i is reported as mixer channel i + 2.
        chosen = i + kMusicChannels;
        break;
    }
    Unlock();
    return chosen;
}

void WinCeMixer::StopSample(std::uint32_t channel) {
    // Only numbers 2..9 reach the effect array.
    if (!opened || channel < kMusicChannels || channel >= kMusicChannels + kEffectChannels) return;
    Lock();
    effects[channel - kMusicChannels].Stop();
    Unlock();
}

bool WinCeMixer::IsSamplePlaying(std::uint32_t channel) {
    if (!opened || channel < kMusicChannels || channel >= kMusicChannels + kEffectChannels) return false;
    Lock();
    const bool playing = effects[channel - kMusicChannels].IsPlaying();
    Unlock();
    return playing;
}

// Effect channels 2..7: the first six of the eight.
void WinCeMixer::PauseEffects() {
    if (!opened) return;
    Lock();
    for (int i = 0; i < 6; ++i) effects[i].Pause();
    Unlock();
}

void WinCeMixer::ResumeEffects() {
    if (!opened) return;
    Lock();
    for (int i = 0; i < 6; ++i) effects[i].Resume();
    Unlock();
}

void WinCeMixer::PauseMusic() {
    if (!opened) return;
    Lock();
    for (ModChannel& channel : music) channel.Pause();
    Unlock();
}

void WinCeMixer::ResumeMusic() {
    if (!opened) return;
    Lock();
    for (ModChannel& channel : music) channel.Resume();
    Unlock();
}

void WinCeMixer::PauseOutput() {
    // Offline, closed or already paused: nothing to do; outputPaused is what tells MixerClose to
    // resume before signalling stop.
    if (!opened || offline || outputPaused) return;
    wce::waveOutPause(device);
    // Suspended after the device pauses, so no completion is mixed meanwhile.
    wce::SuspendThread(thread);
    outputPaused = true;
}

void WinCeMixer::ResumeOutput() {
    if (!opened || offline || !outputPaused) return;
    // The thread resumes before the device restarts, matching MixerOpen's order.
    wce::ResumeThread(thread);
    wce::waveOutRestart(device);
    outputPaused = false;
}

void WinCeMixer::SetMasterVolume(std::uint32_t v) {
    if (v > 64) v = 64;
    // Under the lock, so a frame never mixes with a new master and an old channel scale.
    Lock();
    masterVolume = v;
    for (ModChannel& channel : music) {
        channel.master = v;
        // Reapplies each channel's own volume so its scale follows the new master.
        channel.SetVolume(channel.volume);
    }
    for (SFXChannel& channel : effects) {
        channel.master = v;
        channel.SetVolume(channel.volume);
    }
    Unlock();
}

void StopChannelsPlaying(const std::uint8_t* samples, const ModuleData* module) {
    MixerRegistry& registry = Registry();
    // The registry mutex stays held across all mixers, so none is destroyed mid-loop.
    std::lock_guard<std::mutex> guard(registry.mutex);
    for (WinCeMixer* mixer : registry.mixers) {
        // Each mixer's lock keeps its thread from mixing a frame while its channels stop; channels
        // match by pointer only.
        mixer->Lock();
        if (samples)
            for (SFXChannel& channel : mixer->effects)
                if (channel.data == samples) channel.Stop();
        if (module)
            for (ModChannel& channel : mixer->music)
                if (channel.module == module) channel.Stop();
        mixer->Unlock();
    }
}
