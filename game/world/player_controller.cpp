// The mower's life cycle, its frame update, steering and scripted moves, and its power-ups. The
// blade and the trailer have their own sources.
#include "game/world/player_controller.h"
#include "game/world/robot_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/singleton.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/tween/tweens.h"
#include "game/progression/ad_manager.h"
#include "game/progression/misc_utility.h"
#include "game/progression/player_skin_controller.h"
#include "game/progression/powerup_details.h"
#include "game/progression/resource_manager.h"
#include "game/progression/upgrade_information.h"
#include "game/progression/world_game_settings_handler.h"
#include "game/world/camera_control.h"
#include "game/world/game_manager.h"
#include "game/world/grass_chop_counter.h"
#include "game/world/in_game_hud.h"
#include "game/world/leave_island.h"
#include "game/world/player_ship_control.h"
#include "game/world/player_ship_interaction_control.h"

engine::RuntimeField<engine::Ref<PlayerController>> PlayerController::Instance;
engine::RuntimeField<engine::Event<bool>> PlayerController::OnBladeActiveChanged;

namespace {

// Part of the screen's width a drag must cover to ask for full speed.
constexpr float kWidthShareForFullSpeed = 0.05f;
constexpr float kPowerupRefreshGrace = 5.f;  // seconds after start without the refresh popup
constexpr float kWheelPunch = 1.25f;
constexpr float kPunchDuration = 0.35f;
constexpr float kPunchElasticity = 0.1f;

}  // namespace

PlayerController::~PlayerController() = default;

void PlayerController::Awake() {
    // Set in Awake so that components looking for the mower in their Start can find it.
    Instance = this;
    characterMovementHandler = gameObject().GetComponent<::CharacterMovementHandler>();
    playerSkinController = gameObject().GetComponent<PlayerSkinController>();
    grassChopCounter = gameObject().GetComponent<GrassChopCounter>();
    playerShipInteractionControl = gameObject().GetComponent<::PlayerShipInteractionControl>();
    // The pose is kept relative to the parent, so MoveToStartPosition leads back to the same spot
    // on it even after the parent has moved.
    startingLocalPosition = transform().LocalPosition();
    startingLocalRotation = transform().LocalRotation();
}

void PlayerController::Start() {
    // Empty entries are skipped, so GetPowerupOfType can come up with nothing for a type.
    for (const auto& details : allPowerupDetails)
        if (details) allPowerups.push_back(std::make_unique<PowerUp>(details));
    // The screen's buttons hear an activation before the mower does.
    InGameHud::Current().InitializePowerups(allPowerups, *this);
    for (const auto& powerUp : allPowerups)
        powerupSubscriptions.push_back(powerUp->OnActivationStatusChanged.Subscribe(
            [this](bool active, PowerUp& p) { OnPowerupStatusChanged(active, p); }));
    if (ADManager* ads = ADManager::Instance.Get())
        adOpenedSubscription = ads->OnADOpened.Subscribe([this] { StopVehicleForAD(); });
    shipStatusSubscription = PlayerShipControl::OnMovementStatusChanged.Subscribe(
        [this](PlayerShipControl::CurrentMovementStatus status) { OnShipStatusChanged(status); });
    // Read once, here. A screen 1000 wide gives 50, the drag length that ReadInput treats as full
    // speed.
    screenWidthDiv = static_cast<float>(engine::Screen::Width()) * kWidthShareForFullSpeed;
    if (::CharacterMovementHandler* handler = characterMovementHandler.Get()) {
        // Steering starts switched off; OnShipStatusChanged turns it on once the ship is idle.
        // Until then Update stops before it reads input.
        handler->SetEnabled(false);
        if (CameraControl* cameras = CameraControl::Instance.Get()) {
            engine::GameObject* focus = handler->cameraFocusTransform.Get();
            cameras->AssignCamerasToPlayer(focus ? focus->transform() : transform());
        }
    }
    SubscribeUpgrade(bladeUpgrade, &PlayerController::OnBladeUpgradeSet);
    SubscribeUpgrade(capacityUpgrade, &PlayerController::OnCapacityUpgradeSet);
    SubscribeUpgrade(speedUpgrade, &PlayerController::OnSpeedUpgradeSet);
    SubscribeUpgrade(bladeScaleUpgrade, &PlayerController::OnBladeScaleUpgradeSet);
    // Without a blade upgrade the cutters are still built, at level 0.
    if (!bladeUpgrade) SetBladeUpgrade();
}

