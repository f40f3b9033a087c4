#pragma once
// The sound device: an SDL2 audio device in float stereo whose callback pulls the mixer's
// output (see audio_backend.h for the contract). The device runs at the rate SDL gives (the
// mixer resamples clips to it); voices move on as the device consumes frames, so Update has
// nothing to do.
#include <cstdint>
#include <string>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_mixer.h"

namespace engine::backend {

struct SdlAudioOptions {
    std::string driver;  // an SDL audio driver ("pulseaudio", "alsa", "disk"); empty: SDL's choice
    std::string device;  // a device name; empty: the default output (the "disk" driver's file)
    int sampleRate = AudioMixer::kDefaultSampleRate;
    int bufferFrames = 512;  // about 10 ms at 48 kHz: short enough for taps to feel immediate
};

class SdlAudioBackend : public AudioBackend {
public:
    explicit SdlAudioBackend(SdlAudioOptions options = {});
    ~SdlAudioBackend() override;

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return device != 0; }
    const char* Name() const override { return "sdl"; }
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
    int DeviceRate() const { return deviceRate; }

private:
    static void Callback(void* user, uint8_t* stream, int bytes);

    SdlAudioOptions options;
    AudioMixer mixer;
    uint32_t device = 0;
    int deviceRate = 0;
    bool subsystemStarted = false;
};

}  // namespace engine::backend
