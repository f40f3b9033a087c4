#pragma once
// The frame loop's audio facility: owns the backend, keeps the listener's volume and pause,
// and each frame moves the backend on by the frame's unscaled delta. Audio runs on real time:
// a time scale of 0 (a paused game) does not stop it; only the listener's pause does.
//
// Created on demand by the first source or listener call, with the null backend. The desktop
// program installs the device backend with `SetBackend` before anything plays; voices of a
// replaced backend are gone (their sources then read as stopped).
//
// Create it up front (`Install`) where sounds may first be played from another system's
// Update (animation events, tweens' callbacks): the runtime's system list must not grow while
// it is being walked.
#include <memory>

#include "engine/audio/audio_backend.h"
#include "engine/core/runtime.h"

namespace engine {

class AudioSystem : public RuntimeSystem {
public:
    // A null `backend` means the null backend.
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);
    ~AudioSystem() override;

    // The current runtime's audio system, or null when there is none yet (or no runtime).
    static AudioSystem* Find();
    // The current runtime's audio system, created when missing; null (logged) with no runtime.
    static AudioSystem* Get();
    // Get() by its intent: call at start-up so the system exists before any frame runs.
    static AudioSystem* Install() { return Get(); }

    AudioBackend& Backend() { return *backend; }
    // Closes the old backend and opens this one, falling back to the null backend when it
    // cannot open; the listener's state carries over.
    void SetBackend(std::unique_ptr<AudioBackend> next);

    float ListenerVolume() const { return listenerVolume; }
    void SetListenerVolume(float volume);
    bool ListenerPaused() const { return listenerPaused; }
    void SetListenerPaused(bool paused);

    void Update() override;

private:
    std::unique_ptr<AudioBackend> backend;
    float listenerVolume = 1.f;
    bool listenerPaused = false;
};

}  // namespace engine
