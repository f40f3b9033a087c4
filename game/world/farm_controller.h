#pragma once
// The farm on the ship. While it is open its silo fills with rolls at the farm speed upgrade's
// rate up to the farm capacity upgrade's maximum (the silo's numbers are FarmSilo's), a spinning
// blade mows its little field, and the field's grass colour follows the farm grass upgrade, which
// also sets a farm roll's worth. The farm panel's claim pours the stored rolls, times the button's
// multiplier, out of the silo onto the mower's trailer, past its capacity. When more than a fifth
// of the silo is full the farm button shows its notification.
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/color.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/world/farm_silo.h"
#include "game/world/player_ship_control.h"
#include "game/world/ship_zone.h"

class IndividualGrassBlade;
class UpgradeInformation;

class FarmController : public ShipZone {
public:
    static constexpr int kParticlesPerBurst = 8;
    static constexpr float kNotificationShare = 0.2f;
    static constexpr float kClaimAdSeconds = 10.f;  // added to the interstitial timer by a claim

    // The field's blades cut as the spinning blade passes their angle.
    struct GrassBlockGroup {
        std::vector<int> allGrassBladeIndices;
        std::vector<engine::Ref<IndividualGrassBlade>> allGrassBlades;
        engine::Vector2 rotationRange{0.f};
    };

    // Authored.
    std::shared_ptr<UpgradeInformation> speedUpgrade;     // FarmAnimal
    std::shared_ptr<UpgradeInformation> grassUpgrade;     // FarmGrass
    std::shared_ptr<UpgradeInformation> capacityUpgrade;  // FarmCapacity
    engine::Ref<engine::ui::Slider> fillBarForeground;
    engine::Ref<engine::ui::Text> fillBarValue;
    engine::Ref<engine::GameObject> barTransformParent;
    engine::Ref<engine::GameObject> barPositionOnShip;
    engine::Ref<engine::GameObject> barPositionInShop;
    std::vector<engine::Ref<engine::GameObject>> allSilos;  // one shown per 5 capacity levels
    engine::Ref<engine::GameObject> spinningBladeTransform;
    float spinSpeed = 120.f;         // degrees per second
    float stepValueForGrass = 10.f;  // degrees per grass group
    std::vector<GrassBlockGroup> allGrassGroups;
    std::vector<engine::Ref<engine::ParticleSystem>> grassSystems;
    int chopsPerFrame = 1;  // frames between bursts
    std::vector<engine::Ref<engine::TrailRenderer>> bladeTrails;
    std::vector<std::shared_ptr<engine::Material>> grassColors;  // one per farm grass level
    engine::Ref<engine::MeshRenderer> baseGrassRenderer;
    std::vector<engine::Ref<engine::GameObject>> allGrass;
    engine::Color grassColor = engine::Colors::green;  // the colour of farm rolls
    bool isMoving = true;                              // the ship sails
    bool isRendered = true;                            // the field is shown

    FarmController();
    ~FarmController() override;
    void Update() override;
    void OnDestroy() override;

    void SetActivationStatus(bool status) override;

    // The panel's claim: the silo's rolls times `multiplier` onto the trailer.
    engine::Task<> EmptyContainer(float multiplier);
    // The bar goes back onto the ship (the mower left the farm).
    void SetBarPositionToShip();

    std::int32_t currentCapacity() const;
    std::int32_t CapacityAtLevel(int level) const;
    std::uint32_t NumRollsPerMinute() const { return silo.NumRollsPerMinute(); }
    std::uint32_t NumRollsPerMinute(int level) const { return silo.NumRollsPerMinute(level); }
    void SetClaimTimeToNumberOfRolls(double number);
    double LastClaimTime() const { return silo.lastClaimTime; }
    std::uint32_t MaxCapacity() const { return silo.maxCapacity; }

    void SetActiveStatus(bool bladeActive);
    void UpdateBladeTrails(PlayerShipControl::CurrentMovementStatus status);
    void SpeedUpgrade_OnUpgraded(int level);
    void GrassUpgrade_OnUpgraded(int level);
    void CapacityUpgrade_OnUpgraded(int level);

    engine::GameObject* CurrentBarTarget() const { return currentBarTarget.Get(); }
    engine::Animator* SiloAnim() const { return siloAnim.Get(); }
    bool NotificationStatus() const { return notifcationStatus; }
    int LastCheckedAnimalLevel() const { return lastCheckedAnimalLevel; }

protected:
    void ZoneStart() override;
    void TriggerContact(engine::Collider& other) override;

private:
    void RefreshBar();
    void SubscribeUpgrades();

    FarmSilo silo;
    engine::Ref<engine::GameObject> currentBarTarget;
    engine::Ref<engine::Animator> siloAnim;  // bool "IsOpen"
    engine::Ref<engine::BoxCollider> siloBox;
    int lastCheckedAnimalLevel = 0;
    bool notifcationStatus = false;
    engine::Subscription bladeSubscription;
    engine::Subscription shipSubscription;
    engine::Subscription speedSubscription;
    engine::Subscription grassSubscription;
    engine::Subscription capacitySubscription;
};