// Besides subscribing, runs the handler once with the current level, so the mower has its upgraded
// values from the start instead of waiting for the next purchase. A missing asset is skipped and
// its handler does not run.
void PlayerController::SubscribeUpgrade(const std::shared_ptr<UpgradeInformation>& upgrade,
                                        void (PlayerController::*handler)(int)) {
    if (!upgrade) return;
    upgradeSubscriptions.push_back(
        upgrade->OnUpgraded.Subscribe([this, handler](int level) { (this->*handler)(level); }));
    (this->*handler)(upgrade->CurrentLevel());
}

void PlayerController::OnDestroy() {
    // Each handler leaves its own upgrade's event; the assets outlive the mower.
    upgradeSubscriptions.clear();
    // These callbacks capture this too, and the ship's event is static, so it can fire after the
    // mower is gone.
    powerupSubscriptions.clear();
    shipStatusSubscription.Reset();
    adOpenedSubscription.Reset();
    engine::ReleaseSingleton(Instance, this);
}

void PlayerController::Update() {
    UpdateChopEmitters();
    // Power-ups are updated only while the blade is on, so whatever their update advances stands
    // still in between.
    if (bladeActive)
        for (auto& powerUp : allPowerups) powerUp->Update();
    UpdateBladeSound();
    // The last step can overshoot: 0.01 less a frame of 0.016 leaves -0.006, and there it stays.
    // Anything at or below zero means the delay has passed.
    if (DelayLeaveLevel > 0.f) DelayLeaveLevel -= engine::Time::DeltaTime();
    UpdateRedState();
    UpdateSuperBladeDrop();

    ::CharacterMovementHandler* handler = characterMovementHandler.Get();
    // What comes before this runs even while steering is off; what follows is for a mower being
    // driven. ReadInput relies on this check and uses the handler without testing it again.
    if (!handler || !handler->Enabled()) return;
    ReadInput();
    if (engine::PaintSphere* sphere = paintingSphere.Get())
        sphere->transform().SetLocalRotation(transform().Rotation());
    // Share of top speed, for the vehicle and the trailer alike: a vector of length 60 at a
    // maximum of 120 gives 0.5. A maximum of zero gives 0 instead of a division by zero.
    const float speed = handler->MaxMovementSpeed > 0.f
                            ? engine::Magnitude(handler->MovementVector()) / handler->MaxMovementSpeed
                            : 0.f;
    if (PlayerSkinController* skin = playerSkinController.Get()) skin->SetDrivingSpeed(speed);
    if (engine::Animator* trailer = trailerAnimator.Get()) trailer->SetFloat("MovementSpeed", speed);
    UpdateBladeAnimation();
}

void PlayerController::UpdateBladeSound() {
    engine::AudioSource* blade = source.Get();
    if (!blade) return;
    // With audio off the source is disabled and its pitch is left alone, so it resumes from that
    // pitch when audio returns.
    if (!WorldGameSettingsHandler::IsAudioEnabled) {
        blade->SetEnabled(false);
        return;
    }
    blade->SetEnabled(true);
    // A stopped blade aims for pitch 0, so its sound winds down instead of cutting off.
    float target = 0.f;
    if (bladeActive) {
        const ::CharacterMovementHandler* handler = characterMovementHandler.Get();
        // A big slowdown always pulls the pitch to the floor of 0.7. Otherwise it follows the
        // slowdown multiplier within limits: 0.5 becomes 0.7, 0.85 stays and 1.2 becomes 1.
        if (handler && handler->IsBigSlowed())
            target = 0.7f;
        else
            target = std::clamp(handler ? handler->SlowDownMultiplier : 1.f, 0.7f, 1.f);
    }
    // The step is scaled by frame time, so the pitch glides at the same rate at any frame rate.
    blade->SetPitch(engine::Mathf::MoveTowards(blade->Pitch(), target,
                                               kBladeSoundPitchSpeed * engine::Time::DeltaTime()));
}

