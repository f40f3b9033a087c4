#include "engine/backend/sdl_audio_backend.h"

#include <algorithm>

#include <SDL.h>

#include "engine/core/debug.h"

namespace engine::backend {

SdlAudioBackend::SdlAudioBackend(SdlAudioOptions o) : options(std::move(o)), mixer(options.sampleRate) {}

SdlAudioBackend::~SdlAudioBackend() {
    Close();
}

bool SdlAudioBackend::Open() {
    if (device) return true;
    // The driver asked for applies to this start only; the hint is process-wide.
    const char* hinted = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    std::string previous = hinted ? hinted : "";
    if (!options.driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, options.driver.c_str());
    int started = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (!options.driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, hinted ? previous.c_str() : nullptr);
    if (started != 0) {
        Debug::LogError(std::string("Audio: SDL audio failed to start: ") + SDL_GetError());
        return false;
    }
    subsystemStarted = true;
    SDL_AudioSpec want{}, have{};
    want.freq = options.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kOutputChannels;
    want.samples = static_cast<Uint16>(std::clamp(options.bufferFrames, 64, 8192));
    want.callback = &SdlAudioBackend::Callback;
    want.userdata = &mixer;
    // SDL converts the format and channels for us; only the rate is taken as the device has it.
    device = SDL_OpenAudioDevice(options.device.empty() ? nullptr : options.device.c_str(), 0, &want, &have,
                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device) {
        Debug::LogError(std::string("Audio: no sound device: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted = false;
        return false;
    }
    deviceRate = have.freq;
    mixer.SetSampleRate(have.freq);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void SdlAudioBackend::Close() {
    if (device) {
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    mixer.StopAll();
    if (subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted = false;
    }
}

void SdlAudioBackend::Callback(void* user, uint8_t* stream, int bytes) {
    auto* mixer = static_cast<AudioMixer*>(user);
    const auto frames = static_cast<std::size_t>(bytes) / (sizeof(float) * AudioMixer::kOutputChannels);
    mixer->Mix(reinterpret_cast<float*>(stream), frames);
}

VoiceId SdlAudioBackend::StartVoice(AudioClipPtr clip, const VoiceSettings& settings, double startTime) {
    return mixer.Start(std::move(clip), settings, startTime);
}
void SdlAudioBackend::StopVoice(VoiceId id) {
    mixer.Stop(id);
}
void SdlAudioBackend::SetVoiceSettings(VoiceId id, const VoiceSettings& settings) {
    mixer.SetSettings(id, settings);
}
void SdlAudioBackend::SetVoicePaused(VoiceId id, bool paused) {
    mixer.SetPaused(id, paused);
}
void SdlAudioBackend::SetVoiceTime(VoiceId id, double seconds) {
    mixer.SetTime(id, seconds);
}
std::optional<VoiceInfo> SdlAudioBackend::Voice(VoiceId id) const {
    return mixer.Voice(id);
}
std::vector<VoiceInfo> SdlAudioBackend::Voices() const {
    return mixer.Voices();
}
void SdlAudioBackend::SetListenerVolume(float volume) {
    mixer.SetListenerVolume(volume);
}
void SdlAudioBackend::SetListenerPaused(bool paused) {
    mixer.SetListenerPaused(paused);
}
void SdlAudioBackend::Update(float) {}

}  // namespace engine::backend
