// The desktop host's audio sink: the pure mixing of sound buffers, the gains of
// a volume and a pan, and the buffers with their shared data and controls.
#include "host/win32/audio_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace win32host;

// Volume is in hundredths of a decibel, so -2000 is -20 dB and gives 10^(-2000/2000) = 0.1. A pan
// turns down only the far side by its own amount: pan 2000 leaves right at 1 and left at 0.1.
// Volume and pan multiply, so -2000 with -2000 gives left 0.1 and right 0.1 × 0.1 = 0.01. -10000
// and below is silence, and +500 stays at 1.
TEST(AudioSink, GainsOfVolumeAndPan) {
    struct Case {
        std::int32_t volume, pan;
        float left, right;
    };
    const Case cases[] = {
        {0, 0, 1.0f, 1.0f},        {-10000, 0, 0.0f, 0.0f},  {-20000, 0, 0.0f, 0.0f},
        {-2000, 0, 0.1f, 0.1f},    {0, 10000, 0.0f, 1.0f},   {0, -10000, 1.0f, 0.0f},
        {0, 2000, 0.1f, 1.0f},     {-2000, -2000, 0.1f, 0.01f}, {500, 0, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // Starting at -1, a value that GainsOf fails to write cannot pass for any expected gain.
        float l = -1, r = -1;
        GainsOf(c.volume, c.pan, l, r);
        EXPECT_NEAR(l, c.left, 1e-6) << c.volume << " " << c.pan;
        EXPECT_NEAR(r, c.right, 1e-6) << c.volume << " " << c.pan;
    }
}

// A voice over 16-bit or 8-bit samples that the test holds.
MixVoice VoiceOver(const std::vector<std::uint8_t>& data, int channels, int bits, int rate) {
    // The voice points into the caller's vector without copying it, so the vector must outlive
    // every mix of the voice.
    MixVoice v;
    v.data = data.data();
    v.bytes = static_cast<std::uint32_t>(data.size());
    // The block size is derived here: 2 channels of 16 bits give 4 bytes per frame, and 1 channel
    // of 8 bits gives 1.
    v.format = SoundFormat{channels, rate, bits, channels * bits / 8};
    v.playing = true;
    return v;
}

// Each value is stored little-endian, low byte first. For example 1000 = 0x03E8 becomes E8 03, and
// -2000 keeps its two's-complement bytes through the masks.
std::vector<std::uint8_t> Samples16(std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (int v : values) {
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    return bytes;
}

TEST(AudioSink, MixesMonoAndStereoWithTheirGainsUntilTheEnd) {
    const auto mono = Samples16({1000, -2000, 3000});
    MixVoice v = VoiceOver(mono, 1, 16, kDeviceRate);
    GainsOf(0, 10000, v.leftGain, v.rightGain);  // right only
    // The output is interleaved stereo, so 5 frames fill 10 samples. It is pre-filled with 7 to
    // show that the mix adds to what is already there. The right-only mono voice lands in the odd
    // slots until its 3 frames run out, and the last two frames are left as they were.
    std::vector<std::int16_t> out(10, 7);
    MixVoices(&v, 1, out.data(), 5);
    const std::vector<std::int16_t> expected = {7, 1007, 7, -1993, 7, 3007, 7, 7, 7, 7};
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(v.playing) << "a voice that does not loop ends with its data";

    const auto stereo = Samples16({100, -100, 200, -200});
    MixVoice s = VoiceOver(stereo, 2, 16, kDeviceRate);
    s.looping = true;
    std::vector<std::int16_t> twice(8, 0);
    // Two stereo frames that loop fill 4 device frames by going round twice.
    MixVoices(&s, 1, twice.data(), 4);
    EXPECT_EQ(twice, (std::vector<std::int16_t>{100, -100, 200, -200, 100, -100, 200, -200}));
    EXPECT_TRUE(s.playing) << "a looping voice goes round";
}

TEST(AudioSink, EightBitSamplesHalfRatesAndSaturation) {
    // 8-bit samples are unsigned around 128: 128 gives 0, 255 gives (255-128)×256 = 32512, and 0
    // gives -32768. At half the device rate, each sample fills two device frames, which makes 4
    // output values. With the gains it starts with, the voice reaches both channels.
    const std::vector<std::uint8_t> bytes = {128, 255, 0};
    MixVoice v = VoiceOver(bytes, 1, 8, kDeviceRate / 2);
    std::vector<std::int16_t> out(12, 0);
    MixVoices(&v, 1, out.data(), 6);
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 0, 0, 0, 32512, 32512, 32512, 32512, -32768, -32768, -32768,
                                              -32768}));

    const auto loud = Samples16({30000});
    MixVoice two[2] = {VoiceOver(loud, 1, 16, kDeviceRate), VoiceOver(loud, 1, 16, kDeviceRate)};
    std::vector<std::int16_t> sum(2, 0);
    MixVoices(two, 2, sum.data(), 1);
    // 30000 + 30000 = 60000 does not fit in 16 bits and is clamped to 32767.
    EXPECT_EQ(sum, (std::vector<std::int16_t>{32767, 32767}));
}

