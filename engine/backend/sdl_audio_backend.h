#pragma once
// The sound device: an SDL2 audio device in float stereo whose callback pulls the mixer's
// output (see audio_backend.h for the contract). The device runs at the rate SDL gives (the
// mixer resamples clips to it); voices move on as the device consumes frames, so Update has
// nothing to do.
#include <cstdint>
#include <string>

#include "engine/audio/mixer_audio_backend.h"

namespace engine::backend {

struct SdlAudioOptions {
    std::string driver;  // an SDL audio driver ("pulseaudio", "alsa", "disk"); empty: SDL's choice
    std::string device;  // a device name; empty: the default output (the "disk" driver's file)
    int sampleRate = AudioMixer::kDefaultSampleRate;
    int bufferFrames = 512;  // about 10 ms at 48 kHz: short enough for taps to feel immediate
};

class SdlAudioBackend : public MixerAudioBackend {
public:
    explicit SdlAudioBackend(SdlAudioOptions options = {});
    ~SdlAudioBackend() override;

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return device != 0; }
    const char* Name() const override { return "sdl"; }
    void Update(float unscaledDeltaTime) override;

    int DeviceRate() const { return deviceRate; }

private:
    static void Callback(void* user, uint8_t* stream, int bytes);

    SdlAudioOptions options;
    uint32_t device = 0;
    int deviceRate = 0;
    bool subsystemStarted = false;
};

}  // namespace engine::backend
