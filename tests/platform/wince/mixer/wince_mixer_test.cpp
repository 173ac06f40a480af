// The pocket device's mixer: buffers mixed directly (no output) for the
// arithmetic of the effect channels, and the mixer on SDL's dummy audio for
// its thread, its output and its open and close.
#include "platform/wince/mixer/wince_mixer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <vector>

#include "host/wince/wince_threads.h"
#include "host/wince/wince_wave_out.h"
#include "tests/platform/wince/mixer/mixer_test_support.h"

namespace {

using mixertest::MixOnce;
using mixertest::OfflineMixer;
using mixertest::TestSlot;
using mixertest::WaitUntil;

// ---- open, sizes and format --------------------------------------------------

TEST(MixerOpen, BufferSizesAndFormatFollowTheRate) {
    // A case gives the requested rate and stereo flag, then the rate, frames per buffer and ring
    // bytes the mixer should settle on.
    struct Case {
        std::uint32_t asked;
        std::uint8_t stereo;
        std::uint32_t rate, frames, bufferBytes;
    };
    // An unknown rate (32000) or a zero rate falls back to 22050. The ring is five buffers of
    // frames x channels bytes; for example, 588 x 2 x 5 = 5880 for 22050 stereo.
    const Case cases[] = {
        {22050, 1, 22050, 588, 5880}, {22050, 0, 22050, 588, 2940},  {11025, 1, 11025, 298, 2980},
        {44100, 0, 44100, 1176, 5880}, {32000, 0, 22050, 588, 2940}, {0, 1, 22050, 588, 5880},
    };
    for (const Case& c : cases) {
        WinCeMixer mixer;
        ASSERT_EQ(mixer.OpenOffline(c.asked, c.stereo), 1);
        const unsigned channels = c.stereo ? 2 : 1;
        EXPECT_EQ(mixer.outputRate, c.rate) << c.asked;
        EXPECT_EQ(mixer.samplesPerBuffer, c.frames) << c.asked;
        EXPECT_EQ(mixer.mixBufferSize, c.bufferBytes) << c.asked;
        EXPECT_EQ(mixer.format.wFormatTag, wce::WAVE_FORMAT_PCM);
        EXPECT_EQ(mixer.format.nChannels, channels);
        EXPECT_EQ(mixer.format.nSamplesPerSec, c.rate);
        // Samples are 8-bit, so a frame takes one byte per channel and bytes per second equal rate
        // x channels.
        EXPECT_EQ(mixer.format.nAvgBytesPerSec, c.rate * channels);
        EXPECT_EQ(mixer.format.nBlockAlign, channels);
        EXPECT_EQ(mixer.format.wBitsPerSample, 8);
        // The master volume starts at 64, the top of its range.
        EXPECT_EQ(mixer.GetMasterVolume(), 64u);
        // The whole ring starts silent.
        EXPECT_EQ(std::vector<std::uint8_t>(mixer.mixBuffer, mixer.mixBuffer + mixer.mixBufferSize),
                  std::vector<std::uint8_t>(c.bufferBytes, 128));
    }
}

TEST(MixerOpen, OnTheDeviceItRunsAtTwentyTwoKilohertzStereoAndASecondOpenChangesNothing) {
    WinCeMixer mixer;
    // This opens on the real wave-out path, with a device handle and a mixing thread, unlike
    // OpenOffline.
    ASSERT_EQ(mixer.MixerOpen(22050, 1), 1);
    EXPECT_TRUE(mixer.IsOpen());
    EXPECT_NE(mixer.device, 0u);
    EXPECT_NE(mixer.thread, 0u);
    EXPECT_EQ(mixer.format.nBlockAlign, 2);
    EXPECT_EQ(mixer.format.nAvgBytesPerSec, 44100u);
    EXPECT_EQ(wce::GetThreadPriority(mixer.thread), 1);
    const wce::HWAVEOUT device = mixer.device;
    // A second open while already open returns 0 and keeps the first open's rate, stereo shift and
    // device, ignoring the mono 11025 request.
    EXPECT_EQ(mixer.MixerOpen(11025, 0), 0);
    EXPECT_EQ(mixer.outputRate, 22050u);
    EXPECT_EQ(mixer.stereoShift, 1u);
    EXPECT_EQ(mixer.device, device);
    EXPECT_EQ(mixer.MixerClose(), 1);
    EXPECT_FALSE(mixer.IsOpen());
    EXPECT_EQ(mixer.mixBuffer, nullptr);
    // Closing releases the wave-out device and the ring. The thread ends on its own, so its exit
    // is waited for rather than checked at once.
    EXPECT_EQ(wcehost::OpenWaveOutCount(), 0);
    EXPECT_TRUE(WaitUntil([] { return wcehost::RunningThreadCount() == 0; }));
    // Closing an already closed mixer still reports success.
    EXPECT_EQ(mixer.MixerClose(), 1);  // closing a closed mixer
}

TEST(MixerOpen, WithoutAnAudioDeviceTheMixerStaysClosedAndKeepsNothing) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // The audio restart makes the unknown driver name take effect, so the following open fails to
    // get a device.
    wcehost::RestartWaveOutAudio();
    WinCeMixer mixer;
    // A failed open must undo everything: no ring, thread, events or lock remain.
    EXPECT_EQ(mixer.MixerOpen(22050, 1), 0);
    EXPECT_FALSE(mixer.IsOpen());
    EXPECT_EQ(mixer.mixBuffer, nullptr);
    EXPECT_EQ(mixer.thread, 0u);
    EXPECT_EQ(mixer.stopEvent, 0u);
    EXPECT_EQ(mixer.doneEvent, 0u);
    EXPECT_EQ(mixer.lock.lock, nullptr);
    // The suspended thread ended without running.
    EXPECT_TRUE(WaitUntil([] { return wcehost::RunningThreadCount() == 0; }));
    TestSlot sound(std::vector<std::uint8_t>(100, 200));
    // A mixer that never opened refuses to play and reports no channel busy.
    EXPECT_EQ(mixer.PlaySample(sound.slot), kNoMixerChannel);
    EXPECT_FALSE(mixer.IsSamplePlaying(2));
    EXPECT_EQ(mixer.MixerClose(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The dummy driver is restored so later tests can open the device again.
    wcehost::RestartWaveOutAudio();
}

// ---- effect channels, mixed directly --------------------------------------

TEST_F(OfflineMixer, NinePlaysTakeChannelsTwoToNineAndThenFindNone) {
    Open();
    TestSlot sound(std::vector<std::uint8_t>(1000, 128));
    // Effects take channels 2 to 9, the lowest free one first. There are eight of them, so the
    // ninth play gets kNoMixerChannel.
    for (std::uint32_t expected = 2; expected <= 9; ++expected) EXPECT_EQ(mixer_.PlaySample(sound.slot), expected);
    EXPECT_EQ(mixer_.PlaySample(sound.slot), kNoMixerChannel);
    // Music channels are counted apart from effects and are untouched by PlaySample.
    EXPECT_EQ(mixer_.CountPlayingEffects(), 8u);
    EXPECT_EQ(mixer_.CountPlayingMusic(), 0u);
}

TEST_F(OfflineMixer, AnEmptySlotOrAClosedMixerPlaysNothing) {
    WinCeSoundSlot empty;
    TestSlot sound(std::vector<std::uint8_t>(10, 200));
    // Before Open even a valid slot is refused; after it, a default slot with no data is refused.
    EXPECT_EQ(mixer_.PlaySample(sound.slot), kNoMixerChannel);  // not open
    Open();
    EXPECT_EQ(mixer_.PlaySample(empty), kNoMixerChannel);
    EXPECT_EQ(mixer_.CountPlayingEffects(), 0u);
}

TEST_F(OfflineMixer, AHundredSampleEffectPlaysAHundredFramesAndFreesItsChannel) {
    Open();
    TestSlot sound(std::vector<std::uint8_t>(100, 200));
    ASSERT_EQ(mixer_.PlaySample(sound.slot), 2u);
    EXPECT_TRUE(mixer_.IsSamplePlaying(2));
    const std::vector<std::uint8_t> out = Mix();
    // (200 - 128) x 64 >> 7 = 36 above the centre.
    for (int f = 0; f < 100; ++f) ASSERT_EQ(out[f], 164) << f;
    // Once the data runs out the channel adds nothing and the rest of the buffer is the centre
    // value 128.
    for (std::size_t f = 100; f < out.size(); ++f) ASSERT_EQ(out[f], 128) << f;
    EXPECT_FALSE(mixer_.IsSamplePlaying(2));
    // Reaching its end frees the channel, so the next play reuses channel 2.
    EXPECT_EQ(mixer_.PlaySample(sound.slot), 2u);  // free again
}

TEST_F(OfflineMixer, OneVoiceAndSeveralVoicesWithTheCut) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> voices;  // one sample value per voice
        std::uint8_t expected;
    };
    // Each voice adds (v - 128) x 64, and the sum is shifted right by 7 and clipped to 8 bits
    // around 128. Three voices at 255 give 3 x 8128 >> 7 = 190, cut to 127 above the centre; three
    // at 0 give -192, cut to 0.
    const Case cases[] = {
        {"one voice at the top", {255}, 128 + 63},       // 127 x 64 >> 7
        {"one voice at the bottom", {0}, 128 - 64},      // -128 x 64 >> 7
        {"one voice below the centre", {127}, 127},      // -1 x 64 >> 7 = -1 (arithmetic)
        {"two voices that cancel", {228, 28}, 128},      //
        {"two voices reach the top", {255, 255}, 255},   // 2 x 8128 >> 7 = 127
        {"three voices cut at the top", {255, 255, 255}, 255},
        {"three voices cut at the bottom", {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        WinCeMixer mixer;
        // Each case uses a fresh stereo mixer, so voices from one case never sound in the next.
        ASSERT_EQ(mixer.OpenOffline(22050, 1), 1);
        std::vector<TestSlot*> sounds;
        for (std::uint8_t v : c.voices) {
            sounds.push_back(new TestSlot(std::vector<std::uint8_t>(2000, v)));
            ASSERT_NE(mixer.PlaySample(sounds.back()->slot), kNoMixerChannel);
        }
        const std::vector<std::uint8_t> out = MixOnce(mixer);
        // Effects sound in both ears alike.
        EXPECT_EQ(out[0], c.expected) << c.what;
        EXPECT_EQ(out[1], c.expected) << c.what;
        EXPECT_EQ(out[out.size() - 1], c.expected) << c.what;
        // The mixer is closed before the slots it was playing are deleted.
        mixer.MixerClose();
        for (TestSlot* s : sounds) delete s;
    }
}

TEST_F(OfflineMixer, ALoopingEffectStartsOverAtItsEndAndKeepsPlaying) {
    Open();
    std::vector<std::uint8_t> ramp;
    // The ramp runs 128, 138, ..., 218, so its level above the centre reveals which sample is
    // playing.
    for (int i = 0; i < 10; ++i) ramp.push_back(static_cast<std::uint8_t>(128 + 10 * i));
    TestSlot sound(ramp);
    sound.slot.loop = 1;
    ASSERT_EQ(mixer_.PlaySample(sound.slot), 2u);
    const std::vector<std::uint8_t> out = Mix();
    // A looping channel wraps to the start at its end, so frame f plays ramp[f % 10]; for example,
    // frame 13 gives 128 + (30 x 64 >> 7) = 143.
    for (std::size_t f = 0; f < out.size(); ++f) ASSERT_EQ(out[f], 128 + (10 * (f % 10) * 64 >> 7)) << f;
    // A looping channel never reaches its end, so it stays busy after the whole buffer.
    EXPECT_TRUE(mixer_.IsSamplePlaying(2));
}

TEST_F(OfflineMixer, ASlotAtHalfTheRateStepsBy128AndHoldsEachSampleTwoFrames) {
    Open();
    TestSlot sound({138, 148, 158, 168}, 11025);
    ASSERT_EQ(mixer_.PlaySample(sound.slot), 2u);
    // The step is slot rate x 256 / output rate, so 11025 x 256 / 22050 = 128. The end is the
    // length in 8.8, 4 x 256.
    EXPECT_EQ(mixer_.effects[0].step, 128u);
    EXPECT_EQ(mixer_.effects[0].end, 4u * 256);
    const std::vector<std::uint8_t> out = Mix();
    // Each sample lasts two frames: 138 gives 10 x 64 >> 7 = 5, so 133. After eight frames the
    // position reaches 1024 and the ninth frame is silent.
    const std::vector<std::uint8_t> expected = {133, 133, 138, 138, 143, 143, 148, 148, 128};
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 9), expected);
}

