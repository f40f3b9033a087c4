#pragma once
// What the world benchmarks share: the largest shipped island made the current level, and a
// mower put ashore at the bridge that drives rows across the grass with its blade on.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/application.h"
#include "engine/core/math.h"
#include "engine/prefs/player_prefs.h"
#include "game/world/camera_control.h"
#include "game/world/character_movement_handler.h"
#include "game/world/game_manager.h"
#include "game/world/island_catalog.h"
#include "game/world/player_controller.h"

namespace bench_support {

// The shipped island with the most grass blocks, stored as the current level (the preference
// store must be open); empty when there are no islands.
inline std::optional<IslandDefinition> MakeLargestIslandCurrent() {
    const IslandCatalog catalog = IslandCatalog::Load(engine::Application::ContentPath() / "islands");
    const auto largest = std::max_element(
        catalog.islands.begin(), catalog.islands.end(),
        [](const auto& a, const auto& b) { return a.field.blocks.size() < b.field.blocks.size(); });
    if (largest == catalog.islands.end()) return std::nullopt;
    const int index = static_cast<int>(largest - catalog.islands.begin());
    engine::PlayerPrefs::SetInt("Level", index);
    engine::PlayerPrefs::SetInt("LevelOnCurrent", index);
    GameManager::ForgetCachedCounters();
    return *largest;
}

class MowingRows {
public:
    // The ship waits for the ad manager, which needs the publisher's services: the mower is put
    // ashore at the bridge instead, as docking would, with the near camera on it. With `across`
    // above 0 the rows begin that far up the island (0.5: its middle, in the thick of the grass)
    // and the mower is put there.
    void Start(PlayerController& mower, const IslandDefinition& on, float across = 0.f) {
        player = &mower;
        island = on;
        row = across * (island.ground.size.y - 80.f);
        player->transform().SetParent(nullptr, true);
        player->transform().SetPosition({0.f, 0.f, across > 0.f ? 40.f + row : 30.f});
        movement = player->GetCharacterMovementHandler();
        movement->SetEnabled(true);
        player->SetBladeActiveSystem(true);
        if (CameraControl* cameras = CameraControl::Instance.Get())
            cameras->SetCameraState(CameraControl::CameraState::InGame, true);
    }

    // This frame's steering: rows along x, a little further up the island each time; a blocker
    // in the way (the mower stands still) turns it into the next row.
    void Steer() {
        const engine::Vector3 at = player->transform().Position();
        const float half = island.ground.size.x * 0.5f - 30.f;
        if (++framesSinceCheck == 30) {
            stuck = engine::Distance(at, lastCheck) < 1.f;
            lastCheck = at;
            framesSinceCheck = 0;
        }
        if ((heading > 0.f && at.x > half) || (heading < 0.f && at.x < -half) || stuck) {
            heading = -heading;
            row += 12.f;
            stuck = false;
        }
        const float targetZ = 40.f + std::fmod(row, island.ground.size.y - 80.f);
        const engine::Vector3 direction(heading * movement->MaxMovementSpeed, 0.f, (targetZ - at.z) * 4.f);
        movement->SetMovementStatus(true, direction, engine::Vector3(0.f), false);
    }

private:
    PlayerController* player = nullptr;
    CharacterMovementHandler* movement = nullptr;
    IslandDefinition island;
    float heading = 1.f;
    float row = 0.f;
    engine::Vector3 lastCheck{0.f};
    int framesSinceCheck = 0;
    bool stuck = false;
};

}  // namespace bench_support
