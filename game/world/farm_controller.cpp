/*
 * Turns the farm's upgrade levels into speeds, colours and models, animates the field each frame
 * and pours the stored rolls out on a claim. ZoneStart hands the three upgrades to the silo and
 * listens to the blade and the ship until OnDestroy, while SetActivationStatus listens to the
 * upgrades just while the zone is open and replays their current levels through the same handlers.
 * The stored count is not ticked anywhere: it is worked out from the silo's lastClaimTime at each
 * read, so the bar, the notification and the claim share that one moment.
 */
#include "game/world/farm_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "game/progression/ad_manager.h"
#include "game/progression/device_clock_text.h"
#include "game/progression/upgrade_information.h"
#include "game/world/buildings_hud.h"
#include "game/world/grass_chop_counter.h"
#include "game/world/individual_grass_blade.h"
#include "game/world/player_controller.h"
#include "game/world/player_ship_interaction_control.h"

namespace {

// The silo keeps its claim moment on this clock, so a time passed to it must come from here.
// Device time would shift the count by the gap between the two clocks.
double Now() {
    return engine::Time::GameTime();
}

}  // namespace

FarmController::FarmController() {
    thisBuildingType = BuildingType::Farm;
    thisCameraState = CameraControl::CameraState::ShowFarm;
}

FarmController::~FarmController() = default;

void FarmController::ZoneStart() {
    silo.speedUpgrade = speedUpgrade;
    silo.grassUpgrade = grassUpgrade;
    silo.capacityUpgrade = capacityUpgrade;
    ShipZone::ZoneStart();
    currentBarTarget = barPositionOnShip;
    bladeSubscription =
        PlayerController::OnBladeActiveChanged.Subscribe([this](bool on) { SetActiveStatus(on); });
    shipSubscription = PlayerShipControl::OnMovementStatusChanged.Subscribe(
        [this](PlayerShipControl::CurrentMovementStatus status) { UpdateBladeTrails(status); });
}

// The callbacks hold a bare this, so every subscription is dropped before the base tears the zone
// down; a later event would otherwise reach a dead object.
void FarmController::OnDestroy() {
    bladeSubscription.Reset();
    shipSubscription.Reset();
    speedSubscription.Reset();
    grassSubscription.Reset();
    capacitySubscription.Reset();
    ShipZone::OnDestroy();
}

void FarmController::SetActivationStatus(bool status) {
    ShipZone::SetActivationStatus(status);
    if (!status) {
        speedSubscription.Reset();
        grassSubscription.Reset();
        capacitySubscription.Reset();
        return;
    }
    // Set before the speed handler is replayed below. With the two levels equal the silo sees no
    // upgrade and leaves the claim time alone; a stale lower level would make it recompute the
    // count at the rate of the level before.
    lastCheckedAnimalLevel = speedUpgrade ? speedUpgrade->CurrentLevel() : 0;
    if (speedUpgrade) {
        speedSubscription =
            speedUpgrade->OnUpgraded.Subscribe([this](int level) { SpeedUpgrade_OnUpgraded(level); });
        SpeedUpgrade_OnUpgraded(speedUpgrade->CurrentLevel());
    }
    if (grassUpgrade) {
        grassSubscription =
            grassUpgrade->OnUpgraded.Subscribe([this](int level) { GrassUpgrade_OnUpgraded(level); });
        GrassUpgrade_OnUpgraded(grassUpgrade->CurrentLevel());
    }
    if (capacityUpgrade) {
        capacitySubscription =
            capacityUpgrade->OnUpgraded.Subscribe([this](int level) { CapacityUpgrade_OnUpgraded(level); });
        CapacityUpgrade_OnUpgraded(capacityUpgrade->CurrentLevel());
    }
    if (silo.lastClaimTime == -1.0) silo.LoadClaimTime(Now());
    RefreshBar();
}

std::int32_t FarmController::currentCapacity() const {
    return silo.CurrentCapacity(Now());
}

std::int32_t FarmController::CapacityAtLevel(int level) const {
    return silo.CapacityAtLevel(level, Now());
}

void FarmController::SetClaimTimeToNumberOfRolls(double number) {
    silo.SetClaimTimeToNumberOfRolls(number, Now());
}

// The silo must compare the new level with lastCheckedAnimalLevel before that field moves on, or a
// real upgrade would look like a replay and the stored count would jump to the new rate.
void FarmController::SpeedUpgrade_OnUpgraded(int level) {
    silo.OnSpeedLevel(level, lastCheckedAnimalLevel, Now());
    // Level 1 gives 120 degrees per second, level 5 gives 160. The bursts speed up as well: with a
    // top level of 10, level 8 emits every third frame and level 10 every frame.
    spinSpeed = 10.f * static_cast<float>(level) + 110.f;
    const int top = speedUpgrade ? speedUpgrade->MaxLevel() : 0;
    // At least every frame: a level past the top must not stop the bursts.
    chopsPerFrame = std::max(1, top - level + 1);
    lastCheckedAnimalLevel = speedUpgrade ? speedUpgrade->CurrentLevel() : level;
}