TEST_F(OfflineMixer, StepsOfOtherRatesAndAVeryLowRateStillEnds) {
    Open();
    struct Case {
        std::uint32_t rate, step;
    };
    // The step is rate x 256 / 22050 truncated: 8000 gives 92, and 4000000000 gives 46439909
    // without overflowing. Rates of 86 and 50 would truncate to 0 but get 1.
    for (const Case& c : {Case{22050, 256}, Case{44100, 512}, Case{8000, 92}, Case{4000000000u, 46439909},
                          Case{86, 1}, Case{50, 1}}) {
        TestSlot sound({200}, c.rate);
        const std::uint32_t channel = mixer_.PlaySample(sound.slot);
        ASSERT_NE(channel, kNoMixerChannel);
        EXPECT_EQ(mixer_.effects[channel - 2].step, c.step) << c.rate;
        // Each case's channel is stopped so the next case finds a channel free.
        mixer_.StopSample(channel);
    }
    // One sample at 50 Hz: a step of 1 still reaches its end in 256 frames.
    TestSlot slow({200}, 50);
    ASSERT_EQ(mixer_.PlaySample(slow.slot), 2u);
    // With a step of 1, the single sample's end of 256 is reached well inside one 588-frame
    // buffer.
    Mix();
    EXPECT_FALSE(mixer_.IsSamplePlaying(2));
}

