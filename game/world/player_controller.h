#pragma once
// The mower singleton: steering input, the blade and the cutting rule, the carried rolls and
// the capacity, and its own timed power-ups.
//
// Steering: a drag from the touch-down point asks for a movement (5 % of the screen width is
// full speed); the movement handler eases toward it and follows the ground.
//
// Cutting rule: when a grass block's trigger is entered the collider decides. The slowdown
// collider (ahead of the blade) only slows the mower, sharply and with the red state when the
// block is stronger than the blade; any other collider of the mower cuts the block whatever its
// health. So a strong block is felt before it is reached, and never blocks the way.
//
// Blade look: the blade upgrade's levels are split evenly into as many stages as there are
// blade templates; each stage starts with 2 cutters per hub and adds one per level.
//
// Trailer: a stack of rolls (bottom first) spread over the slots, layer by layer; full at the
// capacity (the capacity upgrade), unlimited while the infinite-capacity power-up runs.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"
#include "engine/core/task.h"
#include "engine/physics/collider.h"
#include "engine/render/paint_sphere.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/tween/tween.h"
#include "game/world/character_movement_handler.h"
#include "game/world/grass_roll.h"
#include "game/world/power_up.h"

class BladeGraphicsController;
class ChopIndicator;
class GrassChopCounter;
class GrassDropoff;
class PlayerShipInteractionControl;
class PlayerSkinController;
class PowerupDetails;
class UpgradeInformation;
struct GrassSectionType;

class PlayerController : public engine::Component {
public:
    using PowerUp = ::PowerUp;
    using PowerUpType = ::PowerUpType;

    // A punched object and the scale it punches about (remembered at its first punch).
    struct PunchDetails {
        engine::Ref<engine::GameObject> transform;
        std::optional<engine::Vector3> startingScale;
        engine::Tween currentAction;
    };

    // A running cut effect: a particle system emitting in a block's colour for a while.
    struct ChopEmit {
        float health = 0.f;
        double timeStart = 0.0;
        engine::Color color = engine::Colors::white;
        engine::Ref<engine::ParticleSystem> emitterSystem;
    };

    // Trailer slots kept for one grass kind, told apart by its colour.
    struct GrassRollCollectionOverrideDetails {
        std::shared_ptr<const GrassSectionType> typeForce;
        std::vector<engine::Ref<engine::GameObject>> transform;
        int NumIndexHeld = 0;  // only grows
    };

    static constexpr float ChopEmitterRunTime = 0.3f;
    static constexpr int kChopEmitParticles = 8;
    static constexpr float BaseBladeScale = 1.25f;
    static constexpr float BladeScalerPerLevel = 0.03f;
    static constexpr float PowerUpMaxTime = 30.f;
    static constexpr float kMagnetPickupScale = 400.f;
    static constexpr int kFullReminderEvery = 500;  // cuts with a full trailer between "Full" popups
    static constexpr float kBladeSoundPitchSpeed = 2.f;
    static constexpr float kTeleportHeight = 50.f;

    static engine::RuntimeField<engine::Ref<PlayerController>> Instance;
    static engine::RuntimeField<engine::Event<bool>> OnBladeActiveChanged;

    // ---- Authored: steering.
    engine::Vector3 AdditionalStartingLocationOffset{0.f};
    std::shared_ptr<UpgradeInformation> speedUpgrade;
    std::vector<PunchDetails> wheelPunchTransforms;
    engine::Ref<engine::AudioSource> source;  // the looping blade sound

