#pragma once
// The scene's list of every skin of the store (hats, then vehicles, then colours), which skins
// are active, a random locked skin for a gift, the skin-change event the mower's display and the
// store cards follow, and the migration of an older version's vehicle colours.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"
#include "game/progression/skin.h"

class SkinManager : public engine::Component {
public:
    static constexpr const char* kLegacyColorPrefix = "PlayerColor_";

    static engine::RuntimeField<engine::Ref<SkinManager>> Instance;

    // Authored.
    std::vector<std::shared_ptr<Skin>> allSkins;

    // Raised with every skin made active or shown.
    engine::Event<Skin&> OnSkinChanged;

    ~SkinManager() override;
    void Awake() override;

    const std::vector<std::shared_ptr<Skin>>& AllSkins() const { return allSkins; }
    void TryAddSkinToList(const std::shared_ptr<Skin>& skin);
    void RemoveSkinFromList(const std::shared_ptr<Skin>& skin);
    // The active skins, in list order.
    std::vector<std::shared_ptr<Skin>> GetAllActiveSkins() const;
    std::shared_ptr<Skin> GetCurrentColor() const;
    std::shared_ptr<Skin> GetRandomLockedSkin(bool includeDaily, bool includeFree) const;

    // OnSkinChanged on the scene's manager (when there is one); a colour also colours the vehicle.
    static void InvokeSkinChange(Skin& skin);
    void SetVehicleColor(const Skin& color);
    // The older version's "PlayerColor_" + vehicle tag entries: each unlocks the nearest colour
    // (activating it for the active vehicle) and is deleted.
    void CheckForPastColors();
    // Tester operations.
    void ClearColorPlayerPref();
    void DebugSetPlayerPrefForColor(float r, float g, float b, float a);

private:
    std::shared_ptr<Skin> FirstActiveVehicle() const;
};