TEST(SFXChannel, PositionsAndEndsPastTwoToThe32DoNotWrap) {
    // 2^24 + 16 samples: in 8.8 the end lies past 2^32.
    const std::uint64_t length = (std::uint64_t{1} << 24) + 16;
    std::vector<std::uint8_t> samples(length, 128);
    samples[length - 1] = 255;
    SFXChannel channel;
    channel.data = samples.data();
    channel.step = 256;
    // The end is 2^32 + 4096 in 8.8, and the position sits four samples before it; both must
    // survive as 64-bit values.
    channel.end = length * 256;
    channel.position = (length - 4) * 256;
    channel.master = 64;
    channel.SetVolume(64);
    channel.Start();
    std::int32_t left = 0, right = 0;
    // The first three samples are the centre and add 0 to the accumulator.
    for (int i = 0; i < 3; ++i) channel.MixFrame(left, right, false);
    EXPECT_EQ(left, 0);
    channel.MixFrame(left, right, false);  // the last sample
    // MixFrame adds the unshifted product (255 - 128) x 64; the shift by 7 is left to the buffer
    // mix.
    EXPECT_EQ(left, 127 * 64);
    EXPECT_TRUE(channel.IsPlaying());
    left = 0;
    // This frame starts at the end, so the channel stops and adds nothing instead of wrapping.
    channel.MixFrame(left, right, false);
    EXPECT_FALSE(channel.IsPlaying());
    EXPECT_EQ(left, 0);
}