void FarmController::GrassUpgrade_OnUpgraded(int level) {
    if (grassColors.empty()) return;
    // Levels past the list keep the last material, and the empty list has already returned because
    // the clamp needs a valid upper end. The colour picked here also tints the rolls that
    // EmptyContainer drops.
    const size_t index =
        static_cast<size_t>(std::clamp<long long>(level, 0, static_cast<long long>(grassColors.size()) - 1));
    const std::shared_ptr<engine::Material>& material = grassColors[index];
    if (!material) return;
    grassColor =
        material->HasProperty("Grass_Top_Color") ? material->GetColor("Grass_Top_Color") : material->color();
    for (auto& ref : grassSystems)
        if (engine::ParticleSystem* system = ref.Get()) system->main.startColor = grassColor;
    if (engine::MeshRenderer* field = baseGrassRenderer.Get()) field->SetSharedMaterial(material);
    for (auto& ref : allGrass)
        if (engine::GameObject* object = ref.Get())
            if (auto* renderer = object->GetComponent<engine::MeshRenderer>())
                renderer->SetSharedMaterial(material);
}

void FarmController::CapacityUpgrade_OnUpgraded(int level) {
    silo.OnCapacityLevel(level, Now());
    const int shown = FarmSilo::SiloIndex(capacityUpgrade ? capacityUpgrade->CurrentLevel() : level,
                                          static_cast<int>(allSilos.size()));
    // Cleared first, so that without a model for this level no handle to a hidden silo survives.
    // EmptyContainer then finds no animator and claims nothing.
    siloAnim.Reset();
    siloBox.Reset();
    for (int i = 0; i < static_cast<int>(allSilos.size()); ++i) {
        engine::GameObject* model = allSilos[static_cast<size_t>(i)].Get();
        if (!model) continue;
        model->SetActive(i == shown);
        if (i != shown) continue;
        siloAnim = engine::Ref<engine::Animator>(model->GetComponentInChildren<engine::Animator>(true));
        siloBox = engine::Ref<engine::BoxCollider>(model->GetComponentInChildren<engine::BoxCollider>(true));
    }
}

// The field is hidden while the mower's blade runs, and Update stops with it. The bar is therefore
// refreshed once here and then stays as it is until the blade is off again.
void FarmController::SetActiveStatus(bool bladeActive) {
    isRendered = !bladeActive;
    if (engine::MeshRenderer* field = baseGrassRenderer.Get()) field->gameObject().SetActive(isRendered);
    if (bladeActive) RefreshBar();
}

void FarmController::UpdateBladeTrails(PlayerShipControl::CurrentMovementStatus status) {
    const bool idle = status == PlayerShipControl::CurrentMovementStatus::Idle;
    for (auto& ref : bladeTrails)
        if (engine::TrailRenderer* trail = ref.Get()) trail->emitting = idle;
    isMoving = !idle;
}

void FarmController::SetBarPositionToShip() {
    currentBarTarget = barPositionOnShip;
}

void FarmController::TriggerContact(engine::Collider& other) {
    PlayerController* player = EnteringPlayer(other);
    if (!player) return;
    if (PlayerShipInteractionControl* ship = player->PlayerShipInteractionControl())
        ship->OnFarmSectionEntered();
    currentBarTarget = barPositionInShop;
}

