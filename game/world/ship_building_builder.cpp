/*
 * Turns the catalog's definitions into objects under the ship, one BuildBuilding call per
 * definition. The zone component is made early because the later parts are stored in its fields,
 * through which it can reach them at run time. Positions in a definition other than the building's
 * own are relative to the building's root. Parts that are to appear later, such as the arrows, the
 * exclamation mark and the locked board, start inactive.
 */
#include "game/world/ship_building_builder.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/world/animator_bool_display.h"
#include "game/world/barn_controller.h"
#include "game/world/camera_look_at.h"
#include "game/world/farm_controller.h"
#include "game/world/robot_controller.h"
#include "game/world/scene_parts.h"
#include "game/world/store_controller.h"
#include "game/world/upgrade_section.h"
#include "game/world/world_layers.h"

namespace game {
namespace {

using BuildingType = InGameHud::BuildingType;
using engine::GameObject;
using engine::Vector3;

using scene_parts::AddMesh;
using scene_parts::Child;

// The position goes to the object's transform and only the size into the mesh, so the part can be
// moved without rebuilding its mesh.
GameObject* BoxObject(GameObject& parent, const std::string& name, const ShipBuildingBox& box) {
    GameObject* object = Child(parent, name, box.position);
    AddMesh(*object, engine::MeshBuilder().AddBox(box.size, box.color).Build(name));
    return object;
}

std::shared_ptr<const engine::RuntimeAnimatorController> LockedSignController() {
    // Built on the first call and shared by all locked signs; it is handed out as const, so no
    // sign can change it for the others.
    static auto controller = [] {
        auto c = std::make_shared<engine::RuntimeAnimatorController>("LockedSign");
        c->AddParameter("Active", engine::AnimatorControllerParameterType::Bool);
        // No transition depends on "Active": the parameter is just a flag kept in the animator for
        // the sign's display to follow.
        c->AddState("Idle", 1.f, true);
        return c;
    }();
    return controller;
}

// A world-space label turned to the camera: `width` x 80 units at 0.05 world units each.
GameObject* Label(GameObject& parent, const std::string& name, const Vector3& position, float width) {
    GameObject* label = Child(parent, name, position);
    // The canvas is laid out in its own units and shrunk here: a name label of 320 x 80 becomes 16
    // x 4 world units, a locked sign of 260 x 80 becomes 13 x 4.
    label->transform().SetLocalScale(Vector3(0.05f));
    auto* canvas = label->AddComponent<engine::ui::Canvas>();
    canvas->SetRenderMode(engine::ui::RenderMode::WorldSpace);
    canvas->rectTransform().SetSizeDelta({width, 80.f});
    label->AddComponent<CameraLookAt>();
    return label;
}

engine::ui::Text* AddLabelText(GameObject& label, const std::string& text, int size) {
    GameObject* child = Child(label, "Text");
    auto& rect = engine::ui::RectTransform::Of(*child);
    // Anchors at opposite corners with no extra size make the text fill its parent, whatever the
    // label's width.
    rect.SetAnchors({0.f, 0.f}, {1.f, 1.f});
    rect.SetSizeDelta({0.f, 0.f});
    auto* label_text = child->AddComponent<engine::ui::Text>();
    label_text->SetText(text);
    label_text->SetFontSize(size);
    label_text->SetFontStyle(engine::ui::Text::FontStyle::Bold);
    label_text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    label_text->SetRaycastTarget(false);  // a drag that starts on a label still steers
    // A name too long for the label runs past its edges instead of wrapping onto a second line.
    label_text->SetHorizontalOverflow(engine::ui::Text::HorizontalWrapMode::Overflow);
    return label_text;
}

// Adds the component that runs a building of this type and returns it as the common base. Types
// without one, such as Sell and None, give null, and the caller then stops building.
ShipZone* AddZone(GameObject& object, BuildingType type) {
    switch (type) {
        case BuildingType::Upgrade:
            return object.AddComponent<UpgradeSection>();
        case BuildingType::Store:
            return object.AddComponent<StoreController>();
        case BuildingType::Farm:
            return object.AddComponent<FarmController>();
        case BuildingType::Barn:
            return object.AddComponent<BarnController>();
        case BuildingType::Robot:
            return object.AddComponent<RobotController>();
        default:
            return nullptr;
    }
}

engine::ParticleSystem* Burst(GameObject& object, int count, const engine::Color& color) {
    auto* particles = object.AddComponent<engine::ParticleSystem>();
    particles->main.playOnAwake = false;
    particles->main.loop = false;
    particles->main.duration = 2.f;
    particles->main.startLifetime = 2.f;
    particles->main.startSpeed = 25.f;
    particles->main.startColor = color;
    // Nothing is emitted over time; the whole count leaves at time 0 of a play, and without
    // looping one play gives one burst.
    particles->emission.rateOverTime = 0.f;
    particles->emission.bursts = {{0.f, count}};
    return particles;
}

// The station's signal that something is affordable: arrows over it and rising sparks.
void AddStationEffects(GameObject& root, UpgradeSection& station, const ShipBuildingDefinition& def) {
    // The trigger's upper face, relative to the root. For the default station it is 5 + 10 / 2 =
    // 10, which puts the arrows at 14 and the exclamation mark at 20.
    const float top = def.trigger.position.y + def.trigger.size.y / 2.f;
    GameObject* arrows = Child(root, "UpgradeArrows", {0.f, top + 4.f, 0.f});
    for (float x : {-5.f, 0.f, 5.f}) {
        GameObject* arrow = Child(*arrows, "Arrow", {x, 0.f, 0.f});
        // A cone pointing down into the station.
        AddMesh(*arrow, engine::MeshBuilder()
                            .AddCone(1.5f, 3.f, 10, engine::ColorFromBytes(250, 210, 60),
                                     engine::MeshBuilder::Place(engine::Vec3::zero, {180.f, 0.f, 0.f}))
                            .Build("UpgradeArrow"));
    }
    // The three arrows share this parent, so one switch shows or hides them together.
    arrows->SetActive(false);
    station.arrowsSystemParent = arrows;
    GameObject* sparks = Child(root, "UpgradeSparks", {0.f, 0.5f, 0.f});
    auto* particles = sparks->AddComponent<engine::ParticleSystem>();
    particles->main.playOnAwake = true;
    particles->main.loop = true;
    particles->main.startLifetime = 1.2f;
    particles->main.startSpeed = 8.f;
    particles->main.startColor = engine::ColorFromBytes(250, 230, 120);
    particles->emission.rateOverTime = 12.f;
    // The system plays from the start but emits nothing, so switching the emission on is enough to
    // make the sparks rise.
    particles->emission.enabled = false;
    station.canLeaveSystem.emplace_back(particles);
    GameObject* mark = Child(root, "ExclamationMark", {0.f, top + 10.f, 0.f});
    // The bar spans y -0.5 to 3.5 and the dot -2.8 to -1.2, which leaves a gap of 0.7 between
    // them.
    AddMesh(*mark, engine::MeshBuilder()
                       .AddBox({1.6f, 4.f, 1.6f}, engine::ColorFromBytes(230, 40, 30),
                               engine::MeshBuilder::Place({0.f, 1.5f, 0.f}))
                       .AddBox({1.6f, 1.6f, 1.6f}, engine::ColorFromBytes(230, 40, 30),
                               engine::MeshBuilder::Place({0.f, -2.f, 0.f}))
                       .Build("ExclamationMark"));
    mark->SetActive(false);
    station.exclamationMark = mark;
}

void BuildBuilding(GameObject& ship, const ShipBuildingDefinition& def,
                   const std::vector<std::shared_ptr<UpgradeInformation>>& stationUpgrades) {
    const std::string name = ShipBuildingCatalog::TypeName(def.type);
    GameObject* root = Child(ship, name + "Building", def.position);
    root->SetLayer(WorldLayers::ShipZone);
    auto* volume = root->AddComponent<engine::BoxCollider>(def.trigger.size);
    volume->SetCenter(def.trigger.position);
    // As a trigger the volume reports the mower instead of blocking it, so it can drive in.
    volume->SetIsTrigger(true);
    ShipZone* zone = AddZone(*root, def.type);
    if (!zone) return;
    zone->levelToEnable = def.levelToEnable;

    GameObject* model = Child(*root, "Model");
    for (std::size_t i = 0; i < def.model.size(); ++i) BoxObject(*model, "Part", def.model[i]);
    // All the model's boxes hang under this one object, so scaling it grows the whole building at
    // once.
    zone->scalerObjectForActivation = model;
    // In the default definitions the two pads fill exactly the same space, so only one should show
    // at a time; that is why they go into opposite lists below.
    GameObject* open = BoxObject(*root, "OpenPad", def.groundOpen);
    GameObject* locked = BoxObject(*root, "LockedPad", def.groundLocked);
    zone->groundEnableObjects.emplace_back(open);
    zone->groundEnableObjects.emplace_back(model);
    zone->groundDisableObjects.emplace_back(locked);

    GameObject* parking = Child(*root, "ParkingPoint", def.parkingPosition);
    parking->transform().SetLocalEulerAngles({0.f, def.parkingRotationY, 0.f});
    // The parking point is assigned per class: the upgrade station, the store and the barn receive
    // it, while a farm or robot zone matches none of these branches.
    if (auto* station = dynamic_cast<UpgradeSection*>(zone)) {
        station->vehiclePositionTransform = parking;
        station->allUpgrades = stationUpgrades;
        AddStationEffects(*root, *station, def);
    } else if (auto* store = dynamic_cast<StoreController*>(zone)) {
        store->vehiclePositionTransform = parking;
    } else if (auto* barn = dynamic_cast<BarnController*>(zone)) {
        barn->vehiclePositionTransform = parking;
    }

    GameObject* nameLabel = Label(*root, "Name", def.namePosition, 320.f);
    zone->nameText = AddLabelText(*nameLabel, def.name, 56);

    // The locked sign: its board shows while the sign's animator says "Active".
    GameObject* sign = Label(*root, "LockedSign", def.lockedSignPosition, 260.f);
    auto* signAnimator = sign->AddComponent<engine::Animator>(LockedSignController());
    GameObject* board = Child(*sign, "Board");
    auto& boardRect = engine::ui::RectTransform::Of(*board);
    boardRect.SetAnchors({0.f, 0.f}, {1.f, 1.f});
    boardRect.SetSizeDelta({0.f, 0.f});
    auto* boardImage = board->AddComponent<engine::ui::Image>();
    boardImage->SetColor(engine::ColorFromBytes(200, 40, 40, 230));
    boardImage->SetRaycastTarget(false);
    AddLabelText(*board, "Locked", 48);
    board->SetActive(false);
    // The display sits on the sign, which stays active while the board is switched on and off. The
    // zone gets the same animator as lockedAnim, so setting "Active" there reaches the board
    // through this component.
    auto* display = sign->AddComponent<AnimatorBoolDisplay>();
    display->animator = signAnimator;
    display->shown = board;
    zone->lockedAnim = signAnimator;

    // Starts at the trigger's full height, which for the default volumes, centred at half their
    // height, is their upper face.
    GameObject* confetti = Child(*root, "Confetti", {0.f, def.trigger.size.y, 0.f});
    zone->confettiExplodeSystem = Burst(*confetti, 60, engine::ColorFromBytes(255, 120, 200));
}

}  // namespace

void BuildShipBuildings(GameObject& ship, const ShipBuildingCatalog& catalog,
                        std::vector<std::shared_ptr<UpgradeInformation>> stationUpgrades) {
    // The upgrades are passed along for every building, but only an upgrade station keeps them.
    for (const ShipBuildingDefinition& def : catalog.buildings) BuildBuilding(ship, def, stationUpgrades);
}

}  // namespace game
