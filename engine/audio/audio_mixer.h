#pragma once
// The software mixer: holds every voice and renders them into interleaved float stereo frames.
// Both backends keep their voices in one: the null backend only moves play positions on with
// `Advance`, the device backend renders with `Mix` from its audio thread. Voice ends, loops,
// pitch and pause therefore behave the same whether or not anything is heard.
//
// Thread safety: every call takes the mixer's lock, so the main thread may start and change
// voices while the device thread mixes. `Mix` holds the lock for one buffer and never
// allocates; a buffer of a few hundred frames of a few dozen voices is microseconds of work.
//
// Mixing is 2D: mono clips go to both channels at full gain, stereo clips keep their channels.
// Clips at another rate than the output are resampled linearly; the sum is clamped to [-1, 1].
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/audio/audio_voice.h"

namespace engine {

class AudioMixer {
public:
    static constexpr int kOutputChannels = 2;
    static constexpr int kDefaultSampleRate = 48000;
    // A casual game rarely hears more than a dozen sounds at once; the cap bounds the mixing cost.
    static constexpr std::size_t kDefaultMaxVoices = 64;

    explicit AudioMixer(int sampleRate = kDefaultSampleRate, std::size_t maxVoices = kDefaultMaxVoices);

    int SampleRate() const;
    // The device backend learns the real rate only when the device opens.
    void SetSampleRate(int sampleRate);
    std::size_t MaxVoices() const { return maxVoices; }

    // kNoVoice (and a logged warning) when every voice is taken or the clip is null.
    VoiceId Start(AudioClipPtr clip, const VoiceSettings& settings, double startTime = 0.0);
    void Stop(VoiceId id);
    void StopAll();
    void SetSettings(VoiceId id, const VoiceSettings& settings);
    void SetPaused(VoiceId id, bool paused);
    void SetTime(VoiceId id, double seconds);  // clamped to the clip
    // Nothing once the voice was stopped or reached its clip's end.
    std::optional<VoiceInfo> Voice(VoiceId id) const;
    std::vector<VoiceInfo> Voices() const;
    std::size_t VoiceCount() const;

    // The listener's volume multiplies every voice; its pause holds every voice that does not
    // ignore it (they keep their positions and go on when it lifts).
    void SetListenerVolume(float volume);
    float ListenerVolume() const;
    void SetListenerPaused(bool paused);
    bool ListenerPaused() const;

    // Renders `frames` stereo frames into `out` (2 * frames floats, overwritten) and moves the
    // voices on by as much; voices that reach their end are dropped.
    void Mix(float* out, std::size_t frames);
    // Moves the voices on by `seconds` of real time without rendering.
    void Advance(double seconds);

private:
    struct Slot {
        VoiceId id;
        AudioClipPtr clip;
        VoiceSettings settings;
        bool paused;
        double position;  // in clip frames
        bool ended;
    };

    bool Audible(const Slot& slot) const;
    Slot* Find(VoiceId id);
    const Slot* Find(VoiceId id) const;
    static VoiceInfo Info(const Slot& slot);
    void DropEnded();

    mutable std::mutex mutex;
    int sampleRate;
    std::size_t maxVoices;
    float listenerVolume = 1.f;
    bool listenerPaused = false;
    std::vector<Slot> slots;  // reserved to maxVoices, so mixing never allocates
};

}  // namespace engine
