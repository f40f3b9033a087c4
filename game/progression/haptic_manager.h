#pragma once
// Haptic feedback by preset. Each preset the game uses has an authored clip, loaded into the
// haptics library when the manager is created; a preset without a (loadable) clip is ignored.
// Plays are rate-limited: within 0.1 s of game time of the last one a request is dropped, not
// queued, since a late buzz feels like a fault. Every button and toggle of the interface gives
// the selection buzz.
#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"
#include "platform/haptics/haptic_clip.h"
#include "platform/haptics/haptic_preset.h"

class HapticManager : public engine::Component {
public:
    using Preset = platform::haptics::HapticPreset;

    struct HapticType {
        Preset type = Preset::Selection;
        platform::haptics::HapticClip clip;
    };

    static constexpr double kMinSecondsBetweenHaptics = 0.1;

    static engine::RuntimeField<engine::Ref<HapticManager>> Instance;

    std::vector<HapticType> allHaptics;  // authored

    ~HapticManager() override;

    static void PlayHaptic(Preset type);
    static void SetHapticActiveStatus(bool status);
    static bool IsActive() { return isActive; }
    static bool HasClip(Preset type) { return hapticDict.find(type) != hapticDict.end(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static engine::RuntimeField<std::map<Preset, platform::haptics::HapticClip>> hapticDict;
    static engine::RuntimeField<bool> isActive;
    static engine::RuntimeField<double> lastHapticTime;  // game time of the last haptic played
};
