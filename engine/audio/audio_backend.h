#pragma once
// Where voices are played. The audio system owns one backend and drives it from the main
// thread; sources reach it only through the system.
//
// The contract for a device backend: it keeps its voices in an AudioMixer and, from the
// device's callback, pulls interleaved float stereo frames at the device's rate with
// `AudioMixer::Mix(buffer, frames)` (the mixer locks itself, so the main thread's calls below
// may come at any time). Play positions then move as the device consumes frames and `Update`
// has nothing to do; the null backend moves them by the frame's real time instead.
//
// Voices end on their own when a non-looping clip runs out; ending removes them, so a voice
// that `Voice` no longer finds has finished or was stopped.
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/audio_voice.h"

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // False (with a logged error) when the device cannot be had; the system then falls back
    // to the null backend.
    virtual bool Open() = 0;
    // Stops every voice and releases the device; safe to call twice.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual const char* Name() const = 0;

    // kNoVoice when the voice cannot start (no clip, every voice busy).
    virtual VoiceId StartVoice(AudioClipPtr clip, const VoiceSettings& settings, double startTime = 0.0) = 0;
    virtual void StopVoice(VoiceId id) = 0;
    virtual void SetVoiceSettings(VoiceId id, const VoiceSettings& settings) = 0;
    virtual void SetVoicePaused(VoiceId id, bool paused) = 0;
    virtual void SetVoiceTime(VoiceId id, double seconds) = 0;
    virtual std::optional<VoiceInfo> Voice(VoiceId id) const = 0;
    virtual std::vector<VoiceInfo> Voices() const = 0;

    virtual void SetListenerVolume(float volume) = 0;
    virtual void SetListenerPaused(bool paused) = 0;

    // Once per frame on the main thread with the frame's unscaled delta.
    virtual void Update(float unscaledDeltaTime) = 0;
};

}  // namespace engine