    // ---- Authored: blade.
    std::shared_ptr<UpgradeInformation> bladeUpgrade;
    std::shared_ptr<UpgradeInformation> bladeScaleUpgrade;
    engine::Ref<engine::Collider> slowDownCollider;
    std::vector<std::string> bladeTemplates;  // one per stage, each carrying a BladeGraphicsController
    engine::Ref<engine::GameObject> bladeSpawnTransform;
    engine::Ref<engine::GameObject> bladeScaler;
    engine::Ref<engine::GameObject> bladeScalerInverse;
    PunchDetails bladePunchTransform;
    engine::Ref<engine::GameObject> requiredGameComponentParent;
    engine::Ref<engine::ParticleSystem> choppingSystem;
    std::vector<engine::Ref<engine::ParticleSystem>> GrassSystemOverrides;
    engine::Ref<engine::PaintSphere> paintingSphere;
    engine::Ref<engine::Animator> anim;  // bools "BladeActive", "BladeDamage", float "BladeSpeed"
    std::vector<engine::Ref<engine::Animator>> AdditionalBladeAnimators;
    float baseBladeSpeed = 0.75f;
    // The blade may cut; nothing clears it.
    bool IsChopping = true;

    // ---- Authored: trailer.
    std::shared_ptr<UpgradeInformation> capacityUpgrade;
    std::vector<engine::Ref<engine::GameObject>> grassRollCollectedPosition;
    std::vector<engine::Ref<engine::GameObject>>
        GrassRollCollectedPositionsOverride;  // from the vehicle skin
    std::vector<GrassRollCollectionOverrideDetails> grassRollCollectedPositionOverrideSorted;
    float grassRollOffsetY = 1.87f;
    bool DoStackRolls = true;
    engine::Ref<engine::GameObject> fullAuraTransform;  // may be empty
    engine::Ref<engine::Animator> trailerAnimator;      // bool "IsFull", float "MovementSpeed"; may be empty

    // ---- Authored: power-ups.
    std::vector<std::shared_ptr<PowerupDetails>> allPowerupDetails;
    engine::Ref<engine::GameObject> playerInteractionSphere;  // the pickup trigger
    engine::Ref<engine::GameObject> magnetUpgradeParticleEffect;
    engine::Ref<engine::GameObject> normalBladeGFX;
    engine::Ref<engine::GameObject> specialBladeGFX;
    bool PowerupDropsEnabled = true;

    // Counts down each frame while above 0; the island's leave zone waits for it.
    float DelayLeaveLevel = 1.f;
    bool IsMovingToStart = false;
    // Raised with the number of carried rolls.
    engine::Event<int> OnNumRollsHeldChanged;

    ~PlayerController() override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // ---- Steering.
    ::CharacterMovementHandler* CharacterMovementHandler() const { return characterMovementHandler.Get(); }
    ::CharacterMovementHandler* GetCharacterMovementHandler() const { return characterMovementHandler.Get(); }
    // Takes the mower into the ship's buildings and out again.
    ::PlayerShipInteractionControl* PlayerShipInteractionControl() const {
        return playerShipInteractionControl.Get();
    }
    // The display of the active skins (the vehicle model); none without one.
    ::PlayerSkinController* GetPlayerSkinController() const { return playerSkinController.Get(); }
    void StopMoving();
    // The ad manager's handler before a full-screen ad: the mower stops where it is.
    void StopVehicleForAD();
    // Back to where the mower stood on the ship: 1 s linear move with a 0.25 s turn joined.
    engine::Task<> MoveToStartPosition();
    // Lifts the mower off the island and drops it at the leave zone; runs on its own.
    void TeleportToLeave();
    // A tree or rock is in the way: flash, knock back, and a big slowdown.
    void HitWall();
    void SetSpeedUpgrade(int level);
    void SetWheels(const std::vector<engine::GameObject*>& wheels);
    // When set, the mower's own input is ignored.
    void ForceNoMovement(bool status) { forceNoMovement = status; }
    bool IsForcedNoMovement() const { return forceNoMovement; }
    float ScreenWidthDiv() const { return screenWidthDiv; }
    const std::optional<engine::Vector2>& StartingMousePosition() const { return startingMousePosition; }

