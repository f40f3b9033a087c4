/*
 * Checks the mixer by rendering known clips into a buffer and comparing samples, levels and voice
 * positions. Sine and Constant build the clips, Render calls Mix and splits its interleaved stereo
 * output, and Rms turns one channel into a level. Mixing moves the voices on, so successive Render
 * calls in a test continue where the last one stopped and expected times add up across them. No
 * runtime or audio device is set up here.
 */
#include "engine/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/core/debug.h"

namespace engine {
namespace {

constexpr int kRate = 48000;

AudioClipPtr Sine(float amplitude, float hz, int rate = kRate, double seconds = 1.0) {
    std::vector<float> s(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / rate));
    return AudioClip::Create("sine", std::move(s), 1, rate);
}

AudioClipPtr Constant(float value, size_t frames, int channels = 1, int rate = kRate) {
    return AudioClip::Create("constant", std::vector<float>(frames * channels, value), channels, rate);
}

struct Rendered {
    std::vector<float> left, right;
};

// Mix writes two floats per frame, left then right, so the buffer must hold frames * 2 values. The
// call also uses up that many frames of the playing voices.
Rendered Render(AudioMixer& mixer, size_t frames) {
    std::vector<float> buffer(frames * 2);
    mixer.Mix(buffer.data(), frames);
    Rendered r;
    for (size_t i = 0; i < frames; ++i) {
        r.left.push_back(buffer[2 * i]);
        r.right.push_back(buffer[2 * i + 1]);
    }
    return r;
}

double Rms(const std::vector<float>& v) {
    double sum = 0;
    for (float x : v) sum += double(x) * x;
    return std::sqrt(sum / v.size());
}

TEST(AudioMixer, SineLevelScalesWithVoiceAndListenerVolume) {
    struct Case {
        float amplitude, voiceVolume, listenerVolume;
        int clipRate;
    };
    const Case cases[] = {
        {0.5f, 1.f, 1.f, kRate}, {0.5f, 1.f, 0.5f, kRate},  {0.5f, 0.5f, 0.5f, kRate},
        {0.8f, 1.f, 0.f, kRate}, {0.5f, 1.f, 0.25f, 22050},  // resampled on the way
    };
    for (const Case& c : cases) {
        AudioMixer mixer(kRate);
        mixer.SetListenerVolume(c.listenerVolume);
        ASSERT_NE(mixer.Start(Sine(c.amplitude, 440.f, c.clipRate), {.volume = c.voiceVolume}), kNoVoice);
        // A whole number of periods (0.1 s of 440 Hz), so the RMS is exact up to rounding.
        Rendered out = Render(mixer, kRate / 10);
        // A sine's RMS is its peak over the square root of 2: the 22050 Hz case gives 0.5 * 1 *
        // 0.25 / 1.414, about 0.088. The tolerance leaves room for interpolation between clip
        // samples.
        const double expected = c.amplitude * c.voiceVolume * c.listenerVolume / std::sqrt(2.0);
        EXPECT_NEAR(Rms(out.left), expected, 2e-3) << c.listenerVolume << " " << c.clipRate;
        EXPECT_EQ(out.left, out.right);
    }
}

TEST(AudioMixer, VoicesSumAndTheSumIsClamped) {
    AudioMixer mixer(kRate);
    mixer.Start(Constant(0.25f, 100), {});
    mixer.Start(Constant(0.5f, 100), {});
    EXPECT_FLOAT_EQ(Render(mixer, 10).left[5], 0.75f);
    mixer.Start(Constant(0.75f, 100), {});
    Rendered loud = Render(mixer, 10);
    EXPECT_FLOAT_EQ(loud.left[5], 1.f);
    // Without this the three positive voices would still add 1.5 and cancel the two negative ones,
    // giving 0 instead of the lower clamp.
    mixer.StopAll();
    mixer.Start(Constant(-0.75f, 100), {});
    mixer.Start(Constant(-0.75f, 100), {});
    EXPECT_FLOAT_EQ(Render(mixer, 10).right[5], -1.f);
}

TEST(AudioMixer, StereoClipsKeepTheirChannels) {
    AudioMixer mixer(kRate);
    mixer.Start(AudioClip::Create("lr", {0.5f, -0.25f, 0.5f, -0.25f, 0.5f, -0.25f}, 2, kRate), {});
    Rendered out = Render(mixer, 3);
    EXPECT_EQ(out.left, (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(out.right, (std::vector<float>{-0.25f, -0.25f, -0.25f}));
}

TEST(AudioMixer, NonLoopingVoiceEndsMidBufferAfterItsFramesAtItsPitch) {
    struct Case {
        float pitch;
        int clipRate;
        size_t audibleFrames;
    };
    // Audible frames are clip frames / pitch * kRate / clipRate: 1000 / 0.5 gives 2000, and so
    // does pitch 1 at half the rate.
    const Case cases[] = {
        {1.f, kRate, 1000},
        {2.f, kRate, 500},
        {0.5f, kRate, 2000},
        {1.f, kRate / 2, 2000},  // a half-rate clip lasts twice as many output frames
    };
    for (const Case& c : cases) {
        AudioMixer mixer(kRate);
        const VoiceId id = mixer.Start(Constant(0.5f, 1000, 1, c.clipRate), {.pitch = c.pitch});
        Rendered out = Render(mixer, 3000);
        // The last audible frame must be at full level. At pitch 0.5 output frame 1999 reads clip
        // position 999.5, past the last sample at 999, so that sample has to be held, not faded
        // towards zero.
        EXPECT_FLOAT_EQ(out.left[c.audibleFrames - 1], 0.5f) << c.pitch;
        EXPECT_FLOAT_EQ(out.left[c.audibleFrames], 0.f) << c.pitch;
        EXPECT_FALSE(mixer.Voice(id)) << c.pitch;
        EXPECT_EQ(mixer.VoiceCount(), 0u);
    }
}

TEST(AudioMixer, ExactlyTheClipEndsTheVoiceAndOneFrameLessDoesNot) {
    AudioMixer mixer(kRate);
    const VoiceId id = mixer.Start(Constant(0.5f, 1000), {});
    Render(mixer, 999);
    ASSERT_TRUE(mixer.Voice(id));
    // The voice must go in the same Mix call that uses its last frame, not in the next one.
    Render(mixer, 1);
    EXPECT_FALSE(mixer.Voice(id));
}

TEST(AudioMixer, LoopingVoiceWrapsWithoutGaps) {
    AudioMixer mixer(kRate);
    // A ramp 0..9: after wrapping, the output must continue from the clip's start.
    std::vector<float> ramp;
    for (int i = 0; i < 10; ++i) ramp.push_back(i / 10.f);
    const VoiceId id = mixer.Start(AudioClip::Create("ramp", ramp, 1, kRate), {.loop = true});
    Rendered out = Render(mixer, 25);
    for (size_t i = 0; i < 25; ++i) EXPECT_FLOAT_EQ(out.left[i], (i % 10) / 10.f) << i;
    ASSERT_TRUE(mixer.Voice(id));
    // Time is the place within the clip, not the total played: 25 frames of a 10-frame loop leave
    // it 5 frames into the third pass.
    EXPECT_NEAR(mixer.Voice(id)->time, 5.0 / kRate, 1e-12);
}

TEST(AudioMixer, PausedVoicesAreSilentAndHoldTheirPlace) {
    AudioMixer mixer(kRate);
    const VoiceId paused = mixer.Start(Constant(0.25f, 1000), {});
    const VoiceId ui = mixer.Start(Constant(0.5f, 1000), {.ignoreListenerPause = true});
    mixer.SetPaused(paused, true);
    EXPECT_FLOAT_EQ(Render(mixer, 100).left[50], 0.5f);
    mixer.SetListenerPaused(true);
    // The voice's own pause and the listener's pause are separate; lifting one must leave the
    // other in force.
    mixer.SetPaused(paused, false);
    // Listener pause holds the first voice; the one that ignores it plays on.
    EXPECT_FLOAT_EQ(Render(mixer, 100).left[50], 0.5f);
    EXPECT_DOUBLE_EQ(mixer.Voice(paused)->time, 0.0);
    EXPECT_DOUBLE_EQ(mixer.Voice(ui)->time, 200.0 / kRate);
    mixer.SetListenerPaused(false);
    EXPECT_FLOAT_EQ(Render(mixer, 100).left[50], 0.75f);
    EXPECT_DOUBLE_EQ(mixer.Voice(paused)->time, 100.0 / kRate);
}

TEST(AudioMixer, AdvanceMovesVoicesAsMixingWould) {
    AudioMixer mixed(kRate), advanced(kRate);
    for (AudioMixer* m : {&mixed, &advanced}) {
        m->Start(Constant(0.1f, 4800), {.pitch = 1.5f});
        m->Start(Constant(0.1f, 4800), {.pitch = 0.75f, .loop = true});
    }
    Render(mixed, 4800);
    // 0.1 s is 4800 frames at 48 kHz. The pitch 1.5 voice needs 3200 of them and ends; the loop
    // moves 4800 * 0.75 = 3600 frames, to 0.075 s, in both mixers.
    advanced.Advance(0.1);
    auto a = mixed.Voices();
    auto b = advanced.Voices();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), 1u);  // pitch 1.5 runs out after 2/3 of the time; the loop stays
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i].time, b[i].time, 1e-9);
}

