#pragma once
// The player's three feedback switches (sound effects, music, haptics), kept in the preference
// store as 1 (on, the default) or 0, and applied to the audio listener and the haptics. Until
// the first Initialize every switch reads off, so nothing plays before the player's choice is
// known.
#include <string>

#include "engine/core/event.h"
#include "engine/core/runtime_state.h"

class WorldGameSettingsHandler {
public:
    static constexpr const char* kVolumeKey = "VolumeEnabled";
    static constexpr const char* kMusicKey = "MusicEnabled";
    static constexpr const char* kHapticKey = "HapticEnabled";

    static engine::RuntimeField<bool> IsAudioEnabled;
    static engine::RuntimeField<bool> IsMusicEnabled;
    static engine::RuntimeField<bool> IsHapticEnabled;
    static engine::RuntimeField<std::string>
        CurrentLanguage;  // the device's system language at the last Initialize

    static engine::RuntimeField<engine::Event<bool>> OnMusicEnabledStatusChanged;

    // Reads the switches and applies them: the listener's volume is 1 while music or sound
    // effects are on and 0 when both are off; the haptics follow their switch.
    static void Initialize();
    static void SetVolumeActivationStatus(bool status);
    static void SetMusicActivationStatus(bool status);
    static void SetHapticActivationStatus(bool status);
};