    // ---- Blade and cutting rule.
    // True when the block is cut; the slowdown collider never cuts.
    bool TryChop(ChopIndicator& block, const engine::Collider& collider);
    // Infinite with the super blade; one more with the big blade.
    float AdjustedChopStrength() const;
    float ChopStrength() const { return chopStrength; }
    UpgradeInformation* BladeUpgrade() const { return bladeUpgrade.get(); }
    UpgradeInformation* BladeScaleUpgrade() const { return bladeScaleUpgrade.get(); }
    engine::GameObject* BladeScaler() const { return bladeScaler.Get(); }
    bool BladeActive() const { return bladeActive; }
    engine::PaintSphere* PaintingSphere() const { return paintingSphere.Get(); }
    // The blade's animation speed, slower below 30 frames per second.
    float AdjustedBladeSpeed() const;
    void SetBladeActiveSystem(bool on);
    // Rebuilds the cutters for the blade level and the vehicle's cutting points.
    void SetBladeUpgrade();
    // The blade-size level; with the big blade twice the larger of it and 20.
    int GetAdjustedBladeLevel() const;
    void SetBladeEnabled(bool enabled);
    // Shows or hides the trailer (when it has an animator) and the blade's scaler.
    void TrySetCartBladeActivationStatus(bool status);
    // Refreshes the cutting-power display and the upgrade arrow; runs on its own, once at a time.
    void UpdateUpgradeWarningIndicator();
    void OnBladeUpgradeSet(int level);
    void OnBladeScaleUpgradeSet(int level);
    void PunchBlade();
    void TryAddChopEmit(float health, const engine::Color& color, const engine::Vector3& position);
    const std::vector<engine::Ref<BladeGraphicsController>>& AllBlades() const { return allBlades; }
    const std::vector<engine::Ref<engine::TrailRenderer>>& AllTrails() const { return allTrails; }
    const std::vector<ChopEmit>& AllChopEmitters() const { return allChopEmitters; }
    bool IsRefreshingWarningIndicator() const { return isRefreshingWarningIndicator; }
    float BladeScale() const {
        return BaseBladeScale + BladeScalerPerLevel * static_cast<float>(appliedBladeLevel);
    }

    // ---- Carried rolls.
    // Refused (and nothing changes) when the roll is empty, or the trailer is full and the
    // collect is not forced.
    GrassRollTarget TryCollectGrassRoll(GrassRoll* roll, bool forced, bool showFullPopup);
    // Hands the top rolls (at most the drop-off's cap) over; answers how many were carried.
    int EmptyContainer(GrassDropoff& dropoff);
    bool DoesHaveRoomForRoll() const { return CurrentCount() < AdjustedMaxCount(); }
    void ClearAllRollsInstant();
    void SetIsFullStatus(bool full, bool showPopup);
    void UpdateDisplayPercents();
    void ActivateFullAura();
    void OnCapacityUpgradeSet(int level);
    int CurrentCount() const { return static_cast<int>(allHeldGrassRolls.size()); }
    int MaxCount() const { return maxCount; }
    int AdjustedMaxCount() const;
    int NumChopsSinceFull() const { return numChopsSinceFull; }
    int NumDropoffs() const { return numDropoffs; }
    const std::vector<engine::Ref<GrassRoll>>& AllHeldGrassRolls() const { return allHeldGrassRolls; }
    // Empties the stack without a sale, handing its rolls back (the vehicle's change moves them to
    // the new vehicle's slots).
    std::vector<engine::Ref<GrassRoll>> ReleaseHeldGrassRolls() {
        return std::exchange(allHeldGrassRolls, {});
    }

    // ---- The per-kind cut counts and roll drops (the mower's GrassChopCounter).
    GrassChopCounter* ChopCounter() const;
    uint8_t NumCutsBeforeDroppingGrassRoll() const;
    static float GrassRollGlobalScaler();

    // ---- Power-ups.
    void ActivatePowerup(PowerUpType type, float seconds);
    PowerUp* GetPowerupOfType(PowerUpType type) const;
    int PowerupActiveCount() const;
    const std::vector<std::unique_ptr<PowerUp>>& AllPowerups() const { return allPowerups; }

