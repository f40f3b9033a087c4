#pragma once
// The silent backend for headless runs, tests and machines without a sound device: voices are
// tracked and their positions moved on by each frame's real time, so what would be heard can
// be asked (`Voices`) or rendered on demand (`Mixer().Mix`), but nothing reaches a device.
#include "engine/audio/mixer_audio_backend.h"

namespace engine {

class NullAudioBackend : public MixerAudioBackend {
public:
    using MixerAudioBackend::MixerAudioBackend;

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return open; }
    const char* Name() const override { return "null"; }

    void Update(float unscaledDeltaTime) override;

private:
    bool open = false;
};

}  // namespace engine
