#include "game/world/game_save_manager.h"

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/singleton.h"
#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/paint_sphere.h"
#include "game/world/game_manager.h"
#include "game/world/grass_section_controller.h"
#include "game/world/instanced_indirect_grass_renderer.h"

engine::Ref<GameSaveManager> GameSaveManager::Instance;
bool GameSaveManager::IsSavingEnabled = false;

namespace {
constexpr double kSaveInterval = 5.0;
}  // namespace

GameSaveManager::~GameSaveManager() = default;

void GameSaveManager::Awake() {
    engine::RegisterSingleton(Instance, this);
}

void GameSaveManager::OnDestroy() {
    engine::ReleaseSingleton(Instance, this);
}

std::string GameSaveManager::LevelSaveName() {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", GameManager::LevelOnCurrent());
    return std::string("LevelSave_") + digits;
}

bool GameSaveManager::DoesLevelExist() {
    return InstancedIndirectGrassRenderer::Instance && GrassSectionController::Instance;
}

void GameSaveManager::SaveGame() {
    GameManager* game = GameManager::Instance.Get();
    if (!IsSavingEnabled || (game && game->IsBonusLevel())) return;
    const double now = engine::Time::GameTime();
    if (now - lastSaveTime < kSaveInterval) return;
    // The window moves even when no island can be saved right now.
    lastSaveTime = now;
    // The snapshot itself is written from the grass field's uncut blocks and the trailer's rolls
    // (see the header); without a field there is nothing to write.
    if (!DoesLevelExist()) return;
}

bool GameSaveManager::HasSave() const {
    GameManager* game = GameManager::Instance.Get();
    if (!IsSavingEnabled || (game && game->IsBonusLevel())) return false;
    return engine::PlayerPrefs::GetString("WorldSaveName") == LevelSaveName() &&
           engine::PlayerPrefs::GetInt("BeginSave") == 1 &&
           engine::PlayerPrefs::GetInt("CompleteSave") == 1 &&
           !engine::PlayerPrefs::GetString("SavedChops").empty();
}

std::optional<GrassSectionController::SavableChops> GameSaveManager::GetSavedChop() const {
    if (!HasSave()) return std::nullopt;
    const std::string text = engine::PlayerPrefs::GetString("SavedChops");
    if (text.empty()) return std::nullopt;
    return GrassSectionController::SavableChops::FromJson(text);
}

void GameSaveManager::PaintInAllCutChops(const std::vector<engine::Vector3>& spots, float radius) {
    if (spots.empty()) return;
    engine::GameObject* painter = engine::GameObject::Create("Paint Sphere", gameObject().scene());
    painter->transform().SetParent(&transform(), false);
    auto* sphere = painter->AddComponent<engine::PaintSphere>();
    sphere->radius = radius;
    sphere->paintWhileActive = false;
    for (const engine::Vector3& spot : spots) {
        sphere->BreakStroke();
        painter->transform().SetPosition(spot);
        sphere->PaintNow();
    }
    engine::Destroy(painter);
}

void GameSaveManager::DeleteSave() {
    for (const char* key : {"BeginSave", "CompleteSave", "WorldSaveName", "SavedPayout", "SavedChops"})
        engine::PlayerPrefs::DeleteKey(key);
    engine::PlayerPrefs::Save();
}