// Turns touch or mouse into one phase and one position, then steers by the offset from where the
// press began. The stick has no fixed place: startingMousePosition is its centre and is empty
// between drags.
void PlayerController::ReadInput() {
    if (forceNoMovement) return;
    ::CharacterMovementHandler* handler = characterMovementHandler.Get();
    enum class Phase { None, Began, Held, Ended } phase = Phase::None;
    engine::Vector2 position{0.f};
    if (engine::Application::IsMobilePlatform()) {
        const int count = engine::Input::TouchCount();
        if (count == 0) return;
        // With several fingers down the last in the list steers; with two, that is index 1.
        const engine::Touch touch = engine::Input::GetTouch(count - 1);
        position = touch.position;
        switch (touch.phase) {
            case engine::TouchPhase::Began:
                phase = Phase::Began;
                break;
            case engine::TouchPhase::Moved:
            case engine::TouchPhase::Stationary:
                phase = Phase::Held;
                break;
            case engine::TouchPhase::Ended:
            case engine::TouchPhase::Canceled:
                phase = Phase::Ended;
                break;
        }
    } else {
        const engine::Vector3 mouse = engine::Input::MousePosition();
        position = {mouse.x, mouse.y};
        // Press and release are tested before the held state, since the button can also read as
        // held in the frame it goes down. Taken as held, that frame would lose the drag's starting
        // point.
        if (engine::Input::GetMouseButtonDown(0))
            phase = Phase::Began;
        else if (engine::Input::GetMouseButtonUp(0))
            phase = Phase::Ended;
        else if (engine::Input::GetMouseButton(0))
            phase = Phase::Held;
    }
    switch (phase) {
        case Phase::None:
            return;
        case Phase::Began:
            // A press that begins on the interface sets no starting point, so the held frames
            // after it find none and do not steer.
            if (!MiscUtility::IsPointerOverUIObject()) startingMousePosition = position;
            return;
        case Phase::Held: {
            if (!startingMousePosition || screenWidthDiv <= 0.f) return;
            const engine::Vector2 start = *startingMousePosition;
            const float max = handler->MaxMovementSpeed;
            // With a divisor of 50, a drag of 25 to the right asks for half the maximum speed
            // along x. Screen y becomes world z. Longer drags ask for more than the maximum, as
            // nothing is clamped here.
            const engine::Vector3 direction{(position.x - start.x) / screenWidthDiv * max, 0.f,
                                            (position.y - start.y) / screenWidthDiv * max};
            handler->SetMovementStatus(true, direction, engine::Vector3{start.x, start.y, 0.f}, true);
            return;
        }
        case Phase::Ended:
            handler->SetMovementStatus(false, std::nullopt, std::nullopt, true);
            startingMousePosition.reset();
            return;
    }
}

// Dropping the starting point matters as much as stopping: a finger still down would otherwise set
// the mower moving again on the next held frame. It takes a new press to steer.
void PlayerController::StopVehicleForAD() {
    startingMousePosition.reset();
    if (::CharacterMovementHandler* handler = characterMovementHandler.Get())
        handler->SetMovementStatus(false, std::nullopt, std::nullopt, true);
}

