/*
 * Opens an SDL audio device and lets its callback pull frames from the inherited mixer. SDL runs
 * the callback on its own thread, so the order in Open and Close matters: the mixer is set up
 * before playback starts and the device is gone before the voices are stopped.
 */
#include "engine/backend/sdl_audio_backend.h"

#include <algorithm>

#include <SDL.h>

#include "engine/core/debug.h"

namespace engine::backend {

SdlAudioBackend::SdlAudioBackend(SdlAudioOptions o)
    : MixerAudioBackend(o.sampleRate), options(std::move(o)) {}

SdlAudioBackend::~SdlAudioBackend() {
    Close();
}

bool SdlAudioBackend::Open() {
    if (device) return true;
    // The driver asked for applies to this start only; the hint is process-wide.
    const char* hinted = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    // Copied because setting the hint below can free the string SDL returned.
    std::string previous = hinted ? hinted : "";
    if (!options.driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, options.driver.c_str());
    int started = SDL_InitSubSystem(SDL_INIT_AUDIO);
    // Restored before the result is checked, so a failed start leaves the hint as it was too.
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
    // SDL takes a 16-bit frame count; the clamp keeps the value within it.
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
    // A newly opened device is paused, so the mixer learns the real rate before the first
    // callback. Asking for 48000 may yield 44100.
    mixer.SetSampleRate(have.freq);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

// Can be called repeatedly or after a failed Open. Closing the device first ends the callbacks,
// and the destructor relies on this so that none reaches a destroyed mixer.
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
    // A frame is one float for each channel: in stereo, 4096 bytes are 4096 / (4 * 2) = 512
    // frames.
    const auto frames = static_cast<std::size_t>(bytes) / (sizeof(float) * AudioMixer::kOutputChannels);
    mixer->Mix(reinterpret_cast<float*>(stream), frames);
}

void SdlAudioBackend::Update(float) {}

}  // namespace engine::backend
