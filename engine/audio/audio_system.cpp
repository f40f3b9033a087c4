/*
 * Owns one open backend and passes it the frame time and the listener's state. The constructor
 * goes through SetBackend, which puts a backend in place even when given null or one that fails to
 * open, so the other methods use it without a null test.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/null_audio_backend.h"
#include "engine/core/debug.h"

namespace engine {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> first) {
    SetBackend(std::move(first));
}

AudioSystem::~AudioSystem() {
    if (backend) backend->Close();
}

AudioSystem* AudioSystem::Find() {
    Runtime* r = Runtime::Current();
    return r ? r->GetSystem<AudioSystem>() : nullptr;
}

AudioSystem* AudioSystem::Get() {
    Runtime* r = Runtime::Current();
    if (!r) {
        Debug::LogError("Audio needs a running frame loop");
        return nullptr;
    }
    if (AudioSystem* s = r->GetSystem<AudioSystem>()) return s;
    return &r->AddSystem<AudioSystem>();
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> next) {
    // The old backend is closed and destroyed before the next one opens, so the two are never open
    // together.
    if (backend) backend->Close();
    backend.reset();
    if (!next) next = std::make_unique<NullAudioBackend>();
    if (!next->Open()) {
        Debug::LogError(std::string("The audio backend '") + next->Name() +
                        "' could not open; audio is silent");
        next = std::make_unique<NullAudioBackend>();
        next->Open();
    }
    backend = std::move(next);
    // A new backend has not heard earlier listener calls, so the values kept here are sent again.
    backend->SetListenerVolume(listenerVolume);
    backend->SetListenerPaused(listenerPaused);
}

void AudioSystem::SetListenerVolume(float volume) {
    listenerVolume = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
    backend->SetListenerVolume(listenerVolume);
}

void AudioSystem::SetListenerPaused(bool paused) {
    listenerPaused = paused;
    backend->SetListenerPaused(paused);
}

void AudioSystem::Update() {
    Runtime* r = Runtime::Current();
    // With no current runtime the backend still gets its update, with a step of 0.
    backend->Update(r ? r->GetTime().unscaledDeltaTime : 0.f);
}

}  // namespace engine
