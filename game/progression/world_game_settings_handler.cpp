/*
 * Keeps the feedback switches in the preference store and mirrors them in static fields. Each
 * setter writes its key and then runs Initialize, which reads everything back and applies it, so
 * the fields follow the store.
 */
#include "game/progression/world_game_settings_handler.h"

#include "engine/audio/audio_listener.h"
#include "engine/core/application.h"
#include "engine/prefs/player_prefs.h"
#include "game/progression/haptic_manager.h"

engine::RuntimeField<bool> WorldGameSettingsHandler::IsAudioEnabled = false;
engine::RuntimeField<bool> WorldGameSettingsHandler::IsMusicEnabled = false;
engine::RuntimeField<bool> WorldGameSettingsHandler::IsHapticEnabled = false;
engine::RuntimeField<std::string> WorldGameSettingsHandler::CurrentLanguage;
engine::RuntimeField<engine::Event<bool>> WorldGameSettingsHandler::OnMusicEnabledStatusChanged;

void WorldGameSettingsHandler::Initialize() {
    CurrentLanguage = engine::Application::SystemLanguage();
    // A missing key counts as on; a stored value other than 1 counts as off.
    IsAudioEnabled = engine::PlayerPrefs::GetInt(kVolumeKey, 1) == 1;
    IsMusicEnabled = engine::PlayerPrefs::GetInt(kMusicKey, 1) == 1;
    engine::AudioListener::SetVolume(IsMusicEnabled || IsAudioEnabled ? 1.f : 0.f);
    IsHapticEnabled = engine::PlayerPrefs::GetInt(kHapticKey, 1) == 1;
    HapticManager::SetHapticActiveStatus(IsHapticEnabled);
}

void WorldGameSettingsHandler::SetVolumeActivationStatus(bool status) {
    engine::PlayerPrefs::SetInt(kVolumeKey, status ? 1 : 0);
    Initialize();
}

void WorldGameSettingsHandler::SetMusicActivationStatus(bool status) {
    engine::PlayerPrefs::SetInt(kMusicKey, status ? 1 : 0);
    // Listeners get the new status as the argument; IsMusicEnabled keeps its previous value until
    // Initialize runs below.
    OnMusicEnabledStatusChanged.Invoke(status);
    Initialize();
}

void WorldGameSettingsHandler::SetHapticActivationStatus(bool status) {
    engine::PlayerPrefs::SetInt(kHapticKey, status ? 1 : 0);
    Initialize();
}
