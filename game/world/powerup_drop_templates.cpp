/*
 * Registers one builder per droppable power-up type; each differs only in name and crate colour.
 * The builder puts the trigger and the pickup on the root and the visible crate on a child, so the
 * crate can be raised without moving the trigger.
 */
#include "game/world/powerup_drop_templates.h"

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "game/world/ground_powerup_pickup.h"
#include "game/world/power_up_type.h"

namespace game {
namespace {

// Well beyond the crate's half width of about 3, so the mower collects it without having to touch
// the crate.
constexpr float kTriggerRadius = 8.f;

void Build(engine::GameObject& root, const engine::Color& color) {
    root.AddComponent<engine::SphereCollider>(kTriggerRadius)->SetIsTrigger(true);
    root.AddComponent<GroundPowerupPickup>();
    engine::GameObject* crate = engine::GameObject::Create("Crate", root.scene());
    crate->transform().SetParent(&root.transform(), false);
    // Raised by 3, the 5-unit box spans heights 0.5 to 5.5, and the lid, centred at 3 + 2.5, spans
    // 5 to 6.
    crate->transform().SetLocalPosition({0.f, 3.f, 0.f});
    crate->AddComponent<engine::MeshFilter>()->sharedMesh =
        engine::MeshBuilder()
            .AddBox({5.f, 5.f, 5.f}, color)
            .AddBox({6.f, 1.f, 6.f}, engine::ColorFromBytes(250, 250, 250),
                    engine::MeshBuilder::Place({0.f, 2.5f, 0.f}))
            .Build("PowerupCrate");
    crate->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
        std::make_shared<engine::Material>("Standard"));
}

}  // namespace

void RegisterPowerupDropTemplates() {
    // Cash and Drone have no entry, so no drop template exists for them under this prefix.
    const std::pair<PowerUpType, engine::Color> items[] = {
        {PowerUpType::InfiniteCapacity, engine::ColorFromBytes(60, 140, 230)},
        {PowerUpType::SuperBlade, engine::ColorFromBytes(230, 60, 200)},
        {PowerUpType::BigBlade, engine::ColorFromBytes(250, 200, 40)},
        {PowerUpType::Magnet, engine::ColorFromBytes(230, 50, 50)},
    };
    // The colour is captured by value because the builder outlives this local array.
    for (const auto& [type, color] : items)
        engine::Templates::Register("PowerupDrop/" + PowerUpTypeName(type),
                                    [color = color](engine::GameObject& root) { Build(root, color); });
}

}  // namespace game
