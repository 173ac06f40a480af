// The pocket device's mixer: the cost of one second of 22050 Hz stereo output
// (44,100 bytes) mixed with eight sound effects and a four-track module
// playing, the work the mixing thread does for each second of sound.  Beside
// it, in the same run, a plain copy of the same 44,100 bytes for scale.
//
// The mixer is opened without an output and its buffers are mixed directly.
// One second is 30 buffers of 735 frames here (the ring is larger than one
// such buffer), so that an iteration is exactly one second of sound.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/wince/mixer/mod_channel.h"
#include "platform/wince/mixer/module_data.h"
#include "platform/wince/mixer/wince_mixer.h"
#include "platform/wince/mixer/wince_sound_slot.h"
#include "tests/platform/wince/mixer/module_file_writer.h"

namespace {

constexpr std::uint32_t kFramesPerBuffer = 735;
constexpr int kBuffersPerSecond = 30;
constexpr std::size_t kSecondBytes = 44100;

// A module with a note on every track at every fourth row, looping samples,
// and a few effects that run on every tick.
std::vector<std::uint8_t> BusyModule() {
    modtest::ModuleLayout layout;
    for (int s = 1; s <= 4; ++s) {
        modtest::SampleLayout& sample = layout.Sample(s);
        for (int i = 0; i < 512; ++i) sample.data.push_back(static_cast<std::int8_t>((i * (s + 3)) % 200 - 100));
        sample.loopStartWords = 0;
        sample.loopLengthWords = 256;
    }
    const int periods[] = {428, 381, 339, 320, 285, 254, 226, 214};
    for (int row = 0; row < 64; row += 4)
        for (int track = 0; track < 4; ++track)
            layout.At(0, row, track) = modtest::Cell{track + 1, periods[(row / 4 + track) % 8], 0, 0};
    for (int row = 1; row < 64; row += 4) {
        layout.At(0, row, 0) = modtest::Cell{0, 0, 4, 0x46};  // vibrato
        layout.At(0, row, 1) = modtest::Cell{0, 0, 0, 0x37};  // arpeggio
        layout.At(0, row, 2) = modtest::Cell{0, 0, 0xA, 0x01};
    }
    return layout.Build();
}

struct Playing {
    Playing() {
        mixer.OpenOffline(22050, 1);
        mixer.samplesPerBuffer = kFramesPerBuffer;
        image = BusyModule();
        module.data = image.data();
        module.size = image.size();
        module.loop = 1;
        PlayModule(mixer, module);
        samples.resize(3000);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(60 + i % 137);
        slot.data = samples.data();
        slot.length = static_cast<std::uint32_t>(samples.size());
        slot.rate = 11025;
        slot.loop = 1;
        for (int i = 0; i < WinCeMixer::kEffectChannels; ++i) mixer.PlaySample(slot);
    }
    ~Playing() {
        mixer.MixerClose();
        module.data = nullptr;
        slot.data = nullptr;  // not the slot's to free
    }
    WinCeMixer mixer;
    std::vector<std::uint8_t> image;
    ModuleData module;
    std::vector<std::uint8_t> samples;
    WinCeSoundSlot slot;
};

void BM_MixOneSecondEightEffectsAndAModule(benchmark::State& state) {
    Playing playing;
    if (playing.mixer.CountPlayingEffects() != 8 || playing.mixer.CountPlayingMusic() != 1) {
        state.SkipWithError("the sounds did not start");
        return;
    }
    for (auto _ : state) {
        for (int b = 0; b < kBuffersPerSecond; ++b) playing.mixer.MixBuffer();
        benchmark::DoNotOptimize(playing.mixer.currentBuffer[0]);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSecondBytes));
}
BENCHMARK(BM_MixOneSecondEightEffectsAndAModule);

void BM_CopyOneSecondOfOutput(benchmark::State& state) {
    std::vector<std::uint8_t> from(kSecondBytes, 128), to(kSecondBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kSecondBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSecondBytes));
}
BENCHMARK(BM_CopyOneSecondOfOutput);

}  // namespace

BENCHMARK_MAIN();
