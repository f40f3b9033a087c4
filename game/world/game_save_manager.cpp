/*
 * Stores one island snapshot under five preference keys; the two flags and the island name decide
 * whether it may be used. SaveGame writes them, HasSave tests them, GetSavedChop parses the block
 * record and DeleteSave clears them. The payout key is consumed separately: TryCreditSavedPayout
 * runs from Awake, SetSavingEnabled and SaveGame, and the first call that finds saving on settles
 * it. That has to come before the writing in SaveGame, which replaces or deletes the same key.
 */
#include "game/world/game_save_manager.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/singleton.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/paint_sphere.h"
#include "game/progression/currency_manager.h"
#include "game/world/game_manager.h"
#include "game/world/grass_roll.h"
#include "game/world/grass_section_controller.h"
#include "game/world/instanced_indirect_grass_renderer.h"
#include "game/world/player_controller.h"

engine::RuntimeField<engine::Ref<GameSaveManager>> GameSaveManager::Instance;
engine::RuntimeField<bool> GameSaveManager::IsSavingEnabled = false;

namespace {

// Begin at 1 with Complete at 0 marks a snapshot whose writing did not reach its end; HasSave
// accepts only 1 and 1.
constexpr const char* kBeginSave = "BeginSave";
constexpr const char* kCompleteSave = "CompleteSave";
constexpr const char* kWorldSaveName = "WorldSaveName";
constexpr const char* kSavedPayout = "SavedPayout";
constexpr const char* kSavedChops = "SavedChops";

bool IsBonusIsland() {
    GameManager* game = GameManager::Instance.Get();
    return game && game->IsBonusLevel();
}

}  // namespace

GameSaveManager::~GameSaveManager() = default;

void GameSaveManager::SetSavingEnabled(bool enabled) {
    // Set first, because TryCreditSavedPayout and GetSavedChop both test it. Switching off changes
    // nothing else: stored keys stay.
    IsSavingEnabled = enabled;
    if (!enabled) return;
    GameSaveManager* saves = Instance.Get();
    if (!saves) return;
    saves->TryCreditSavedPayout();
    GrassSectionController* field = GrassSectionController::Instance.Get();
    if (field && field->NeedsLateRestore())
        if (std::optional<GrassSectionController::SavableChops> saved = saves->GetSavedChop())
            field->RestoreLateSave(*saved);
}

void GameSaveManager::Awake() {
    if (!engine::RegisterSingleton(Instance, this)) return;
    TryCreditSavedPayout();
}

void GameSaveManager::OnDestroy() {
    engine::ReleaseSingleton(Instance, this);
}

void GameSaveManager::TryCreditSavedPayout() {
    // The checked flag is set only once saving is on, so a call made too early leaves the payout
    // for a later one.
    if (!IsSavingEnabled || checkedSavedPayout) return;
    checkedSavedPayout = true;
    if (!engine::PlayerPrefs::HasKey(kSavedPayout)) return;
    // If the store falls back to the default, NaN fails the finite test below and is reported,
    // where 0 would pass silently.
    const float amount = engine::PlayerPrefs::GetFloat(kSavedPayout, std::numeric_limits<float>::quiet_NaN());
    // Credited and deleted together: a kill in between must neither lose nor repeat it.
    engine::PlayerPrefs::Batch credit;
    // Deleted ahead of the checks, so a refused or zero amount does not come back at the next
    // start.
    engine::PlayerPrefs::DeleteKey(kSavedPayout);
    if (!std::isfinite(amount) || amount < 0.f) {
        engine::Debug::LogError("The stored SavedPayout is not a number of 0 or more; it is deleted unpaid",
                                this);
        return;
    }
    if (amount == 0.f) return;
    if (CurrencyManager* wallet = CurrencyManager::Instance.Get())
        wallet->IncrementCash(amount, true, kPayoutItem);
    else
        engine::Debug::LogError("No wallet to credit the saved payout to", this);
}

std::string GameSaveManager::LevelSaveName() {
    char digits[16];
    // Island 7 gives "LevelSave_00007". The buffer holds any 32-bit int, which needs at most 11
    // characters and the terminator.
    std::snprintf(digits, sizeof digits, "%05d", GameManager::LevelOnCurrent());
    return std::string("LevelSave_") + digits;
}

