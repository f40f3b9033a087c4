#pragma once
// The delivery drone's zone on an island. While the drone power-up runs (shared by every zone
// for the life of the process), driving into the zone hands the carried rolls to the drone,
// which flies them to the shredder; otherwise the zone offers the power-up through the in-game
// screen's popup, at most once per visit and never while the drone flies or another popup is
// open. The zone shows the blade's power against the island's strongest grass, the power-up's
// time left and whether it runs, and carries the blade's upgrade button.
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/localization.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime_state.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/paint_decal.h"
#include "engine/render/paint_hitter.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/world/power_up.h"

class DroneDropoffController;
class PlayerController;

class DroneTargetZoneController : public engine::Component {
public:
    static constexpr int kZoneLayer = 14;  // a trigger layer of its own, met by the mower's pickup

    // The drone power-up, made once per process from the level flow's details.
    static engine::RuntimeField<std::unique_ptr<PowerUp>> dronePowerup;
    static bool IsActive() { return dronePowerup && dronePowerup->IsActive(); }
    // Makes the shared power-up when it does not exist yet.
    static void EnsurePowerup();

    // Authored.
    engine::Ref<engine::PaintHitter> hitNearby;
    engine::Ref<engine::PaintDecal> paintDecal;
    engine::Ref<engine::BoxCollider> collider;
    engine::Vector3 finalColliderScale{1.f};
    engine::Ref<engine::Animator> upgradeAnim;      // bool "Active": the upgrade button shown
    engine::Ref<engine::GameObject> upgradeButton;  // the blade's upgrade button
    engine::Ref<engine::ui::Text> cuttingPowerText;
    std::unique_ptr<engine::LocalizedString> totalPowerLocalization;
    std::vector<engine::Ref<engine::ui::Text>> dropOffText;
    std::unique_ptr<engine::LocalizedString> dropOffTextLocalization;
    engine::Ref<engine::ui::Image> fillImage;  // the power-up's time left
    std::vector<engine::Ref<engine::MeshRenderer>> activationRenderers;
    std::shared_ptr<engine::Material> activeMaterial;
    std::shared_ptr<engine::Material> deactiveMaterial;

    ~DroneTargetZoneController() override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // The popup's callback: the power-up runs for the remote drone time.
    void Activate();
    void OnBladeUpgraded(int level);
    void UpdatePowerDisplay();
    // "{label} (<color=red|green>{current} </color>/{required})".
    void UpdateTotalPowerDisplay(int currentPower, int requiredPower);
    // The second material of every activation renderer.
    void SetMaterials(bool active);

    DroneDropoffController* Drone() const { return drone.Get(); }
    PlayerController* PlayerInTrigger() const { return playerInTrigger.Get(); }
    bool DidShowPopup() const { return didShowPopup; }

private:
    engine::Routine StartZone();
    engine::Routine GrowCollider();
    void OnLocalizationChanged();

    engine::Ref<DroneDropoffController> drone;
    engine::Ref<PlayerController> playerInTrigger;
    engine::Ref<engine::Collider> playerCollider;
    bool didShowPopup = false;
    bool localActivationStatus = false;
    engine::Subscription bladeSubscription;
    engine::Subscription totalPowerSubscription;
    engine::Subscription dropOffSubscription;
};
