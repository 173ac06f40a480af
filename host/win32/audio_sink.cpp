// The desktop host's audio device and sound buffers (see audio_sink.h).
#include "host/win32/audio_sink.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace win32host {

namespace {

// 256 << 20 bytes, that is 256 MiB; CreateSoundBuffer refuses any size above it.
constexpr std::uint32_t kLargestBuffer = 256u << 20;
constexpr int kDeviceChunk = 1024;

// The data is held by shared_ptr so that a duplicate shares the same bytes. The voice's data
// pointer aims into that vector, which is never resized, so the pointer stays valid while any
// buffer still holds it.
struct SoundBuffer {
    std::shared_ptr<std::vector<std::uint8_t>> data;
    SoundFormat format;
    bool controls = false;
    // SetLevels keeps volume within -10000..0 and pan within -10000..10000.
    std::int32_t volume = 0;  // hundredths of a decibel
    std::int32_t pan = 0;
    // The state the device's thread mixes from and moves on: position, playing flag and gains.
    MixVoice voice;
};

struct Sink {
    std::mutex lock;  // the buffers, shared with the device's thread
    std::map<int, SoundBuffer> buffers;
    // Ids only grow, so a released id is never given out again and 0 never names a buffer.
    int nextId = 1;
    bool open = false;
};

Sink& TheSink() {
    static Sink* sink = new Sink;  // the device's thread may run while the process ends
    return *sink;
}

// Copies the playing voices into one contiguous array for MixVoices, then writes position and
// playing back into the map. The stream already holds the music, and the voices are added onto it.
// length / 4 converts bytes to frames because each stereo 16-bit frame is 4 bytes, so 4096 bytes
// gives 1024 frames.
void PostMix(void*, Uint8* stream, int length) {
    Sink& s = TheSink();
    std::lock_guard<std::mutex> guard(s.lock);
    std::vector<MixVoice*> playing;
    for (auto& [id, b] : s.buffers)
        if (b.voice.playing) playing.push_back(&b.voice);
    // With nothing playing, the music is left untouched.
    if (playing.empty()) return;
    std::vector<MixVoice> voices;
    voices.reserve(playing.size());
    for (MixVoice* v : playing) voices.push_back(*v);
    MixVoices(voices.data(), static_cast<int>(voices.size()), reinterpret_cast<std::int16_t*>(stream), length / 4);
    for (std::size_t i = 0; i < playing.size(); ++i) {
        playing[i]->position = voices[i].position;
        playing[i]->playing = voices[i].playing;
    }
}

// blockAlign must match channels and bits, for example 4 for stereo 16-bit, because MixVoices
// steps through the data by blockAlign per frame.
bool Accepted(const SoundFormat& f) {
    return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) && f.rate > 0 &&
           f.rate <= 384000 && f.blockAlign == f.channels * f.bits / 8;
}

// Converts hundredths of a decibel to a linear gain as 10^(h/2000). For example, -600 gives
// 10^-0.3, about 0.50. Anything at or below -10000 is silent, and anything at or above 0 is full.
float Attenuation(std::int32_t hundredths) {
    if (hundredths <= -10000) return 0.0f;
    if (hundredths >= 0) return 1.0f;
    return static_cast<float>(std::pow(10.0, static_cast<double>(hundredths) / 2000.0));
}

// An 8-bit sample is unsigned around 128 and scaled by 256 onto the 16-bit range, so 255 becomes
// 32512. A 16-bit sample is read as little-endian signed.
float Sample(const std::uint8_t* frame, const SoundFormat& f, int channel) {
    if (f.bits == 8) return static_cast<float>(static_cast<int>(frame[channel]) - 128) * 256.0f;
    const std::uint8_t* p = frame + channel * 2;
    return static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8))));
}

}  // namespace

bool OpenAudioDevice() {
    Sink& s = TheSink();
    // A second open does nothing.
    if (s.open) return true;
    // The format is fixed: the device converts when it plays another.
    if (Mix_OpenAudioDevice(kDeviceRate, AUDIO_S16SYS, 2, kDeviceChunk, nullptr, 0) != 0) return false;
    Mix_SetPostMix(PostMix, nullptr);
    s.open = true;
    return true;
}

