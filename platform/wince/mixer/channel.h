// The voices of the pocket device's mixer (wince_mixer.h): the base `Channel`
// with its volume, loop and play state, and `SFXChannel`, one sound effect
// being played from a sound slot's samples.  The music voice, `ModChannel`,
// lives with the module player (mod_channel.h).
//
// Volumes are 0..64.  A channel keeps a copy of the mixer's master volume and
// plays at the effective volume master x volume / 64.  A channel is playing
// while it is neither stopped nor paused; a stopped channel cannot be paused.
//
// Read positions and ends are 8.8 fixed point in 64 bits, so a long effect
// (2^24 samples and more) ends where it should instead of wrapping.
#pragma once

#include <cstdint>

class Channel {
public:
    Channel() = default;

    // v is cut to 64; the effective volume follows (a music channel also
    // rescales its tracks).
    virtual void SetVolume(std::uint32_t v);
    std::uint32_t GetVolume() const { return volume; }
    void SetLoop(std::uint8_t value) { loop = value; }
    std::uint8_t GetLoop() const { return loop; }

    void Start() {
        paused = 0;
        stopped = 0;
    }
    void Stop() { stopped = 1; }
    void Pause() {
        if (!stopped) paused = 1;
    }
    void Resume() {
        if (!stopped) paused = 0;
    }
    bool IsPlaying() const { return !paused && !stopped; }

    std::uint32_t volume = 0;
    std::uint32_t master = 0;
    std::uint32_t effective = 0;
    std::uint8_t loop = 0;
    std::uint8_t paused = 0;
    std::uint8_t stopped = 1;

protected:
    // Only the mixer owns channels; none is deleted through this base.
    ~Channel() = default;
};

class SFXChannel final : public Channel {
public:
    // Adds this frame's sample (centred on 0, times the effective volume) to
    // the sums and moves on by one step; a channel at its end loops back or
    // stops first, and then adds nothing.
    void MixFrame(std::int32_t& left, std::int32_t& right, bool stereo);

    const std::uint8_t* data = nullptr;  // borrowed from the sound slot
    std::uint32_t step = 0;              // 8.8 source samples per output frame
    std::uint64_t position = 0;          // 8.8
    std::uint64_t end = 0;               // sample count x 256
};
