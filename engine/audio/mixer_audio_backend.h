#pragma once
// The part every backend of ours shares: voices and the listener live in one AudioMixer, and a
// backend adds only how the mixer's output leaves the process (nowhere, or a device) and how
// time moves it on.
#include <cstddef>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_mixer.h"

namespace engine {

class MixerAudioBackend : public AudioBackend {
public:
    explicit MixerAudioBackend(int sampleRate = AudioMixer::kDefaultSampleRate,
                               std::size_t maxVoices = AudioMixer::kDefaultMaxVoices)
        : mixer(sampleRate, maxVoices) {}

    VoiceId StartVoice(AudioClipPtr clip, const VoiceSettings& settings, double startTime = 0.0) override;
    void StopVoice(VoiceId id) override;
    void SetVoiceSettings(VoiceId id, const VoiceSettings& settings) override;
    void SetVoicePaused(VoiceId id, bool paused) override;
    void SetVoiceTime(VoiceId id, double seconds) override;
    std::optional<VoiceInfo> Voice(VoiceId id) const override;
    std::vector<VoiceInfo> Voices() const override;

    void SetListenerVolume(float volume) override;
    void SetListenerPaused(bool paused) override;

    AudioMixer& Mixer() { return mixer; }
    const AudioMixer& Mixer() const { return mixer; }

protected:
    AudioMixer mixer;
};

}  // namespace engine