// The trailer and the vehicle are set to zero directly, because Update no longer refreshes them
// once the handler is disabled.
void PlayerController::StopMoving() {
    StopVehicleForAD();
    if (engine::Animator* trailer = trailerAnimator.Get()) trailer->SetFloat("MovementSpeed", 0.f);
    if (PlayerSkinController* skin = playerSkinController.Get()) skin->SetDrivingSpeed(0.f);
}

// Drives the mower back to its saved pose and finishes when the tween does; IsMovingToStart is
// true in the meantime. The vehicle is shown at full driving speed, since the tween moves it and
// not the handler.
engine::Task<> PlayerController::MoveToStartPosition() {
    engine::Ref<PlayerController> self(this);
    IsMovingToStart = true;
    if (PlayerSkinController* skin = playerSkinController.Get()) skin->SetDrivingSpeed(1.f);
    auto sequence = engine::Tweens::Sequence();
    // The turn runs alongside the move and is done after a quarter of its second.
    sequence
        .Append(engine::Tweens::LocalMove(transform(),
                                          startingLocalPosition + AdditionalStartingLocationOffset, 1.f)
                    .SetEase(engine::Ease::Linear))
        .Join(engine::Tweens::LocalRotateQuaternion(transform(), startingLocalRotation, 0.25f));
    co_await sequence;
    // The mower may be destroyed during the wait, so from here on its members are reached only
    // through the checked reference.
    if (!self) co_return;
    if (PlayerSkinController* skin = self->playerSkinController.Get()) skin->SetDrivingSpeed(0.f);
    self->IsMovingToStart = false;
}

// Lifts the mower off, moves it over the leave zone and sets it down there. Player movement is
// switched off first and comes back at the end of the sequence, or at once when there is no zone
// to go to.
void PlayerController::TeleportToLeave() {
    GameManager* game = GameManager::Instance.Get();
    if (game) game->SetPlayerMovementStatus(false);
    SetBladeActiveSystem(false);
    const engine::Vector3 start = transform().Position();
    if (ResourceManager* pools = ResourceManager::Instance.Get()) pools->SpawnFromPool("Teleport", start);
    LeaveIsland* zone = LeaveIsland::Instance.Get();
    if (!zone) {
        engine::Debug::LogError("The mower's teleport needs the island's leave zone", this);
        if (game) game->SetPlayerMovementStatus(true);
        return;
    }
    const engine::Vector3 exit = zone->transform().Position();
    // Lands at the higher of the two heights, so that the mower does not sink: from 2 to an exit
    // at 0 it lands at 2.
    const engine::Vector3 landing{exit.x, std::max(start.y, exit.y), exit.z};
    // Looks the cameras up when called, not now, because the tweens call it a second or more
    // later.
    auto setCamera = [](CameraControl::CameraState state, float blend) {
        if (CameraControl* cameras = CameraControl::Instance.Get())
            cameras->SetCameraState(state, false, blend);
    };
    // The rise takes 1.25 s, with the turn beside it switching the camera at 1 s. After a pause of
    // 1 s the mower jumps across at 2.25 s, in no time and high up, and drops for 0.5 s, which
    // makes 2.75 s in all.
    auto sequence = engine::Tweens::Sequence();
    sequence
        .Append(engine::Tweens::MoveY(transform(), start.y + kTeleportHeight, 1.25f)
                    .SetEase(engine::Ease::InQuint))
        .Join(
            engine::Tweens::RotateQuaternion(transform(), engine::Quat::LookRotation(engine::Vec3::back), 1.f)
                .SetEase(engine::Ease::Linear)
                .OnComplete([setCamera] { setCamera(CameraControl::CameraState::LeaveIsland, 1.f); }))
        .AppendInterval(1.f)
        .Append(engine::Tweens::Move(transform(), exit + engine::Vec3::up * kTeleportHeight, 0.f)
                    .OnComplete([setCamera] { setCamera(CameraControl::CameraState::InGameFar, 0.5f); }))
        .Append(engine::Tweens::Move(transform(), landing, 0.5f).SetEase(engine::Ease::OutQuint))
        .OnComplete([] {
            if (GameManager* g = GameManager::Instance.Get()) g->SetPlayerMovementStatus(true);
        });
}

