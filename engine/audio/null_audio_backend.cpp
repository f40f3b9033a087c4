#include "engine/audio/null_audio_backend.h"

namespace engine {

NullAudioBackend::NullAudioBackend(int sampleRate, std::size_t maxVoices) : mixer(sampleRate, maxVoices) {}

bool NullAudioBackend::Open() {
    open = true;
    return true;
}

void NullAudioBackend::Close() {
    mixer.StopAll();
    open = false;
}

VoiceId NullAudioBackend::StartVoice(AudioClipPtr clip, const VoiceSettings& settings, double startTime) {
    return mixer.Start(std::move(clip), settings, startTime);
}

void NullAudioBackend::StopVoice(VoiceId id) {
    mixer.Stop(id);
}
void NullAudioBackend::SetVoiceSettings(VoiceId id, const VoiceSettings& settings) {
    mixer.SetSettings(id, settings);
}
void NullAudioBackend::SetVoicePaused(VoiceId id, bool paused) {
    mixer.SetPaused(id, paused);
}
void NullAudioBackend::SetVoiceTime(VoiceId id, double seconds) {
    mixer.SetTime(id, seconds);
}
std::optional<VoiceInfo> NullAudioBackend::Voice(VoiceId id) const {
    return mixer.Voice(id);
}
std::vector<VoiceInfo> NullAudioBackend::Voices() const {
    return mixer.Voices();
}
void NullAudioBackend::SetListenerVolume(float volume) {
    mixer.SetListenerVolume(volume);
}
void NullAudioBackend::SetListenerPaused(bool paused) {
    mixer.SetListenerPaused(paused);
}
void NullAudioBackend::Update(float unscaledDeltaTime) {
    mixer.Advance(unscaledDeltaTime);
}

}  // namespace engine
