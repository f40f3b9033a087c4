#pragma once
// The display of the active skins on the mower: it spawns the vehicle model (and its trailer
// models), puts the hat on the vehicle, colours vehicle and trailer, and hands the vehicle's own
// parts (cutters, roll slots, wheels, blade animators, grass effects) to the mower; it follows
// the skin-change event, and relays the mower's driving state to the vehicle's animators.
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class PlayerSkinObject;
class Skin;

class PlayerSkinController : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::GameObject> skinSpawnTransform;                  // the vehicle's parent
    std::vector<engine::Ref<engine::GameObject>> trailerSpawnPositions;  // each gets a trailer copy

    // Every animator of the vehicle model shown.
    std::vector<engine::Ref<engine::Animator>> currentSkinAnimators;
    // The model's description; empty while no model is shown.
    engine::Ref<PlayerSkinObject> playerSkin;
    engine::Ref<engine::GameObject> spawnedSkin;
    engine::Ref<engine::GameObject> spawnedTrailerSkin;
    // The first showing has finished (the boot scene is gone).
    bool HasInitialized = false;

    ~PlayerSkinController() override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    PlayerSkinObject* PlayerSkin() const { return playerSkin.Get(); }
    const Skin* ActiveVehicleSkin() const { return activeVehicleSkin; }
    const Skin* HatSkinOn() const { return hatSkinOn; }

    // Shows one skin of any kind (the handler of the skin-change event).
    void SetSkin(const Skin& skin);
    // Shows every active skin, then migrates the older version's colours.
    void ActivateCurrentSkins();
    // Colours the vehicle and the last trailer.
    void SetSkinColor(const Skin& colorSkin);
    // Places a new vehicle model.
    void AddOffset(const engine::Vector3& offset, const engine::Vector3& worldPositionOffset,
                   const engine::Vector3& startPositionLocalOffset, engine::GameObject& skinTransform);

    // Trigger "FlashRed" on every vehicle animator.
    void FlashRed();
    // Float "MovementSpeed" on every vehicle animator.
    void SetDrivingSpeed(float speed);
    // Bool "IsCutting" on every vehicle animator.
    void SetIsMowingStatus(bool status);

private:
    engine::Routine StartDisplay();
    void SetVehicle(const Skin& skin);

    const Skin* activeVehicleSkin = nullptr;
    const Skin* hatSkinOn = nullptr;
    engine::Vector3 startingLocalPositionBlade{0.f};
    engine::Subscription skinSubscription;
};
