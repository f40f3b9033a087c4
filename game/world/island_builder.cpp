/*
 * Turns an IslandDefinition into a tree of game objects and registers the functions that do so as
 * templates. BuildIsland lays the ground and blockers first, then the drop-offs, the grass field,
 * the grass renderer and the cut mask, and finishes the bonus area last because that step picks up
 * the pens, the mask and the brush made before it. Most positions in a definition are local to the
 * island and are applied through parenting; grass blades and field blocks are shifted to world
 * space by hand. The animator controllers and some meshes and textures are function statics, built
 * on first use and shared by later builds.
 */
#include "game/world/island_builder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/paint_decal.h"
#include "engine/render/paint_hitter.h"
#include "engine/render/paint_sphere.h"
#include "engine/render/paintable_texture.h"
#include "engine/render/particle_system.h"
#include "engine/render/texture.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/world/activatable_rv_level.h"
#include "game/world/animal_grass_dropoff.h"
#include "game/world/animator_bool_switch.h"
#include "game/world/camera_look_at.h"
#include "game/world/chest_payout.h"
#include "game/world/chop_indicator.h"
#include "game/world/drone_zone_builder.h"
#include "game/world/grass_roll.h"
#include "game/world/grass_section_controller.h"
#include "game/world/ground_filler.h"
#include "game/world/instanced_indirect_grass_renderer.h"
#include "game/world/island_files.h"
#include "game/world/rv_level_entrance_trigger.h"
#include "game/world/rv_level_payout_trigger_handler.h"
#include "game/world/scene_parts.h"
#include "game/world/shredder_dropoff.h"
#include "game/world/world_layers.h"