void PlayerController::HitWall() {
    if (PlayerSkinController* skin = playerSkinController.Get()) skin->FlashRed();
    if (::CharacterMovementHandler* handler = characterMovementHandler.Get()) {
        // The push goes against the mower's own facing; the wall's direction plays no part.
        handler->AddPushBack(-transform().Forward());
        handler->TryAddSlowdown(50.f, 0.25f, true);
    }
}

// Level 10 with a multiplier of 1 gives 14 + 120 = 134. The multiplier is read at the call, so a
// later change to it counts only once this runs again.
void PlayerController::SetSpeedUpgrade(int level) {
    if (::CharacterMovementHandler* handler = characterMovementHandler.Get())
        handler->MaxMovementSpeed =
            static_cast<float>(level) * 1.4f + ADManager::MovementSpeedMultiplier * 120.f;
}

void PlayerController::OnSpeedUpgradeSet(int level) {
    SetSpeedUpgrade(level);
    for (PunchDetails& wheel : wheelPunchTransforms) {
        engine::GameObject* object = wheel.transform.Get();
        if (!object) continue;
        // Taken at the first punch and kept, so that a wheel caught in mid-animation does not pass
        // its swollen size on to the next punch.
        if (!wheel.startingScale) wheel.startingScale = object->transform().LocalScale();
        // Only x and z are enlarged: a scale of (2, 2, 2) gives a punch of (2.5, 2, 2.5).
        const engine::Vector3 s = *wheel.startingScale;
        Punch(wheel, {s.x * kWheelPunch, s.y, s.z * kWheelPunch});
    }
}

void PlayerController::Punch(PunchDetails& details, const engine::Vector3& punch) {
    engine::GameObject* object = details.transform.Get();
    if (!object) return;
    // A punch still running is brought to its end first, so the new one starts from the resting
    // scale and repeated upgrades do not leave the part at an odd size.
    if (details.currentAction.IsActive()) details.currentAction.Complete();
    details.currentAction =
        engine::Tweens::PunchScale(object->transform(), punch, kPunchDuration, 0, kPunchElasticity);
}

// Replaces the whole list, saved scales included; each new wheel has its scale recorded at its
// first speed upgrade.
void PlayerController::SetWheels(const std::vector<engine::GameObject*>& wheels) {
    wheelPunchTransforms.clear();
    for (engine::GameObject* wheel : wheels) wheelPunchTransforms.push_back({wheel, std::nullopt, {}});
}

void PlayerController::OnShipStatusChanged(PlayerShipControl::CurrentMovementStatus status) {
    if (status == PlayerShipControl::CurrentMovementStatus::Idle) {
        GameManager* game = GameManager::Instance.Get();
        // During a level transition the ship's idle status does not hand over the controls. A
        // missing game manager counts as no transition.
        if (!(game && game->IsRunningLevelTransition))
            if (::CharacterMovementHandler* handler = characterMovementHandler.Get())
                handler->SetEnabled(true);
        UpdateUpgradeWarningIndicator();
    }
    // The per-kind cut counts clear themselves on the same event (GrassChopCounter), and the
    // dropped items go with it (GroundPowerupPickup).
    numDropoffs = 0;
    // This reset follows every status the ship reports, not just idle.
    allDroppedPowerups.clear();
}

// Prefers the counter on the mower itself and falls back on the shared one. Both can be missing,
// so callers must allow for null.
GrassChopCounter* PlayerController::ChopCounter() const {
    if (GrassChopCounter* own = grassChopCounter.Get()) return own;
    return GrassChopCounter::Instance.Get();
}

uint8_t PlayerController::NumCutsBeforeDroppingGrassRoll() const {
    const GrassChopCounter* counter = ChopCounter();
    return counter ? counter->numCutsBeforeDroppingGrassRoll : 0;
}

