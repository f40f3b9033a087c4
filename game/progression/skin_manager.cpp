/*
 * Holds the list of skins and answers queries on it by scanning in list order, reading each skin's
 * state from the preference store through Skin. InvokeSkinChange is the way in for a change: it
 * raises OnSkinChanged on the current manager and, for a colour, passes it to the mower's display.
 * CheckForPastColors turns old stored vehicle colours into unlocked colour skins, and may activate
 * one through the same path.
 */
#include "game/progression/skin_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/prefs/player_prefs.h"
#include "framework/utilities/invariant_number.h"
#include "game/progression/player_skin_controller.h"
#include "game/world/player_controller.h"

engine::RuntimeField<engine::Ref<SkinManager>> SkinManager::Instance;

SkinManager::~SkinManager() = default;

void SkinManager::Awake() {
    // A second manager destroys its own object and leaves Instance with the first.
    if (Instance && Instance.Get() != this) {
        engine::Debug::LogError("Tried to create a second instance of this singleton!");
        engine::Destroy(&gameObject());
        return;
    }
    Instance = engine::Ref<SkinManager>(this);
}

void SkinManager::TryAddSkinToList(const std::shared_ptr<Skin>& skin) {
    // Null and already listed skins are left out; two skins are the same only if they are the same
    // object, not if their tags match.
    if (skin && std::find(allSkins.begin(), allSkins.end(), skin) == allSkins.end()) allSkins.push_back(skin);
}

void SkinManager::RemoveSkinFromList(const std::shared_ptr<Skin>& skin) {
    allSkins.erase(std::remove(allSkins.begin(), allSkins.end(), skin), allSkins.end());
}

std::vector<std::shared_ptr<Skin>> SkinManager::GetAllActiveSkins() const {
    std::vector<std::shared_ptr<Skin>> out;
    for (const auto& skin : allSkins)
        if (skin && skin->IsActive()) out.push_back(skin);
    return out;
}

std::shared_ptr<Skin> SkinManager::GetCurrentColor() const {
    for (const auto& skin : allSkins)
        if (skin && skin->skinType == Skin::SkinType::Color && skin->IsActive()) return skin;
    return nullptr;
}

std::shared_ptr<Skin> SkinManager::FirstActiveVehicle() const {
    for (const auto& skin : allSkins)
        if (skin && skin->skinType == Skin::SkinType::Vehicle && skin->IsActive()) return skin;
    return nullptr;
}

std::shared_ptr<Skin> SkinManager::GetRandomLockedSkin(bool includeDaily, bool includeFree) const {
    std::vector<std::shared_ptr<Skin>> candidates;
    for (const auto& skin : allSkins)
        if (skin && !skin->IsUnlocked() && !skin->isExcludedFromPresent &&
            (includeDaily || !skin->isDailyReward) && (includeFree || skin->cost > 0))
            candidates.push_back(skin);
    if (candidates.empty()) return nullptr;
    // The clamp on the next line keeps the index inside the list even if the draw returns its
    // upper bound.
    const int pick = engine::Random::Range(0, static_cast<int>(candidates.size()));
    return candidates[static_cast<size_t>(std::clamp(pick, 0, static_cast<int>(candidates.size()) - 1))];
}

void SkinManager::InvokeSkinChange(Skin& skin) {
    SkinManager* manager = Instance.Get();
    if (!manager) return;
    // Listeners hear of the change before the vehicle is coloured.
    manager->OnSkinChanged.Invoke(skin);
    if (skin.skinType == Skin::SkinType::Color) manager->SetVehicleColor(skin);
}

void SkinManager::SetVehicleColor(const Skin& color) {
    if (!FirstActiveVehicle()) {
        engine::Debug::LogError("Missing vehicle when setting the color!!!!");
        return;
    }
    if (PlayerController* mower = PlayerController::Instance.Get())
        if (auto* display = mower->gameObject().GetComponent<PlayerSkinController>())
            display->SetSkinColor(color);
}

void SkinManager::CheckForPastColors() {
    // Taken before the loop, so activations made during the migration do not change which vehicle
    // counts as active.
    const std::shared_ptr<Skin> activeVehicle = FirstActiveVehicle();
    // The migration may activate skins and so change the list's states, not the list.
    const auto skins = allSkins;
    for (const auto& vehicle : skins) {
        if (!vehicle || vehicle->skinType != Skin::SkinType::Vehicle) continue;
        const std::string key = kLegacyColorPrefix + vehicle->skinTag;
        if (!engine::PlayerPrefs::HasKey(key)) continue;
        const std::string text = engine::PlayerPrefs::GetString(key);
        // Deleted before the text is parsed, so an unreadable entry is dropped too and a second
        // call finds nothing to migrate.
        engine::PlayerPrefs::DeleteKey(key);
        float rgb[3];
        int parts = 0;
        bool readable = true;
        size_t from = 0;
        // Splits the text at its commas into exactly three numbers. "1,0.5,0" fills all three,
        // "1,0.5" stops at two and is skipped, and a fourth part, even an empty one after a
        // trailing comma, makes the entry unreadable.
        while (readable) {
            const size_t comma = text.find(',', from);
            const std::string part =
                text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            const auto value = Veldane::ParseInvariant(part);
            if (parts >= 3 || !value)
                readable = false;
            else
                rgb[parts++] = static_cast<float>(*value);
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        if (!readable || parts != 3) continue;
        std::shared_ptr<Skin> nearest;
        float best = std::numeric_limits<float>::max();
        for (const auto& color : skins) {
            if (!color || color->skinType != Skin::SkinType::Color) continue;
            // The distance is the sum of the channel differences. For a stored 1,0,0 a colour of
            // (0.9, 0.1, 0) scores 0.2 and white scores 2, so the first is chosen.
            const float d = std::abs(color->color.r - rgb[0]) + std::abs(color->color.g - rgb[1]) +
                            std::abs(color->color.b - rgb[2]);
            // Strictly less, so on a tie the colour earlier in the list wins.
            if (d < best) {
                best = d;
                nearest = color;
            }
        }
        if (!nearest) continue;
        nearest->SetIsUnlocked(true);
        // Other vehicles' old colours are only unlocked, since one colour is active for the whole
        // kind.
        if (vehicle == activeVehicle) nearest->SetAsActiveSkin();
    }
}

void SkinManager::ClearColorPlayerPref() {
    for (const auto& skin : allSkins)
        if (skin && skin->skinType == Skin::SkinType::Vehicle)
            engine::PlayerPrefs::DeleteKey(kLegacyColorPrefix + skin->skinTag);
}

// The fourth value is ignored: the reader accepts three parts and would refuse a text with alpha.
void SkinManager::DebugSetPlayerPrefForColor(float r, float g, float b, float) {
    const std::shared_ptr<Skin> vehicle = FirstActiveVehicle();
    if (!vehicle) return;
    // Read back by CheckForPastColors in the same invariant number form.
    engine::PlayerPrefs::SetString(kLegacyColorPrefix + vehicle->skinTag,
                                   Veldane::FormatInvariant(r, true) + "," +
                                       Veldane::FormatInvariant(g, true) + "," +
                                       Veldane::FormatInvariant(b, true));
}