void CloseAudioDevice() {
    Sink& s = TheSink();
    if (!s.open) return;
    // The post-mix hook is removed before the buffers are cleared, so the device's thread no
    // longer reaches them.
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.open = false;
    std::lock_guard<std::mutex> guard(s.lock);
    s.buffers.clear();
}

bool AudioDeviceOpen() { return TheSink().open; }

int CreateSoundBuffer(const SoundFormat& format, std::uint32_t bytes, bool controls) {
    Sink& s = TheSink();
    if (!s.open || !Accepted(format) || bytes == 0 || bytes > kLargestBuffer) return -1;
    SoundBuffer b;
    // Filled with silence: 128 for unsigned 8-bit and 0 for signed 16-bit.
    b.data = std::make_shared<std::vector<std::uint8_t>>(bytes, format.bits == 8 ? 128 : 0);
    b.format = format;
    b.controls = controls;
    b.voice.data = b.data->data();
    b.voice.bytes = bytes;
    b.voice.format = format;
    // The buffer is built outside the lock, which is taken only to assign the id and insert.
    std::lock_guard<std::mutex> guard(s.lock);
    const int id = s.nextId++;
    s.buffers.emplace(id, std::move(b));
    return id;
}

int DuplicateSoundBuffer(int buffer) {
    Sink& s = TheSink();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.buffers.find(buffer);
    if (it == s.buffers.end()) return -1;
    // The copy keeps the shared data, the format and controls. Its playback state is reset, and
    // gains of 1 match the volume and pan of 0.
    SoundBuffer copy = it->second;
    copy.voice.position = 0.0;
    copy.voice.playing = false;
    copy.voice.looping = false;
    copy.voice.leftGain = copy.voice.rightGain = 1.0f;
    copy.volume = copy.pan = 0;
    const int id = s.nextId++;
    s.buffers.emplace(id, std::move(copy));
    return id;
}

void ReleaseSoundBuffer(int buffer) {
    Sink& s = TheSink();
    std::lock_guard<std::mutex> guard(s.lock);
    // An unknown id is ignored. The bytes are freed only when the last buffer sharing them goes.
    s.buffers.erase(buffer);
}

bool LockSoundBuffer(int buffer, std::uint32_t bytes, std::uint8_t** first, std::uint32_t* firstBytes,
                     std::uint8_t** second, std::uint32_t* secondBytes) {
    Sink& s = TheSink();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.buffers.find(buffer);
    // The region always starts at byte 0, whatever the play position.
    if (it == s.buffers.end() || bytes > it->second.data->size()) return false;
    *first = it->second.data->data();
    *firstBytes = bytes;
    *second = nullptr;
    *secondBytes = 0;
    return true;
}

bool UnlockSoundBuffer(int buffer) {
    Sink& s = TheSink();
    std::lock_guard<std::mutex> guard(s.lock);
    // Writes went straight into the data at Lock, so Unlock only confirms the buffer exists.
    return s.buffers.count(buffer) != 0;
}

bool PlaySoundBuffer(int buffer, bool looping) {
    Sink& s = TheSink();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.buffers.find(buffer);
    if (it == s.buffers.end()) return false;
    MixVoice& v = it->second.voice;
    // The frame count uses integer division, so 1001 bytes at blockAlign 2 gives 500 frames. Play
    // rewinds only from the end; otherwise it resumes where Stop left it.
    const double frames = static_cast<double>(v.bytes / static_cast<std::uint32_t>(v.format.blockAlign));
    if (v.position >= frames) v.position = 0.0;
    v.looping = looping;
    v.playing = true;
    return true;
}

bool StopSoundBuffer(int buffer) {
    Sink& s = TheSink();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.buffers.find(buffer);
    if (it == s.buffers.end()) return false;
    // The position is kept, so the next Play continues from here.
    it->second.voice.playing = false;
    return true;
}

bool SetSoundBufferPosition(int buffer, std::uint32_t byteOffset) {
    Sink& s = TheSink();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.buffers.find(buffer);
    if (it == s.buffers.end()) return false;
    MixVoice& v = it->second.voice;
    const std::uint32_t offset = std::min(byteOffset, v.bytes);
    // The offset is rounded down to a whole frame: offset 7 at blockAlign 4 gives frame 1. An
    // offset past the end lands on the end, and the next Play rewinds from there.
    v.position = static_cast<double>(offset / static_cast<std::uint32_t>(v.format.blockAlign));
    return true;
}