TEST(AudioSink, VolumeAndPanShowInTheMixedSamples) {
    // Buffers can only be made while the device is open: the last check of the next test gets -1
    // after CloseAudioDevice.
    ASSERT_TRUE(OpenAudioDevice()) << "the dummy audio driver opens";
    // The last argument gives the buffer volume and pan controls. The 4 bytes hold two mono 16-bit
    // frames.
    const int buffer = CreateSoundBuffer(SoundFormat{1, kDeviceRate, 16, 2}, 4, true);
    ASSERT_GT(buffer, 0);
    std::uint8_t *first = nullptr, *second = nullptr;
    std::uint32_t firstBytes = 0, secondBytes = 0;
    // Locking the whole 4-byte buffer needs no wrap, so all of it comes in the first region and
    // the second is empty.
    ASSERT_TRUE(LockSoundBuffer(buffer, 4, &first, &firstBytes, &second, &secondBytes));
    EXPECT_EQ(firstBytes, 4u);
    EXPECT_EQ(secondBytes, 0u);
    const auto data = Samples16({10000, 10000});
    std::copy(data.begin(), data.end(), first);
    ASSERT_TRUE(UnlockSoundBuffer(buffer));

    const int copy = DuplicateSoundBuffer(buffer);
    ASSERT_GT(copy, 0);
    EXPECT_TRUE(SetSoundBufferVolume(copy, -2000));
    EXPECT_TRUE(SetSoundBufferPan(copy, -10000));
    MixVoice original, duplicate;
    ASSERT_TRUE(SoundBufferVoice(buffer, original));
    ASSERT_TRUE(SoundBufferVoice(copy, duplicate));
    EXPECT_EQ(original.data, duplicate.data) << "a duplicate shares the data";
    // Voices taken from buffers are not playing until asked, so the test starts them by hand to
    // mix them.
    original.playing = duplicate.playing = true;
    std::int16_t a[2] = {}, b[2] = {};
    MixVoices(&original, 1, a, 1);
    MixVoices(&duplicate, 1, b, 1);
    EXPECT_EQ(a[0], 10000);
    EXPECT_EQ(a[1], 10000);
    // 10000 × 0.1 = 1000 on the left, and a full-left pan silences the right.
    EXPECT_EQ(b[0], 1000) << "-20 dB";
    EXPECT_EQ(b[1], 0) << "full left";

    const int plain = CreateSoundBuffer(SoundFormat{2, 44100, 8, 2}, 2, false);
    ASSERT_GT(plain, 0);
    // A buffer made with false refuses both controls, even with in-range values.
    EXPECT_FALSE(SetSoundBufferVolume(plain, -100)) << "made without controls";
    EXPECT_FALSE(SetSoundBufferPan(plain, 100));

    bool playing = false;
    EXPECT_TRUE(PlaySoundBuffer(copy, false));
    EXPECT_TRUE(SoundBufferPlaying(copy, playing));
    EXPECT_TRUE(StopSoundBuffer(copy));
    EXPECT_TRUE(SoundBufferPlaying(copy, playing));
    EXPECT_FALSE(playing);
    // After the original is released, the duplicate still holds the shared data.
    ReleaseSoundBuffer(buffer);
    MixVoice still;
    EXPECT_TRUE(SoundBufferVoice(copy, still)) << "the data stays with its last buffer";
    EXPECT_FALSE(SoundBufferVoice(buffer, still));
    ReleaseSoundBuffer(copy);
    ReleaseSoundBuffer(plain);
    EXPECT_EQ(SoundBufferCount(), 0);
    CloseAudioDevice();
}

TEST(AudioSink, RefusesFormatsAndSizesItDoesNotPlay) {
    ASSERT_TRUE(OpenAudioDevice());
    // The refusals are 3 channels, 0 channels, 24 bits, block sizes that differ from channels ×
    // bits / 8 (4 for 1×16, and 2 for 2×16), and rates of 0, -5 and 1000000.
    const SoundFormat refused[] = {
        {3, 22050, 16, 6}, {0, 22050, 16, 0}, {1, 22050, 24, 3}, {1, 22050, 16, 4},
        {2, 22050, 16, 2}, {1, 0, 16, 2},     {1, -5, 8, 1},     {1, 1000000, 8, 1},
    };
    for (const SoundFormat& f : refused)
        EXPECT_EQ(CreateSoundBuffer(f, 64, true), -1) << f.channels << " " << f.rate << " " << f.bits;
    EXPECT_EQ(CreateSoundBuffer(SoundFormat{1, 22050, 16, 2}, 0, true), -1);
    // A size of zero and one byte past 256 MiB are both refused.
    EXPECT_EQ(CreateSoundBuffer(SoundFormat{1, 22050, 16, 2}, (256u << 20) + 1, true), -1);
    EXPECT_EQ(DuplicateSoundBuffer(12345), -1);
    std::uint8_t *first = nullptr, *second = nullptr;
    std::uint32_t a = 0, b = 0;
    const int buffer = CreateSoundBuffer(SoundFormat{1, 22050, 16, 2}, 8, true);
    // A lock of 9 bytes asks for more than the 8 that were made.
    EXPECT_FALSE(LockSoundBuffer(buffer, 9, &first, &a, &second, &b)) << "more than the buffer holds";
    ReleaseSoundBuffer(buffer);
    CloseAudioDevice();
    EXPECT_EQ(CreateSoundBuffer(SoundFormat{1, 22050, 16, 2}, 8, true), -1) << "no device";
}

}  // namespace
