/*
 * Keeps the station's "something is affordable" cue in step with the wallet and handles the mower
 * driving in. ZoneStart subscribes to cash changes, ship movement and upgrade purchases, and each
 * of these events ends in Refresh, which compares the cash with the current prices and passes one
 * yes or no to CanUpgradeStatusChanged. TriggerContact is a separate path that hands the parking
 * place to the player's ship interaction.
 */
#include "game/world/upgrade_section.h"

#include "engine/core/game_object.h"
#include "engine/core/singleton.h"
#include "game/progression/currency_manager.h"
#include "game/progression/upgrade_information.h"
#include "game/world/player_controller.h"
#include "game/world/player_ship_interaction_control.h"

engine::RuntimeField<engine::Ref<UpgradeSection>> UpgradeSection::Instance;

UpgradeSection::UpgradeSection() {
    thisBuildingType = BuildingType::Upgrade;
    thisCameraState = CameraControl::CameraState::Upgrade;
}

UpgradeSection::~UpgradeSection() = default;

void UpgradeSection::Awake() {
    Instance = this;
}

// The callbacks capture this object, so the subscriptions are dropped first, before the base class
// and the singleton are torn down.
void UpgradeSection::OnDestroy() {
    cashSubscription.Reset();
    shipSubscription.Reset();
    upgradeSubscriptions.clear();
    ShipZone::OnDestroy();
    engine::ReleaseSingleton(Instance, this);
}

// A missing wallet counts as 0 cash, so callers need no check of their own.
float UpgradeSection::WalletCash() {
    CurrencyManager* wallet = CurrencyManager::Instance.Get();
    return wallet ? wallet->Cash : 0.f;
}

// Subscriptions to the wallet are made only if it exists by now; the first Refresh sets the cue
// without waiting for an event.
void UpgradeSection::ZoneStart() {
    OpenWithoutLocking();
    CanUpgradeStatusChanged(false);
    Refresh(WalletCash());
    if (CurrencyManager* wallet = CurrencyManager::Instance.Get())
        cashSubscription = wallet->CashChanged.Subscribe([this](float cash) { Refresh(cash); });
    shipSubscription = PlayerShipControl::OnMovementStatusChanged.Subscribe(
        [this](PlayerShipControl::CurrentMovementStatus status) { OnShipMoved(status); });
    for (const auto& upgrade : allUpgrades)
        if (upgrade)
            upgradeSubscriptions.push_back(
                upgrade->OnUpgraded.Subscribe([this](int level) { RefreshUpgrade(level); }));
}

// Cash equal to the price is enough: 50 cash covers a price of 50. Null entries are skipped, and
// an empty list turns the cue off.
void UpgradeSection::Refresh(float cash) {
    bool affordable = false;
    for (const auto& upgrade : allUpgrades)
        if (upgrade && cash >= upgrade->ReturnCurrentCost()) affordable = true;
    CanUpgradeStatusChanged(affordable);
}

// The arrows' object is switched as a whole, while the particle systems only have their emission
// switched.
void UpgradeSection::CanUpgradeStatusChanged(bool status) {
    effectShown = status;
    if (engine::GameObject* arrows = arrowsSystemParent.Get()) arrows->SetActive(status);
    for (auto& system : canLeaveSystem)
        if (engine::ParticleSystem* particles = system.Get()) particles->emission.enabled = status;
}

// The status itself does not matter; a movement change is just a moment to read the wallet again.
void UpgradeSection::OnShipMoved(PlayerShipControl::CurrentMovementStatus) {
    Refresh(WalletCash());
}

void UpgradeSection::RefreshUpgrade(int) {
    Refresh(WalletCash());
}

void UpgradeSection::SetExclamStatus(bool status) {
    if (engine::GameObject* mark = exclamationMark.Get()) mark->SetActive(status);
}

void UpgradeSection::TriggerContact(engine::Collider& other) {
    PlayerController* player = other.gameObject().GetComponentInParent<PlayerController>(true);
    // Contacts are ignored while the player is still being moved to the start, so that move cannot
    // open the panel.
    if (!player || player->IsMovingToStart) return;
    player->UpdateUpgradeWarningIndicator();
    engine::GameObject* parking = vehiclePositionTransform.Get();
    if (PlayerShipInteractionControl* ship = player->PlayerShipInteractionControl())
        ship->OnUpgradeSectionEntered(parking ? &parking->transform() : nullptr);
}
