/*
 * Update drives the zone: it advances the shared power-up, shows a change of its state, finds the
 * drone and, with the mower inside, either hands the load over or opens the popup. The triggers
 * record who is inside, and leaving re-arms the popup, whose answer comes back through Activate.
 * Apart from this, coroutines begun in Start paint the ground, enlarge the collider and set up the
 * upgrade button once the ad manager has answered. Blade upgrades and language changes refresh the
 * texts.
 */
#include "game/world/drone_target_zone_controller.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/progression/ad_manager.h"
#include "game/progression/upgrade_information.h"
#include "game/world/buildings_hud.h"
#include "game/world/drone_dropoff_controller.h"
#include "game/world/game_manager.h"
#include "game/world/grass_section_controller.h"
#include "game/world/in_game_hud.h"
#include "game/world/player_controller.h"

engine::RuntimeField<std::unique_ptr<PowerUp>> DroneTargetZoneController::dronePowerup;

namespace {

// Null while there is no mower; the callers then show zero power or make no subscription.
UpgradeInformation* BladeUpgrade() {
    PlayerController* mower = PlayerController::Instance.Get();
    return mower ? mower->BladeUpgrade() : nullptr;
}

}  // namespace

DroneTargetZoneController::~DroneTargetZoneController() = default;

void DroneTargetZoneController::EnsurePowerup() {
    if (dronePowerup) return;
    GameManager* game = GameManager::Instance.Get();
    // The details come from the level flow, which may not be there yet. The pointer then stays
    // empty, and a later call from StartZone, Activate or another zone tries again.
    std::shared_ptr<PowerupDetails> details = game ? game->DronePowerup() : nullptr;
    if (!details) return;
    dronePowerup = std::make_unique<PowerUp>(std::move(details));
}

void DroneTargetZoneController::Awake() {
    EnsurePowerup();
    if (totalPowerLocalization)
        totalPowerSubscription = totalPowerLocalization->StringChanged.Subscribe(
            [this](const std::string&) { OnLocalizationChanged(); });
    if (dropOffTextLocalization)
        dropOffSubscription = dropOffTextLocalization->StringChanged.Subscribe(
            [this](const std::string&) { OnLocalizationChanged(); });
    // Called once directly, so the labels get their text without waiting for a change of language.
    OnLocalizationChanged();
}

void DroneTargetZoneController::Start() {
    StartCoroutine(StartZone());
}

engine::Routine DroneTargetZoneController::StartZone() {
    if (engine::PaintHitter* hitter = hitNearby.Get()) {
        hitter->SetEnabled(true);
        hitter->HandleHit(hitter->transform().Position());
        hitter->EndStroke();
    }
    if (engine::PaintDecal* decal = paintDecal.Get()) {
        decal->SetEnabled(true);
        decal->Stamp();
    }
    // Only the two components go, after both have painted, so nothing of the zone marks the ground
    // again.
    if (engine::PaintHitter* hitter = hitNearby.Get()) engine::Destroy(hitter);
    if (engine::PaintDecal* decal = paintDecal.Get()) engine::Destroy(decal);
    // A coroutine of its own, so the collider grows even while this one waits below for the ad
    // manager.
    StartCoroutine(GrowCollider());
    if (UpgradeInformation* blade = BladeUpgrade())
        bladeSubscription = blade->OnUpgraded.Subscribe([this](int level) { OnBladeUpgraded(level); });
    UpdatePowerDisplay();
    while (!ADManager::Instance || !ADManager::Instance->HasReceivedCallback) co_await engine::NextFrame{};
    // The flag is read only once the ad manager has reported its callback; until then the button
    // keeps the state it was built with.
    if (engine::GameObject* button = upgradeButton.Get())
        BuildingsHud::Current().SetRVOnlyStatus(*button, ADManager::isDroneUpgradeRVOnly);
    EnsurePowerup();
}

engine::Routine DroneTargetZoneController::GrowCollider() {
    // Small and solid until the island has settled, so the mower standing near it at the spawn
    // is not taken for a visit.
    co_await engine::EndOfFrame{};
    co_await engine::EndOfFrame{};
    if (engine::BoxCollider* box = collider.Get()) {
        box->SetSize(finalColliderScale);
        box->SetIsTrigger(true);
    }
    // The layer changes last, when the box already has its full size and is a trigger.
    gameObject().SetLayer(kZoneLayer);
}

void DroneTargetZoneController::OnDestroy() {
    // The handlers capture this, so a subscription left in place could call into a destroyed zone.
    bladeSubscription.Reset();
    totalPowerSubscription.Reset();
    dropOffSubscription.Reset();
}

void DroneTargetZoneController::OnLocalizationChanged() {
    UpdatePowerDisplay();
    const std::string text = dropOffTextLocalization ? dropOffTextLocalization->GetLocalizedString() : "";
    for (auto& ref : dropOffText)
        if (engine::ui::Text* label = ref.Get()) label->SetText(text);
}

void DroneTargetZoneController::OnBladeUpgraded(int) {
    UpdatePowerDisplay();
}

