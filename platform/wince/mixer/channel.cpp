// The mixer's voices (see channel.h).
#include "platform/wince/mixer/channel.h"

void Channel::SetVolume(std::uint32_t v) {
    // With master 64 and v 32, the effective volume is 64*32>>6 = 32.
    if (v > 64) v = 64;
    effective = (master * v) >> 6;
    volume = v;
}

void SFXChannel::MixFrame(std::int32_t& left, std::int32_t& right, bool stereo) {
    if (position >= end) {
        if (loop) position -= end;
        // If a step is longer than the whole effect, the wrapped position is still past the end,
        // so even a loop stops.
        if (!loop || position >= end) {
            Stop();
            return;
        }
    }
    const std::int32_t sample =
        (static_cast<std::int32_t>(data[position >> 8]) - 128) * static_cast<std::int32_t>(effective);
    left += sample;
    if (stereo) right += sample;
    position += step;
}
