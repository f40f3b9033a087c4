#include "game/world/world_scenes.h"

#include <memory>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/data_assets.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/camera_brain.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/paint_sphere.h"
#include "engine/render/particle_system.h"
#include "engine/render/virtual_camera.h"
#include "game/progression/ad_manager.h"
#include "game/progression/audio_manager.h"
#include "game/progression/currency_manager.h"
#include "game/progression/haptic_manager.h"
#include "game/progression/powerup_assets.h"
#include "game/progression/powerup_details.h"
#include "game/progression/resource_manager.h"
#include "game/progression/skin_manager.h"
#include "game/progression/upgrade_assets.h"
#include "game/progression/upgrade_information.h"
#include "game/progression/upgrade_manager.h"
#include "game/world/application_fps60.h"
#include "game/world/camera_control.h"
#include "game/world/character_movement_handler.h"
#include "game/world/game_manager.h"
#include "game/world/game_save_manager.h"
#include "game/world/island_catalog.h"
#include "game/world/leave_island.h"
#include "game/world/mower_template.h"
#include "game/world/player_controller.h"
#include "game/world/player_ship_control.h"
#include "game/world/powerup_drop_templates.h"
#include "game/world/rocket_ship_controller.h"
#include "game/world/scene_load_manager.h"
#include "game/world/scene_parts.h"
#include "game/world/ship_building_builder.h"
#include "game/world/ship_camera_adjustment.h"
#include "game/world/working_buildings_builder.h"
#include "game/world/world_environment_manager.h"
#include "game/world/world_layers.h"
#include "sdk/sdk_integration.h"

