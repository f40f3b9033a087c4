/*
 * Drives the shared mixer without a device: Update advances voices by frame time, and Close stops
 * them.
 */
#include "engine/audio/null_audio_backend.h"

namespace engine {

bool NullAudioBackend::Open() {
    open = true;
    return true;
}

void NullAudioBackend::Close() {
    mixer.StopAll();
    open = false;
}

void NullAudioBackend::Update(float unscaledDeltaTime) {
    mixer.Advance(unscaledDeltaTime);
}

}  // namespace engine
