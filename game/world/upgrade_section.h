#pragma once
// The upgrade station on the ship: its zone opens the upgrade panel, and floating arrows and
// particles show while the wallet covers the price of any upgrade it sells (a capped one is
// priced at its table's last entry, so it still counts). It is open from the start: it never
// runs the buildings' locking by level, and enters without asking whether it is open.
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"
#include "engine/render/particle_system.h"
#include "game/world/player_ship_control.h"
#include "game/world/ship_zone.h"

class UpgradeInformation;

class UpgradeSection : public ShipZone {
public:
    static engine::RuntimeField<engine::Ref<UpgradeSection>> Instance;

    // Authored.
    std::vector<std::shared_ptr<UpgradeInformation>> allUpgrades;
    engine::Ref<engine::GameObject> arrowsSystemParent;
    std::vector<engine::Ref<engine::ParticleSystem>> canLeaveSystem;
    engine::Ref<engine::GameObject> vehiclePositionTransform;  // where the mower parks
    engine::Ref<engine::GameObject> exclamationMark;

    UpgradeSection();
    ~UpgradeSection() override;
    void Awake() override;
    void OnDestroy() override;

    void Refresh(float cash);
    void CanUpgradeStatusChanged(bool status);
    void OnShipMoved(PlayerShipControl::CurrentMovementStatus status);
    void RefreshUpgrade(int level);
    // The blade-too-weak warning's mark over the station.
    void SetExclamStatus(bool status);
    bool EffectShown() const { return effectShown; }

protected:
    void ZoneStart() override;
    void TriggerContact(engine::Collider& other) override;

private:
    static float WalletCash();

    bool effectShown = false;
    engine::Subscription cashSubscription;
    engine::Subscription shipSubscription;
    std::vector<engine::Subscription> upgradeSubscriptions;
};
