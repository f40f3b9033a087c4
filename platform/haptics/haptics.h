#pragma once
// The simulated haptics library: the phone's vibration motor behind the calls the game makes.
// Clips are loaded once, then played by name; a play is fire-and-forget, so nothing answers.
// Instead of vibrating, the device logs what it would play ("Haptics: playing SoftImpact (clip
// soft)"). Every call is recorded, played or not, for tests: "Load" (clip name), "Play" (clip
// name, preset name) and "PlayPreset" (preset name).
//
// Safe from any thread. Configured from content/platform.json (see HapticsSettings).
#include <string_view>

#include "platform/haptics/haptic_clip.h"
#include "platform/haptics/haptic_preset.h"
#include "platform/haptics/haptics_settings.h"
#include "platform/simulation/call_log.h"

namespace platform::haptics {

class Haptics {
public:
    // Replaces the settings; clips already loaded stay loaded.
    static void Configure(HapticsSettings settings);
    static HapticsSettings Settings();
    static bool IsSupported();

    // False (logged) on a device without haptics, for a clip the settings make fail, and for
    // data that is not a JSON object. Loading a name again replaces its clip.
    static bool Load(const HapticClip& clip);
    static bool IsLoaded(std::string_view clipName);
    // Plays a loaded clip; `preset` is the built-in pattern it stands for, which the log shows.
    // False for a clip that was never loaded (logged) and on a device without haptics.
    static bool Play(std::string_view clipName, HapticPreset preset);
    static bool PlayPreset(HapticPreset preset);

    static simulation::CallLog& Calls();
    // Default settings, no clips, no calls.
};

}  // namespace platform::haptics
