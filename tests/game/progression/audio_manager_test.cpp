/*
 * Drives an AudioManager frame by frame and judges it by the voices the audio backend holds, so
 * the checks are about what would be heard. Effects enter through AddSoundToQueue, which either
 * starts a voice within the call or leaves the tag for later frames; music goes through PlayMusic
 * to a source of its own. The settings switches and the listener volume are process-wide, so a
 * change made through WorldGameSettingsHandler reaches the manager without passing through it.
 * Fields the manager depends on are set while its object is still inactive, before
 * SetActive(true).
 */
#include "game/progression/audio_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "game/world/scene_load_manager.h"
#include "tests/game/progression/progression_test_support.h"

namespace progression::testing {
namespace {

using engine::AudioClipPtr;
using engine::GameObject;
using engine::Ref;

// One channel at 1000 samples a second, so the default 30 s make 30000 samples. That outlasts each
// test's run of frames, so an effect once started stays countable.
AudioClipPtr Tone(const std::string& name, double seconds = 30.0) {
    constexpr int rate = 1000;
    return engine::AudioClip::Create(name, std::vector<float>(static_cast<size_t>(seconds * rate), 0.25f), 1,
                                     rate);
}

// Frames of 1/64 s: exact in binary, so the 0.2 s spacing falls after 13 frames every time.
constexpr float kFrame = 1.f / 64.f;

class AudioManagerTest : public ProgressionTest {
protected:
    // The clip members are declared further down but are already built when this body runs, so the
    // table can use them.
    AudioManagerTest() {
        WorldGameSettingsHandler::Initialize();
        GameObject* go = Dormant("Audio");
        manager = go->AddComponent<AudioManager>();
        manager->source = Ref<engine::AudioSource>(go->AddComponent<engine::AudioSource>());
        // The table holds the awkward entries on purpose: a tag listed twice with different clips,
        // and a tag whose clip is null.
        manager->allClips = {{"CashOut", cashOut},
                             {"Collect", collect},
                             {"Collect", Tone("second collect")},
                             {"Missing", nullptr}};
        go->SetActive(true);
    }

    // Voices now playing this clip.
    static int Playing(const AudioClipPtr& clip) {
        int n = 0;
        // Each comparison adds 0 or 1. It is the clip that is compared, not its samples, so two
        // tones of equal content count apart.
        for (const auto& v : engine::AudioSystem::Get()->Backend().Voices()) n += v.clip == clip;
        return n;
    }

