#pragma once
// A component that plays sounds: its clip (Play, Stop, Pause, UnPause, `Time` to seek) and any
// number of overlapping one-shots. Settings apply at once to whatever the source is playing;
// the one-shots share its volume, pitch, mute and listener-pause choice but never loop.
//
// The source is playing while any of its voices is (its clip or a one-shot) and not paused by
// the source; the listener's pause holds it without stopping it. Disabling or destroying the
// source stops everything it plays. Play on awake plays the clip each time the source is
// enabled, which for a built template is after its settings are in.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/component.h"

namespace engine {

class AudioBackend;

class AudioSource : public Component {
public:
    ~AudioSource() override;

    const AudioClipPtr& Clip() const { return state.clip; }
    // A different clip stops the one playing.
    void SetClip(AudioClipPtr clip);
    float Volume() const { return state.volume; }
    void SetVolume(float volume);  // clamped to 0..1
    float Pitch() const { return state.pitch; }
    void SetPitch(float pitch);  // negative pitches are held at 0: no reverse playback
    bool Loop() const { return state.loop; }
    void SetLoop(bool loop);
    bool Mute() const { return state.mute; }
    void SetMute(bool mute);
    bool PlayOnAwake() const { return state.playOnAwake; }
    void SetPlayOnAwake(bool value) { state.playOnAwake = value; }
    // Kept for authored data; mixing is 2D, so it changes nothing.
    float SpatialBlend() const { return state.spatialBlend; }
    void SetSpatialBlend(float value);
    bool IgnoreListenerPause() const { return state.ignoreListenerPause; }
    void SetIgnoreListenerPause(bool value);

    // Plays the clip from the start (or from a time set while stopped), restarting it if it
    // was playing; one-shots go on. Nothing without a clip; a warning on a disabled source.
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    // Holds the clip and the one-shots where they are, until UnPause.
    void Pause();
    void UnPause();
    // Plays `clip` once over whatever else this source plays, at the source's volume times
    // `volumeScale`.
    void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.f);

    bool IsPlaying() const;
    // Seconds into the clip; while stopped, where the next Play starts.
    float Time() const;
    void SetTime(float seconds);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct OneShot {
        VoiceId voice;
        float volumeScale;
    };
    struct State {
        AudioClipPtr clip;
        float volume = 1.f;
        float pitch = 1.f;
        bool loop = false;
        bool mute = false;
        bool playOnAwake = true;
        float spatialBlend = 0.f;
        bool ignoreListenerPause = false;
        float startTime = 0.f;
        VoiceId voice = kNoVoice;
        std::vector<OneShot> oneShots;
    };

    VoiceSettings Settings(float volumeScale, bool loop) const;
    void ApplySettings();
    void StopVoices();
    void ForgetEndedOneShots(AudioBackend& backend);

    State state;
};

}  // namespace engine
