/*
 * Builds a map from preset to loaded clip on waking, then hooks the interface's buttons and
 * toggles to the selection preset. Each play request passes the two switches, the map and the time
 * limit before it reaches the library. Map, switch and last play time are static, so callers need
 * no manager instance.
 */
#include "game/progression/haptic_manager.h"

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/singleton.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "game/progression/screen_buttons.h"
#include "game/progression/world_game_settings_handler.h"
#include "platform/haptics/haptics.h"

engine::RuntimeField<engine::Ref<HapticManager>> HapticManager::Instance;
engine::RuntimeField<std::map<HapticManager::Preset, platform::haptics::HapticClip>>
    HapticManager::hapticDict;
engine::RuntimeField<bool> HapticManager::isActive = true;
engine::RuntimeField<double> HapticManager::lastHapticTime = 0.0;

HapticManager::~HapticManager() = default;

void HapticManager::Awake() {
    // A refused manager must return before the clear below, or it would empty the map the
    // registered one filled.
    if (!engine::RegisterSingleton(Instance, this)) return;
    // A new game scene brings its own list; clips of the last one are not carried over.
    hapticDict.clear();
    for (const HapticType& entry : allHaptics) {
        // Skipped before the duplicate check, so an entry without a clip does not block a later
        // one for the same preset.
        if (entry.clip.name.empty()) continue;
        if (hapticDict.contains(entry.type)) {
            engine::Debug::LogWarning("HapticManager: a second clip for " +
                                          std::string(platform::haptics::HapticPresetName(entry.type)) +
                                          " is ignored",
                                      this);
            continue;
        }
        // Only loaded clips enter the map; after a failed load, a later entry for that preset
        // still gets its turn.
        if (platform::haptics::Haptics::Load(entry.clip)) hapticDict.emplace(entry.type, entry.clip);
    }
}

void HapticManager::Start() {
    // Hooks the widgets found under the root at this moment; ones added later get no handler from
    // here.
    engine::GameObject* screens = ScreenButtons::Current().Root();
    if (!screens) return;
    // The handlers hold nothing of this manager, so they stay valid as long as the widgets do.
    for (auto* button : screens->GetComponentsInChildren<engine::ui::Button>(true))
        button->onClick.Add([] { PlayHaptic(Preset::Selection); });
    for (auto* toggle : screens->GetComponentsInChildren<engine::ui::Toggle>(true))
        toggle->onValueChanged.Add([](bool) { PlayHaptic(Preset::Selection); });
}

void HapticManager::OnDestroy() {
    engine::ReleaseSingleton(Instance, this);
}

void HapticManager::PlayHaptic(Preset type) {
    if (!WorldGameSettingsHandler::IsHapticEnabled || !isActive) return;
    auto it = hapticDict.find(type);
    if (it == hapticDict.end()) return;
    const double now = engine::Time::GameTime();
    // A dropped request leaves the last time untouched, so a steady stream of requests still
    // buzzes whenever the interval has passed.
    if (now - lastHapticTime <= kMinSecondsBetweenHaptics) return;
    platform::haptics::Haptics::Play(it->second.name, type);
    lastHapticTime = now;
}

void HapticManager::SetHapticActiveStatus(bool status) {
    isActive = status;
}