float PlayerController::GrassRollGlobalScaler() {
    return GrassChopCounter::GrassRollGlobalScaler;
}

// ---- Power-ups.

PowerUp* PlayerController::GetPowerupOfType(PowerUpType type) const {
    // The list keeps ownership; callers get a plain pointer, or null when the mower has no such
    // power-up.
    for (const auto& powerUp : allPowerups)
        if (powerUp->PowerUpType() == type) return powerUp.get();
    return nullptr;
}

bool PlayerController::IsPowerupActive(PowerUpType type) const {
    const PowerUp* powerUp = GetPowerupOfType(type);
    return powerUp && powerUp->IsActive();
}

int PlayerController::PowerupActiveCount() const {
    return static_cast<int>(
        std::count_if(allPowerups.begin(), allPowerups.end(), [](const auto& p) { return p->IsActive(); }));
}

// Starting one power-up also renews those already running. With the magnet active and the big
// blade started for 30 seconds, the magnet is activated again with PowerUpMaxTime and the big
// blade with 30. One that is started while running gets both calls, its own seconds last.
void PlayerController::ActivatePowerup(PowerUpType type, float seconds) {
    bool anyActive = false;
    for (auto& powerUp : allPowerups)
        if (powerUp->IsActive()) {
            powerUp->Activate(PowerUpMaxTime);
            anyActive = true;
        }
    if (anyActive && engine::Time::GameTime() > kPowerupRefreshGrace)
        InGameHud::Current().EnqueueTextPopup(InGameHud::TextPopup::PowerupRefresh);
    if (PowerUp* powerUp = GetPowerupOfType(type)) powerUp->Activate(seconds);
}

void PlayerController::OnPowerupStatusChanged(bool active, PowerUp& powerUp) {
    switch (powerUp.PowerUpType()) {
        case PowerUpType::InfiniteCapacity:
            if (active) {
                InGameHud::Current().SetInfiniteCapacityStatus(true);
                // Unlimited capacity lifts the full state at once, whatever the trailer holds.
                SetIsFullStatus(false, true);
            } else {
                // The robot's run keeps the capacity unlimited.
                if (!RobotController::IsRobotActive()) InGameHud::Current().SetInfiniteCapacityStatus(false);
                // The load may have outgrown the limit meanwhile: 30 rolls against a limit of 20
                // make the trailer full again as soon as the power-up ends.
                if (CurrentCount() >= AdjustedMaxCount()) SetIsFullStatus(true, true);
            }
            break;
        case PowerUpType::SuperBlade:
            // Exactly one of the two looks is shown at a time.
            if (engine::GameObject* normal = normalBladeGFX.Get()) normal->SetActive(!active);
            if (engine::GameObject* special = specialBladeGFX.Get()) special->SetActive(active);
            break;
        case PowerUpType::BigBlade:
            // Starting and ending both run the scale handler again with the unchanged upgrade
            // level; without the asset that level is 0.
            OnBladeScaleUpgradeSet(bladeScaleUpgrade ? bladeScaleUpgrade->CurrentLevel() : 0);
            break;
        case PowerUpType::Magnet: {
            engine::GameObject* sphere = playerInteractionSphere.Get();
            // A negative size means not recorded yet. It has to be read before the scale is
            // changed below, or the magnet's size would be taken for the normal one. The
            // template's sphere is 24 across, so 24 is what returns when the magnet ends.
            if (sphere && defaultPickupSphereSize < 0.f)
                defaultPickupSphereSize = sphere->transform().LocalScale().x;
            if (engine::GameObject* effect = magnetUpgradeParticleEffect.Get()) effect->SetActive(active);
            if (sphere)
                sphere->transform().SetLocalScale(
                    engine::Vector3(active ? kMagnetPickupScale : defaultPickupSphereSize));
            break;
        }
        // These two change nothing on the mower itself.
        case PowerUpType::Cash:
        case PowerUpType::Drone:
            break;
    }
}