TEST_F(OfflineMixer, MasterVolumeIsCutTo64AndHalvingItHalvesEveryChannel) {
    Open();
    TestSlot sound(std::vector<std::uint8_t>(5000, 228));
    sound.slot.volume = 40;
    ASSERT_EQ(mixer_.PlaySample(sound.slot), 2u);
    // The effective volume is volume x master / 64, so 40 x 64 / 64 = 40.
    EXPECT_EQ(mixer_.effects[0].effective, 40u);
    // A master above 64 is cut to 64, so the effective volume does not change.
    mixer_.SetMasterVolume(100);
    EXPECT_EQ(mixer_.GetMasterVolume(), 64u);
    EXPECT_EQ(mixer_.effects[0].effective, 40u);
    // Every effect channel takes the new master: 40 x 32 / 64 = 20, while GetVolume still reports
    // the channel's own 40.
    mixer_.SetMasterVolume(32);
    EXPECT_EQ(mixer_.GetMasterVolume(), 32u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(mixer_.effects[i].master, 32u);
    EXPECT_EQ(mixer_.effects[0].effective, 20u);
    EXPECT_EQ(mixer_.effects[0].GetVolume(), 40u);
    // (228 - 128) x 20 >> 7 = 15 above the centre.
    EXPECT_EQ(Mix()[0], 128 + (100 * 20 >> 7));
    // A sound started now takes the new master too.
    TestSlot other(std::vector<std::uint8_t>(5000, 228));
    ASSERT_EQ(mixer_.PlaySample(other.slot), 3u);
    // A channel started after the change gets 64 x 32 / 64 = 32.
    EXPECT_EQ(mixer_.effects[1].effective, 32u);
}

// Even with no device open, changing the master rescales the music channel from 64 to 32 and its
// track from 48 to 24 in the same proportion.
TEST(MixerVolume, MasterVolumeWorksOnAClosedMixerAndRescalesTheMusicTracks) {
    WinCeMixer mixer;
    mixer.music[0].tracks[1].volume = 48;
    mixer.music[0].SetVolume(64);
    EXPECT_EQ(mixer.music[0].tracks[1].effective, 48u);
    mixer.SetMasterVolume(32);
    EXPECT_EQ(mixer.GetMasterVolume(), 32u);
    EXPECT_EQ(mixer.music[0].effective, 32u);
    EXPECT_EQ(mixer.music[0].tracks[1].effective, 24u);
    EXPECT_EQ(mixer.CountPlayingEffects(), 0u);
}

TEST_F(OfflineMixer, PausingEffectsHoldsChannelsTwoToSevenOnly) {
    Open();
    TestSlot sound(std::vector<std::uint8_t>(5000, 200));
    for (int i = 0; i < 8; ++i) ASSERT_NE(mixer_.PlaySample(sound.slot), kNoMixerChannel);
    mixer_.PauseEffects();
    // Only channels 2 to 7 pause; channels 8 and 9 keep playing through PauseEffects.
    for (std::uint32_t c = 2; c <= 7; ++c) EXPECT_FALSE(mixer_.IsSamplePlaying(c)) << c;
    EXPECT_TRUE(mixer_.IsSamplePlaying(8));
    EXPECT_TRUE(mixer_.IsSamplePlaying(9));
    EXPECT_EQ(mixer_.CountPlayingEffects(), 2u);
    // Paused channels keep their place.
    Mix();
    EXPECT_EQ(mixer_.effects[0].position, 0u);
    // effects[6] is channel 8, which kept playing and advanced a whole buffer: 588 frames at step
    // 256. Paused effects[0] stays at 0.
    EXPECT_EQ(mixer_.effects[6].position, 588u * 256);
    mixer_.ResumeEffects();
    EXPECT_EQ(mixer_.CountPlayingEffects(), 8u);
}

TEST_F(OfflineMixer, StoppingOrTestingChannelsOutsideTwoToNineDoesNothing) {
    Open();
    TestSlot sound(std::vector<std::uint8_t>(5000, 200));
    ASSERT_EQ(mixer_.PlaySample(sound.slot), 2u);
    // Numbers outside 2 to 9 stop nothing and report nothing playing. Channel 2 is untouched.
    for (std::uint32_t c : {0u, 1u, 10u, 0xFFFFu}) {
        mixer_.StopSample(c);
        EXPECT_FALSE(mixer_.IsSamplePlaying(c)) << c;
    }
    EXPECT_TRUE(mixer_.IsSamplePlaying(2));
    mixer_.StopSample(2);
    EXPECT_FALSE(mixer_.IsSamplePlaying(2));
    // GetChannel maps 0 to the music channel and 2 to 9 onto effects[0] to effects[7], and gives
    // null beyond that.
    EXPECT_EQ(mixer_.GetChannel(0), &mixer_.music[0]);
    EXPECT_EQ(mixer_.GetChannel(9), &mixer_.effects[7]);
    EXPECT_EQ(mixer_.GetChannel(10), nullptr);
}

TEST_F(OfflineMixer, AChannelStoppedWhilePausedIsFreeAgain) {
    Open();
    TestSlot sound(std::vector<std::uint8_t>(5000, 200));
    ASSERT_EQ(mixer_.PlaySample(sound.slot), 2u);
    mixer_.PauseEffects();
    // Stopping a paused channel clears it for good: ResumeEffects does not restart it, and the
    // next play takes it as free.
    mixer_.StopSample(2);
    mixer_.ResumeEffects();
    EXPECT_EQ(mixer_.PlaySample(sound.slot), 2u);
    EXPECT_TRUE(mixer_.IsSamplePlaying(2));
}

TEST(MixerChannel, StartStopPauseAndVolume) {
    SFXChannel channel;
    EXPECT_FALSE(channel.IsPlaying());
    // Pause changes only a playing channel, so a stopped one is left unpaused.
    channel.Pause();  // a stopped channel is not paused
    EXPECT_EQ(channel.paused, 0);
    channel.Start();
    channel.Pause();
    EXPECT_FALSE(channel.IsPlaying());
    channel.Resume();
    EXPECT_TRUE(channel.IsPlaying());
    channel.master = 48;
    // The volume is cut to 64, and the effective volume is 64 x 48 / 64 = 48.
    channel.SetVolume(1000);
    EXPECT_EQ(channel.GetVolume(), 64u);
    EXPECT_EQ(channel.effective, 48u);
    channel.SetLoop(1);
    EXPECT_EQ(channel.GetLoop(), 1);
}

// ---- the mixer on the device -------------------------------------------------

class DeviceMixer : public ::testing::Test {
protected:
    // Every device test opens at 22050 stereo, and TearDown checks that close releases the device
    // and ends the thread.
    void SetUp() override { ASSERT_EQ(mixer_.MixerOpen(22050, 1), 1); }
    void TearDown() override {
        EXPECT_EQ(mixer_.MixerClose(), 1);
        EXPECT_TRUE(WaitUntil([] { return wcehost::RunningThreadCount() == 0; }));
        EXPECT_EQ(wcehost::OpenWaveOutCount(), 0);
    }
    WinCeMixer mixer_;
};

TEST_F(DeviceMixer, TheThreadMixesWhatTheDeviceHandsBack) {
    std::vector<std::uint8_t> ramp(64);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(100 + i);
    TestSlot sound(ramp);
    sound.slot.loop = 1;
    ASSERT_EQ(mixer_.PlaySample(sound.slot), 2u);
    // Several whole buffers go out, each mixed on the thread.
    EXPECT_TRUE(WaitUntil([&] { return wcehost::WaveOutBytesPlayed(mixer_.device) > 4 * 1176; }));
    EXPECT_TRUE(mixer_.IsSamplePlaying(2));
    // The position is read under the lock because the mixing thread writes it.
    mixer_.Lock();
    const std::uint64_t position = mixer_.effects[0].position;
    mixer_.Unlock();
    // Far more than 64 samples have played, so a position below 64 in 8.8 proves it wrapped rather
    // than ran on.
    EXPECT_LT(position, 64u * 256);  // it looped
}

// Calls race the mixing thread for 200 rounds. The test passes by finishing without a hang, with
// no play returning a channel above 9.
TEST_F(DeviceMixer, ChannelsChangeWhileTheThreadMixes) {
    TestSlot shortSound(std::vector<std::uint8_t>(300, 190));
    TestSlot longSound(std::vector<std::uint8_t>(20000, 70));
    longSound.slot.loop = 1;
    for (int round = 0; round < 200; ++round) {
        // Every third round plays the long looping sound, and the rest play the short one.
        const std::uint32_t channel = mixer_.PlaySample(round % 3 ? shortSound.slot : longSound.slot);
        if (channel != kNoMixerChannel) {
            EXPECT_LE(channel, 9u);
        }
        mixer_.IsSamplePlaying(2 + round % 8);
        mixer_.SetMasterVolume(static_cast<std::uint32_t>(round % 70));
        mixer_.CountPlayingEffects();
        if (round % 7 == 0) mixer_.StopSample(2 + round % 8);
        if (round % 11 == 0) mixer_.PauseEffects();
        if (round % 13 == 0) mixer_.ResumeEffects();
        // The short sleep lets the thread mix between rounds.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

TEST_F(DeviceMixer, PausedOutputHoldsTheThreadAndClosingResumesIt) {
    TestSlot sound(std::vector<std::uint8_t>(1000, 200));
    sound.slot.loop = 1;
    ASSERT_EQ(mixer_.PlaySample(sound.slot), 2u);
    ASSERT_TRUE(WaitUntil([&] { return wcehost::WaveOutBytesPlayed(mixer_.device) > 2 * 1176; }));
    mixer_.PauseOutput();
    // A second pause adds nothing, so one ResumeOutput later is enough.
    mixer_.PauseOutput();  // once is enough
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const std::uint64_t played = wcehost::WaveOutBytesPlayed(mixer_.device);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Across 60 ms no bytes go out, so the thread hands the device nothing while paused.
    EXPECT_EQ(wcehost::WaveOutBytesPlayed(mixer_.device), played);
    // Channel calls still work while the thread is held.
    EXPECT_TRUE(mixer_.IsSamplePlaying(2));
    // After resuming, bytes flow again beyond the count taken while paused.
    mixer_.ResumeOutput();
    EXPECT_TRUE(WaitUntil([&] { return wcehost::WaveOutBytesPlayed(mixer_.device) > played + 2 * 1176; }));
    // Closing a paused output ends too (TearDown closes it).
    mixer_.PauseOutput();
}

TEST_F(DeviceMixer, TheThreadTakesOnlyItsOwnHeadersOfItsOwnDevice) {
    wce::WAVEHDR stranger{};
    // Three false done messages follow: a header that is not the mixer's, the mixer's header under
    // another device handle, and a null header. The thread must ignore all three and keep mixing.
    wce::PostThreadMessageW(mixer_.threadId, wce::MM_WOM_DONE, mixer_.device, reinterpret_cast<wce::LPARAM>(&stranger));
    wce::PostThreadMessageW(mixer_.threadId, wce::MM_WOM_DONE, mixer_.device + 4,
                            reinterpret_cast<wce::LPARAM>(&mixer_.headers[0]));
    wce::PostThreadMessageW(mixer_.threadId, wce::MM_WOM_DONE, mixer_.device, 0);
    const std::uint64_t played = wcehost::WaveOutBytesPlayed(mixer_.device);
    EXPECT_TRUE(WaitUntil([&] { return wcehost::WaveOutBytesPlayed(mixer_.device) > played + 4 * 1176; }));
    // The stranger's header is never touched.
    EXPECT_EQ(stranger.dwFlags, 0u);
}

// Given a null mixer, the thread procedure returns 0xFFFFFFFF at once.
TEST(MixerThread, ANullMixerEndsAtOnce) { EXPECT_EQ(WinCeMixer::MixerThread(nullptr), 0xFFFFFFFFu); }

}  // namespace