void FarmController::Update() {
    if (!IsActive() || !isRendered) return;
    const float dt = engine::Time::DeltaTime();
    // The modulo needs chopsPerFrame to be at least 1, which the speed handler's lower bound
    // ensures. Bursts also wait for an idle ship; isMoving starts true, so none come before the
    // first idle status.
    if (!isMoving && engine::Time::FrameCount() % chopsPerFrame == 0)
        for (auto& ref : grassSystems)
            if (engine::ParticleSystem* system = ref.Get()) system->Emit(kParticlesPerBurst);
    if (engine::GameObject* blade = spinningBladeTransform.Get()) {
        engine::Transform& spin = blade->transform();
        spin.Rotate(engine::Vec3::up * (spinSpeed * dt), false);
        const float yaw = spin.LocalEulerAngles().y;
        // Rounds the yaw to the nearest group: with a step of 10 degrees, 94 gives group 9 and 96
        // gives group 10. Group 0 and indices past the list cut nothing.
        const int group = static_cast<int>(std::lround(yaw / stepValueForGrass));
        if (group > 0 && group < static_cast<int>(allGrassGroups.size()))
            for (auto& ref : allGrassGroups[static_cast<size_t>(group)].allGrassBlades)
                if (IndividualGrassBlade* grass = ref.Get()) grass->CutBlade();
    }
    if (engine::GameObject* bar = barTransformParent.Get(); bar && currentBarTarget) {
        // Covers a share of the remaining way each frame, about 0.13 at 60 frames per second. The
        // cap at 1 lands the bar on its target after a long frame instead of overshooting it.
        const float t = std::min(1.f, 8.f * dt);
        engine::Transform& at = bar->transform();
        at.SetPosition(engine::Lerp(at.Position(), currentBarTarget->transform().Position(), t));
    }
    // The comparison is strict: with a maximum of 100, 20 rolls stay quiet and 21 notify. The
    // button is told just when the answer changes, not every frame.
    const bool notify =
        static_cast<float>(silo.maxCapacity) * kNotificationShare < static_cast<float>(currentCapacity());
    if (notify != notifcationStatus) {
        notifcationStatus = notify;
        BuildingsHud::Current().SetFarmButtonStatus(notify);
    }
    RefreshBar();
}

void FarmController::RefreshBar() {
    const std::int32_t count = currentCapacity();
    // The count may be negative or above the maximum, so the fill is clamped here while the text
    // uses the silo's clamped count. A maximum of 0 gives an empty bar rather than a division by
    // zero.
    const float fill =
        silo.maxCapacity > 0
            ? engine::Mathf::Clamp01(static_cast<float>(count) / static_cast<float>(silo.maxCapacity))
            : 0.f;
    if (engine::ui::Slider* slider = fillBarForeground.Get()) slider->SetValue(fill);
    if (engine::ui::Text* text = fillBarValue.Get())
        text->SetText(std::to_string(silo.ShownCount(Now())) + "/" + std::to_string(silo.maxCapacity));
}

engine::Task<> FarmController::EmptyContainer(float multiplier) {
    // The zone can be destroyed while the pour is paused, so this handle is tested after each
    // pause before a member is touched.
    engine::Ref<FarmController> self(this);
    engine::Animator* anim = siloAnim.Get();
    if (!anim) co_return;
    if (ADManager* ads = ADManager::Instance.Get()) ads->ADTimer += kClaimAdSeconds;
    anim->SetBool("IsOpen", true);
    // Taken before the claim time moves below; read afterwards, the count would be 0.
    const int n = silo.ClaimCount(multiplier, Now());
    const int pause = FarmSilo::PauseMilliseconds(n);
    PlayerController* mower = PlayerController::Instance.Get();
    const int cuts = mower ? std::max<int>(1, mower->NumCutsBeforeDroppingGrassRoll()) : 1;
    const GrassChopCounter::GrassChopDetails details{grassColor, 0, 0,
                                                     silo.RollValue() / static_cast<float>(cuts)};
    // Moved before the first pause, so a second claim during the pour cannot take the same rolls
    // again, and rolls grown meanwhile count towards the next one.
    silo.lastClaimTime = Now();
    for (int i = 0; i < n; ++i) {
        if (!self) co_return;
        mower = PlayerController::Instance.Get();
        // Fetched anew for each roll, since a capacity upgrade during a pause can switch to
        // another silo model.
        engine::BoxCollider* box = siloBox.Get();
        if (!mower || !mower->ChopCounter()) break;
        engine::Vector3 point = box ? box->transform().Position() : transform().Position();
        if (box) {
            // Each axis is offset by up to half the box's size, so a width of 2 gives -1 to 1
            // around the centre. The point is built in local space and then transformed, so it
            // follows the silo's turn and scale.
            const engine::Vector3 size = box->Size();
            const engine::Vector3 local =
                box->Center() + engine::Vector3(size.x * (engine::Random::Value() - 0.5f),
                                                size.y * (engine::Random::Value() - 0.5f),
                                                size.z * (engine::Random::Value() - 0.5f));
            point = box->transform().TransformPoint(local);
        }
        if (GrassRoll* roll = mower->ChopCounter()->DropGrass(details, point))
            mower->TryCollectGrassRoll(roll, true, i == n - 1);
        if (FarmSilo::PausesAfter(i)) {
            co_await engine::Delay(pause);
        }
    }
    if (!self) co_return;
    if (engine::Animator* open = siloAnim.Get()) open->SetBool("IsOpen", false);
    DeviceClockText::StoreNow(FarmSilo::kClaimTimeKey);
}
