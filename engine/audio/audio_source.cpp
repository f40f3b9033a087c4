/*
 * Holds the settings and voice ids of one source, while the voices themselves live in the audio
 * backend. Setters store a cleaned value, and those that affect sound push it to the running
 * voices. Play and PlayOneShot create the audio system if needed; the other calls use a backend
 * only if one exists. Voices end on their own, so a stored id may be stale, and the code asks the
 * backend whether the voice is still there.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"

namespace engine {

namespace {

// The backend only when audio exists already: reading or stopping must not create it.
AudioBackend* ExistingBackend() {
    AudioSystem* s = AudioSystem::Find();
    return s ? &s->Backend() : nullptr;
}

}  // namespace

// The voices would outlive the source in the backend, and a looping one would play on with no id
// left to stop it by.
AudioSource::~AudioSource() {
    StopVoices();
}

void AudioSource::SetClip(AudioClipPtr clip) {
    // Setting the same clip again keeps its voice and any pending start time.
    if (clip == state.clip) return;
    state.clip = std::move(clip);
    state.startTime = 0.f;
    if (state.voice == kNoVoice) return;
    if (AudioBackend* b = ExistingBackend()) b->StopVoice(state.voice);
    state.voice = kNoVoice;
}

void AudioSource::SetVolume(float volume) {
    state.volume = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
    ApplySettings();
}

void AudioSource::SetPitch(float pitch) {
    state.pitch = std::isfinite(pitch) ? std::max(pitch, 0.f) : 1.f;
    ApplySettings();
}

void AudioSource::SetLoop(bool loop) {
    state.loop = loop;
    ApplySettings();
}

void AudioSource::SetMute(bool mute) {
    state.mute = mute;
    ApplySettings();
}

void AudioSource::SetSpatialBlend(float value) {
    state.spatialBlend = std::isfinite(value) ? std::clamp(value, 0.f, 1.f) : 0.f;
}

void AudioSource::SetIgnoreListenerPause(bool value) {
    state.ignoreListenerPause = value;
    ApplySettings();
}

void AudioSource::Play() {
    if (!state.clip) return;
    if (!IsActiveAndEnabled()) {
        Debug::LogWarning("Can not play a disabled audio source", this);
        return;
    }
    AudioSystem* system = AudioSystem::Get();
    if (!system) return;
    AudioBackend& backend = system->Backend();
    // Stopped before the new voice starts, so its slot is free again; in a full mixer the restart
    // would otherwise be refused.
    if (state.voice != kNoVoice) backend.StopVoice(state.voice);
    state.voice = backend.StartVoice(state.clip, Settings(1.f, state.loop), state.startTime);
    // A start time serves one Play; the next begins at 0 unless SetTime is called again while
    // stopped.
    state.startTime = 0.f;
}

void AudioSource::Stop() {
    StopVoices();
    state.startTime = 0.f;
}

// The pause is kept on the voices, not on the source, so a Play or PlayOneShot made afterwards
// starts a voice that is not paused.
void AudioSource::Pause() {
    AudioBackend* b = ExistingBackend();
    if (!b) return;
    if (state.voice != kNoVoice) b->SetVoicePaused(state.voice, true);
    for (const OneShot& s : state.oneShots) b->SetVoicePaused(s.voice, true);
}

void AudioSource::UnPause() {
    AudioBackend* b = ExistingBackend();
    if (!b) return;
    if (state.voice != kNoVoice) b->SetVoicePaused(state.voice, false);
    for (const OneShot& s : state.oneShots) b->SetVoicePaused(s.voice, false);
}

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip) {
        Debug::LogWarning("PlayOneShot was called with a null audio clip", this);
        return;
    }
    if (!IsActiveAndEnabled()) {
        Debug::LogWarning("Can not play a disabled audio source", this);
        return;
    }
    AudioSystem* system = AudioSystem::Get();
    if (!system) return;
    AudioBackend& backend = system->Backend();
    // Ended one-shots are cleared out here, so the list does not keep growing on a source that
    // fires sounds often.
    ForgetEndedOneShots(backend);
    const float scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.f) : 0.f;
    const VoiceId voice = backend.StartVoice(std::move(clip), Settings(scale, false));
    // The scale is stored beside the id so that ApplySettings can work out the gain again: with
    // scale 0.5, changing the source's volume to 0.6 gives 0.3.
    if (voice != kNoVoice) state.oneShots.push_back({voice, scale});
}

bool AudioSource::IsPlaying() const {
    AudioBackend* b = ExistingBackend();
    if (!b) return false;
    auto playing = [b](VoiceId id) {
        auto info = b->Voice(id);
        return info && !info->paused;
    };
    if (state.voice != kNoVoice && playing(state.voice)) return true;
    return std::any_of(state.oneShots.begin(), state.oneShots.end(),
                       [&](const OneShot& s) { return playing(s.voice); });
}

// The backend's position wins while the voice exists. Once the clip has run out, this falls back
// to the stored start time, which Play set to 0.
float AudioSource::Time() const {
    if (state.voice != kNoVoice)
        if (AudioBackend* b = ExistingBackend())
            if (auto info = b->Voice(state.voice)) return static_cast<float>(info->time);
    return state.startTime;
}

// Moves a live voice directly, paused or not. Without one, the stale id is dropped and the time
// waits for the next Play. With no clip the length is 0, so any time becomes 0.
void AudioSource::SetTime(float seconds) {
    const float length = state.clip ? static_cast<float>(state.clip->Length()) : 0.f;
    const float t = std::isfinite(seconds) ? std::clamp(seconds, 0.f, length) : 0.f;
    if (state.voice != kNoVoice)
        if (AudioBackend* b = ExistingBackend(); b && b->Voice(state.voice)) {
            b->SetVoiceTime(state.voice, t);
            return;
        }
    state.voice = kNoVoice;
    state.startTime = t;
}

void AudioSource::OnEnable() {
    if (state.playOnAwake && state.clip) Play();
}

void AudioSource::OnDisable() {
    StopVoices();
}

// Mute zeroes the gain instead of stopping the voice, so the sound keeps moving silently and
// unmuting joins it further on.
VoiceSettings AudioSource::Settings(float volumeScale, bool loop) const {
    VoiceSettings s;
    s.volume = state.mute ? 0.f : state.volume * volumeScale;
    s.pitch = state.pitch;
    s.loop = loop;
    s.ignoreListenerPause = state.ignoreListenerPause;
    return s;
}

// A voice's settings are replaced as a whole, so one changed field means sending them all.
// One-shots get loop as false even when the source loops, since a looping one would never end.
void AudioSource::ApplySettings() {
    AudioBackend* b = ExistingBackend();
    if (!b) return;
    if (state.voice != kNoVoice) b->SetVoiceSettings(state.voice, Settings(1.f, state.loop));
    ForgetEndedOneShots(*b);
    for (const OneShot& s : state.oneShots) b->SetVoiceSettings(s.voice, Settings(s.volumeScale, false));
}

// The ids are forgotten even without a backend, so the source reads as stopped either way.
void AudioSource::StopVoices() {
    if (AudioBackend* b = ExistingBackend()) {
        if (state.voice != kNoVoice) b->StopVoice(state.voice);
        for (const OneShot& s : state.oneShots) b->StopVoice(s.voice);
    }
    state.voice = kNoVoice;
    state.oneShots.clear();
}

// Paused one-shots stay in the list, because the backend still finds them and UnPause needs their
// ids.
void AudioSource::ForgetEndedOneShots(AudioBackend& backend) {
    std::erase_if(state.oneShots, [&](const OneShot& s) { return !backend.Voice(s.voice); });
}

}  // namespace engine