namespace {

using scene_parts::AddMesh;
using scene_parts::Child;

// Built on the first call and then shared by the shredders. The one bool drives both directions,
// so the state follows the parameter and nothing has to be reset after a shred.
std::shared_ptr<const engine::RuntimeAnimatorController> ShredderController() {
    static auto controller = [] {
        auto c = std::make_shared<engine::RuntimeAnimatorController>("Shredder");
        c->AddParameter("Shredding", engine::AnimatorControllerParameterType::Bool);
        c->AddState("Idle", 1.f, true);
        c->AddState("Shredding", 0.5f, true);
        c->AddTransition("Idle", "Shredding")
            .When("Shredding", engine::AnimatorConditionMode::If)
            .Duration(0.1f);
        c->AddTransition("Shredding", "Idle")
            .When("Shredding", engine::AnimatorConditionMode::IfNot)
            .Duration(0.2f);
        return c;
    }();
    return controller;
}

// The pen's bounce on each roll it receives.
std::shared_ptr<const engine::RuntimeAnimatorController> PenController() {
    static auto controller = [] {
        auto c = std::make_shared<engine::RuntimeAnimatorController>("AnimalPen");
        c->AddParameter("Scaler", engine::AnimatorControllerParameterType::Trigger);
        c->AddState("Idle", 1.f, true);
        c->AddState("Scale", 0.25f);
        c->AddAnyStateTransition("Scale").When("Scaler", engine::AnimatorConditionMode::If);
        // Leaves by exit time alone, with no condition, so the bounce ends by itself and the code
        // that fires the trigger has nothing to switch off.
        c->AddTransition("Scale", "Idle").ExitTime(1.f);
        return c;
    }();
    return controller;
}

// Goes on the animals' body, while PenController goes on the drop-off object above it. Eating and
// the bounce therefore run on separate animators and neither has to know the other's states.
std::shared_ptr<const engine::RuntimeAnimatorController> AnimalController() {
    static auto controller = [] {
        auto c = std::make_shared<engine::RuntimeAnimatorController>("Animal");
        c->AddParameter("Eating", engine::AnimatorControllerParameterType::Bool);
        c->AddState("Idle", 1.f, true);
        c->AddState("Eating", 0.5f, true);
        c->AddTransition("Idle", "Eating").When("Eating", engine::AnimatorConditionMode::If).Duration(0.1f);
        c->AddTransition("Eating", "Idle")
            .When("Eating", engine::AnimatorConditionMode::IfNot)
            .Duration(0.2f);
        return c;
    }();
    return controller;
}

// Makes either a looping system that plays on awake or a one-shot that waits to be played. The
// emission rate is zero in both cases, so nothing shows until the caller sets a rate, adds a burst
// or emits from code. Simulation is in world space, so particles already in the air do not move
// along with the object.
engine::ParticleSystem* AddParticles(engine::GameObject& object, bool loop, float lifetime, float speed,
                                     const engine::Color& color) {
    auto* particles = object.AddComponent<engine::ParticleSystem>();
    particles->main.playOnAwake = loop;
    particles->main.loop = loop;
    particles->main.duration = loop ? 1.f : 2.f;
    particles->main.startLifetime = lifetime;
    particles->main.startSpeed = speed;
    particles->main.startColor = color;
    particles->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    particles->emission.rateOverTime = 0.f;
    return particles;
}

// The footprint a drop-off paints around itself once: a soft disc.
std::shared_ptr<engine::Texture2D> PaintDisc() {
    static const std::shared_ptr<engine::Texture2D> disc = [] {
        constexpr int kSize = 32;
        auto texture = std::make_shared<engine::Texture2D>(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Takes the centre of the pixel and maps it to -1..1, which keeps the disc
                // symmetric: column 0 gives -0.96875 and column 31 gives 0.96875.
                const float u = (static_cast<float>(x) + 0.5f) / kSize * 2.f - 1.f;
                const float v = (static_cast<float>(y) + 0.5f) / kSize * 2.f - 1.f;
                // The factor 4 confines the fade to the outer quarter of the radius. At a distance
                // of 0.75 or less alpha is 1, at 0.9 it is 0.4, and from 1 outwards, as in the
                // corners, it is clamped to 0.
                const float alpha = engine::Mathf::Clamp01((1.f - std::sqrt(u * u + v * v)) * 4.f);
                texture->SetPixel(x, y, {1.f, 1.f, 1.f, alpha});
            }
        texture->Apply();
        return texture;
    }();
    return disc;
}

// The trigger volume around a drop-off's body, standing on the ground.
void AddDropoffTrigger(engine::GameObject& object, const engine::Vector3& body, float margin) {
    // The margin counts on both sides in x and z but only once in height, as the volume starts at
    // the ground. A body of 10 x 4 x 6 with a margin of 3 gives 16 x 7 x 12, centred at a height
    // of 3.5.
    const engine::Vector3 volume = body + engine::Vector3(2.f * margin, margin, 2.f * margin);
    auto* trigger = object.AddComponent<engine::BoxCollider>(volume);
    trigger->SetCenter({0.f, volume.y / 2.f, 0.f});
    trigger->SetIsTrigger(true);
}

// The child is raised by half the height so that a mesh and collider centred on their own origin
// stand on the ground. The mesh must therefore be built around its centre. The body is returned so
// that a caller can add more to it, as BuildAnimals does with the animator.
engine::GameObject& AddDropoffBody(engine::GameObject& object, const engine::Vector3& size,
                                   std::shared_ptr<engine::Mesh> mesh) {
    engine::GameObject* body = Child(object, "Body", {0.f, size.y / 2.f, 0.f});
    body->SetLayer(WorldLayers::Blocking);
    AddMesh(*body, std::move(mesh));
    body->AddComponent<engine::BoxCollider>(size);
    return *body;
}

// The visuals and markers are children of one object that carries the trigger, the ShredderDropoff
// and the animator. The hopper is 1 high and centred on the body's top face, so half of it sinks
// into the body and half stands out.
void BuildShredder(engine::GameObject& root, const IslandShredder& def) {
    engine::GameObject* object = Child(root, "Shredder", def.position);
    AddDropoffTrigger(*object, def.size, def.triggerMargin);
    auto* shredder = object->AddComponent<ShredderDropoff>();
    const engine::Vector3& size = def.size;
    // A box with a dark hopper on top, its mouth in the middle.
    AddDropoffBody(*object, size,
                   engine::MeshBuilder()
                       .AddBox(size, def.color)
                       .AddBox({size.x * 0.8f, 1.f, size.z * 0.8f}, engine::ColorFromBytes(40, 40, 40),
                               engine::MeshBuilder::Place({0.f, size.y / 2.f, 0.f}))
                       .Build("Shredder"));
    // A child of the drop-off, not of the raised body, so its height is measured from the ground:
    // 2 units above the body's top. The cloud and the arrows are placed the same way.
    shredder->targetTransform = Child(*object, "Mouth", {0.f, size.y + 2.f, 0.f});
    engine::GameObject* cloud = Child(*object, "GrassCloud", {0.f, size.y + 1.f, 0.f});
    auto* grass = AddParticles(*cloud, false, 1.2f, 20.f, engine::Colors::green);
    grass->main.gravityModifier = 2.f;
    grass->shape.angle = 35.f;
    shredder->grassEmitter = grass;
    // Sparkles at both sides that say "bring them here" while the mower carries rolls.
    for (float side : {-1.f, 1.f}) {
        engine::GameObject* cue = Child(*object, "CanLeave", {side * (size.x / 2.f + 2.f), 1.f, 0.f});
        auto* sparkles = AddParticles(*cue, true, 1.f, 6.f, engine::ColorFromBytes(255, 230, 90));
        sparkles->emission.rateOverTime = 10.f;
        // The system loops and plays on awake, so it is the emission switch that keeps it dark.
        // Whoever shows the cue has to turn emission on; the rate is already set.
        sparkles->emission.enabled = false;
        shredder->canLeaveSystem.emplace_back(sparkles);
    }
    engine::GameObject* arrows = Child(*object, "Arrows", {0.f, size.y + 10.f, 0.f});
    // The cone is turned by 180 degrees about x so that it points down at the shredder.
    AddMesh(*arrows, engine::MeshBuilder()
                         .AddCone(3.f, 6.f, 12, engine::ColorFromBytes(255, 230, 90),
                                  engine::MeshBuilder::Place(engine::Vec3::zero, {180.f, 0.f, 0.f}))
                         .Build("Shredder Arrow"));
    arrows->SetActive(false);
    shredder->arrowsSystemParent = arrows;
    shredder->anim = object->AddComponent<engine::Animator>(ShredderController());
}

// Builds one pen with its slots, label, confetti and ground paint, and wires them into the
// AnimalGrassDropoff. The component is returned because a bonus area keeps a list of its pens. The
// holder may be inactive at this point, and everything here is set up without relying on it being
// awake.
AnimalGrassDropoff* BuildAnimals(engine::GameObject& root, const IslandAnimals& def) {
    engine::GameObject* object = Child(root, def.name, def.position);
    AddDropoffTrigger(*object, def.size, def.triggerMargin);
    auto* animals = object->AddComponent<AnimalGrassDropoff>();
    animals->maxDropoff = def.wanted;
    const engine::Vector3& size = def.size;
    engine::GameObject& body = AddDropoffBody(
        *object, size, prop_meshes::Build(prop_meshes::Shape::Animal, size, def.color, def.name));
    animals->animalAnim = body.AddComponent<engine::Animator>(AnimalController());
    animals->anim = object->AddComponent<engine::Animator>(PenController());

    // The stack beside the pen: each slot turned so that its local left is up, the way a roll
    // rises layer by layer.
    const float slotX = -(size.x / 2.f + def.triggerMargin / 2.f);
    for (int i = 0; i < def.slots; ++i) {
        // Spreads the slots 5 units apart and centred on the pen: 4 slots land at -7.5, -2.5, 2.5
        // and 7.5, a single one at 0. In x they stand in the middle of the trigger margin, so a
        // pen 12 wide with a margin of 4 has them at -8.
        const float z = (static_cast<float>(i) - static_cast<float>(def.slots - 1) / 2.f) * 5.f;
        engine::GameObject* slot = Child(*object, "Slot " + std::to_string(i + 1), {slotX, 2.2f, z});
        slot->transform().SetLocalEulerAngles({0.f, 0.f, -90.f});
        animals->grassRollCollectedPosition.emplace_back(slot);
    }

    // The label over the pen, a world-space canvas turned to the camera: 160 x 200 units at
    // 0.05 is 8 x 10 world units, its lower edge 2 units above the animals. The sign board fills
    // the top and goes on completion; the counter below it stays to show the full count.
    engine::GameObject* label = Child(*object, "Label", {0.f, size.y + 7.f, 0.f});
    label->transform().SetLocalScale(engine::Vector3(0.05f));
    auto* canvas = label->AddComponent<engine::ui::Canvas>();
    canvas->SetRenderMode(engine::ui::RenderMode::WorldSpace);
    canvas->rectTransform().SetSizeDelta({160.f, 200.f});
    label->AddComponent<CameraLookAt>();
    // Makes a child that fills a horizontal strip of the canvas, given as fractions of its height.
    // The anchors do the sizing, so the size delta has to be zero; 0.5 to 1 covers the upper 100
    // of the 200 units.
    auto band = [&](const std::string& name, float bottom, float top) -> engine::GameObject& {
        engine::GameObject* child = Child(*label, name);
        engine::ui::RectTransform& rect = engine::ui::RectTransform::Of(*child);
        rect.SetAnchors({0.f, bottom}, {1.f, top});
        rect.SetSizeDelta({0.f, 0.f});
        return *child;
    };
    engine::GameObject& sign = band("WantedSign", 0.5f, 1.f);
    auto* signImage = sign.AddComponent<engine::ui::Image>();
    signImage->SetColor(engine::Colors::white);
    signImage->SetRaycastTarget(false);  // a drag that starts on the sign still steers
    animals->deactivateOnWin = &sign;
    auto* text = band("Counter", 0.f, 0.5f).AddComponent<engine::ui::Text>();
    text->SetFontSize(64);
    text->SetFontStyle(engine::ui::Text::FontStyle::Bold);
    text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    text->SetHorizontalOverflow(engine::ui::Text::HorizontalWrapMode::Overflow);
    text->SetRaycastTarget(false);
    animals->totalNumberText = text;

    engine::GameObject* confetti = Child(*object, "Confetti", {0.f, size.y + 2.f, 0.f});
    auto* burst = AddParticles(*confetti, false, 2.f, 25.f, engine::ColorFromBytes(255, 120, 200));
    // AddParticles left the rate at zero, so this burst of 60 at time 0 is all the confetti there
    // is. It appears when the system is played, not on awake.
    burst->emission.bursts = {{0.f, 60}};
    animals->confettiSystem = burst;

    // Trampled ground around the pen, painted once when the animals start.
    engine::GameObject* paint = Child(*object, "GroundPaint");
    auto* hitter = paint->AddComponent<engine::PaintHitter>();
    // Half the longer side plus the margin, so the circle reaches the edge of the trigger along
    // that side: 12 x 8 with a margin of 4 gives 6 + 4 = 10.
    hitter->radius = std::max(size.x, size.z) / 2.f + def.triggerMargin;
    hitter->proximityRadius = 0.f;
    hitter->SetEnabled(false);
    auto* stamp = paint->AddComponent<engine::PaintDecal>();
    stamp->decal = PaintDisc();
    // Twice the margin on each side, which leaves room for the disc's soft rim. For a 12 x 8 pen
    // with a margin of 4 the stamp is 28 x 24; in x the disc is opaque to three quarters of 14,
    // that is 10.5, and fades out beyond that.
    stamp->size = {size.x + 4.f * def.triggerMargin, size.z + 4.f * def.triggerMargin};
    stamp->SetEnabled(false);
    animals->hitNearby = hitter;
    animals->decal = stamp;
    return animals;
}

// The cut mask: a paintable texture over the ground's top (about a texel per world unit) that
// the mower's paint sphere, the ground filler and the restored save paint white. The ground
// shows it through its main texture (uncut ground a shade darker, cut ground its own colour)
// and the grass material samples its alpha to draw cut blades; the filler, on an object of its
// own because it moves to each point it paints, paints discs that cover one grass block.
void AddGroundPainting(engine::GameObject& root, engine::GameObject& ground, const IslandDefinition& island,
                       InstancedIndirectGrassRenderer& grass) {
    static constexpr int kMaxMaskSide = 1024;
    const engine::Vector3 centre = ground.transform().Position();
    const engine::Vector2 size = island.ground.size;
    // The low corner of the ground in world space. The ground's size is a 2D value whose y runs
    // along world z, so centre z is paired with size.y here and in the calls below. A ground of
    // 200 x 300 centred on x = 100, z = 0 starts at (0, -150).
    const engine::Vector2 areaMin(centre.x - size.x * 0.5f, centre.z - size.y * 0.5f);
    // Rounds up so that a fractional extent still gets its last texel, and keeps the result within
    // 1 to 1024. An extent of 150.2 gives 151 texels; one of 3000 is capped at 1024, so a texel
    // then covers about 2.9 units.
    auto side = [](float extent) { return std::clamp(static_cast<int>(std::ceil(extent)), 1, kMaxMaskSide); };
    auto* mask = ground.AddComponent<engine::PaintableTexture>();
    mask->clearColor = engine::Color(0.78f, 0.84f, 0.72f, 0.f);
    // If the mask cannot be configured the function ends here: both materials keep their own
    // textures and no filler is created.
    if (!mask->Configure(areaMin, size, side(size.x), side(size.y))) return;
    if (auto* renderer = ground.GetComponent<engine::MeshRenderer>())
        if (auto material = renderer->sharedMaterial()) material->SetMainTexture(mask->Mask());
    // BuildIsland has to assign this material before the call. A null is skipped, and the grass
    // would then not receive the mask.
    if (engine::Material* material = grass.instanceMaterialBase.get()) {
        const float w = static_cast<float>(mask->Mask()->width()),
                    h = static_cast<float>(mask->Mask()->height());
        material->SetTexture("_BaseColorTexture", mask->Mask());
        // The first two values are texels per world unit, the last two the negated low corner.
        // Together they lead from a world position to a texel: with 1024 texels over 2048 units
        // starting at x = -1024, x = 0 gives (0 + 1024) * 0.5 = 512. The mask's real width and
        // height are read back because the side may have been capped.
        material->SetVector("_BaseColorTexture_ST", {w / size.x, h / size.y, -areaMin.x, -areaMin.y});
    }

    // The first block's x size stands for the whole field; 10 is used when there are no blocks.
    const float block = island.field.blocks.empty() ? 10.f : island.field.blocks.front().size.x;
    engine::GameObject* filler = engine::GameObject::Create("Ground Filler", root.scene());
    // Must stay a direct child of the root, since BuildRewardedArea looks for the brush among the
    // root's direct children only.
    filler->transform().SetParent(&root.transform(), false);
    auto* sphere = filler->AddComponent<engine::PaintSphere>();
    // Half the diagonal of a square block, the smallest disc that still covers its corners. A
    // block of 10 gives 5 * 1.414, about 7.07; a radius of 5 would leave the corners unpainted.
    // The hitter below takes the same radius.
    sphere->radius = block * 0.5f * std::sqrt(2.f);
    sphere->paintWhileActive = false;
    auto* hitter = filler->AddComponent<engine::PaintHitter>();
    hitter->radius = sphere->radius;
    hitter->proximityRadius = 0.f;
    auto* groundFiller = filler->AddComponent<GroundFiller>();
    groundFiller->hitNearby = hitter;
    groundFiller->paintSphere = sphere;
}

// The bonus area's gate: opened by "Activate".
std::shared_ptr<const engine::RuntimeAnimatorController> GateController() {
    static auto controller = [] {
        auto c = std::make_shared<engine::RuntimeAnimatorController>("Gate");
        c->AddParameter("Activate", engine::AnimatorControllerParameterType::Bool);
        c->AddState("Closed", 1.f, true);
        c->AddState("Open", 1.f, true);
        // There is no transition back, so once open the gate stays open even if the bool is
        // cleared.
        c->AddTransition("Closed", "Open").When("Activate", engine::AnimatorConditionMode::If).Duration(0.5f);
        return c;
    }();
    return controller;
}

// The chest: trigger "Activate" opens it; it pays as it lands and goes once it has left.
std::shared_ptr<const engine::RuntimeAnimatorController> ChestController() {
    static auto controller = [] {
        auto c = std::make_shared<engine::RuntimeAnimatorController>("Chest");
        c->AddParameter("Activate", engine::AnimatorControllerParameterType::Trigger);
        c->AddState("Closed", 1.f, true);
        // The state lasts 2, so the first event comes during the motion and the second right at
        // its end. The events are named by string, and a renamed handler has to be changed here
        // too.
        auto& open = c->AddState("Open", 2.f);
        open.AddEvent(0.75f, "OnChestLanded");
        open.AddEvent(2.f, "OnLeaveCompleted");
        c->AddTransition("Closed", "Open").When("Activate", engine::AnimatorConditionMode::If);
        return c;
    }();
    return controller;
}

// The view's position is local to the area, but LookAt takes a world point, so the island's origin
// is added to the target only. The camera starts disabled and has to be enabled to take effect.
engine::VirtualCamera* AddView(engine::GameObject& area, const char* name, const IslandView& view,
                               const engine::Vector3& origin) {
    engine::GameObject* object = Child(area, name, view.position);
    object->transform().LookAt(origin + view.lookAt);
    auto* camera = object->AddComponent<engine::VirtualCamera>();
    camera->followSpace = engine::FollowSpace::World;
    camera->SetEnabled(false);
    return camera;
}

// Fills in the area that BuildIsland created inactive. The definition must have a rewardedArea, as
// it is dereferenced at once, and the pens and the ground's mask must already exist. Coordinates
// are local to the area, which sits on the island's origin.
void BuildRewardedArea(engine::GameObject& root, engine::GameObject& area, engine::GameObject& ground,
                       const IslandDefinition& island, const std::vector<AnimalGrassDropoff*>& pens) {
    const IslandRewardedArea& def = *island.rewardedArea;
    const engine::Vector3 origin = root.transform().Position();
    auto* level = area.AddComponent<ActivatableRVLevel>();
    level->isShredderActive = def.shredderActive;
    level->rvButtonString = def.placement;
    level->displaySprite = def.sprite;
    level->animalLocalization.emplace("BonusArea", def.text);
    for (AnimalGrassDropoff* pen : pens) level->allDropoffs.emplace_back(pen);

    // The fence: four walls of blockers, the near one split by the gate's gap at the entrance.
    constexpr float kFenceHeight = 6.f, kFenceThickness = 2.f;
    const float left = def.position.x - def.size.x / 2.f, right = def.position.x + def.size.x / 2.f;
    const float nearZ = def.position.z - def.size.y / 2.f, farZ = def.position.z + def.size.y / 2.f;
    // Clamped to the fence so that a gate near a corner cannot reach past it. With the fence from
    // 0 to 100, an entrance at 95 and a width of 20, the gap runs from 85 to 100. The gate's bars
    // are sized from this clamped gap.
    const float gateLeft = std::clamp(def.entrance.x - def.gateWidth / 2.f, left, right);
    const float gateRight = std::clamp(def.entrance.x + def.gateWidth / 2.f, left, right);
    engine::GameObject* fence = Child(area, "Fence");
    // Takes the two ends of a wall that runs along x or z. The axis on which both ends agree has
    // no extent and gets the fence thickness instead.
    auto wall = [&](float x0, float z0, float x1, float z1) {
        const engine::Vector3 size{std::max(x1 - x0, kFenceThickness), kFenceHeight,
                                   std::max(z1 - z0, kFenceThickness)};
        // Drops a piece that is no longer than the fence is thick. This happens beside a gate that
        // touches a corner, where the remaining front wall has a length of zero.
        if (size.x <= kFenceThickness && size.z <= kFenceThickness) return;
        engine::GameObject* part =
            Child(*fence, "Wall", {(x0 + x1) / 2.f, kFenceHeight / 2.f, (z0 + z1) / 2.f});
        part->SetLayer(WorldLayers::Blocking);
        AddMesh(*part, engine::MeshBuilder().AddBox(size, def.fenceColor).Build("Fence"));
        part->AddComponent<engine::BoxCollider>(size);
    };
    wall(left, nearZ, gateLeft, nearZ);
    wall(gateRight, nearZ, right, nearZ);
    wall(left, farZ, right, farZ);
    wall(left, nearZ, left, farZ);
    wall(right, nearZ, right, farZ);

    // The gate: a closed bar across the gap, swung open to the gap's side once "Activate" is on.
    const float gateWidth = gateRight - gateLeft;
    engine::GameObject* gate = Child(area, "Gate", {(gateLeft + gateRight) / 2.f, 0.f, nearZ});
    level->activationAnim = gate->AddComponent<engine::Animator>(GateController());
    engine::GameObject* closed = Child(*gate, "Closed");
    AddMesh(*closed, engine::MeshBuilder()
                         .AddBox({gateWidth, 1.5f, 1.f}, engine::ColorFromBytes(240, 200, 60),
                                 engine::MeshBuilder::Place({0.f, kFenceHeight * 0.6f, 0.f}))
                         .Build("Gate Closed"));
    // The pivot is the left end of the gap, and the bar runs from there along +z into the area, as
    // if the gate had turned on that post. It starts hidden because the controller starts in
    // Closed.
    engine::GameObject* open = Child(*gate, "Open", {-gateWidth / 2.f, 0.f, 0.f});
    AddMesh(*open, engine::MeshBuilder()
                       .AddBox({1.f, 1.5f, gateWidth}, engine::ColorFromBytes(240, 200, 60),
                               engine::MeshBuilder::Place({0.f, kFenceHeight * 0.6f, gateWidth / 2.f}))
                       .Build("Gate Open"));
    open->SetActive(false);
    auto* look = gate->AddComponent<AnimatorBoolSwitch>();
    look->animator = level->activationAnim;
    // Has to match the parameter name in GateController.
    look->parameter = "Activate";
    look->whileOn.emplace_back(open);
    look->whileOff.emplace_back(closed);
    // Ground inside the fence, for the mower once the gate is open.
    engine::GameObject* floor = Child(area, "Floor", {def.position.x, -0.5f, def.position.z});
    floor->SetLayer(WorldLayers::Ground);
    auto* floorCollider =
        floor->AddComponent<engine::BoxCollider>(engine::Vector3{def.size.x, 1.f, def.size.y});
    // Off from the start and handed to the level as its moveCollider, so the level has to enable
    // it before the floor counts as ground.
    floorCollider->SetEnabled(false);
    level->moveCollider = floorCollider;

    engine::GameObject* entrance = Child(area, "Entrance", def.entrance);
    // Raised by half its height below, so it spans heights 0 to 10, and it reaches 5 units to
    // either side of the entrance point in z.
    auto* entranceTrigger =
        entrance->AddComponent<engine::BoxCollider>(engine::Vector3{def.gateWidth, 10.f, 10.f});
    entranceTrigger->SetCenter({0.f, 5.f, 0.f});
    entranceTrigger->SetIsTrigger(true);
    entrance->AddComponent<RVLevelEntranceTrigger>()->area = level;
    level->activateTriggerCollider = entranceTrigger;

    engine::GameObject* chest = Child(area, "Chest", def.chest);
    // The 8 high box is placed at 4 so that it stands on the ground. The band is half a unit
    // larger in x and z, which makes it stand out from the faces instead of lying in them.
    AddMesh(*chest, engine::MeshBuilder()
                        .AddBox({12.f, 8.f, 8.f}, engine::ColorFromBytes(150, 95, 40),
                                engine::MeshBuilder::Place({0.f, 4.f, 0.f}))
                        .AddBox({12.5f, 1.5f, 8.5f}, engine::ColorFromBytes(240, 200, 60),
                                engine::MeshBuilder::Place({0.f, 6.f, 0.f}))
                        .Build("Chest"));
    // On the same object as the animator whose Open state raises the chest's events.
    chest->AddComponent<ChestPayout>();
    level->chestAnimator = chest->AddComponent<engine::Animator>(ChestController());
    // A separate object at the chest's position, so the trigger can be inactive while the chest is
    // visible, and the chest's animation does not move it.
    engine::GameObject* chestTrigger = Child(area, "ChestTrigger", def.chest);
    auto* chestCollider = chestTrigger->AddComponent<engine::BoxCollider>(engine::Vector3{24.f, 10.f, 20.f});
    chestCollider->SetCenter({0.f, 5.f, 0.f});
    chestCollider->SetIsTrigger(true);
    chestTrigger->AddComponent<RVLevelPayoutTriggerHandler>();
    chestTrigger->SetActive(false);
    level->payoutTriggerCollider = chestCollider;

    level->displayCamera = AddView(area, "DisplayCamera", def.displayCamera, origin);
    level->finalDisplayCamera = AddView(area, "FinalDisplayCamera", def.finalCamera, origin);

    // The cut-mark painting of the area's grass: the ground's mask and the filler's brush.
    level->paintable = ground.GetComponent<engine::PaintableTexture>();
    // There is no break, so if several direct children carried a PaintSphere the last one would
    // win. The Ground Filler is the one AddGroundPainting puts there; without it paintableTex
    // stays unset.
    for (engine::Transform* child : root.transform().Children())
        if (auto* brush = child->gameObject().GetComponent<engine::PaintSphere>())
            level->paintableTex = brush;

    // Has to stay the last step: a field assigned after this line would reach components that are
    // already awake.
    area.SetActive(true);
}

void BuildIsland(engine::GameObject& root, const IslandDefinition& island) {
    // Comes first because the origin is read back from the root further down and added to the
    // world-space grass data.
    root.transform().SetPosition({island.dockX, 0.f, 0.f});
    engine::GameObject* ground = engine::GameObject::Create("Ground", root.scene());
    ground->transform().SetParent(&root.transform(), false);
    ground->transform().SetLocalPosition(island.ground.position);
    ground->SetLayer(WorldLayers::Ground);
    const engine::Vector3 size(island.ground.size.x, island.ground.thickness, island.ground.size.y);
    ground->AddComponent<engine::MeshFilter>()->sharedMesh =
        engine::MeshBuilder().AddBox(size, island.ground.color).Build(island.name + " Ground");
    ground->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
        std::make_shared<engine::Material>("Standard"));
    ground->AddComponent<engine::BoxCollider>(size);

