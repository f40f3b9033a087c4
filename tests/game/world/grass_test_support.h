#pragma once
// The grass tests' world: the world tests' phone plus builders for a grass field of blocks in a
// row, a bare mower (with its cut counter) and the grass statics back to a fresh process.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/screens/game_map_ui_controller.h"
#include "game/world/chop_indicator.h"
#include "game/world/grass_chop_counter.h"
#include "game/world/grass_roll.h"
#include "game/world/grass_section_controller.h"
#include "game/world/ground_filler.h"
#include "game/world/island_catalog.h"
#include "game/world/shredder_dropoff.h"
#include "tests/game/world/world_test_support.h"

namespace world_testing {

class GrassTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        IslandCatalog::RegisterGrassTemplates();
    }

    static std::shared_ptr<const GrassSectionType> Kind(float value, float health,
                                                        engine::Color color = engine::Colors::green) {
        auto kind = std::make_shared<GrassSectionType>();
        kind->value = value;
        kind->health = health;
        kind->referenceColor = color;
        return kind;
    }

    // A field of `count` 10 x 4 x 10 blocks in a row along x at z = 100 + i (so block 0 is the
    // nearest to the start), all of kind `kindOf(i)`.
    GrassSectionController* MakeField(int count, std::vector<std::shared_ptr<const GrassSectionType>> kinds,
                                      std::function<int(int)> kindOf = {}, bool runWithoutPlayer = true) {
        engine::GameObject* object = engine::GameObject::Create("Grass Section");
        auto* field = object->AddComponent<GrassSectionController>();
        field->allSectionReferences = std::move(kinds);
        field->cutableObjectCollider = IslandCatalog::kBlockTemplate;
        field->runWithoutPlayer = runWithoutPlayer;
        for (int i = 0; i < count; ++i) {
            GrassSectionController::ColliderPositionDetails block;
            block.worldPosition = {20.f * static_cast<float>(i), 1.f, 100.f + static_cast<float>(i)};
            block.size = {10.f, 4.f, 10.f};
            block.referenceSectionTypeIndex = static_cast<uint8_t>(kindOf ? kindOf(i) : 0);
            field->allColliderPositions.push_back(block);
        }
        return field;
    }

    // The field's uncut blocks, in child order.
    static std::vector<ChopIndicator*> Blocks(const GrassSectionController& field) {
        std::vector<ChopIndicator*> out;
        for (engine::Transform* child : field.transform().Children())
            if (auto* block = child->gameObject().GetComponent<ChopIndicator>(); block && !block->IsChopped())
                out.push_back(block);
        return out;
    }

    // A mower without a template: its controller, movement handler and cut counter.
    static PlayerController& MakeMower() {
        engine::GameObject* root = engine::GameObject::Create("Mower");
        root->AddComponent<CharacterMovementHandler>();
        root->AddComponent<GrassChopCounter>();
        return *root->AddComponent<PlayerController>();
    }

    // Three trailer slots on `mower`, at its origin.
    static void AddTrailerSlots(PlayerController& mower) {
        for (int i = 0; i < 3; ++i) {
            engine::GameObject* slot = engine::GameObject::Create("Slot");
            slot->transform().SetParent(&mower.transform(), false);
            mower.grassRollCollectedPosition.emplace_back(slot);
        }
    }

    // The mower's pickup trigger, tagged "Player" as authored.
    static engine::SphereCollider* AddPickup(PlayerController& mower, float radius = 10.f) {
        engine::GameObject* pickup = engine::GameObject::Create("Pickup");
        pickup->SetTag("Player");
        pickup->transform().SetParent(&mower.transform(), false);
        auto* collider = pickup->AddComponent<engine::SphereCollider>(radius);
        collider->SetIsTrigger(true);
        return collider;
    }
};

}  // namespace world_testing