void DroneTargetZoneController::UpdatePowerDisplay() {
    UpgradeInformation* blade = BladeUpgrade();
    // Shown in tenths and rounded down, while the requirement below is rounded up: a multiplier of
    // 0.25 at level 7 gives 17.5, shown as 17, and grass of health 1.72 needs 17.2, shown as 18.
    // The rounding thus does not make a weak blade look sufficient.
    const int current = blade ? static_cast<int>(std::floor(blade->relativePowerMultiplier *
                                                            static_cast<float>(blade->CurrentLevel()) * 10.f))
                              : 0;
    GrassSectionController* field = GrassSectionController::Instance.Get();
    const float strongest = field ? field->MaxChopSectionHealth() : 0.f;
    // Before the field has measured its grass (-1) nothing is required yet.
    const int required = strongest > 0.f ? static_cast<int>(std::ceil(strongest * 10.f)) : 0;
    UpdateTotalPowerDisplay(current, required);
}

void DroneTargetZoneController::UpdateTotalPowerDisplay(int currentPower, int requiredPower) {
    engine::ui::Text* text = cuttingPowerText.Get();
    if (!text) return;
    // Equal power is enough: 18 against 18 is green, 17 against 18 red.
    const std::string colour = currentPower < requiredPower ? "<color=red>" : "<color=green>";
    const std::string label = totalPowerLocalization ? totalPowerLocalization->GetLocalizedString() : "";
    text->SetText(label + " (" + colour + std::to_string(currentPower) + " </color>/" +
                  std::to_string(requiredPower) + ")");
}

void DroneTargetZoneController::SetMaterials(bool active) {
    const std::shared_ptr<engine::Material>& shown = active ? activeMaterial : deactiveMaterial;
    for (auto& ref : activationRenderers) {
        engine::MeshRenderer* renderer = ref.Get();
        if (!renderer) continue;
        std::vector<std::shared_ptr<engine::Material>> slots = renderer->sharedMaterials();
        // The first slot keeps what the renderer had; a shorter list is widened so that index 1
        // exists.
        if (slots.size() < 2) slots.resize(2);
        slots[1] = shown;
        renderer->SetSharedMaterials(std::move(slots));
    }
}

void DroneTargetZoneController::Activate() {
    EnsurePowerup();
    // Without details there is still no power-up, and accepting the popup has no effect.
    if (!dronePowerup) return;
    dronePowerup->Activate(ADManager::DroneActivationDuration);
    BuildingsHud::Current().ActivateDroneTimer(*dronePowerup, nullptr);
}

void DroneTargetZoneController::OnTriggerEnter(engine::Collider& other) {
    // One collider stands for the whole visit. The mower has several, and those that touch the
    // zone later are ignored.
    if (playerCollider || other.gameObject().Tag() != "Player") return;
    PlayerController* player = other.gameObject().GetComponentInParent<PlayerController>();
    playerInTrigger = engine::Ref<PlayerController>(player);
    // A tagged collider with no mower above it is not remembered, so the next one can still begin
    // the visit.
    if (player) playerCollider = engine::Ref<engine::Collider>(&other);
}

void DroneTargetZoneController::OnTriggerExit(engine::Collider& other) {
    // Only the collider that began the visit ends it; the others may come and go without closing
    // the popup.
    if (!playerCollider || playerCollider.Get() != &other) return;
    playerInTrigger.Reset();
    playerCollider.Reset();
    BuildingsHud::Current().TrySetDroneCanvasActivationStatus(false, nullptr);
    didShowPopup = false;
    if (engine::Animator* anim = upgradeAnim.Get()) anim->SetBool("Active", false);
}

void DroneTargetZoneController::Update() {
    if (dronePowerup) dronePowerup->Update();
    const bool active = IsActive();
    // The materials are swapped only when the state flips. The flag starts as false, so a zone
    // made while the power-up runs is corrected in its first update.
    if (active != localActivationStatus) {
        localActivationStatus = active;
        if (!active)
            if (engine::ui::Image* fill = fillImage.Get()) fill->SetFillAmount(0.f);
        SetMaterials(active);
    }
    if (active)
        if (engine::ui::Image* fill = fillImage.Get())
            fill->SetFillAmount(ADManager::DroneActivationDuration > 0.f
                                    ? dronePowerup->SecondsRemaining() / ADManager::DroneActivationDuration
                                    : 0.f);
    // Searched for each frame until found. Without a drone the zone returns here, so it offers no
    // popup and takes no rolls.
    if (!drone) {
        drone = engine::Ref<DroneDropoffController>(
            gameObject().GetComponentInChildren<DroneDropoffController>());
        return;
    }
    PlayerController* player = playerInTrigger.Get();
    if (!player) return;
    DroneDropoffController& carrier = *drone;
    if (active) {
        if (engine::Animator* anim = upgradeAnim.Get()) anim->SetBool("Active", true);
        // With no rolls or no slots, no last roll would be placed to start the flight, and
        // IsMoving would stay set with nothing to clear it.
        if (!carrier.IsMoving && player->CurrentCount() > 0 && !carrier.grassRollCollectedPosition.empty()) {
            player->EmptyContainer(carrier);
            carrier.IsMoving = true;
        }
    } else if (!carrier.IsMoving && !InGameHud::Current().HasOverlay() && !didShowPopup) {
        // The callback may run after the zone is gone, so it holds a handle and looks the zone up
        // again instead of capturing this.
        engine::Ref<DroneTargetZoneController> self(this);
        BuildingsHud::Current().TrySetDroneCanvasActivationStatus(true, [self] {
            if (DroneTargetZoneController* zone = self.Get()) zone->Activate();
        });
        // Stays set until the mower leaves, so a popup the player closes does not reopen in the
        // next frame.
        didShowPopup = true;
    }
}
