#pragma once
// Sound effects by tag and one looping music track. Effects are spaced out: at most one starts
// per 0.2 s of game time and the rest wait in a queue, so a burst of twenty coins plays as a
// run of clinks rather than one loud crack. Music starts only once the boot scene is gone.
#include <deque>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime_state.h"

class AudioManager : public engine::Component {
public:
    struct AudioClipDetails {
        std::string tag;
        engine::AudioClipPtr clip;
    };

    static constexpr double kMinSecondsBetweenEffects = 0.2;

    static engine::RuntimeField<engine::Ref<AudioManager>> Instance;

    // Authored.
    std::vector<AudioClipDetails> allClips;
    engine::Ref<engine::AudioSource> source;  // the effects' source
    bool playMusic = true;
    // Added to this object at creation.
    engine::Ref<engine::AudioSource> musicSource;

    ~AudioManager() override;

    // Queues the effect while sound effects are on (dropped otherwise) and plays it at once
    // when the spacing allows.
    void AddSoundToQueue(const std::string& tag);
    bool CanPlaySFX() const;
    // Plays the first clip authored under the next queued tag; a tag without a clip is dropped
    // and does not count as a played effect.
    void PlayNextSoundInQueue();

    // The new current track; it plays, looping, once the game has started. The current track
    // again does nothing unless forced.
    void PlayMusic(engine::AudioClipPtr clip, bool overrideSameClipEnforcement = false);
    void SetMusicOnStatus(bool status);

    const engine::AudioClipPtr& CurrentMusicClip() const { return currentMusicClip; }
    bool HasGameStarted() const { return hasGameStarted; }
    std::size_t QueuedSoundCount() const { return audioQueue.size(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine StartMusicWhenGameStarts();

    std::deque<std::string> audioQueue;
    double lastAudioTime = -1.0;  // game time of the last effect played
    engine::AudioClipPtr currentMusicClip;
    bool hasGameStarted = false;
    bool reportedMissingSource = false;
    engine::Subscription musicSwitch;
};
