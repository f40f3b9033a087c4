#include "game/world/mower_template.h"

#include <array>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/data_assets.h"
#include "engine/core/game_object.h"
#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/paint_sphere.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "game/progression/player_skin_controller.h"
#include "game/progression/player_skin_object.h"
#include "game/progression/powerup_assets.h"
#include "game/progression/skin.h"
#include "game/progression/upgrade_assets.h"
#include "game/progression/upgrade_information.h"
#include "game/world/blade_graphics_controller.h"
#include "game/world/character_movement_handler.h"
#include "game/world/grass_chop_counter.h"
#include "game/world/player_controller.h"
#include "game/world/player_ship_interaction_control.h"
#include "game/world/scene_parts.h"
#include "game/world/trailer_colorizer.h"
#include "game/world/world_layers.h"

namespace game {
namespace {

using engine::ColorFromBytes;
using engine::GameObject;
using engine::MeshBuilder;
using engine::Vector3;

// One cutter per stage, each a little longer and brighter than the last.
constexpr std::array<const char*, 4> kCutterTemplates{"Cutter/Stage0", "Cutter/Stage1", "Cutter/Stage2",
                                                      "Cutter/Stage3"};

// The mower's frame, in its own units: it stands on its origin, facing +z.
const Vector3 kBodySize{8.f, 4.f, 10.f};
const Vector3 kBladeHub{0.f, 1.2f, 7.f};
// The blade sweeps a strip as wide as the body; the slowdown box reaches further ahead, so a
// strong block is felt before the blade gets to it.
const Vector3 kBladeBox{10.f, 3.f, 3.f};
const Vector3 kSlowdownBox{10.f, 3.f, 7.f};
const Vector3 kSlowdownCentre{0.f, 0.f, 2.5f};
constexpr float kPickupRadius = 12.f;
constexpr float kShipZoneProbeRadius = 0.5f;
const Vector3 kTrailerAt{0.f, 0.f, -13.f};
constexpr float kRollSlotSpacing = 3.f;
constexpr float kPaintRadius = 5.f;

using scene_parts::AddMesh;
using scene_parts::Child;

std::shared_ptr<const engine::RuntimeAnimatorController> BladeController() {
    static auto controller = [] {
        auto c = std::make_shared<engine::RuntimeAnimatorController>("Blade");
        c->AddParameter("BladeActive", engine::AnimatorControllerParameterType::Bool);
        c->AddParameter("BladeDamage", engine::AnimatorControllerParameterType::Bool);
        c->AddParameter("BladeSpeed", engine::AnimatorControllerParameterType::Float);
        c->AddState("Spin", 1.f, true);
        return c;
    }();
    return controller;
}

std::shared_ptr<const engine::RuntimeAnimatorController> TrailerController() {
    static auto controller = [] {
        auto c = std::make_shared<engine::RuntimeAnimatorController>("Trailer");
        c->AddParameter("IsFull", engine::AnimatorControllerParameterType::Bool);
        c->AddParameter("MovementSpeed", engine::AnimatorControllerParameterType::Float);
        c->AddState("Idle", 1.f, true);
        return c;
    }();
    return controller;
}

void BuildCutter(GameObject& root, int stage) {
    const float length = 3.5f + 0.6f * static_cast<float>(stage);
    const std::array<engine::Color, 4> colours{ColorFromBytes(200, 200, 205), ColorFromBytes(120, 200, 255),
                                               ColorFromBytes(255, 200, 60), ColorFromBytes(255, 90, 220)};
    // Along the cutter's own up, so the hub's turn about forward fans the cutters out.
    GameObject* blade = Child(root, "Edge", {0.f, length / 2.f, 0.f});
    AddMesh(*blade,
            MeshBuilder().AddBox({0.8f, length, 0.2f}, colours[static_cast<size_t>(stage)]).Build("Cutter"));
    GameObject* glow = Child(root, "RedGlow", {0.f, length / 2.f, 0.f});
    AddMesh(*glow,
            MeshBuilder().AddBox({1.f, length + 0.2f, 0.1f}, ColorFromBytes(255, 40, 30)).Build("RedGlow"));
    glow->SetActive(false);
    GameObject* tip = Child(root, "Trail", {0.f, length, 0.f});
    auto* trail = tip->AddComponent<engine::TrailRenderer>();
    trail->time = 0.15f;
    trail->startWidth = 0.6f;
    trail->endWidth = 0.f;
    auto* graphics = root.AddComponent<BladeGraphicsController>();
    graphics->redGlow = glow;
    graphics->trail = trail;
}

void BuildPlayer(GameObject& root) {
    // Kinematic: the mower is placed, never pushed; its triggers find the deck, blocks and rolls.
    root.AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    // The vehicle is a skin: its model is spawned here by the skin display.
    GameObject* skinSpawn = Child(root, "SkinSpawn");

    auto* movement = root.AddComponent<CharacterMovementHandler>();
    movement->cameraFocusTransform = Child(root, "CameraFocus");
    root.AddComponent<PlayerSkinController>()->skinSpawnTransform = skinSpawn;
    root.AddComponent<GrassChopCounter>();

    // The blade: the scaler grows with the blade size; the hub carries the cutters.
    GameObject* scaler = Child(root, "BladeScaler", kBladeHub);
    GameObject* hub = Child(*scaler, "BladeHub");
    GameObject* bladeCollider = Child(*scaler, "BladeCollider");
    bladeCollider->SetLayer(WorldLayers::MowerBlade);
    bladeCollider->AddComponent<engine::BoxCollider>(kBladeBox)->SetIsTrigger(true);
    GameObject* slowdown = Child(*scaler, "SlowdownCollider");
    slowdown->SetLayer(WorldLayers::MowerBlade);
    auto* slowdownBox = slowdown->AddComponent<engine::BoxCollider>(kSlowdownBox);
    slowdownBox->SetCenter(kSlowdownCentre);
    slowdownBox->SetIsTrigger(true);
    GameObject* inverse = Child(*scaler, "BladeScalerInverse");

    GameObject* paint = Child(root, "PaintSphere", {0.f, 0.f, kBladeHub.z});
    auto* sphere = paint->AddComponent<engine::PaintSphere>();
    sphere->radius = kPaintRadius;
    GameObject* spray = Child(root, "ChopParticles", kBladeHub);
    auto* particles = spray->AddComponent<engine::ParticleSystem>();
    particles->main.playOnAwake = false;
    particles->main.startLifetime = 0.6f;
    particles->main.startSpeed = 12.f;
    particles->main.gravityModifier = 2.f;
    particles->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    particles->emission.rateOverTime = 0.f;
    particles->shape.angle = 40.f;

    // The pickup sphere meets rolls; grass blocks ignore its layer.
    // A unit-diameter sphere scaled to its reach, so the magnet's scale of 400 means 200 units.
    GameObject* pickup = Child(root, "PickupSphere", {0.f, 2.f, 0.f});
    pickup->SetTag("Player");
    pickup->transform().SetLocalScale(Vector3(2.f * kPickupRadius));
    pickup->AddComponent<engine::SphereCollider>(0.5f)->SetIsTrigger(true);
    // The one collider the ship's buildings react to, at the mower's origin.
    GameObject* probe = Child(root, "ShipZoneProbe");
    probe->SetLayer(WorldLayers::ShipZoneProbe);
    probe->AddComponent<engine::SphereCollider>(kShipZoneProbeRadius)->SetIsTrigger(true);

    // The trailer, with three slots side by side; rolls stack in layers above them.
    GameObject* trailer = Child(root, "Trailer", kTrailerAt);
    auto* trailerRenderer = AddMesh(
        *trailer,
        MeshBuilder()
            .AddBox({9.f, 1.f, 10.f}, ColorFromBytes(60, 140, 220), MeshBuilder::Place({0.f, 2.f, 0.f}))
            .AddBox({0.6f, 0.6f, 4.f}, ColorFromBytes(60, 60, 60), MeshBuilder::Place({0.f, 2.f, 6.5f}))
            .AddCylinder(1.2f, 1.f, 10, ColorFromBytes(30, 30, 30),
                         MeshBuilder::Place({-4.f, 1.2f, 0.f}, {0.f, 0.f, 90.f}))
            .AddCylinder(1.2f, 1.f, 10, ColorFromBytes(30, 30, 30),
                         MeshBuilder::Place({4.f, 1.2f, 0.f}, {0.f, 0.f, 90.f}))
            .Build("Trailer"));
    auto* trailerAnimator = trailer->AddComponent<engine::Animator>(TrailerController());
    auto* colorizer = trailer->AddComponent<TrailerColorizer>();
    colorizer->skinMeshRenderers.push_back({trailerRenderer, 0});

    // Before the mower, which finds it when it wakes.
    auto* shipInteraction = root.AddComponent<PlayerShipInteractionControl>();
    auto* player = root.AddComponent<PlayerController>();
    shipInteraction->controller = player;
    // A roll rises along its slot's local left, layer by layer: each slot is turned so that its
    // left is up.
    for (float x : {-kRollSlotSpacing, 0.f, kRollSlotSpacing}) {
        GameObject* slot = Child(*trailer, "RollSlot", {x, 3.5f, 0.f});
        slot->transform().SetLocalEulerAngles({0.f, 0.f, -90.f});
        player->grassRollCollectedPosition.emplace_back(slot);
    }
    player->trailerAnimator = trailerAnimator;
    player->anim = root.AddComponent<engine::Animator>(BladeController());
    player->bladeScaler = scaler;
    player->bladeScalerInverse = inverse;
    player->bladeSpawnTransform = hub;
    player->bladePunchTransform.transform = hub;
    player->requiredGameComponentParent = scaler;
    player->slowDownCollider = slowdownBox;
    player->paintingSphere = sphere;
    player->choppingSystem = particles;
    player->playerInteractionSphere = pickup;
    player->bladeTemplates.assign(kCutterTemplates.begin(), kCutterTemplates.end());
    player->bladeUpgrade = engine::DataAssets::Get<UpgradeInformation>(kBladeUpgradeAsset);
    player->capacityUpgrade = engine::DataAssets::Get<UpgradeInformation>(kCapacityUpgradeAsset);
    player->speedUpgrade = engine::DataAssets::Get<UpgradeInformation>(kEngineUpgradeAsset);
    player->bladeScaleUpgrade = engine::DataAssets::Get<UpgradeInformation>(kBladeScaleUpgradeAsset);

    // The mower's four power-ups, and their looks: the super blade's glowing disc in place of the
    // cutters, and the magnet's ring.
    for (PowerUpType type :
         {PowerUpType::InfiniteCapacity, PowerUpType::SuperBlade, PowerUpType::BigBlade, PowerUpType::Magnet})
        if (auto details = PowerupAsset(type)) player->allPowerupDetails.push_back(details);
    player->capacityPowerup = PowerupAsset(PowerUpType::InfiniteCapacity);
    player->superPowerPowerup = PowerupAsset(PowerUpType::SuperBlade);
    player->bigBladePowerup = PowerupAsset(PowerUpType::BigBlade);
    player->magnetPowerup = PowerupAsset(PowerUpType::Magnet);
    player->normalBladeGFX = hub;
    GameObject* special = Child(*scaler, "SpecialBlade");
    AddMesh(*special, MeshBuilder()
                          .AddCylinder(5.f, 0.6f, 24, ColorFromBytes(255, 80, 230))
                          .AddCylinder(2.f, 0.8f, 12, ColorFromBytes(255, 255, 255))
                          .Build("SpecialBlade"));
    special->SetActive(false);
    player->specialBladeGFX = special;
    GameObject* magnet = Child(root, "MagnetEffect", {0.f, 0.5f, 0.f});
    AddMesh(*magnet,
            MeshBuilder().AddCylinder(16.f, 0.3f, 32, ColorFromBytes(230, 50, 50, 160)).Build("MagnetRing"));
    magnet->SetActive(false);
    player->magnetUpgradeParticleEffect = magnet;
}

// The mower's own vehicle, the default vehicle skin: a red body with its cab and four wheels.
void BuildDefaultVehicle(GameObject& root) {
    GameObject* body = Child(root, "Body");
    engine::MeshRenderer* renderer = AddMesh(
        *body,
        MeshBuilder()
            .AddBox(kBodySize, ColorFromBytes(220, 40, 40), MeshBuilder::Place({0.f, 3.f, 0.f}))
            .AddBox({6.f, 3.f, 4.f}, ColorFromBytes(40, 40, 40), MeshBuilder::Place({0.f, 6.5f, -2.f}))
            .AddBox({5.f, 0.6f, 3.f}, ColorFromBytes(250, 250, 250), MeshBuilder::Place({0.f, 5.3f, 3.f}))
            .Build("Mower"));
    auto* description = root.AddComponent<PlayerSkinObject>();
    description->skinMeshRenderers.push_back({renderer, 0});
    description->hatTransform = Child(root, "HatAnchor", {0.f, 8.f, -2.f});
    for (float x : {-4.5f, 4.5f})
        for (float z : {-3.5f, 3.5f}) {
            GameObject* wheel = Child(root, "Wheel", {x, 1.5f, z});
            AddMesh(*wheel, MeshBuilder()
                                .AddCylinder(1.5f, 1.2f, 12, ColorFromBytes(30, 30, 30),
                                             MeshBuilder::Place(engine::Vec3::zero, {0.f, 0.f, 90.f}))
                                .Build("Wheel"));
            description->wheels.emplace_back(wheel);
        }
}

// The robot's vehicle: a grey block on tracks with a visor, while the robot works.
void BuildRobotVehicle(GameObject& root) {
    GameObject* body = Child(root, "Body");
    engine::MeshRenderer* renderer = AddMesh(
        *body,
        MeshBuilder()
            .AddBox({9.f, 6.f, 10.f}, ColorFromBytes(150, 160, 170), MeshBuilder::Place({0.f, 4.f, 0.f}))
            .AddBox({6.f, 2.f, 0.6f}, ColorFromBytes(60, 200, 255), MeshBuilder::Place({0.f, 5.5f, 5.f}))
            .AddBox({1.f, 10.f, 10.f}, ColorFromBytes(40, 40, 45), MeshBuilder::Place({-5.f, 1.5f, 0.f}))
            .AddBox({1.f, 10.f, 10.f}, ColorFromBytes(40, 40, 45), MeshBuilder::Place({5.f, 1.5f, 0.f}))
            .Build("Robot Vehicle"));
    auto* description = root.AddComponent<PlayerSkinObject>();
    description->skinMeshRenderers.push_back({renderer, 0});
}

}  // namespace

std::shared_ptr<Skin> DefaultVehicleSkin() {
    static const auto skin = [] {
        auto s = std::make_shared<Skin>();
        s->skinType = Skin::SkinType::Vehicle;
        s->skinTemplate = kDefaultVehicleTemplate;
        return s;
    }();
    return skin;
}

std::shared_ptr<Skin> DefaultColorSkin() {
    static const auto skin = [] {
        auto s = std::make_shared<Skin>();
        s->skinType = Skin::SkinType::Color;
        return s;
    }();
    return skin;
}

std::shared_ptr<Skin> RobotVehicleSkin() {
    static const auto skin = [] {
        auto s = std::make_shared<Skin>();
        s->skinTag = "Robot";
        s->skinType = Skin::SkinType::Vehicle;
        s->skinTemplate = kRobotVehicleTemplate;
        s->isExcludedFromPresent = true;
        s->doSetAsActiveSkinForSkinManager = false;
        return s;
    }();
    return skin;
}

void RegisterMowerTemplates() {
    engine::Templates::Register(kDefaultVehicleTemplate, BuildDefaultVehicle);
    engine::Templates::Register(kRobotVehicleTemplate, BuildRobotVehicle);
    for (int stage = 0; stage < static_cast<int>(kCutterTemplates.size()); ++stage)
        engine::Templates::Register(kCutterTemplates[static_cast<size_t>(stage)],
                                    [stage](GameObject& root) { BuildCutter(root, stage); });
    // The mower reads four of the game's upgrade assets and four power-up assets.
    RegisterUpgradeAssets();
    RegisterPowerupAssets();
    engine::Templates::Register(kPlayerTemplate, BuildPlayer);
}

}  // namespace game
