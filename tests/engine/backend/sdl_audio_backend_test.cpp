#include "engine/backend/sdl_audio_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_system.h"
#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "tests/support/temp_dir.h"

namespace engine::backend {
namespace {

// SDL's "disk" driver plays into a file at the device's pace, so what the device was given can
// be read back: the voice's samples, scaled by its volume, on both channels.
TEST(SdlAudioBackendTest, TheDeviceCallbackPlaysTheMixedVoices) {
    engine::testing::TempDir dir;
    auto out = dir.path() / "device.raw";
    SdlAudioOptions options;
    options.driver = "disk";
    options.device = out.string();
    options.bufferFrames = 256;
    SdlAudioBackend audio(options);
    ASSERT_TRUE(audio.Open());
    EXPECT_TRUE(audio.IsOpen());
    EXPECT_EQ(audio.DeviceRate(), 48000);

    std::vector<float> samples(1200);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 100) / 100.f - 0.5f;
    auto clip = AudioClip::Create("ramp", samples, 1, 48000);
    VoiceSettings settings;
    settings.volume = 0.5f;
    VoiceId id = audio.StartVoice(clip, settings);
    ASSERT_NE(id, kNoVoice);
    // The device thread consumes the voice in real time (25 ms); wait for it, boundedly.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (audio.Voice(id) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(audio.Voice(id)) << "the device never played the voice";
    audio.Close();
    EXPECT_FALSE(audio.IsOpen());

    std::ifstream in(out, std::ios::binary);
    std::vector<float> played;
    float value = 0.f;
    while (in.read(reinterpret_cast<char*>(&value), sizeof value)) played.push_back(value);
    size_t start = 0;
    while (start < played.size() && played[start] == 0.f) ++start;
    ASSERT_GE(played.size(), start + samples.size() * 2) << "the file holds " << played.size() << " samples";
    for (size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(played[start + 2 * i], samples[i] * 0.5f) << "frame " << i;
        ASSERT_EQ(played[start + 2 * i + 1], samples[i] * 0.5f) << "frame " << i;
    }
}

// Without a device the audio system keeps the null backend: the game plays on, silent.
TEST(SdlAudioBackendTest, NoDeviceFallsBackToSilence) {
    Runtime runtime;
    LogCapture log;
    SdlAudioOptions options;
    options.driver = "no-such-driver";
    AudioSystem::Get()->SetBackend(std::make_unique<SdlAudioBackend>(options));
    EXPECT_STREQ(AudioSystem::Get()->Backend().Name(), "null");
    EXPECT_TRUE(log.ContainsSubstring("Audio: SDL audio failed to start"));
}

// The clips tools/sounds made for the audio manager's tags, as the game loads them: each decodes,
// effects are short and start and end quietly (no click), the music loop is long.
TEST(ShippedSoundsTest, EveryTagHasAClipThatDecodes) {
    LogCapture log;
    for (const char* tag : {"Click", "CashOut", "CashPayout", "Upgrade", "Collect", "ChestOpen",
                            "OpenPresent", "Thud", "TreeFall", "TreeCut"}) {
        AudioClipPtr clip = AudioClips::Get(tag);
        ASSERT_NE(clip, nullptr) << tag;
        EXPECT_LT(clip->Length(), 1.5) << tag;
        const auto& s = clip->Samples();
        EXPECT_LT(std::abs(s.front()), 0.05f) << tag;
        EXPECT_LT(std::abs(s.back()), 0.05f) << tag;
        float peak = 0.f;
        for (float v : s) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.4f) << tag;
        EXPECT_LT(peak, 0.9f) << tag;
    }
    AudioClipPtr music = AudioClips::Get("Music");
    ASSERT_NE(music, nullptr);
    EXPECT_GT(music->Length(), 10.0);
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

}  // namespace
}  // namespace engine::backend