    const engine::Vector3 origin = root.transform().Position();
    if (!island.blockers.empty()) {
        engine::GameObject* blockers = engine::GameObject::Create("Blockers", root.scene());
        blockers->transform().SetParent(&root.transform(), false);
        for (const IslandBlocker& def : island.blockers) {
            engine::GameObject* blocker = engine::GameObject::Create(def.name, root.scene());
            blocker->transform().SetParent(&blockers->transform(), false);
            blocker->transform().SetLocalPosition(def.position);
            blocker->SetLayer(WorldLayers::Blocking);
            blocker->AddComponent<engine::MeshFilter>()->sharedMesh =
                prop_meshes::Build(def.shape, def.size, def.color, def.name);
            blocker->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
                std::make_shared<engine::Material>("Standard"));
            blocker->AddComponent<engine::BoxCollider>(def.size);
        }
    }

    if (island.shredder) BuildShredder(root, *island.shredder);
    // A bonus area holds the pens and the grass, built dormant so that it wakes with its fields set.
    engine::GameObject* area = nullptr;
    if (island.rewardedArea) {
        area = engine::GameObject::Create("RewardedArea", root.scene());
        area->SetActive(false);
        area->transform().SetParent(&root.transform(), false);
    }
    // Pens and the grass section go under the bonus area if there is one and so stay inactive
    // until it is complete. The shredder, the drone zones and the grass renderer belong to the
    // root in either case.
    engine::GameObject& holder = area ? *area : root;
    std::vector<AnimalGrassDropoff*> pens;
    for (const IslandAnimals& pen : island.animals) pens.push_back(BuildAnimals(holder, pen));
    for (const IslandDroneZone& zone : island.droneZones) DroneZoneBuilder::Build(root, zone);

    if (!island.field.blocks.empty()) {
        engine::GameObject* section = engine::GameObject::Create("Grass Section", root.scene());
        section->transform().SetParent(&holder.transform(), false);
        auto* field = section->AddComponent<GrassSectionController>();
        field->allSectionReferences = island.field.kinds;
        field->cutableObjectCollider = IslandCatalog::kBlockTemplate;
        field->runWithoutPlayer = island.field.runWithoutPlayer;
        field->forceNoGrassRolls = island.field.forceNoGrassRolls;
        // The shift below works on the field's own copy. The definition stays local to the island,
        // so building from it again does not add the origin twice. With dockX at 500, a block at x
        // = 20 ends up at 520, and its additional positions move by the same amount.
        field->allColliderPositions = island.field.blocks;
        for (auto& block : field->allColliderPositions) {
            block.worldPosition += origin;
            for (auto& p : block.additionalPositions) p += origin;
        }
    }

    // Blade positions are plain world coordinates and do not follow the root, so moving the island
    // after this point would leave the grass behind.
    auto* grass = root.AddComponent<InstancedIndirectGrassRenderer>();
    grass->instanceMaterialBase = std::make_shared<engine::Material>("Grass/InstancedIndirect");
    grass->cullingComputeShaderBase = InstancedIndirectGrassRenderer::CullingShader();
    grass->allGrassPos.reserve(island.grassPositions.size());
    for (const engine::Vector3& p : island.grassPositions) grass->allGrassPos.push_back(origin + p);
    // Needs the ground's renderer and the grass material from above, and must run before
    // BuildRewardedArea, which fetches the mask and the brush it creates.
    AddGroundPainting(root, *ground, island, *grass);
    if (area) BuildRewardedArea(root, *area, *ground, island, pens);
}

