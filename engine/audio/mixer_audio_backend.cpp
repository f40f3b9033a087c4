/*
 * Implements the backend's voice and listener calls by handing each one unchanged to its mixer.
 * Nothing is checked or locked here, so the mixer's rules apply: changing or stopping an id it
 * does not hold does nothing, and asking for such a voice gives nullopt.
 */
#include "engine/audio/mixer_audio_backend.h"

namespace engine {

VoiceId MixerAudioBackend::StartVoice(AudioClipPtr clip, const VoiceSettings& settings, double startTime) {
    return mixer.Start(std::move(clip), settings, startTime);
}
void MixerAudioBackend::StopVoice(VoiceId id) {
    mixer.Stop(id);
}
void MixerAudioBackend::SetVoiceSettings(VoiceId id, const VoiceSettings& settings) {
    mixer.SetSettings(id, settings);
}
void MixerAudioBackend::SetVoicePaused(VoiceId id, bool paused) {
    mixer.SetPaused(id, paused);
}
void MixerAudioBackend::SetVoiceTime(VoiceId id, double seconds) {
    mixer.SetTime(id, seconds);
}
std::optional<VoiceInfo> MixerAudioBackend::Voice(VoiceId id) const {
    return mixer.Voice(id);
}
std::vector<VoiceInfo> MixerAudioBackend::Voices() const {
    return mixer.Voices();
}
void MixerAudioBackend::SetListenerVolume(float volume) {
    mixer.SetListenerVolume(volume);
}
void MixerAudioBackend::SetListenerPaused(bool paused) {
    mixer.SetListenerPaused(paused);
}

}  // namespace engine