namespace game {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;
using State = CameraControl::CameraState;

constexpr const char* kAdManagerTemplate = "ADManager";
// The snapshot's brush for the cut ground of a restored island: it paints only when told to.
constexpr const char* kSavePaintSphereTemplate = "SavePaintSphere";
constexpr int kBootBuildIndex = 0;
constexpr int kGameBuildIndex = 1;

// The ship's authored place: only its x changes while it sails.
constexpr float kShipY = 0.f;
constexpr float kShipZ = -70.f;
const Vector3 kDeckSize{60.f, 20.f, 100.f};
const Vector3 kSpawnOnDeck{0.f, 3.f, -20.f};
// The leave zone, from the ship: on the island's near edge left of the bridge, clear of the
// shredder and the bonus island's pens, where the arrow's Leave target and the LeaveIsland camera
// point while the ship is docked.
const Vector3 kLeaveZone{-90.f, 0.f, 90.f};
const Vector3 kLeaveZoneSize{30.f, 20.f, 30.f};
const Vector3 kLeaveZoneWorld{kLeaveZone.x, kShipY + kLeaveZone.y, kShipZ + kLeaveZone.z};

using scene_parts::AddMesh;
using scene_parts::Child;

// The ship's bridge: lowered while "BridgeActive" is on.
std::shared_ptr<const engine::RuntimeAnimatorController> BridgeController() {
    static auto controller = [] {
        auto c = std::make_shared<engine::RuntimeAnimatorController>("Bridge");
        c->AddParameter("BridgeActive", engine::AnimatorControllerParameterType::Bool);
        c->AddState("Raised", 0.5f);
        c->AddState("Lowered", 0.5f);
        c->AddTransition("Raised", "Lowered")
            .When("BridgeActive", engine::AnimatorConditionMode::If)
            .Duration(0.25f);
        c->AddTransition("Lowered", "Raised")
            .When("BridgeActive", engine::AnimatorConditionMode::IfNot)
            .Duration(0.25f);
        return c;
    }();
    return controller;
}

// The rocket: every step ends with the animation event its flight waits for.
std::shared_ptr<const engine::RuntimeAnimatorController> RocketController() {
    static auto controller = [] {
        auto c = std::make_shared<engine::RuntimeAnimatorController>("Rocket");
        c->AddParameter("Glass Open", engine::AnimatorControllerParameterType::Bool);
        c->AddParameter("Take Off", engine::AnimatorControllerParameterType::Trigger);
        c->AddParameter("Landing", engine::AnimatorControllerParameterType::Trigger);
        c->AddState("Idle", 1.f, true);
        c->AddState("GlassOpen", 0.5f).AddEvent(0.5f, "OnGlassAnimationCompleted");
        c->AddState("GlassClose", 0.5f).AddEvent(0.5f, "OnGlassAnimationCompleted");
        c->AddState("TakeOff", 1.5f).AddEvent(1.5f, "OnTakeOffAnimationCompleted");
        c->AddState("Landing", 1.5f).AddEvent(1.5f, "OnTakeOffAnimationCompleted");
        c->AddTransition("Idle", "GlassOpen").When("Glass Open", engine::AnimatorConditionMode::If);
        c->AddTransition("GlassOpen", "GlassClose").When("Glass Open", engine::AnimatorConditionMode::IfNot);
        c->AddTransition("GlassClose", "Idle").ExitTime(1.f);
        c->AddTransition("Landing", "Idle").ExitTime(1.f);
        c->AddAnyStateTransition("TakeOff").When("Take Off", engine::AnimatorConditionMode::If);
        c->AddAnyStateTransition("Landing").When("Landing", engine::AnimatorConditionMode::If);
        return c;
    }();
    return controller;
}

// The arrow into the leave zone: bobbing while "Active".
std::shared_ptr<const engine::RuntimeAnimatorController> LeaveArrowController() {
    static auto controller = [] {
        auto c = std::make_shared<engine::RuntimeAnimatorController>("LeaveArrow");
        c->AddParameter("Active", engine::AnimatorControllerParameterType::Bool);
        c->AddState("Idle", 1.f, true);
        c->AddState("Active", 1.f, true);
        c->AddTransition("Idle", "Active").When("Active", engine::AnimatorConditionMode::If);
        c->AddTransition("Active", "Idle").When("Active", engine::AnimatorConditionMode::IfNot);
        return c;
    }();
    return controller;
}

void BuildBootScene(engine::Scene& scene, SceneScreens& screens) {
    GameObject* loader = GameObject::Create("SceneLoadManager", &scene);
    loader->AddComponent<SceneLoadManager>()->singleLoadSceneObjects = {kAdManagerTemplate};
    GameObject::Create("ApplicationFPS60", &scene)->AddComponent<ApplicationFPS60>();
    // Starts the game-analytics SDK once; a copy made by a later boot destroys itself.
    GameObject::Create("SDKIntegration", &scene)->AddComponent<Quorvel::HyperCasual::SDKIntegration>();
    screens.BuildLoadScreen(scene);
}

engine::VirtualCamera* AddVirtualCamera(GameObject& rig, CameraControl& control, State state,
                                        const Vector3& position, const Vector3& lookAt) {
    GameObject* object = Child(rig, ("CM " + CameraControl::StateName(state)).c_str(), position);
    object->transform().LookAt(lookAt);
    auto* vc = object->AddComponent<engine::VirtualCamera>();
    vc->followSpace = engine::FollowSpace::World;
    vc->SetEnabled(false);
    control.allDetails.push_back({state, engine::Ref<engine::VirtualCamera>(vc)});
    return vc;
}

// Where the ship's buildings stand while it is docked at an island's root (x = 0 on every
// generated island), in world units: their cameras are placed around these points.
struct BuildingView {
    State close;  // entering the building
    State show;   // its unlock show, seen from further out; InGame when it has none
    Vector3 point;
};
const BuildingView kBuildingViews[] = {
    {State::Upgrade, State::InGame, {-20.f, 2.f, kShipZ + 20.f}},
    {State::Store, State::ShowShop, {20.f, 2.f, kShipZ + 20.f}},
    {State::Farm, State::ShowFarm, {-20.f, 2.f, kShipZ - 25.f}},
    {State::Barn, State::ShowBarn, {20.f, 2.f, kShipZ - 25.f}},
    {State::Robot, State::ShowRobot, {0.f, 2.f, kShipZ - 42.f}},
};
const Vector3 kBuildingCameraOffset{0.f, 35.f, 40.f};
const Vector3 kShowCameraOffset{30.f, 60.f, 90.f};

// The cameras that follow the mower while it is driven. They follow a point ahead of it (0.35 x
// its movement): at the fastest drive (the top engine upgrade with the highest remote speed
// factor, 184 units per second, a lead of 64 units) and standing at an island's edge while the
// drag goes on, the mower stays within the middle 60 % of a portrait phone's view. That view
// spans over 215 units across at the mower, which decides the distance for a field of view.
struct InGameView {
    State state;
    Vector3 offset;  // from the followed point, looking at it: 300 and 420 units away, 50 degrees down
    float fieldOfView;
};
const InGameView kInGameViews[] = {
    {State::InGame, {0.f, 230.f, -193.f}, 70.f},
    {State::InGameFar, {0.f, 322.f, -270.f}, 70.f},
};

void BuildCameraRig(engine::Scene& scene) {
    GameObject* rig = GameObject::Create("CameraControl", &scene);
    GameObject* mainCamera = Child(*rig, "Main Camera");
    mainCamera->SetTag("MainCamera");
    auto* camera = mainCamera->AddComponent<engine::Camera>();
    camera->farClipPlane = 5000.f;
    auto* brain = mainCamera->AddComponent<engine::CameraBrain>();
    brain->defaultBlend = {engine::CameraBlendStyle::EaseInOut, 1.f};
    auto* control = rig->AddComponent<CameraControl>();

    // Every state the game switches to has an entry: a state without one turns every camera off.
    // The mower-following cameras take their targets when the mower starts.
    for (const InGameView& view : kInGameViews) {
        auto* camera = AddVirtualCamera(*rig, *control, view.state, view.offset, engine::Vec3::zero);
        camera->followOffset = view.offset;
        camera->fieldOfView = view.fieldOfView;
        camera->positionDamping = 0.3f;
    }
    AddVirtualCamera(*rig, *control, State::FullIsland, {0.f, 700.f, -350.f}, {0.f, 0.f, 450.f});
    AddVirtualCamera(*rig, *control, State::LeaveIsland, kLeaveZoneWorld + Vector3{60.f, 220.f, -160.f},
                     kLeaveZoneWorld);
    AddVirtualCamera(*rig, *control, State::Rocket, {120.f, 60.f, kShipZ - 120.f}, {0.f, 40.f, kShipZ});
    for (const BuildingView& view : kBuildingViews) {
        AddVirtualCamera(*rig, *control, view.close, view.point + kBuildingCameraOffset, view.point);
        if (view.show != State::InGame)
            AddVirtualCamera(*rig, *control, view.show, view.point + kShowCameraOffset, view.point);
    }
    // The bonus area puts its own fly-over cameras here; until then, a view over the island's
    // near half.
    AddVirtualCamera(*rig, *control, State::OpenCameraSlot, {0.f, 250.f, -100.f}, {0.f, 0.f, 150.f});
    // Entered as the wide view at start, before the first state switch.
    control->GetCamera(State::FullIsland)->SetEnabled(true);
}

void BuildEnvironments(engine::Scene& scene, GameManager& game, const IslandCatalog& catalog) {
    GameObject* lightObject = GameObject::Create("Directional Light", &scene);
    lightObject->transform().SetEulerAngles({50.f, -30.f, 0.f});
    auto* light = lightObject->AddComponent<engine::Light>();

    GameObject* root = GameObject::Create("WorldEnvironment", &scene);
    auto* environments = root->AddComponent<WorldEnvironmentManager>();
    environments->mainLight = light;
    for (const EnvironmentDefinition& theme : catalog.environments) {
        WorldEnvironmentManager::WorldEnvironment record;
        record.environment = theme.environment;
        record.ambientColor = theme.ambientColor;
        record.lightColor = theme.lightColor;
        record.lightIntensity = theme.lightIntensity;
        if (!theme.music.empty()) record.gameMusic = engine::AudioClips::Get(theme.music);
        // The theme's sky: the gradient the renderer draws behind the islands.
        auto sky = std::make_shared<engine::Material>("Skybox");
        sky->SetColor("_TopColor", theme.skyTopColor);
        sky->SetColor("_BottomColor", theme.skyBottomColor);
        record.skyboxMaterial = std::move(sky);
        for (const EnvironmentObjectDefinition& def : theme.objects) {
            GameObject* object = Child(*root, def.name.c_str(), def.position);
            AddMesh(*object,
                    engine::MeshBuilder().AddPlane(def.size.x, def.size.y, def.color).Build(def.name));
            object->SetActive(false);
            record.objects.emplace_back(object);
        }
        environments->allEnvironments.push_back(std::move(record));
    }
    game.worldEnvironmentManager = environments;
}

// The island's way off: a glowing pad whose sparkles show once leaving is allowed, and an arrow
// above it. It rides with the ship, so it stands at the same place beside every island.
void BuildLeaveZone(GameObject& ship) {
    GameObject* zoneObject = Child(ship, "LeaveIsland", kLeaveZone);
    auto* trigger = zoneObject->AddComponent<engine::BoxCollider>(kLeaveZoneSize);
    trigger->SetIsTrigger(true);
    auto* zone = zoneObject->AddComponent<LeaveIsland>();
    GameObject* pad = Child(*zoneObject, "Pad", {0.f, 0.3f, 0.f});
    AddMesh(*pad, engine::MeshBuilder()
                      .AddCylinder(kLeaveZoneSize.x / 2.f, 0.4f, 24, engine::ColorFromBytes(90, 200, 255))
                      .Build("Leave Pad"));
    for (float side : {-1.f, 1.f}) {
        GameObject* cue = Child(*zoneObject, "CanLeave", {side * kLeaveZoneSize.x / 3.f, 1.f, 0.f});
        auto* sparkles = cue->AddComponent<engine::ParticleSystem>();
        sparkles->main.playOnAwake = true;
        sparkles->main.loop = true;
        sparkles->main.startLifetime = 1.2f;
        sparkles->main.startSpeed = 8.f;
        sparkles->main.startColor = engine::ColorFromBytes(120, 220, 255);
        sparkles->emission.rateOverTime = 12.f;
        sparkles->emission.enabled = false;
        zone->canLeaveSystem.emplace_back(sparkles);
    }
    GameObject* arrow = Child(*zoneObject, "Arrow", {0.f, 25.f, 0.f});
    zone->arrowAnimator = arrow->AddComponent<engine::Animator>(LeaveArrowController());
    GameObject* look = Child(*arrow, "Look");
    AddMesh(*look, engine::MeshBuilder()
                       .AddCone(5.f, 10.f, 12, engine::ColorFromBytes(90, 200, 255),
                                engine::MeshBuilder::Place(engine::Vec3::zero, {180.f, 0.f, 0.f}))
                       .Build("Leave Arrow"));
    look->SetActive(false);
    zone->arrowVisual = look;
}

void BuildShip(engine::Scene& scene) {
    GameObject* shipObject = GameObject::Create("PlayerShip", &scene);
    shipObject->transform().SetPosition({PlayerShipControl::kStartPositionX, kShipY, kShipZ});
    // Kinematic, so the deck's trigger rides along as the ship sails.
    shipObject->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto* ship = shipObject->AddComponent<PlayerShipControl>();
    ship->playerTemplate = kPlayerTemplate;

    GameObject* hull = Child(*shipObject, "Hull", {0.f, -8.f, 0.f});
    AddMesh(*hull, engine::MeshBuilder()
                       .AddBox({70.f, 14.f, 120.f}, engine::ColorFromBytes(150, 90, 50))
                       .AddBox({60.f, 2.f, 110.f}, engine::ColorFromBytes(200, 160, 110),
                               engine::MeshBuilder::Place({0.f, 8.f, 0.f}))
                       .Build("Ship"));

    GameObject* bridge = Child(*shipObject, "Bridge", {0.f, 0.f, 65.f});
    AddMesh(*bridge, engine::MeshBuilder()
                         .AddBox({24.f, 1.f, 20.f}, engine::ColorFromBytes(170, 120, 70))
                         .Build("Bridge"));
    // The mower is placed on ground layers only, so the deck and the bridge are ground.
    bridge->SetLayer(WorldLayers::Ground);
    bridge->AddComponent<engine::BoxCollider>(Vector3{24.f, 1.f, 20.f});
    GameObject* deckGround = Child(*shipObject, "DeckGround");
    deckGround->SetLayer(WorldLayers::Ground);
    deckGround->AddComponent<engine::BoxCollider>(Vector3{60.f, 2.f, 110.f});
    ship->anim = bridge->AddComponent<engine::Animator>(BridgeController());

    GameObject* deck = Child(*shipObject, "Deck", {0.f, kDeckSize.y / 2.f, 0.f});
    auto* deckTrigger = deck->AddComponent<engine::BoxCollider>(kDeckSize);
    deckTrigger->SetIsTrigger(true);
    deck->AddComponent<ShipCameraAdjustment>();

    ship->playerSpawnTransform = Child(*shipObject, "PlayerSpawn", kSpawnOnDeck);
    ship->upgradeArrowTargetTransform = Child(*shipObject, "UpgradeArrowTarget", {-20.f, 5.f, 20.f});
    ship->leaveIslandArrowTargetTransform =
        Child(*shipObject, "LeaveIslandArrowTarget", kLeaveZone + Vector3{0.f, 5.f, 0.f});
    ship->sellRollsArrowTargetTransform = Child(*shipObject, "SellRollsArrowTarget", {20.f, 5.f, 20.f});

    for (float x : {-25.f, 25.f}) {
        GameObject* confetti = Child(*shipObject, "Confetti", {x, 10.f, 40.f});
        auto* particles = confetti->AddComponent<engine::ParticleSystem>();
        particles->main.playOnAwake = false;
        particles->main.loop = false;
        particles->main.duration = 2.f;
        particles->main.startLifetime = 2.f;
        particles->emission.rateOverTime = 0.f;
        particles->emission.bursts = {{0.f, 60}};
        ship->confettiSystems.emplace_back(particles);
    }

    GameObject* rocketObject = Child(*shipObject, "Rocket", {-45.f, 0.f, -40.f});
    AddMesh(*rocketObject, engine::MeshBuilder()
                               .AddCylinder(8.f, 30.f, 12, engine::ColorFromBytes(230, 230, 235))
                               .AddCone(8.f, 12.f, 12, engine::ColorFromBytes(220, 50, 40),
                                        engine::MeshBuilder::Place({0.f, 21.f, 0.f}))
                               .Build("Rocket"));
    auto* rocket = rocketObject->AddComponent<RocketShipController>();
    rocket->anim = rocketObject->AddComponent<engine::Animator>(RocketController());
    rocket->playerVehicleTarget = Child(*rocketObject, "Seat", {0.f, 2.f, 0.f});
    ship->rocketShip = rocket;

    // The buildings on the deck; the station sells the mower's four upgrades.
    std::vector<std::shared_ptr<UpgradeInformation>> station;
    for (const char* asset :
         {kBladeUpgradeAsset, kBladeScaleUpgradeAsset, kCapacityUpgradeAsset, kEngineUpgradeAsset})
        if (auto upgrade = engine::DataAssets::Get<UpgradeInformation>(asset))
            station.push_back(std::move(upgrade));
    BuildShipBuildings(*shipObject, ShipBuildingCatalog::Load(), std::move(station));
    BuildLeaveZone(*shipObject);
    // The farm's, the barn's and the robot's own parts.
    BuildWorkingBuildings(*shipObject);
}

void BuildInterface(engine::Scene& scene, SceneScreens& screens) {
    screens.BuildScreens(scene);
    auto* pools = GameObject::Create("ResourceManager", &scene)->AddComponent<ResourceManager>();
    screens.BuildTopBar(scene, *pools);

    GameObject* audioObject = GameObject::Create("AudioManager", &scene);
    auto* effects = audioObject->AddComponent<engine::AudioSource>();
    auto* audio = audioObject->AddComponent<AudioManager>();
    audio->source = effects;
    // The themes' music plays on a source of its own, so effects never cut it off.
    audio->musicSource = audioObject->AddComponent<engine::AudioSource>();
    GameObject::Create("HapticManager", &scene)->AddComponent<HapticManager>();
}

void BuildGameScene(engine::Scene& scene, const IslandCatalog& catalog, SceneScreens& screens) {
    WorldLayers::ApplyCollisionMatrix();
    // An island is hundreds of units across; at the default -9.81 a tossed roll hangs in the air
    // for seconds, so the world falls at the scale it is built in.
    engine::Physics::SetGravity({0.f, -100.f, 0.f});
    GameObject* gameObject = GameObject::Create("GameManager", &scene);
    auto* game = gameObject->AddComponent<GameManager>();
    game->allLevels = catalog.Levels();
    // The list alone is small: the level flow keeps its own copy, sharing the island files.
    game->readLevel = [islands = std::make_shared<const IslandCatalog>(catalog)](const std::string& level) {
        return islands->Read(level);
    };
    game->bonusLevels = catalog.BonusLevels();
    game->LevelsBetweenBonusLevels = catalog.levelsBetweenBonusLevels;
    game->FirstBonusLevel = catalog.firstBonusLevel;
    game->dronePowerup = PowerupAsset(PowerUpType::Drone);

    BuildEnvironments(scene, *game, catalog);
    BuildCameraRig(scene);
    // The wallet loads before the snapshot manager, which may pay a saved payout into it.
    auto* wallet = GameObject::Create("CurrencyManager", &scene)->AddComponent<CurrencyManager>();
    // The earnings power-up: cash gains half as big again while it runs.
    wallet->earningsPowerupDetail = PowerupAsset(PowerUpType::Cash);
    GameObject::Create("UpgradeManager", &scene)->AddComponent<UpgradeManager>()->upgradeInformation =
        AllUpgradeAssets();
    GameObject::Create("GameSaveManager", &scene)->AddComponent<GameSaveManager>()->paintSphereObject =
        kSavePaintSphereTemplate;
    BuildInterface(scene, screens);
    // The skins the mower shows; the skin store adds its cards' skins to the list.
    GameObject::Create("SkinManager", &scene)->AddComponent<SkinManager>()->allSkins = {DefaultVehicleSkin(),
                                                                                        DefaultColorSkin()};
    BuildShip(scene);
}

}  // namespace

void RegisterWorldScenes(engine::SceneManager& scenes, std::shared_ptr<SceneScreens> screens) {
    if (!screens) screens = std::make_shared<SceneScreens>();
    auto catalog = std::make_shared<IslandCatalog>(
        IslandCatalog::LoadList(engine::Application::ContentPath() / "islands"));
    catalog->RegisterTemplates();
    RegisterMowerTemplates();
    RegisterPowerupDropTemplates();
    RegisterPetTemplates();
    engine::Templates::Register(kAdManagerTemplate, [](GameObject& root) { root.AddComponent<ADManager>(); });
    engine::Templates::Register(kSavePaintSphereTemplate, [](GameObject& root) {
        root.AddComponent<engine::PaintSphere>()->paintWhileActive = false;
    });
    scenes.RegisterScene("boot", kBootBuildIndex,
                         [screens](engine::Scene& scene) { BuildBootScene(scene, *screens); });
    scenes.RegisterScene(
        SceneLoadManager::kGameScene, kGameBuildIndex,
        [catalog, screens](engine::Scene& scene) { BuildGameScene(scene, *catalog, *screens); });
}

}  // namespace game