// A grass block: a unit trigger box, scaled by the field to the block's size.
void BuildGrassBlock(engine::GameObject& root) {
    root.SetLayer(WorldLayers::GrassBlock);
    // Kept at size one because the field's scale is multiplied in; a real size here would be
    // counted twice.
    root.AddComponent<engine::BoxCollider>(engine::Vec3::one)->SetIsTrigger(true);
    root.AddComponent<ChopIndicator>();
}

// A roll: a bale lying on its side with a wide pickup trigger; it has no solid collider, it
// stops falling at the height its throw measured for the ground under it.
void BuildGrassRoll(engine::GameObject& root) {
    auto* body = root.AddComponent<engine::Rigidbody>();
    root.AddComponent<engine::SphereCollider>(6.f)->SetIsTrigger(true);
    engine::GameObject* model = engine::GameObject::Create("Roll", root.scene());
    model->transform().SetParent(&root.transform(), false);
    // Lying along its forward axis, so it stays lying on a slot turned to stack rolls upward.
    model->transform().SetLocalEulerAngles({90.f, 0.f, 0.f});
    model->AddComponent<engine::MeshFilter>()->sharedMesh = [] {
        // The mesh is built once and shared by the rolls, while the two materials below are
        // created anew for each roll.
        static const std::shared_ptr<engine::Mesh> mesh =
            engine::MeshBuilder().AddCylinder(2.2f, 4.f, 16, engine::Colors::white).Build("Grass Roll");
        return mesh;
    }();
    auto* renderer = model->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterials(
        {std::make_shared<engine::Material>("Standard"), std::make_shared<engine::Material>("Standard")});
    auto* roll = root.AddComponent<GrassRoll>();
    roll->rigidbody = body;
    roll->rend = renderer;
}

}  // namespace