    AudioClipPtr cashOut = Tone("cash out");
    AudioClipPtr collect = Tone("collect");
    AudioClipPtr music = Tone("music", 2.0);
    AudioManager* manager = nullptr;
};

TEST_F(AudioManagerTest, ABurstPlaysOneEffectAtOnceAndTheRestAtMostOnePerFifthOfASecond) {
    Frames(1, kFrame);
    const double start = Now();
    for (int i = 0; i < 20; ++i) manager->AddSoundToQueue("CashOut");
    EXPECT_EQ(Playing(cashOut), 1) << "the first coin is heard at once";
    EXPECT_EQ(manager->QueuedSoundCount(), 19u);

    std::vector<double> played{start};
    // The 6 s limit ends the loop if the queue stalls; the size check after it then fails instead
    // of the test hanging.
    while (Now() - start < 6.0 && played.size() < 20) {
        // A rise in the voice count marks a new start. This works only because no cash-out clip
        // ends during the loop.
        const int before = Playing(cashOut);
        Frames(1, kFrame);
        const int after = Playing(cashOut);
        ASSERT_LE(after - before, 1) << "never two effects in one frame";
        if (after > before) played.push_back(Now());
    }
    ASSERT_EQ(played.size(), 20u);
    for (size_t i = 1; i < played.size(); ++i) {
        // Twelve frames are 0.1875 s, too short; thirteen are 0.203125 s, which lies above 0.2 and
        // within one frame of it.
        EXPECT_GT(played[i] - played[i - 1], 0.2) << i;
        EXPECT_LE(played[i] - played[i - 1], 0.2 + kFrame) << i;
    }
    // Nineteen gaps of 13 frames give 247 / 64 = 3.859375 s.
    EXPECT_NEAR(played.back() - start, 19 * 13 * kFrame, 1e-9);  // about 4 s
}

TEST_F(AudioManagerTest, TheFirstClipOfATagPlaysAndATagWithoutOneIsDroppedWithoutDelayingTheNext) {
    Frames(1, kFrame);
    for (const char* silent : {"NoSuchTag", "Missing"}) manager->AddSoundToQueue(silent);
    EXPECT_EQ(manager->QueuedSoundCount(), 0u);
    manager->AddSoundToQueue("Collect");
    EXPECT_EQ(Playing(collect), 1) << "the dropped tags did not count as played effects";
    // One voice in total also rules out the second "Collect" clip, which Playing(collect) would
    // not count.
    EXPECT_EQ(engine::AudioSystem::Get()->Backend().Voices().size(), 1u);
}

TEST_F(AudioManagerTest, WithEffectsOffNothingQueuesOrPlaysWhileMusicGoesOn) {
    Frames(1, kFrame);
    manager->PlayMusic(music);
    Frames(1, kFrame);
    manager->AddSoundToQueue("CashOut");
    manager->AddSoundToQueue("CashOut");
    ASSERT_EQ(manager->QueuedSoundCount(), 1u);

    WorldGameSettingsHandler::SetVolumeActivationStatus(false);
    // 30 frames are about 0.47 s, more than two spacings, so a coin still queued would have
    // sounded by now.
    Frames(30, kFrame);
    EXPECT_EQ(Playing(cashOut), 1) << "the queued coin is not heard once effects are off";
    EXPECT_EQ(manager->QueuedSoundCount(), 0u);
    manager->AddSoundToQueue("Collect");
    EXPECT_EQ(manager->QueuedSoundCount(), 0u);
    EXPECT_EQ(Playing(collect), 0);
    EXPECT_EQ(Playing(music), 1);
    EXPECT_EQ(engine::AudioListener::Volume(), 1.f) << "music still needs the listener";

    // With effects already off, this is the second of the two switches, and only now does the
    // listener fall silent.
    WorldGameSettingsHandler::SetMusicActivationStatus(false);
    EXPECT_EQ(engine::AudioListener::Volume(), 0.f);
}

TEST_F(AudioManagerTest, MusicWaitsForTheBootSceneAndFollowsItsSwitch) {
    // A fresh manager while the boot loader still exists, as at a real start.
    RestartRuntime();
    engine::GameObject::Create("Boot")->AddComponent<SceneLoadManager>();
    GameObject* go = Dormant("Audio");
    auto* audio = go->AddComponent<AudioManager>();
    go->SetActive(true);
    // Asked for too early, the track is remembered as the current clip and starts later without a
    // second call.
    audio->PlayMusic(music);
    Frames(5, kFrame);
    EXPECT_FALSE(audio->HasGameStarted());
    EXPECT_EQ(Playing(music), 0);
    EXPECT_EQ(audio->CurrentMusicClip(), music);

    engine::Destroy(SceneLoadManager::Instance.Get());
    Frames(2, kFrame);
    EXPECT_TRUE(audio->HasGameStarted());
    ASSERT_EQ(Playing(music), 1);
    EXPECT_TRUE(audio->musicSource->Loop());
    EXPECT_EQ(audio->musicSource->Volume(), 1.f);

    WorldGameSettingsHandler::SetMusicActivationStatus(false);
    EXPECT_EQ(audio->musicSource->Volume(), 0.f);
    WorldGameSettingsHandler::SetMusicActivationStatus(true);
    EXPECT_EQ(audio->musicSource->Volume(), 1.f);
}

TEST_F(AudioManagerTest, TheCurrentTrackIsNotRestartedUnlessForced) {
    Frames(1, kFrame);
    manager->PlayMusic(music);
    // 32 frames are 0.5 s, well inside the 2 s track, so the position has not wrapped round.
    Frames(32, kFrame);
    const float playedFor = manager->musicSource->Time();
    ASSERT_GT(playedFor, 0.4f);
    manager->PlayMusic(music);
    EXPECT_EQ(manager->musicSource->Time(), playedFor);
    manager->PlayMusic(music, true);
    EXPECT_EQ(manager->musicSource->Time(), 0.f);
    EXPECT_EQ(Playing(music), 1);
}

TEST_F(AudioManagerTest, WithMusicOffInTheInspectorNoTrackEverPlays) {
    RestartRuntime();
    GameObject* go = Dormant("Audio");
    auto* audio = go->AddComponent<AudioManager>();
    audio->playMusic = false;
    go->SetActive(true);
    audio->PlayMusic(music);
    Frames(5, kFrame);
    EXPECT_FALSE(audio->HasGameStarted());
    EXPECT_EQ(Playing(music), 0);
}

TEST_F(AudioManagerTest, ASecondManagerDestroysItself) {
    GameObject* second = GameObject::Create("Audio 2");
    second->AddComponent<AudioManager>();
    EXPECT_TRUE(log.Contains("Tried to create a second instance of this singleton!"));
    // The Ref is taken before the frame that destroys the object; afterwards it tests false, where
    // the raw pointer would dangle.
    Ref<GameObject> ref(second);
    Frames(1, kFrame);
    EXPECT_FALSE(ref);
    EXPECT_EQ(AudioManager::Instance.Get(), manager);
}

}  // namespace
}  // namespace progression::testing
