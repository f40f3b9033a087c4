/*
 * Assembles the parts of the farm, barn and robot buildings in code and stores references to them
 * in the controllers' fields. BuildWorkingBuildings looks up each controller under the ship and
 * hands it to its own build function, which creates child objects, meshes and components below the
 * controller's object. Pets take another path: RegisterPetTemplates stores a builder per level
 * under a name, and the barn keeps only those names. The two sides meet through the "Pet/N"
 * strings, so both must use the same range.
 */
#include "game/world/working_buildings_builder.h"

#include <cmath>
#include <memory>
#include <string>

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
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/progression/powerup_details.h"
#include "game/progression/upgrade_assets.h"
#include "game/progression/upgrade_information.h"
#include "game/world/barn_controller.h"
#include "game/world/camera_look_at.h"
#include "game/world/character_movement_handler.h"
#include "game/world/farm_controller.h"
#include "game/world/individual_grass_blade.h"
#include "game/world/mower_template.h"
#include "game/world/pet_controller.h"
#include "game/world/robot_controller.h"
#include "game/world/scene_parts.h"

namespace game {
namespace {

using engine::ColorFromBytes;
using engine::GameObject;
using engine::MeshBuilder;
using engine::Vector3;
using Type = UpgradeManager::UpgradeType;

// Levels 0 to 10, one material for each.
constexpr int kFarmGrassLevels = 11;
// One blade every 10 degrees, which is what the 36 groups and the half-width of 5 degrees below
// rely on.
constexpr int kFieldBlades = 36;
constexpr float kFieldRadius = 4.f;

using scene_parts::AddMesh;
using scene_parts::Child;

// The upgrade comes from the shared asset store under the name that belongs to its type, so
// nothing is created here.
std::shared_ptr<UpgradeInformation> Upgrade(Type type) {
    return engine::DataAssets::Get<UpgradeInformation>(UpgradeAssetName(type));
}

// The controller has a single "Idle" state and no transitions. Its parameters give the scripts
// something to set by name, but setting them does not change the state.
std::shared_ptr<const engine::RuntimeAnimatorController> Controller(
    const char* name, std::initializer_list<const char*> bools,
    std::initializer_list<const char*> floats = {}) {
    auto c = std::make_shared<engine::RuntimeAnimatorController>(name);
    for (const char* b : bools) c->AddParameter(b, engine::AnimatorControllerParameterType::Bool);
    for (const char* f : floats) c->AddParameter(f, engine::AnimatorControllerParameterType::Float);
    c->AddState("Idle", 1.f, true);
    return c;
}

// The loop flag picks between two uses. A looping system starts by itself and emits 8 particles a
// second; a non-looping one has rate 0 and no bursts, so it shows nothing until other code makes
// it emit.
engine::ParticleSystem* Particles(GameObject& object, const engine::Color& color, bool loop) {
    auto* particles = object.AddComponent<engine::ParticleSystem>();
    particles->main.playOnAwake = loop;
    particles->main.loop = loop;
    particles->main.startLifetime = 1.f;
    particles->main.startSpeed = 6.f;
    particles->main.startColor = color;
    particles->emission.rateOverTime = loop ? 8.f : 0.f;
    return particles;
}

// The farm grass of level L: from pale green to deep gold.
std::shared_ptr<engine::Material> FarmGrassMaterial(int level) {
    // Runs from 0 at level 0 to 1 at level 10. Level 5 gives 0.5 and so the colour (0.7, 0.75,
    // 0.2). Dividing by the count itself would never reach the last colour.
    const float t = static_cast<float>(level) / static_cast<float>(kFarmGrassLevels - 1);
    auto material = std::make_shared<engine::Material>("Standard");
    material->name = "FarmGrass " + std::to_string(level);
    const engine::Color color{0.45f + 0.5f * t, 0.8f - 0.1f * t, 0.3f - 0.2f * t, 1.f};
    material->SetColor("Grass_Top_Color", color);
    material->SetColor("_BaseColor", color);
    return material;
}

// Fills the farm's lists by appending, so it must run once per farm: a second run would leave six
// silos and twice the blades.
void BuildFarm(FarmController& farm) {
    GameObject& root = farm.gameObject();
    farm.speedUpgrade = Upgrade(Type::FarmAnimal);
    farm.grassUpgrade = Upgrade(Type::FarmGrass);
    farm.capacityUpgrade = Upgrade(Type::FarmCapacity);

    // Three silos, for capacity levels 0, 5 and 10; each opens ("IsOpen") where its rolls come out.
    for (int i = 0; i < 3; ++i) {
        // Heights are 8, 12 and 16. The body is placed at half its height so that it stands on the
        // ground, and the roof's centre sits half the roof's own height of 2.5 above the body.
        const float height = 8.f + 4.f * static_cast<float>(i);
        GameObject* silo = Child(root, "Silo " + std::to_string(i), {-3.f, 0.f, 6.f});
        AddMesh(*silo,
                MeshBuilder()
                    .AddCylinder(2.5f + 0.3f * static_cast<float>(i), height, 16,
                                 ColorFromBytes(200, 200, 210), MeshBuilder::Place({0.f, height / 2.f, 0.f}))
                    .AddCone(3.f + 0.3f * static_cast<float>(i), 2.5f, 16, ColorFromBytes(200, 60, 50),
                             MeshBuilder::Place({0.f, height + 1.25f, 0.f}))
                    .Build("Silo"));
        silo->AddComponent<engine::Animator>(Controller("Silo", {"IsOpen"}));
        // Only a volume to pick points in: it takes part in no contact.
        GameObject* mouth = Child(*silo, "Mouth", {0.f, height + 3.f, 0.f});
        // The volume is centred half a unit above the roof's tip: for the first silo the tip is at
        // 10.5 and the centre at 11.
        auto* box = mouth->AddComponent<engine::BoxCollider>(Vector3{3.f, 2.f, 3.f});
        box->SetIsTrigger(true);
        box->SetEnabled(false);
        // Only the silo for level 0 is visible at first. The list order is the size order, so an
        // index into it names a stage.
        silo->SetActive(i == 0);
        farm.allSilos.emplace_back(silo);
    }

    // The little field, its blades in rings by angle, and the blade that mows them.
    GameObject* field = Child(root, "Field", {3.f, 0.25f, -4.f});
    farm.baseGrassRenderer = AddMesh(
        *field, MeshBuilder()
                    .AddBox({2.f * kFieldRadius + 1.f, 0.2f, 2.f * kFieldRadius + 1.f}, engine::Colors::white)
                    .Build("FarmField"));
    // The groups are sized up front because the loop below writes to them by index.
    farm.allGrassGroups.resize(36);
    for (int i = 0; i < kFieldBlades; ++i) {
        // Blade 0 stands at +z and blade 9, at 90 degrees, at +x: sine feeds x and cosine feeds z.
        // The ring's radius is 4 x 0.8 = 3.2, inside the reach of the spinning blade.
        const float angle = 360.f * static_cast<float>(i) / static_cast<float>(kFieldBlades);
        const float radians = angle * 3.14159265f / 180.f;
        GameObject* blade =
            Child(*field, "Blade",
                  {std::sin(radians) * kFieldRadius * 0.8f, 0.6f, std::cos(radians) * kFieldRadius * 0.8f});
        AddMesh(*blade, MeshBuilder().AddBox({0.3f, 1.2f, 0.3f}, engine::Colors::white).Build("FarmBlade"));
        auto* grass = blade->AddComponent<IndividualGrassBlade>();
        // The angle is rounded to the nearest step, and the remainder keeps the index inside the
        // 36 groups. With a step of 10, the blade at 90 degrees falls in group 9. The step must
        // not be zero.
        const int group = static_cast<int>(std::lround(angle / farm.stepValueForGrass)) % 36;
        // The stored index is the blade's position in allGrass, which grows by one in the same
        // pass. Both must be filled together or the indices would point at other blades.
        farm.allGrassGroups[static_cast<size_t>(group)].allGrassBladeIndices.push_back(i);
        farm.allGrassGroups[static_cast<size_t>(group)].allGrassBlades.emplace_back(grass);
        // The range reaches 5 degrees to each side of the blade and is not wrapped: blade 0 gets
        // -5 to 5, not 355 to 5. If two blades share a group, the later one's range stands.
        farm.allGrassGroups[static_cast<size_t>(group)].rotationRange = {angle - 5.f, angle + 5.f};
        farm.allGrass.emplace_back(blade);
    }
    GameObject* spinner = Child(*field, "SpinningBlade", {0.f, 0.5f, 0.f});
    // The bar is centred on the field and 8 units long, so it reaches 4 units to both sides. The
    // trail hangs on the +z end only.
    AddMesh(*spinner, MeshBuilder()
                          .AddBox({0.4f, 0.2f, 2.f * kFieldRadius}, ColorFromBytes(210, 210, 220))
                          .Build("FarmSpinner"));
    farm.spinningBladeTransform = spinner;
    GameObject* tip = Child(*spinner, "Tip", {0.f, 0.f, kFieldRadius});
    auto* trail = tip->AddComponent<engine::TrailRenderer>();
    trail->time = 0.2f;
    // The trail stays off until the farm turns it on, so a resting blade draws none.
    trail->emitting = false;
    farm.bladeTrails.emplace_back(trail);
    farm.grassSystems.emplace_back(
        Particles(*Child(*field, "Clippings", {0.f, 1.f, 0.f}), engine::Colors::green, false));
    // Pushed in level order, so the position in the list is the grass level.
    for (int level = 0; level < kFarmGrassLevels; ++level)
        farm.grassColors.push_back(FarmGrassMaterial(level));

    // The silo bar: over the farm on the ship, nearer the camera while the player is inside.
    farm.barPositionOnShip = Child(root, "BarOnShip", {0.f, 22.f, 0.f});
    farm.barPositionInShop = Child(root, "BarInShop", {2.f, 14.f, 8.f});
    // The bar starts at the same point as BarOnShip. The two marker objects only hold positions
    // for it to be moved to.
    GameObject* bar = Child(root, "SiloBar", {0.f, 22.f, 0.f});
    // Canvas units are shrunk to world size: 240 by 80 at 0.05 becomes 12 by 4 units.
    bar->transform().SetLocalScale(Vector3(0.05f));
    auto* canvas = bar->AddComponent<engine::ui::Canvas>();
    canvas->SetRenderMode(engine::ui::RenderMode::WorldSpace);
    canvas->rectTransform().SetSizeDelta({240.f, 80.f});
    bar->AddComponent<CameraLookAt>();
    GameObject* track = Child(*bar, "Track");
    auto& trackRect = engine::ui::RectTransform::Of(*track);
    // Anchors at opposite corners with a zero size delta stretch the track over the whole canvas.
    // The fill and the value text use the same setup on their own parents.
    trackRect.SetAnchors({0.f, 0.f}, {1.f, 1.f});
    trackRect.SetSizeDelta({0.f, 0.f});
    auto* trackImage = track->AddComponent<engine::ui::Image>();
    trackImage->SetColor(ColorFromBytes(30, 30, 30, 200));
    trackImage->SetRaycastTarget(false);  // a drag that starts on the bar still steers
    GameObject* fill = Child(*track, "Fill");
    auto& fillRect = engine::ui::RectTransform::Of(*fill);
    fillRect.SetAnchors({0.f, 0.f}, {1.f, 1.f});
    fillRect.SetSizeDelta({0.f, 0.f});
    auto* fillImage = fill->AddComponent<engine::ui::Image>();
    fillImage->SetColor(ColorFromBytes(250, 210, 60));
    fillImage->SetRaycastTarget(false);
    auto* slider = track->AddComponent<engine::ui::Slider>();
    // The slider drives this rectangle, so the farm only has to set the slider's value to move the
    // fill.
    slider->SetFillRect(&fillRect);
    farm.fillBarForeground = slider;
    // Added after the track, so the text is drawn over the fill.
    GameObject* value = Child(*bar, "Value");
    auto& valueRect = engine::ui::RectTransform::Of(*value);
    valueRect.SetAnchors({0.f, 0.f}, {1.f, 1.f});
    valueRect.SetSizeDelta({0.f, 0.f});
    auto* text = value->AddComponent<engine::ui::Text>();
    text->SetFontSize(48);
    text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    text->SetRaycastTarget(false);
    farm.fillBarValue = text;
    farm.barTransformParent = bar;
}

void BuildBarn(BarnController& barn) {
    GameObject& root = barn.gameObject();
    barn.petUpgrade = Upgrade(Type::Pet);
    GameObject* place = Child(root, "AnimalPosition", {3.f, 0.f, -5.f});
    // Turned half around, so the animal faces -z.
    place->transform().SetLocalEulerAngles({0.f, 180.f, 0.f});
    barn.animalPosition = place;
    // The names count from 1 while the list counts from 0: "Pet/1" is at index 0. Only names are
    // stored, so no pet exists until one is created from its template.
    for (int i = 1; i <= kPetModels; ++i) barn.allAnimals.push_back("Pet/" + std::to_string(i));
    for (float z : {-8.f, 8.f}) {
        GameObject* aura = Child(root, "Aura", {0.f, 1.f, z});
        // Looping systems, so both auras play from the start without a call from the barn.
        barn.barnAuras.emplace_back(Particles(*aura, ColorFromBytes(255, 230, 90), true));
    }
}

void BuildRobot(RobotController& robot) {
    GameObject& root = robot.gameObject();
    // The details are made here and held by the robot through a shared pointer, rather than
    // fetched from the asset store.
    auto details = std::make_shared<PowerupDetails>();
    // The robot's run has a type of its own, past the mower's power-ups.
    details->powerUpType = static_cast<PowerUpType>(6);
    details->displayName = "Robot";
    details->descriptionText = "The robot mows everything and carries every roll";
    details->uiDisplayTimerObject = "Powerup/RobotBadge";
    robot.robotPowerupDetail = details;
    robot.botSkin = RobotVehicleSkin();
    GameObject* display = Child(root, "RobotDisplay", {5.f, 0.f, -2.f});
    AddMesh(*display,
            MeshBuilder()
                .AddBox({4.f, 5.f, 3.f}, ColorFromBytes(150, 160, 170), MeshBuilder::Place({0.f, 4.f, 0.f}))
                .AddBox({3.f, 1.f, 0.4f}, ColorFromBytes(60, 200, 255), MeshBuilder::Place({0.f, 5.f, 1.6f}))
                .AddBox({3.f, 1.5f, 2.f}, ColorFromBytes(40, 40, 45), MeshBuilder::Place({0.f, 0.75f, 0.f}))
                .Build("RobotDisplay"));
    robot.robotDisplay = display;
}

// A pet: a small animal that walks with a movement handler and senses rolls around it.
void BuildPet(GameObject& root, int level) {
    // Kinematic, so gravity and collisions do not push the pet about and the movement handler
    // alone decides where it goes.
    root.AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto* movement = root.AddComponent<CharacterMovementHandler>();
    movement->MaxMovementSpeed = 90.f;
    // Size grows by half a unit per level, from 3 at level 1 to 5 at level 5. The body and head
    // are scaled from it, so the proportions stay the same.
    const float size = 2.5f + 0.5f * static_cast<float>(level);
    const engine::Color colours[] = {ColorFromBytes(240, 240, 240), ColorFromBytes(200, 140, 90),
                                     ColorFromBytes(250, 200, 210), ColorFromBytes(90, 90, 90),
                                     ColorFromBytes(250, 210, 60)};
    GameObject* body = Child(root, "Body");
    // The level must be at least 1, since level 0 would index the colours at -1. The remainder
    // would repeat the colours past level 5. The head's centre lies at 0.9 of the size, beyond the
    // body's front at 0.75, so it sticks out while still overlapping.
    AddMesh(*body, MeshBuilder()
                       .AddBox({size, size, size * 1.5f}, colours[(level - 1) % 5],
                               MeshBuilder::Place({0.f, size / 2.f, 0.f}))
                       .AddBox({size * 0.7f, size * 0.7f, size * 0.7f}, colours[(level - 1) % 5],
                               MeshBuilder::Place({0.f, size, size * 0.9f}))
                       .Build("Pet"));
    root.AddComponent<engine::Animator>(Controller("Pet", {"Eating"}, {"MovementSpeed"}));
    // The sphere is a trigger, so it reports what comes within 60 units without blocking anything.
    auto* sense = root.AddComponent<engine::SphereCollider>(60.f);
    sense->SetIsTrigger(true);
    // The pet's controller is added last, when the rigidbody, movement handler, animator and sense
    // are already on the object.
    root.AddComponent<PetController>()->consumptionSpeed = 1.f;
}

}  // namespace

// Each builder captures its level by value, because it runs later, when the loop variable is gone.
// The templates must be registered before a pet is created by name.
void RegisterPetTemplates() {
    for (int level = 1; level <= kPetModels; ++level)
        engine::Templates::Register("Pet/" + std::to_string(level),
                                    [level](GameObject& root) { BuildPet(root, level); });
}

// Each building is optional and is skipped when the ship has none. The search also takes in
// inactive objects, so a building that is still hidden gets its parts too.
void BuildWorkingBuildings(GameObject& ship) {
    if (auto* farm = ship.GetComponentInChildren<FarmController>(true)) BuildFarm(*farm);
    if (auto* barn = ship.GetComponentInChildren<BarnController>(true)) BuildBarn(*barn);
    if (auto* robot = ship.GetComponentInChildren<RobotController>(true)) BuildRobot(*robot);
}

}  // namespace game
