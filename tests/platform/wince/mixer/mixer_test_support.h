// What the mixer tests share: a sound slot over the test's own samples, and a
// mixer opened without an output whose buffers the test mixes itself.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/wince/mixer/wince_mixer.h"
#include "platform/wince/mixer/wince_sound_slot.h"

namespace mixertest {

// A slot that borrows the test's samples (the slot does not own them).
struct TestSlot {
    explicit TestSlot(std::vector<std::uint8_t> bytes, std::uint32_t rate = 22050) : samples(std::move(bytes)) {
        slot.data = samples.data();
        slot.length = static_cast<std::uint32_t>(samples.size());
        slot.rate = rate;
    }
    // Takes the samples off every channel that still plays them (a mixer
    // thread may be mixing) before they go; not the slot's to free.
    ~TestSlot() { slot.ReleaseSoundData(); }
    std::vector<std::uint8_t> samples;
    WinCeSoundSlot slot;
};

// The bytes of the buffer the mixer just wrote.
inline std::vector<std::uint8_t> MixOnce(WinCeMixer& mixer) {
    mixer.MixBuffer();
    return std::vector<std::uint8_t>(mixer.currentBuffer, mixer.currentBuffer + mixer.BytesPerBuffer());
}

class OfflineMixer : public ::testing::Test {
protected:
    void Open(std::uint32_t rate = 22050, std::uint8_t stereo = 0) { ASSERT_EQ(mixer_.OpenOffline(rate, stereo), 1); }
    std::vector<std::uint8_t> Mix() { return MixOnce(mixer_); }

    WinCeMixer mixer_;
};

// Waits until the condition holds; whether it did.  The limit is only there
// to end a test whose condition never comes: a loaded machine running the
// sanitizer build can take several times the real-time length of a sound.
template <typename Condition>
bool WaitUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace mixertest
