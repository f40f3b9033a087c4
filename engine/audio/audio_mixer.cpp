/*
 * Renders and advances a flat list of voices, each a clip with a fractional position counted in
 * clip frames. Methods that touch the list take the one mutex, and the private helpers expect it
 * to be held already, since it is not recursive. Settings and positions are cleaned on entry, so
 * the mixing loop can index and multiply without checking them. A voice that reaches its end is
 * only marked inside the loops and erased after them, because erasing shifts the slots being
 * walked.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "engine/core/debug.h"

namespace engine {

namespace {

// Counts from 1 because 0 is kNoVoice. It sits outside the class so that two mixers cannot hand
// out the same id.
std::atomic<VoiceId> nextVoiceId{1};

// A NaN volume would spread through the sum to every voice in the buffer, so it becomes silence; a
// non-finite pitch becomes normal speed. Volume has no upper limit here: a gain above 1 passes,
// and the final clamp in Mix bounds the result.
VoiceSettings Sanitized(VoiceSettings s) {
    if (!std::isfinite(s.volume) || s.volume < 0.f) s.volume = 0.f;
    if (!std::isfinite(s.pitch)) s.pitch = 1.f;
    if (s.pitch < 0.f) s.pitch = 0.f;  // reverse playback is not supported
    return s;
}

// Turns seconds into clip frames. A time past the end gives FrameCount itself, one beyond the last
// frame: 5 s into a 2 s clip at 44100 Hz gives 88200, which Mix and Advance treat as the end, or
// wrap if the voice loops.
double ClampedPosition(const AudioClip& clip, double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0) return 0.0;
    return std::min(seconds * clip.SampleRate(), static_cast<double>(clip.FrameCount()));
}

// Keeps the output rate above zero, as Mix divides by it.
int ValidRate(int rate) {
    return std::clamp(rate, AudioClip::kMinSampleRate, AudioClip::kMaxSampleRate);
}

}  // namespace

AudioMixer::AudioMixer(int sampleRate, std::size_t maxVoices)
    : sampleRate(ValidRate(sampleRate)), maxVoices(std::max<std::size_t>(maxVoices, 1)) {
    // The member is meant, not the parameter of the same name: it has been raised to at least 1.
    slots.reserve(this->maxVoices);
}

int AudioMixer::SampleRate() const {
    std::lock_guard lock(mutex);
    return sampleRate;
}

void AudioMixer::SetSampleRate(int rate) {
    std::lock_guard lock(mutex);
    sampleRate = ValidRate(rate);
}

VoiceId AudioMixer::Start(AudioClipPtr clip, const VoiceSettings& settings, double startTime) {
    if (!clip) {
        Debug::LogWarning("AudioMixer: a voice was started without a clip");
        return kNoVoice;
    }
    std::lock_guard lock(mutex);
    // Paused voices hold a slot too and count toward the cap. A full mixer refuses the new sound
    // rather than cutting off an old one.
    if (slots.size() >= maxVoices) {
        Debug::LogWarning("AudioMixer: all " + std::to_string(maxVoices) + " voices are playing; '" +
                          clip->Name() + "' is dropped");
        return kNoVoice;
    }
    const VoiceId id = nextVoiceId.fetch_add(1, std::memory_order_relaxed);
    const double position = ClampedPosition(*clip, startTime);
    slots.push_back({id, std::move(clip), Sanitized(settings), false, position, false});
    return id;
}

void AudioMixer::Stop(VoiceId id) {
    std::lock_guard lock(mutex);
    std::erase_if(slots, [id](const Slot& s) { return s.id == id; });
}

void AudioMixer::StopAll() {
    std::lock_guard lock(mutex);
    slots.clear();
}

void AudioMixer::SetSettings(VoiceId id, const VoiceSettings& settings) {
    std::lock_guard lock(mutex);
    if (Slot* s = Find(id)) s->settings = Sanitized(settings);
}

void AudioMixer::SetPaused(VoiceId id, bool paused) {
    std::lock_guard lock(mutex);
    if (Slot* s = Find(id)) s->paused = paused;
}

void AudioMixer::SetTime(VoiceId id, double seconds) {
    std::lock_guard lock(mutex);
    if (Slot* s = Find(id)) s->position = ClampedPosition(*s->clip, seconds);
}

std::optional<VoiceInfo> AudioMixer::Voice(VoiceId id) const {
    std::lock_guard lock(mutex);
    const Slot* s = Find(id);
    if (!s) return std::nullopt;
    return Info(*s);
}

std::vector<VoiceInfo> AudioMixer::Voices() const {
    std::lock_guard lock(mutex);
    std::vector<VoiceInfo> out;
    out.reserve(slots.size());
    for (const Slot& s : slots) out.push_back(Info(s));
    return out;
}

std::size_t AudioMixer::VoiceCount() const {
    std::lock_guard lock(mutex);
    return slots.size();
}

void AudioMixer::SetListenerVolume(float volume) {
    std::lock_guard lock(mutex);
    listenerVolume = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
}

float AudioMixer::ListenerVolume() const {
    std::lock_guard lock(mutex);
    return listenerVolume;
}

void AudioMixer::SetListenerPaused(bool paused) {
    std::lock_guard lock(mutex);
    listenerPaused = paused;
}

bool AudioMixer::ListenerPaused() const {
    std::lock_guard lock(mutex);
    return listenerPaused;
}

void AudioMixer::Mix(float* out, std::size_t frames) {
    if (!out || frames == 0) return;
    std::lock_guard lock(mutex);
    std::fill(out, out + frames * kOutputChannels, 0.f);
    for (Slot& slot : slots) {
        if (!Audible(slot)) continue;
        const AudioClip& clip = *slot.clip;
        const std::size_t count = clip.FrameCount();
        const double end = static_cast<double>(count);
        const float* data = clip.Samples().data();
        const bool stereo = clip.Channels() == 2;
        // Clip frames to move per output frame: a 44100 Hz clip at pitch 1 into a 48000 Hz output
        // steps by 0.91875.
        const double step = static_cast<double>(slot.settings.pitch) * clip.SampleRate() / sampleRate;
        const float gain = slot.settings.volume * listenerVolume;
        double pos = slot.position;
        for (std::size_t i = 0; i < frames; ++i) {
            // Tested before the samples are read, as the position may already be at the end. A
            // voice that stops mid-buffer adds nothing to the remaining frames.
            if (pos >= end) {
                if (!slot.settings.loop) {
                    slot.ended = true;
                    break;
                }
                // A high pitch on a short clip can step over several whole loops, so subtracting
                // the length once might not be enough: position 250 in a clip of 100 frames
                // becomes 50.
                pos = std::fmod(pos, end);
            }
            const std::size_t a = static_cast<std::size_t>(pos);
            // The second point of the interpolation. After the last frame it is frame 0 in a loop,
            // which joins the seam, or else the last frame again, so nothing is read past the
            // data. Position 2.25 blends frame 2 with a quarter of the way to frame 3.
            const std::size_t b = a + 1 < count ? a + 1 : (slot.settings.loop ? 0 : a);
            const float t = static_cast<float>(pos - static_cast<double>(a));
            float left, right;
            if (stereo) {
                left = data[2 * a] + (data[2 * b] - data[2 * a]) * t;
                right = data[2 * a + 1] + (data[2 * b + 1] - data[2 * a + 1]) * t;
            } else {
                left = right = data[a] + (data[b] - data[a]) * t;
            }
            out[2 * i] += gain * left;
            out[2 * i + 1] += gain * right;
            pos += step;
        }
        // Settles a voice whose last step in this buffer reached the end, so it is dropped now
        // rather than one buffer later, and a looping one is left with a position inside its clip.
        if (!slot.ended && pos >= end) {
            if (slot.settings.loop)
                pos = std::fmod(pos, end);
            else
                slot.ended = true;
        }
        slot.position = pos;
    }
    // Clamped once, after all voices are added, so that opposite samples can cancel: 0.9 + 0.6 -
    // 0.7 gives 0.8, where clamping after each voice would give 0.3.
    for (std::size_t i = 0; i < frames * kOutputChannels; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
    DropEnded();
}

void AudioMixer::Advance(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) return;
    std::lock_guard lock(mutex);
    for (Slot& slot : slots) {
        if (!Audible(slot)) continue;
        const double end = static_cast<double>(slot.clip->FrameCount());
        // The same travel as in Mix, but from seconds, so the output rate plays no part: 0.5 s at
        // 44100 Hz and pitch 2 moves 44100 frames.
        slot.position += seconds * slot.clip->SampleRate() * slot.settings.pitch;
        if (slot.position >= end) {
            if (slot.settings.loop)
                slot.position = std::fmod(slot.position, end);
            else
                slot.ended = true;
        }
    }
    DropEnded();
}

bool AudioMixer::Audible(const Slot& slot) const {
    return !slot.paused && !slot.ended && (!listenerPaused || slot.settings.ignoreListenerPause);
}

// The result points into the slots, so it holds only while the lock does: a later erase may shift
// or remove the voice.
AudioMixer::Slot* AudioMixer::Find(VoiceId id) {
    for (Slot& s : slots)
        if (s.id == id) return &s;
    return nullptr;
}

const AudioMixer::Slot* AudioMixer::Find(VoiceId id) const {
    for (const Slot& s : slots)
        if (s.id == id) return &s;
    return nullptr;
}

// Divides by the clip's own rate, undoing ClampedPosition. The time is therefore a place in the
// clip, not time spent playing, whatever the pitch.
VoiceInfo AudioMixer::Info(const Slot& slot) {
    return {slot.id, slot.clip, slot.settings, slot.paused, slot.position / slot.clip->SampleRate()};
}

void AudioMixer::DropEnded() {
    std::erase_if(slots, [](const Slot& s) { return s.ended; });
}

}  // namespace engine
