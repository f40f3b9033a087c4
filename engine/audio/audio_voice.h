#pragma once
// A voice is one playing instance of a clip: a source's main clip or one of its one-shots.
// Voices are named by ids that are unique in the process and never reused, so a stale id (a
// voice that ended, or one from a backend since replaced) is simply not found.
#include <cstdint>

#include "engine/audio/audio_clip.h"

namespace engine {

using VoiceId = std::uint64_t;
constexpr VoiceId kNoVoice = 0;

struct VoiceSettings {
    float volume = 1.f;  // final gain before the listener's volume (mute and one-shot scale included)
    float pitch = 1.f;   // playback speed; 2 plays an octave up and ends twice as soon; 0 holds still
    bool loop = false;
    bool ignoreListenerPause = false;
};

// What a voice is doing, as the mixer last saw it.
struct VoiceInfo {
    VoiceId id = kNoVoice;
    AudioClipPtr clip;
    VoiceSettings settings;
    bool paused = false;  // paused by its source (listener pause is not shown here)
    double time = 0.0;    // seconds into the clip
};

}  // namespace engine