namespace {

// Sets a buffer's volume or pan (the other kept) and its gains from both.
bool SetLevels(int buffer, const std::int32_t* volume, const std::int32_t* pan) {
    Sink& s = TheSink();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.buffers.find(buffer);
    if (it == s.buffers.end() || !it->second.controls) return false;
    SoundBuffer& b = it->second;
    if (volume) b.volume = std::clamp(*volume, -10000, 0);
    if (pan) b.pan = std::clamp(*pan, -10000, 10000);
    // Both gains are recomputed from the stored volume and pan, so setting one keeps the effect of
    // the other.
    GainsOf(b.volume, b.pan, b.voice.leftGain, b.voice.rightGain);
    return true;
}

}  // namespace

bool SetSoundBufferVolume(int buffer, std::int32_t hundredthsOfDecibel) {
    return SetLevels(buffer, &hundredthsOfDecibel, nullptr);
}

bool SetSoundBufferPan(int buffer, std::int32_t pan) { return SetLevels(buffer, nullptr, &pan); }

bool SoundBufferPlaying(int buffer, bool& playing) {
    Sink& s = TheSink();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.buffers.find(buffer);
    if (it == s.buffers.end()) return false;
    playing = it->second.voice.playing;
    return true;
}

int SoundBufferCount() {
    Sink& s = TheSink();
    std::lock_guard<std::mutex> guard(s.lock);
    return static_cast<int>(s.buffers.size());
}

bool SoundBufferVoice(int buffer, MixVoice& voice) {
    Sink& s = TheSink();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.buffers.find(buffer);
    if (it == s.buffers.end()) return false;
    voice = it->second.voice;
    return true;
}

// For example, pan 3000 leaves the right gain at 1 and sets the left to 10^-1.5, about 0.032. A
// volume of -1000 then scales both sides by about 0.316.
void GainsOf(std::int32_t volume, std::int32_t pan, float& left, float& right) {
    const float level = Attenuation(volume);
    left = level * Attenuation(pan > 0 ? -pan : 0);
    right = level * Attenuation(pan < 0 ? pan : 0);
}

void MixVoices(MixVoice* voices, int count, std::int16_t* out, int frames) {
    for (int i = 0; i < frames; ++i) {
        // Each output frame starts from what the stream already holds, and the voices are added on
        // top.
        float left = out[2 * i], right = out[2 * i + 1];
        for (int k = 0; k < count; ++k) {
            MixVoice& v = voices[k];
            if (!v.playing || !v.data) continue;
            const std::uint32_t align = static_cast<std::uint32_t>(v.format.blockAlign);
            // The guard on align avoids dividing by zero; a voice with no whole frame stops at
            // once.
            const std::uint32_t total = align > 0 ? v.bytes / align : 0;
            if (total == 0) {
                v.playing = false;
                continue;
            }
            if (v.position >= static_cast<double>(total)) {
                if (!v.looping) {
                    v.playing = false;
                    continue;
                }
                // A looping voice that overshoots wraps its fraction: with 100 frames, position
                // 100.5 becomes 0.5.
                v.position = std::fmod(v.position, static_cast<double>(total));
            }
            // Truncating the position picks the frame at or below it, without interpolating
            // between frames.
            const std::uint8_t* frame = v.data + static_cast<std::size_t>(v.position) * align;
            const float l = Sample(frame, v.format, 0);
            const float r = v.format.channels == 2 ? Sample(frame, v.format, 1) : l;
            left += l * v.leftGain;
            right += r * v.rightGain;
            // The step is the source rate over 22050. A 44100 Hz voice advances 2 frames per
            // output frame, and an 11025 Hz voice plays each frame twice.
            v.position += static_cast<double>(v.format.rate) / static_cast<double>(kDeviceRate);
        }
        // The float sum is saturated to 16 bits, so loud overlapping voices clip instead of
        // wrapping.
        out[2 * i] = static_cast<std::int16_t>(std::clamp(left, -32768.0f, 32767.0f));
        out[2 * i + 1] = static_cast<std::int16_t>(std::clamp(right, -32768.0f, 32767.0f));
    }
}

}  // namespace win32host
