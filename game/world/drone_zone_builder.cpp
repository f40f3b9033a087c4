/*
 * One call to Build assembles a whole drone zone under the island's root: trigger box, pad, drone
 * with its roll slots, sign and ground painters. The parts that change at run time are handed to
 * DroneTargetZoneController as handles; the drone is not, as the controller finds it among its
 * children. Position, size, drone height and slot count come from the definition, while the sign's
 * layout is fixed. Parts that must wait for the zone, such as the painters and the upgrade button,
 * are created switched off.
 */
#include "game/world/drone_zone_builder.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/data_assets.h"
#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/paint_decal.h"
#include "engine/render/paint_hitter.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/progression/upgrade_assets.h"
#include "game/progression/upgrade_information.h"
#include "game/world/animator_bool_display.h"
#include "game/world/camera_look_at.h"
#include "game/world/drone_dropoff_controller.h"
#include "game/world/drone_target_zone_controller.h"
#include "game/world/scene_parts.h"

namespace DroneZoneBuilder {
namespace {

using engine::GameObject;
using engine::Vector3;

constexpr float kSlotSpacing = 3.f;
constexpr float kZoneHeight = 20.f;  // the trigger's height above the pad

using scene_parts::AddMesh;
using scene_parts::Child;

// Each call makes a separate material, so a change to one pad's colour leaves the other pads
// alone.
std::shared_ptr<engine::Material> Tint(const char* name, const engine::Color& color) {
    auto material = std::make_shared<engine::Material>("Standard");
    material->name = name;
    material->SetColor("_BaseColor", color);
    return material;
}

std::shared_ptr<const engine::RuntimeAnimatorController> SignController() {
    // Built on first use and shared by the signs after that. What matters is its Active parameter,
    // which the zone sets; the one state only gives the animator something to be in.
    static auto controller = [] {
        auto c = std::make_shared<engine::RuntimeAnimatorController>("DroneUpgradeSign");
        c->AddParameter("Active", engine::AnimatorControllerParameterType::Bool);
        c->AddState("Idle", 1.f, true);
        return c;
    }();
    return controller;
}

engine::ui::Text* Label(GameObject& canvas, const char* name, float bottom, float top, int size) {
    GameObject* object = Child(canvas, name);
    engine::ui::RectTransform& rect = engine::ui::RectTransform::Of(*object);
    rect.SetAnchors({0.f, bottom}, {1.f, top});
    // With a zero size delta the rectangle is exactly its anchor area: full width, and from 0.7 to
    // 1 of a 160-unit sign that is 48 units of height.
    rect.SetSizeDelta({0.f, 0.f});
    auto* text = object->AddComponent<engine::ui::Text>();
    text->SetFontSize(size);
    text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    // A long translation runs past the sides instead of wrapping into the row below.
    text->SetHorizontalOverflow(engine::ui::Text::HorizontalWrapMode::Overflow);
    text->SetRaycastTarget(false);  // only the sign's button takes taps; elsewhere a drag steers
    return text;
}

void BuildDrone(GameObject& zoneObject, const IslandDroneZone& def) {
    // A local offset from the zone; the drone reads the resulting world height when it starts and
    // hovers around it.
    GameObject* object = Child(zoneObject, "Drone", {0.f, def.droneHeight, 0.f});
    AddMesh(*object, engine::MeshBuilder()
                         .AddBox({8.f, 2.5f, 8.f}, engine::ColorFromBytes(70, 80, 95))
                         .AddBox({16.f, 0.6f, 1.f}, engine::ColorFromBytes(40, 40, 40),
                                 engine::MeshBuilder::Place({0.f, 1.5f, 0.f}, {0.f, 45.f, 0.f}))
                         .AddBox({16.f, 0.6f, 1.f}, engine::ColorFromBytes(40, 40, 40),
                                 engine::MeshBuilder::Place({0.f, 1.5f, 0.f}, {0.f, -45.f, 0.f}))
                         .Build("Drone"));
    auto* drone = object->AddComponent<DroneDropoffController>();
    // Both upgrades are looked up by type, so they are not tied to one zone. The drone skips the
    // subscription for one that is null.
    drone->capacityUpgrade = engine::DataAssets::Get<UpgradeInformation>(
        game::UpgradeAssetName(UpgradeManager::UpgradeType::DroneCapacity));
    drone->movementSpeedUpgrade = engine::DataAssets::Get<UpgradeInformation>(
        game::UpgradeAssetName(UpgradeManager::UpgradeType::DroneSpeed));
    // Slots under the drone's belly, each turned so that its local left is up: the rolls rise
    // along it layer by layer.
    for (int i = 0; i < def.slots; ++i) {
        // Centres the row under the drone: with 4 slots the first lies at (0 - 1.5) * 3 = -4.5 and
        // the last at (3 - 1.5) * 3 = 4.5, while a single slot lies at 0.
        const float x = (static_cast<float>(i) - static_cast<float>(def.slots - 1) / 2.f) * kSlotSpacing;
        GameObject* slot = Child(*object, "RollSlot " + std::to_string(i + 1), {x, -4.f, 0.f});
        // A turn of -90 degrees about z takes local left, (-1, 0), to (0, 1), which is up.
        slot->transform().SetLocalEulerAngles({0.f, 0.f, -90.f});
        // The order here is the filling order: one roll in each slot from the lowest x to the
        // highest, then the next layer. With no slots the list stays empty and the drone refuses
        // rolls.
        drone->grassRollCollectedPosition.emplace_back(slot);
    }
}

// A solid square: the pad's worn ground.
std::shared_ptr<engine::Texture2D> PadDecal() {
    // The pixels are all alike, so this small texture serves a stamp of any size.
    auto texture = std::make_shared<engine::Texture2D>(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) texture->SetPixel(x, y, engine::Colors::white);
    texture->Apply();
    return texture;
}

}  // namespace

void Build(GameObject& islandRoot, const IslandDroneZone& def) {
    GameObject* object = Child(islandRoot, "DroneZone", def.position);
    auto* zone = object->AddComponent<DroneTargetZoneController>();
    // Solid and tiny until the zone has settled; then the whole volume is a trigger.
    auto* box = object->AddComponent<engine::BoxCollider>(engine::Vec3::one);
    // Half the final height, so the grown box reaches from the zone's ground level to 20 above it.
    // Until then the unit cube floats 10 up, and the centre need not change when the size does.
    box->SetCenter({0.f, kZoneHeight / 2.f, 0.f});
    zone->collider = box;
    // The definition's size is a ground rectangle, so its y becomes the depth along z, here as in
    // the pad's mesh.
    zone->finalColliderScale = {def.size.x, kZoneHeight, def.size.y};

    // The pad: its second material says whether the drone power-up runs.
    GameObject* pad = Child(*object, "Pad", {0.f, 0.1f, 0.f});
    auto* padRenderer =
        AddMesh(*pad, engine::MeshBuilder()
                          .AddBox({def.size.x, 0.2f, def.size.y}, engine::ColorFromBytes(90, 90, 100))
                          .Build("DronePad"));
    zone->activeMaterial = Tint("DronePadActive", engine::ColorFromBytes(80, 220, 120));
    zone->deactiveMaterial = Tint("DronePadInactive", engine::ColorFromBytes(200, 200, 210));
    // The mesh's own material stays first, and the second slot is the one SetMaterials replaces.
    // It begins as inactive to match the controller's initial state.
    padRenderer->SetSharedMaterials({padRenderer->sharedMaterial(), zone->deactiveMaterial});
    zone->activationRenderers.emplace_back(padRenderer);

    BuildDrone(*object, def);

    // The sign beside the pad, a world-space canvas turned to the camera: 240 x 160 units at 0.05
    // is 12 x 8 world units.
    GameObject* sign = Child(*object, "Sign", {def.size.x / 2.f + 8.f, 10.f, 0.f});
    // The scale applies to everything on the sign, so its children are laid out in canvas units; a
    // font size of 40 comes to 2 world units. The board's centre is 8 beyond the pad's edge and
    // its half width 6, which leaves a gap of 2.
    sign->transform().SetLocalScale(Vector3(0.05f));
    auto* canvas = sign->AddComponent<engine::ui::Canvas>();
    canvas->SetRenderMode(engine::ui::RenderMode::WorldSpace);
    canvas->rectTransform().SetSizeDelta({240.f, 160.f});
    sign->AddComponent<CameraLookAt>();
    // The anchors stack the rows without overlap: this text from 0.7 to 1, the power from 0.45 to
    // 0.7, the time bar from 0.32 to 0.42 and the button below 0.28.
    zone->dropOffText.emplace_back(Label(*sign, "DropOff", 0.7f, 1.f, 40));
    zone->cuttingPowerText = Label(*sign, "Power", 0.45f, 0.7f, 32);
    GameObject* track = Child(*sign, "TimeLeft");
    engine::ui::RectTransform& trackRect = engine::ui::RectTransform::Of(*track);
    trackRect.SetAnchors({0.1f, 0.32f}, {0.9f, 0.42f});
    trackRect.SetSizeDelta({0.f, 0.f});
    auto* fill = track->AddComponent<engine::ui::Image>();
    fill->SetColor(engine::ColorFromBytes(80, 220, 120));
    // The fill amount shows only on an image of the filled type; with another type the bar would
    // stay whole whatever the controller sets.
    fill->SetType(engine::ui::Image::Type::Filled);
    fill->SetFillMethod(engine::ui::Image::FillMethod::Horizontal);
    fill->SetFillAmount(0.f);
    fill->SetRaycastTarget(false);
    zone->fillImage = fill;
    // Without a registered template an empty child takes its place, so the layout and the zone's
    // handle below work in both cases.
    GameObject* button = engine::Templates::Has(kUpgradeButtonTemplate)
                             ? engine::Templates::Instantiate(kUpgradeButtonTemplate, &sign->transform())
                             : Child(*sign, "UpgradeButton");
    // Gives the template's copy the same name as the plain child.
    button->SetName("UpgradeButton");
    engine::ui::RectTransform& buttonRect = engine::ui::RectTransform::Of(*button);
    buttonRect.SetAnchors({0.2f, 0.f}, {0.8f, 0.28f});
    buttonRect.SetSizeDelta({0.f, 0.f});
    auto* face = button->AddComponent<engine::ui::Image>();
    face->SetColor(engine::ColorFromBytes(60, 150, 230));
    face->SetRaycastTarget(false);  // the button's own buy and video buttons take the taps
    button->SetActive(false);
    zone->upgradeButton = button;
    // The animator sits on the sign and not on the button, because the button is inactive while
    // hidden and an animator on it would not run.
    auto* upgradeAnim = sign->AddComponent<engine::Animator>(SignController());
    zone->upgradeAnim = upgradeAnim;
    // The upgrade button shows while the drone works and the mower stands in the zone.
    auto* display = sign->AddComponent<AnimatorBoolDisplay>();
    display->animator = upgradeAnim;
    display->shown = button;
    zone->totalPowerLocalization = std::make_unique<engine::LocalizedString>(kStringTable, "DroneZonePower");
    zone->dropOffTextLocalization =
        std::make_unique<engine::LocalizedString>(kStringTable, "DroneZoneDropOff");

    // The pad's ground painted once when the zone starts.
    GameObject* paint = Child(*object, "GroundPaint");
    auto* hitter = paint->AddComponent<engine::PaintHitter>();
    // Half the longer side: a 30 x 20 pad gives a radius of 15. The corners lie about 18 from the
    // centre, outside the disc, and are covered by the stamp, which has the pad's full size.
    hitter->radius = std::max(def.size.x, def.size.y) / 2.f;
    hitter->proximityRadius = 0.f;
    // Off until StartZone enables it for its single hit; the stamp below waits in the same way.
    hitter->SetEnabled(false);
    auto* stamp = paint->AddComponent<engine::PaintDecal>();
    stamp->size = def.size;
    stamp->decal = PadDecal();
    stamp->SetEnabled(false);
    zone->hitNearby = hitter;
    zone->paintDecal = stamp;
}

}  // namespace DroneZoneBuilder