bool GameSaveManager::DoesLevelExist() {
    return InstancedIndirectGrassRenderer::Instance && GrassSectionController::Instance;
}

void GameSaveManager::SaveGame() {
    // On a bonus island nothing is written, so the keys of an earlier snapshot stay as they are.
    if (!IsSavingEnabled || IsBonusIsland()) return;
    // A payout still waiting is paid before a save could overwrite or delete it.
    TryCreditSavedPayout();
    const double now = engine::Time::GameTime();
    // A save at 12.0 s blocks until 17.0 s; a call at 16.9 s is dropped, not queued. As
    // lastSaveTime starts at 0, the first save also waits for game time to reach 5 s.
    if (now - lastSaveTime < kSaveInterval) return;
    // The window moves even when no island can be saved right now.
    lastSaveTime = now;
    if (!DoesLevelExist()) return;

    engine::PlayerPrefs::SetInt(kBeginSave, 1);
    // Complete goes to 0 before the data changes and back to 1 after the last key, so a
    // half-written snapshot is not taken for a whole one.
    engine::PlayerPrefs::SetInt(kCompleteSave, 0);
    engine::PlayerPrefs::SetString(kWorldSaveName, LevelSaveName());
    float sum = 0.f;
    if (PlayerController* player = PlayerController::Instance.Get())
        for (const auto& ref : player->AllHeldGrassRolls())
            if (const GrassRoll* roll = ref.Get()) sum += roll->RollValue;
    // The sum replaces the stored payout instead of adding to it. With no roll value the key is
    // removed, or an older sum would be paid at the next start.
    if (sum > 0.f)
        engine::PlayerPrefs::SetFloat(kSavedPayout, sum);
    else
        engine::PlayerPrefs::DeleteKey(kSavedPayout);
    engine::PlayerPrefs::SetString(kSavedChops, GrassSectionController::Instance->GetCurrentSave().ToJson());
    engine::PlayerPrefs::SetInt(kCompleteSave, 1);
}

bool GameSaveManager::HasSave() const {
    if (!IsSavingEnabled || IsBonusIsland()) return false;
    // The name ties the snapshot to the island in play: one written on island 7 is ignored on
    // island 8.
    return engine::PlayerPrefs::GetString(kWorldSaveName) == LevelSaveName() &&
           engine::PlayerPrefs::GetInt(kBeginSave) == 1 && engine::PlayerPrefs::GetInt(kCompleteSave) == 1 &&
           !engine::PlayerPrefs::GetString(kSavedChops).empty();
}

std::optional<GrassSectionController::SavableChops> GameSaveManager::GetSavedChop() const {
    if (!HasSave()) return std::nullopt;
    const std::string text = engine::PlayerPrefs::GetString(kSavedChops);
    if (text.empty()) return std::nullopt;
    return GrassSectionController::SavableChops::FromJson(text);
}

void GameSaveManager::PaintInAllCutChops(const std::vector<engine::Vector3>& spots, float radius) {
    if (spots.empty()) return;
    // A single painter is moved over all the spots and destroyed at the end.
    engine::GameObject* painter = engine::Templates::Instantiate(paintSphereObject, &transform());
    engine::PaintSphere* sphere =
        painter ? painter->GetComponentInChildren<engine::PaintSphere>(true) : nullptr;
    if (!sphere) {
        engine::Debug::LogError(
            "The snapshot's paint sphere template '" + paintSphereObject +
                "' gives no paint sphere; the restored island's cut ground stays unpainted",
            this);
        // The template may give an object without a paint sphere; it must not stay behind under
        // this manager.
        if (painter) engine::Destroy(painter);
        return;
    }
    sphere->radius = radius;
    for (const engine::Vector3& spot : spots) {
        // The stroke is broken before the move, so the paint at this spot is not joined to the
        // previous one.
        sphere->BreakStroke();
        painter->transform().SetPosition(spot);
        sphere->PaintNow();
    }
    engine::Destroy(painter);
}

void GameSaveManager::DeleteSave() {
    // The payout goes with the rest: after this, roll value saved with the island is no longer
    // credited.
    for (const char* key : {kBeginSave, kCompleteSave, kWorldSaveName, kSavedPayout, kSavedChops})
        engine::PlayerPrefs::DeleteKey(key);
    engine::PlayerPrefs::Save();
}