TEST(AudioMixer, VoiceCapRefusesWithAWarning) {
    AudioMixer mixer(kRate, 2);
    auto clip = Constant(0.1f, 100);
    EXPECT_NE(mixer.Start(clip, {}), kNoVoice);
    const VoiceId second = mixer.Start(clip, {});
    EXPECT_NE(second, kNoVoice);
    // Capturing starts after the two accepted voices, so the count covers the refused one alone.
    LogCapture log;
    EXPECT_EQ(mixer.Start(clip, {}), kNoVoice);
    EXPECT_EQ(log.Count(LogType::Warning), 1);
    mixer.Stop(second);
    EXPECT_NE(mixer.Start(clip, {}), kNoVoice);
    EXPECT_EQ(mixer.Start(nullptr, {}), kNoVoice);
}

TEST(AudioMixer, HostileSettingsAreTamed) {
    AudioMixer mixer(kRate);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const VoiceId id = mixer.Start(Constant(0.5f, 1000), {.volume = nan, .pitch = -3.f}, -5.0);
    auto info = mixer.Voice(id);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->settings.volume, 0.f);
    EXPECT_EQ(info->settings.pitch, 0.f);
    EXPECT_EQ(info->time, 0.0);
    // A seek past the end is clamped to the clip's length and does not by itself end the voice.
    mixer.SetTime(id, 1e9);
    EXPECT_DOUBLE_EQ(mixer.Voice(id)->time, 1000.0 / kRate);
    // A NaN pitch falls back to 1, unlike a NaN volume, which silences.
    mixer.SetSettings(id, {.volume = 1.f, .pitch = nan});
    EXPECT_EQ(mixer.Voice(id)->settings.pitch, 1.f);
    // The voice stands at the end of its clip here, so an accepted step forward would finish it;
    // an infinite or negative step has to be ignored.
    mixer.Advance(std::numeric_limits<double>::infinity());
    mixer.Advance(-1.0);
    EXPECT_TRUE(mixer.Voice(id));
    mixer.SetListenerVolume(nan);
    EXPECT_EQ(mixer.ListenerVolume(), 0.f);
    mixer.SetListenerVolume(4.f);
    EXPECT_EQ(mixer.ListenerVolume(), 1.f);
}

// If mixers all counted from the same start, c would equal a and the second mixer would answer to
// the first one's stale id. Ids therefore have to differ across mixers as well as within one.
TEST(AudioMixer, IdsAreNeverReused) {
    AudioMixer first(kRate), second(kRate);
    auto clip = Constant(0.1f, 10);
    const VoiceId a = first.Start(clip, {});
    first.Stop(a);
    const VoiceId b = first.Start(clip, {});
    const VoiceId c = second.Start(clip, {});
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_FALSE(second.Voice(a));
    EXPECT_FALSE(second.Voice(b));
}

}  // namespace
}  // namespace engine
