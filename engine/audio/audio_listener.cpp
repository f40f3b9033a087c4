/*
 * Forwards the listener statics to the AudioSystem. Setters create the system if needed, while
 * getters only look for it and otherwise answer the defaults: not paused, volume 1.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_system.h"

namespace engine {

void AudioListener::SetPause(bool paused) {
    if (AudioSystem* s = AudioSystem::Get()) s->SetListenerPaused(paused);
}

bool AudioListener::Pause() {
    AudioSystem* s = AudioSystem::Find();
    return s && s->ListenerPaused();
}

void AudioListener::SetVolume(float volume) {
    if (AudioSystem* s = AudioSystem::Get()) s->SetListenerVolume(volume);
}

float AudioListener::Volume() {
    AudioSystem* s = AudioSystem::Find();
    return s ? s->ListenerVolume() : 1.f;
}

}  // namespace engine
