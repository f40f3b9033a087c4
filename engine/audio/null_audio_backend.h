#pragma once
// The silent backend for headless runs, tests and machines without a sound device: voices are
// tracked and their positions moved on by each frame's real time, so what would be heard can
// be asked (`Voices`) or rendered on demand (`Mixer().Mix`), but nothing reaches a device.
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_mixer.h"

namespace engine {

class NullAudioBackend : public AudioBackend {
public:
    explicit NullAudioBackend(int sampleRate = AudioMixer::kDefaultSampleRate,
                              std::size_t maxVoices = AudioMixer::kDefaultMaxVoices);

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return open; }
    const char* Name() const override { return "null"; }

    VoiceId StartVoice(AudioClipPtr clip, const VoiceSettings& settings, double startTime = 0.0) override;
    void StopVoice(VoiceId id) override;
    void SetVoiceSettings(VoiceId id, const VoiceSettings& settings) override;
    void SetVoicePaused(VoiceId id, bool paused) override;
    void SetVoiceTime(VoiceId id, double seconds) override;
    std::optional<VoiceInfo> Voice(VoiceId id) const override;
    std::vector<VoiceInfo> Voices() const override;

    void SetListenerVolume(float volume) override;
    void SetListenerPaused(bool paused) override;

    void Update(float unscaledDeltaTime) override;

    AudioMixer& Mixer() { return mixer; }
    const AudioMixer& Mixer() const { return mixer; }

private:
    AudioMixer mixer;
    bool open = false;
};

}  // namespace engine