// Registers the block and roll templates, which do not depend on a catalog. RegisterTemplates
// calls this first, so a caller of that function need not.
void IslandBuilder::RegisterGrassTemplates() {
    engine::Templates::Register(IslandCatalog::kBlockTemplate, BuildGrassBlock);
    engine::Templates::Register(IslandCatalog::kRollTemplate, BuildGrassRoll);
}

// Registers one template per island in both lists, under the name TemplateName gives it. Where the
// catalog's files have the island, the definition is read from there at build time; otherwise the
// one in the catalog is used.
void IslandBuilder::RegisterTemplates(const IslandCatalog& catalog) {
    RegisterGrassTemplates();
    for (const auto* list : {&catalog.islands, &catalog.bonusIslands})
        for (const IslandDefinition& island : *list) {
            const std::string name = IslandCatalog::TemplateName(island.name);
            if (catalog.files && catalog.files->Has(island.name)) {
                // Read at the first build, so a boot reads only the list.
                engine::Templates::Register(
                    name, [files = catalog.files, island = island.name](engine::GameObject& root) {
                        // If the read yields nothing, the root is left as it is, without any
                        // children.
                        if (auto read = files->Get(island)) BuildIsland(root, *read);
                    });
            } else {
                // Captures the whole definition by value, so the template does not depend on the
                // catalog staying alive.
                engine::Templates::Register(
                    name, [island](engine::GameObject& root) { BuildIsland(root, island); });
            }
        }
}
