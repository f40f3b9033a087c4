/*
 * Drives an audio source through a real runtime and checks what it reports against the voices in
 * the active backend. The fixture owns the runtime and a ready source; tests change settings, step
 * whole frames and read back both sides. The audio system comes into being with the first Play, so
 * Voices looks for it without creating it. Because steps are 0.25 s and clips last multiples of
 * that, ends and positions can be worked out by hand. The listener volume test instead pulls
 * samples from the mixer directly, without stepping.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"

namespace engine {
namespace {

AudioClipPtr Tone(std::string name, double seconds, int rate = 1000) {
    return AudioClip::Create(std::move(name), std::vector<float>(static_cast<size_t>(seconds * rate), 0.5f),
                             1, rate);
}

// Frames of 0.25 s: exact in binary, so a clip's end falls on a frame boundary.
constexpr float kFrame = 0.25f;

class AudioSourceTest : public ::testing::Test {
protected:
    // The clip is set after AddComponent, so on a live runtime the source wakes without one and
    // play-on-awake starts nothing.
    AudioSource* MakeSource(const char* name, AudioClipPtr clip) {
        auto* s = GameObject::Create(name)->AddComponent<AudioSource>();
        s->SetClip(std::move(clip));
        return s;
    }
    std::vector<VoiceInfo> Voices() const {
        AudioSystem* s = AudioSystem::Find();
        return s ? s->Backend().Voices() : std::vector<VoiceInfo>{};
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Step(kFrame);
    }

    // Declaration order matters: the runtime must exist before MakeSource creates objects in it,
    // and oneSecond before source, whose initialiser uses it. Destruction runs the other way, so
    // the runtime goes last.
    Runtime runtime;
    AudioClipPtr oneSecond = Tone("one-second", 1.0);
    AudioSource* source = MakeSource("speaker", oneSecond);
};

TEST_F(AudioSourceTest, PlayAndStopOverFrames) {
    EXPECT_FALSE(AudioSystem::Find()) << "a silent source must not create audio";
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    ASSERT_EQ(Voices().size(), 1u);
    EXPECT_EQ(Voices()[0].clip, oneSecond);
    Frames(1);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 0.25f);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0.f);
    Frames(1);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(Voices().empty());
    // Play restarts from the start, also when already playing.
    source->Play();
    Frames(2);
    // Half a second in, a second Play replaces the main voice rather than adding one: time returns
    // to 0 and the count stays 1.
    source->Play();
    EXPECT_EQ(source->Time(), 0.f);
    EXPECT_EQ(Voices().size(), 1u);
}

TEST_F(AudioSourceTest, NonLoopingClipEndsAtItsLengthOverPitch) {
    struct Case {
        float pitch;
        int framesToEnd;
    };
    for (const Case c : {Case{1.f, 4}, Case{2.f, 2}, Case{0.5f, 8}, Case{4.f, 1}}) {
        source->SetPitch(c.pitch);
        source->Play();
        Frames(c.framesToEnd - 1);
        EXPECT_TRUE(source->IsPlaying()) << c.pitch;
        // At pitch 0.5 the clip takes 8 frames; after 7 the position is 0.25 * 7 * 0.5 = 0.875 s.
        // Time counts clip seconds, not elapsed ones.
        EXPECT_FLOAT_EQ(source->Time(), kFrame * (c.framesToEnd - 1) * c.pitch) << c.pitch;
        Frames(1);
        EXPECT_FALSE(source->IsPlaying()) << c.pitch;
        EXPECT_EQ(source->Time(), 0.f) << c.pitch;
        EXPECT_TRUE(Voices().empty()) << c.pitch;
    }
}

TEST_F(AudioSourceTest, LoopingClipGoesOnUntilLoopIsCleared) {
    source->SetLoop(true);
    source->Play();
    Frames(10);
    EXPECT_TRUE(source->IsPlaying());
    // Ten frames are 2.5 s, two full passes and half of a third. Clearing the loop lets that pass
    // finish, which takes two more frames.
    EXPECT_FLOAT_EQ(source->Time(), 0.5f);
    source->SetLoop(false);
    Frames(1);
    EXPECT_TRUE(source->IsPlaying());
    Frames(1);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, AudioRunsOnRealTimeWhateverTheTimeScale) {
    Time::SetTimeScale(0.f);
    source->Play();
    Frames(2);
    EXPECT_FLOAT_EQ(source->Time(), 0.5f);
    Time::SetTimeScale(3.f);
    Frames(1);
    EXPECT_FLOAT_EQ(source->Time(), 0.75f);
}

TEST_F(AudioSourceTest, ListenerPauseHoldsSourcesExceptThoseThatIgnoreIt) {
    AudioSource* ui = MakeSource("ui", Tone("menu", 4.0));
    ui->SetIgnoreListenerPause(true);
    source->Play();
    ui->Play();
    Frames(1);
    AudioListener::SetPause(true);
    EXPECT_TRUE(AudioListener::Pause());
    AudioSource* late = MakeSource("late", Tone("late", 1.0));
    // Play during a listener pause is accepted, and its voice waits at 0.
    late->Play();
    Frames(4);  // longer than the clip: a paused source must not end
    EXPECT_FLOAT_EQ(source->Time(), 0.25f);
    EXPECT_FLOAT_EQ(late->Time(), 0.f);
    EXPECT_FLOAT_EQ(ui->Time(), 1.25f);
    EXPECT_TRUE(source->IsPlaying()) << "held by the listener, not stopped";
    AudioListener::SetPause(false);
    Frames(1);
    EXPECT_FLOAT_EQ(source->Time(), 0.5f);
    EXPECT_FLOAT_EQ(late->Time(), 0.25f);
    EXPECT_FLOAT_EQ(ui->Time(), 1.5f);
    // The flag may change while playing.
    source->SetIgnoreListenerPause(true);
    AudioListener::SetPause(true);
    Frames(1);
    EXPECT_FLOAT_EQ(source->Time(), 0.75f);
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceUntilUnPause) {
    source->Play();
    source->PlayOneShot(Tone("shot", 1.0));
    Frames(1);
    // Pause covers the one-shot as well as the main clip. The voices stay in the backend, yet
    // IsPlaying reports false; eight frames would have ended both 1 s clips had they moved.
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    Frames(8);
    EXPECT_FLOAT_EQ(source->Time(), 0.25f);
    EXPECT_EQ(Voices().size(), 2u);
    source->UnPause();
    EXPECT_TRUE(source->IsPlaying());
    Frames(2);
    EXPECT_FLOAT_EQ(source->Time(), 0.75f);
    for (const VoiceInfo& v : Voices()) EXPECT_DOUBLE_EQ(v.time, 0.75);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndFollowTheSourceSettings) {
    AudioClipPtr shot = Tone("shot", 0.5);
    source->SetVolume(0.8f);
    source->PlayOneShot(shot, 0.5f);
    EXPECT_TRUE(source->IsPlaying()) << "a one-shot alone keeps the source playing";
    Frames(1);
    source->PlayOneShot(shot, 1.f);
    source->Play();
    auto voices = Voices();
    ASSERT_EQ(voices.size(), 3u);
    std::vector<float> volumes;
    for (const VoiceInfo& v : voices) volumes.push_back(v.settings.volume);
    // Voices come in the order they started. A one-shot's volume is the source's times its own
    // scale: 0.8 * 0.5 = 0.4, then 0.8 * 1, and last the main clip at 0.8.
    EXPECT_FLOAT_EQ(volumes[0], 0.4f);
    EXPECT_FLOAT_EQ(volumes[1], 0.8f);
    EXPECT_FLOAT_EQ(volumes[2], 0.8f);
    for (const VoiceInfo& v : voices) EXPECT_FALSE(v.settings.loop);

    source->SetLoop(true);
    source->SetPitch(0.5f);
    source->SetVolume(0.5f);
    for (const VoiceInfo& v : Voices()) {
        EXPECT_EQ(v.settings.pitch, 0.5f);
        EXPECT_EQ(v.settings.loop, v.clip == oneSecond) << "one-shots never loop";
    }
    EXPECT_FLOAT_EQ(Voices()[0].settings.volume, 0.25f);
    source->SetMute(true);
    for (const VoiceInfo& v : Voices()) EXPECT_EQ(v.settings.volume, 0.f);
    // The first one-shot has 0.25 s left of 0.5 and at pitch 0.5 covers 0.125 s a frame, so two
    // frames finish it. The second started a frame later and still has 0.25 s to go.
    Frames(2);  // muted voices keep moving: the first one-shot is done
    EXPECT_EQ(Voices().size(), 2u);
    source->Stop();
    EXPECT_TRUE(Voices().empty());
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, DestroyedSourceStopsItsVoices) {
    source->Play();
    source->PlayOneShot(Tone("shot", 1.0));
    Ref<AudioSource> ref(source);
    Destroy(&source->gameObject());
    EXPECT_EQ(Voices().size(), 2u) << "destroy waits for the end of the frame";
    // The clips last 1 s, so one 0.25 s frame could not end them; the voices go because the source
    // is destroyed.
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Voices().empty());
    Frames(1);

    AudioSource* other = MakeSource("other", oneSecond);
    other->SetLoop(true);
    other->Play();
    DestroyImmediate(other);
    EXPECT_TRUE(Voices().empty());
    Frames(1);
}

TEST_F(AudioSourceTest, DisablingStopsAndPlayOnAwakePlaysOnEnable) {
    source->Play();
    // Disabling drops the voices instead of pausing them, which is why enabling later starts from
    // 0.
    source->SetEnabled(false);
    EXPECT_TRUE(Voices().empty());
    EXPECT_FALSE(source->IsPlaying());
    Frames(1);
    source->SetEnabled(true);  // play on awake is on by default
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0.f);
    source->gameObject().SetActive(false);
    EXPECT_TRUE(Voices().empty());
    source->SetPlayOnAwake(false);
    source->gameObject().SetActive(true);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeInABuiltTreeSeesItsClip) {
    // Waking is held back until EndBuild, by which time the clip is set; that is how play-on-awake
    // finds it here.
    runtime.BeginBuild();
    AudioSource* built = MakeSource("built", oneSecond);
    EXPECT_FALSE(built->IsPlaying());
    runtime.EndBuild();
    EXPECT_TRUE(built->IsPlaying());
}

TEST_F(AudioSourceTest, DisabledOrClipLessSourceDoesNotPlay) {
    source->SetEnabled(false);
    LogCapture log;
    source->Play();
    source->PlayOneShot(oneSecond);
    EXPECT_EQ(log.Count(LogType::Warning), 2);
    EXPECT_FALSE(source->IsPlaying());
    source->SetEnabled(true);
    // Enabling has just started the clip through play-on-awake, so it is stopped before the clip
    // is taken away.
    source->Stop();
    source->SetClip(nullptr);
    source->Play();
    source->PlayOneShot(nullptr);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(Voices().empty());
}

TEST_F(AudioSourceTest, TimeSeeksWhilePlayingAndSetsTheStartWhileStopped) {
    source->SetTime(0.5f);
    EXPECT_FLOAT_EQ(source->Time(), 0.5f);
    source->Play();
    Frames(1);
    EXPECT_FLOAT_EQ(source->Time(), 0.75f);
    source->SetTime(0.25f);
    Frames(1);
    EXPECT_FLOAT_EQ(source->Time(), 0.5f);
    // Clamped to the clip's 1 s length. The voice stays until the next frame, which finds it at
    // its end.
    source->SetTime(99.f);
    EXPECT_FLOAT_EQ(source->Time(), 1.f);
    Frames(1);
    EXPECT_FALSE(source->IsPlaying());
    // A new clip stops the old one and starts from its beginning.
    source->Play();
    source->SetClip(Tone("other", 2.0));
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0.f);
}

TEST_F(AudioSourceTest, ListenerVolumeScalesWhatIsHeard) {
    const int rate = AudioMixer::kDefaultSampleRate;
    std::vector<float> sine(rate);
    for (int i = 0; i < rate; ++i)
        sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * i / rate));
    source->SetClip(AudioClip::Create("sine", std::move(sine), 1, rate));
    source->Play();
    auto& backend = dynamic_cast<NullAudioBackend&>(AudioSystem::Find()->Backend());
    auto rms = [&] {
        // 0.1 s holds 44 whole periods of 440 Hz, so the level does not depend on where in the
        // clip a call starts. Mix moves the voice on; the four calls use 0.4 s of the 1 s clip, so
        // it does not run out.
        std::vector<float> buffer(2 * rate / 10);
        backend.Mixer().Mix(buffer.data(), rate / 10);
        double sum = 0;
        for (float x : buffer) sum += double(x) * x;
        return std::sqrt(sum / buffer.size());
    };
    const double full = 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(rms(), full, 1e-3);
    // No frame is stepped between a setting and the next measurement, so changes must reach the
    // mixer at once.
    AudioListener::SetVolume(0.5f);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.5f);
    EXPECT_NEAR(rms(), full / 2, 1e-3);
    source->SetVolume(0.5f);
    EXPECT_NEAR(rms(), full / 4, 1e-3);
    AudioListener::SetVolume(0.f);
    EXPECT_NEAR(rms(), 0.0, 1e-9);

    // A new backend takes the listener's state over; the old one's voices are gone.
    AudioSystem::Find()->SetBackend(std::make_unique<NullAudioBackend>());
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    ASSERT_EQ(Voices().size(), 1u);
    auto& fresh = dynamic_cast<NullAudioBackend&>(AudioSystem::Find()->Backend());
    EXPECT_EQ(fresh.Mixer().ListenerVolume(), 0.f);
}

// Keeps the null backend's behaviour except that opening fails. The distinct name tells it apart
// in the log and from the fallback.
class FailingBackend : public NullAudioBackend {
public:
    bool Open() override { return false; }
    const char* Name() const override { return "failing"; }
};

TEST_F(AudioSourceTest, BackendThatCannotOpenFallsBackToSilence) {
    LogCapture log;
    AudioSystem* system = AudioSystem::Get();
    // A failed Open must leave a working backend in place: the system logs the failing one's name
    // and installs an open null backend, on which Play still works.
    system->SetBackend(std::make_unique<FailingBackend>());
    EXPECT_TRUE(log.ContainsSubstring("failing"));
    EXPECT_STREQ(system->Backend().Name(), "null");
    EXPECT_TRUE(system->Backend().IsOpen());
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
}

// Plain TEST, since the fixture would supply a runtime. The getters answer with the defaults 1 and
// false, and the three calls log one error between them.
TEST(AudioWithoutRuntime, ListenerCallsAreHarmless) {
    LogCapture log;
    AudioListener::SetVolume(0.5f);
    EXPECT_EQ(AudioListener::Volume(), 1.f);
    EXPECT_FALSE(AudioListener::Pause());
    EXPECT_EQ(log.Count(LogType::Error), 1);
}

}  // namespace
}  // namespace engine