    // ---- Power-up drops on the island.
    static constexpr float kDropSpacingSeconds = 15.f;
    static constexpr float kDropClearance = 150.f;
    static constexpr float kNoDropsPastProgress = 0.75f;
    static constexpr float kSuperBladeRedSeconds = 2.5f;
    static constexpr float kSuperBladeTimerDecay = 0.2f;
    std::shared_ptr<PowerupDetails> capacityPowerup;
    std::shared_ptr<PowerupDetails> magnetPowerup;
    std::shared_ptr<PowerupDetails> bigBladePowerup;
    std::shared_ptr<PowerupDetails> superPowerPowerup;
    // Drops the details' item at `position` when the drop rules allow; false when refused.
    bool DropPowerup(const std::shared_ptr<PowerupDetails>& details, const engine::Vector3& position,
                     bool countLimited);
    int GetNumTimesPowerupDroppedThisLevel(PowerUpType type) const;
    int GetNumTimesPowerupDroppedThisLevel() const { return static_cast<int>(allDroppedPowerups.size()); }
    float SuperBladePowerupDropTimer() const { return superBladePowerupDropTimer; }
    double LastSuperBladePowerupDropTimer() const { return lastSuperBladePowerupDropTimer; }

private:
    void ReadInput();
    void UpdateChopEmitters();
    void UpdateBladeSound();
    void UpdateRedState();
    void UpdateBladeAnimation();
    void SubscribeUpgrade(const std::shared_ptr<UpgradeInformation>& upgrade,
                          void (PlayerController::*handler)(int));
    void OnSpeedUpgradeSet(int level);
    void OnShipStatusChanged(PlayerShipControl::CurrentMovementStatus status);
    void OnPowerupStatusChanged(bool active, PowerUp& powerUp);
    bool IsPowerupActive(PowerUpType type) const;
    void TryDropPowerupsAfterCut(const ChopIndicator& block, bool completedKind);
    void UpdateSuperBladeDrop();
    engine::Task<> RefreshWarningIndicator();
    void Punch(PunchDetails& details, const engine::Vector3& punch);

    engine::Ref<::CharacterMovementHandler> characterMovementHandler;
    engine::Ref<PlayerSkinController> playerSkinController;
    engine::Ref<GrassChopCounter> grassChopCounter;
    engine::Ref<::PlayerShipInteractionControl> playerShipInteractionControl;

    // Steering.
    std::optional<engine::Vector2> startingMousePosition;
    float screenWidthDiv = 5.f;
    engine::Vector3 startingLocalPosition{0.f};
    engine::Quaternion startingLocalRotation{1.f, 0.f, 0.f, 0.f};
    bool forceNoMovement = false;

    // Blade.
    float chopStrength = 0.f;
    bool bladeActive = true;
    std::vector<engine::Ref<engine::GameObject>> cutterObjects;
    std::vector<engine::Ref<BladeGraphicsController>> allBlades;
    std::vector<engine::Ref<engine::TrailRenderer>> allTrails;
    std::vector<ChopEmit> allChopEmitters;
    float paintSizeDefault = -1.f;
    bool forceNoPaintSphere = false;
    bool lastCheckedRedStatus = false;
    bool isRefreshingWarningIndicator = false;
    int appliedBladeLevel = 0;

    // Trailer.
    std::vector<engine::Ref<GrassRoll>> allHeldGrassRolls;
    int maxCount = 2500;
    int numChopsSinceFull = 0;
    int numDropoffs = 0;

    // Power-ups.
    std::vector<std::unique_ptr<PowerUp>> allPowerups;
    std::vector<engine::Subscription> powerupSubscriptions;
    float defaultPickupSphereSize = -1.f;
    std::vector<PowerUpType> allDroppedPowerups;
    double lastPowerupDropTimer = 0.0;
    float superBladePowerupDropTimer = 0.f;
    double lastSuperBladePowerupDropTimer = -1.0;

    std::vector<engine::Subscription> upgradeSubscriptions;
    engine::Subscription shipStatusSubscription;
    engine::Subscription adOpenedSubscription;
};
