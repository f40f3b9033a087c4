/*
 * Effects and music take separate paths here. An effect's tag enters a queue that is drained on
 * arrival or by Update, at most one tag per call, while PlayMusic only remembers its clip until
 * the start routine has seen the boot scene's loader go. Both obey the player's settings: effects
 * are discarded when off, music is muted.
 */
#include "game/progression/audio_manager.h"

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/singleton.h"
#include "engine/core/time.h"
#include "game/progression/world_game_settings_handler.h"
#include "game/world/scene_load_manager.h"

engine::RuntimeField<engine::Ref<AudioManager>> AudioManager::Instance;

AudioManager::~AudioManager() = default;

void AudioManager::Awake() {
    if (!engine::RegisterSingleton(Instance, this)) return;
    musicSource = engine::Ref<engine::AudioSource>(gameObject().AddComponent<engine::AudioSource>());
}

void AudioManager::Start() {
    // With playMusic off, hasGameStarted stays false, so PlayMusic stores clips but never starts
    // one.
    if (playMusic) StartCoroutine(StartMusicWhenGameStarts());
}

engine::Routine AudioManager::StartMusicWhenGameStarts() {
    while (SceneLoadManager::Instance) co_await engine::NextFrame{};
    // Must be set before PlayMusic, which otherwise returns early; the override is needed because
    // the clip passed is already the current one.
    hasGameStarted = true;
    if (currentMusicClip) PlayMusic(currentMusicClip, true);
    musicSwitch = WorldGameSettingsHandler::OnMusicEnabledStatusChanged.Subscribe(
        [this](bool status) { SetMusicOnStatus(status); });
    SetMusicOnStatus(WorldGameSettingsHandler::IsMusicEnabled);
}

void AudioManager::AddSoundToQueue(const std::string& tag) {
    if (!WorldGameSettingsHandler::IsAudioEnabled) return;
    audioQueue.push_back(tag);
    if (CanPlaySFX()) PlayNextSoundInQueue();
}

bool AudioManager::CanPlaySFX() const {
    // The initial -1 lets an effect play at time 0: 0 - (-1) = 1, above 0.2.
    return !audioQueue.empty() && engine::Time::GameTime() - lastAudioTime > kMinSecondsBetweenEffects;
}

void AudioManager::PlayNextSoundInQueue() {
    if (audioQueue.empty()) return;
    // Taken out first, since pop_front destroys the element.
    const std::string tag = std::move(audioQueue.front());
    audioQueue.pop_front();
    for (const auto& details : allClips) {
        if (details.tag != tag) continue;
        // A clip whose file is missing counts as no clip.
        if (!details.clip) return;
        if (!source) {
            if (!reportedMissingSource) engine::Debug::LogError("AudioManager has no effects source", this);
            reportedMissingSource = true;
            return;
        }
        source->PlayOneShot(details.clip);
        // Reached only after a real play, so a dropped tag does not delay the next one.
        lastAudioTime = engine::Time::GameTime();
        return;
    }
}

void AudioManager::Update() {
    // Effects queued before the player switched them off are not heard either.
    if (!WorldGameSettingsHandler::IsAudioEnabled) {
        audioQueue.clear();
        return;
    }
    if (CanPlaySFX()) PlayNextSoundInQueue();
}

void AudioManager::PlayMusic(engine::AudioClipPtr clip, bool overrideSameClipEnforcement) {
    if (clip == currentMusicClip && !overrideSameClipEnforcement) return;
    currentMusicClip = std::move(clip);
    if (!hasGameStarted || !musicSource) return;
    musicSource->SetClip(currentMusicClip);
    musicSource->SetLoop(true);
    musicSource->Play();
}

void AudioManager::SetMusicOnStatus(bool status) {
    // Volume alone changes, so a muted track keeps running.
    if (musicSource) musicSource->SetVolume(status ? 1.f : 0.f);
}

void AudioManager::OnDestroy() {
    // The handler captures this and must not outlive the object.
    musicSwitch.Reset();
    engine::ReleaseSingleton(Instance, this);
}
