/*
 * Turns single cuts into rolls. CountCut finds or creates the record for a block's colour, raises
 * its count and, at a full multiple, passes the record to DropGrass, which instantiates the
 * template and copies value, quantity, index and colour onto the roll. The records in allGrass are
 * the shared state: they last until the ship subscription made in Start clears them, so a later
 * cut of the same colour starts again at one.
 */
#include "game/world/grass_chop_counter.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/singleton.h"
#include "engine/core/templates.h"
#include "game/world/chop_indicator.h"
#include "game/world/game_manager.h"
#include "game/world/grass_roll.h"
#include "game/world/player_ship_control.h"
#include "game/world/world_environment_manager.h"

engine::RuntimeField<float> GrassChopCounter::GrassRollGlobalScaler = 1.f;
engine::RuntimeField<engine::Ref<GrassChopCounter>> GrassChopCounter::Instance;

namespace {

// Rolls glow in their colour only where the world is dark.
bool EmissiveRolls() {
    const GameManager* game = GameManager::Instance.Get();
    const WorldEnvironmentManager* environments = game ? game->WorldEnvironmentManager() : nullptr;
    return environments &&
           environments->CurrentEnvironment() == WorldEnvironmentManager::WorldEnvironmentTag::DarkForest;
}

}  // namespace

GrassChopCounter::~GrassChopCounter() = default;

void GrassChopCounter::Awake() {
    Instance = this;
}

void GrassChopCounter::Start() {
    // The callback captures this, so the subscription is held in a member and reset in OnDestroy.
    shipStatusSubscription = PlayerShipControl::OnMovementStatusChanged.Subscribe(
        [this](PlayerShipControl::CurrentMovementStatus) { ClearCounts(); });
}

void GrassChopCounter::OnDestroy() {
    shipStatusSubscription.Reset();
    engine::ReleaseSingleton(Instance, this);
}

bool GrassChopCounter::CountCut(const ChopIndicator& block) {
    auto record = std::find_if(allGrass.begin(), allGrass.end(),
                               [&block](const GrassChopDetails& d) { return d.Color == block.Color; });
    if (record == allGrass.end()) {
        allGrass.push_back({block.Color, 0, 0, block.Value});
        // A new kind can shift the others: with values 5 and then 2, the newcomer gets index 0 and
        // the first kind moves to 1. Rolls already dropped keep the index copied to them.
        std::stable_sort(allGrass.begin(), allGrass.end(),
                         [](const GrassChopDetails& a, const GrassChopDetails& b) {
                             return a.ValuePerUnit < b.ValuePerUnit;
                         });
        for (size_t i = 0; i < allGrass.size(); ++i)
            allGrass[i].Index = static_cast<uint8_t>(std::min<size_t>(i, 255));
        // Both push_back and the sort can leave the old iterator pointing at the wrong record, so
        // the colour is looked up again.
        record = std::find_if(allGrass.begin(), allGrass.end(),
                              [&block](const GrassChopDetails& d) { return d.Color == block.Color; });
    }
    record->Number += 1;
    // Zero is tested first because the modulo would divide by it. With 5, cuts 5, 10 and 15 pass.
    if (numCutsBeforeDroppingGrassRoll == 0 || record->Number % numCutsBeforeDroppingGrassRoll != 0)
        return false;
    if (block.CanDropGrassRolls) DropGrass(*record, block.transform().Position());
    return true;
}

GrassRoll* GrassChopCounter::DropGrass(const GrassChopDetails& record, const engine::Transform& at) {
    return DropGrass(record, at.Position());
}

GrassRoll* GrassChopCounter::DropGrass(const GrassChopDetails& record, const engine::Vector3& position) {
    engine::Vector3 at = position;
    if (spawnGrassUp) at += engine::Vec3::up * spawnGrassUpDistance;
    engine::GameObject* object =
        engine::Templates::Instantiate(grassRollTemplate, at, engine::Quat::identity);
    if (!object) return nullptr;
    object->transform().SetLocalScale(object->transform().LocalScale() * GrassRollGlobalScaler);
    GrassRoll* roll = object->GetComponent<GrassRoll>();
    if (!roll) {
        engine::Debug::LogError("The roll template '" + grassRollTemplate + "' carries no GrassRoll", this);
        engine::Destroy(object);
        return nullptr;
    }
    // Thrown at its template's size; a rescaled roll stops falling at its own size.
    if (GrassRollGlobalScaler != 1.f) roll->MeasureGround();
    roll->Colorize(record.Color, EmissiveRolls());
    // Five cuts of a kind worth 2 each make a roll worth 10.
    roll->RollValue = record.ValuePerUnit * static_cast<float>(numCutsBeforeDroppingGrassRoll);
    roll->RollQuantity = numCutsBeforeDroppingGrassRoll;
    roll->GrassIndex = record.Index;
    roll->GrassColor = record.Color;
    return roll;
}
