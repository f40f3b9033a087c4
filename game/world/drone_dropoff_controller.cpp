/*
 * A list of held rolls is filled one by one and emptied by a round trip to the shredder.
 * TryCollectGrassRoll fills it, then OnLastRollCollected awaits the outbound leg, the hand-in and
 * the way back, and clears IsMoving at the end. After each wait it checks that the drone still
 * exists and is not gone, since OnShipMoved or destruction can end the trip in between. Upgrade
 * events keep the capacity and the leg time current.
 */
#include "game/world/drone_dropoff_controller.h"

#include <algorithm>
#include <limits>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/tween/tweens.h"
#include "game/progression/upgrade_information.h"
#include "game/world/shredder_dropoff.h"

DroneDropoffController::~DroneDropoffController() = default;

void DroneDropoffController::Start() {
    // The height at start is the centre of the hover, and the flight targets use it too.
    startYPosition = transform().Position().y;
    if (UpgradeInformation* capacity = capacityUpgrade.get()) {
        capacitySubscription =
            capacity->OnUpgraded.Subscribe([this](int level) { OnCapactiyUpgraded(level); });
        // The current level is applied here as well, so the capacity does not wait for the next
        // upgrade event.
        OnCapactiyUpgraded(capacity->CurrentLevel());
    }
    if (UpgradeInformation* speed = movementSpeedUpgrade.get()) {
        speedSubscription =
            speed->OnUpgraded.Subscribe([this](int level) { OnMovementSpeedUpgraded(level); });
        OnMovementSpeedUpgraded(speed->CurrentLevel());
    }
    shipSubscription = PlayerShipControl::OnMovementStatusChanged.Subscribe(
        [this](PlayerShipControl::CurrentMovementStatus status) { OnShipMoved(status); });
}

void DroneDropoffController::Update() {
    engine::Vector3 at = transform().Position();
    // Computed from the start height, not added to the present one, so the swing stays within 10
    // above and below and cannot drift. x and z are kept, which leaves a flight's horizontal
    // motion alone.
    at.y = startYPosition + kHoverAmplitude * static_cast<float>(std::sin(engine::Time::GameTime()));
    transform().SetPosition(at);
}

void DroneDropoffController::OnDestroy() {
    capacitySubscription.Reset();
    speedSubscription.Reset();
    shipSubscription.Reset();
    isGone = true;
}

void DroneDropoffController::OnCapactiyUpgraded(int level) {
    // Summed in 64 bits and capped at the largest int, so a high level cannot wrap to a negative
    // capacity. A base of 10 with 5 per level gives 10 + 3 * 5 = 25 at level 3.
    if (UpgradeInformation* capacity = capacityUpgrade.get())
        maxDropoff = static_cast<int>(std::min<long long>(
            static_cast<long long>(capacity->displayValueBase) +
                static_cast<long long>(level) * static_cast<long long>(capacity->displayValuePerLevel),
            std::numeric_limits<int>::max()));
}

void DroneDropoffController::OnMovementSpeedUpgraded(int level) {
    // Linear in the level: with a top level of 7, level 3 gives 8 - 7 * 3 / 7 = 5 s.
    const int top = movementSpeedUpgrade ? movementSpeedUpgrade->MaxLevel() : 0;
    // An upgrade without levels leaves the drone at its slowest rather than dividing by zero.
    movementSpeed =
        top > 0 ? kSlowestLeg - kLegSpan * static_cast<float>(level) / static_cast<float>(top) : kSlowestLeg;
}

void DroneDropoffController::OnShipMoved(PlayerShipControl::CurrentMovementStatus status) {
    if (status != PlayerShipControl::CurrentMovementStatus::Leaving || !IsMoving) return;
    // Gone first: completing the leg resumes the flight, which must then end.
    isGone = true;
    travelToShredderSequence.Complete();
    // The rolls were paid when loaded; they leave with the drone.
    for (auto& ref : allHeldGrassRolls)
        if (GrassRoll* roll = ref.Get()) {
            // Unparented before the drone is destroyed, since a roll still under it would be
            // destroyed along with it; it remains as an inactive object.
            roll->transform().SetParent(nullptr, true);
            roll->gameObject().SetActive(false);
        }
    engine::Destroy(&gameObject());
}

GrassRollTarget DroneDropoffController::TryCollectGrassRoll(GrassRoll& roll) {
    // A drone without slots has nowhere to put a roll: it stays on the mower.
    if (currentCount >= maxDropoff || grassRollCollectedPosition.empty()) return {};
    allHeldGrassRolls.emplace_back(&roll);
    ++currentCount;
    // The new roll's index gives the slot by remainder and the layer by division: with 4 slots the
    // tenth roll has k = 9, so slot 1 and layer 2, raised by 2 * 1.87 = 3.74.
    const size_t k = allHeldGrassRolls.size() - 1;
    const size_t slots = grassRollCollectedPosition.size();
    return {true, grassRollCollectedPosition[k % slots], grassRollOffsetY * static_cast<float>(k / slots)};
}

engine::Task<> DroneDropoffController::OnLastRollCollected() {
    // The coroutine can outlive the component, so this handle is tested after each wait before a
    // member is touched.
    engine::Ref<DroneDropoffController> self(this);
    engine::Ref<ShredderDropoff> shredder(engine::FindObjectOfType<ShredderDropoff>());
    if (!shredder) {
        // No shredder on this island: the drone keeps its rolls and stays.
        IsMoving = false;
        co_return;
    }
    engine::Vector3 home = transform().Position();
    home.y = startYPosition;
    const engine::Quaternion homeRotation = transform().Rotation();
    const engine::Vector3 shredderAt = shredder->transform().Position();
    // The target takes the start height, not the shredder's, so the nose does not dip toward the
    // building; only the hover's offset at take-off tilts the heading.
    const engine::Vector3 lookAt{shredderAt.x, startYPosition, shredderAt.z};

    const engine::Vector3 outward = lookAt - transform().Position();
    // Multiplied on the right, the pitch turns about the drone's own axis after it has taken its
    // heading.
    const engine::Quaternion facing =
        engine::Quat::LookRotation(outward) * engine::Quat::AngleAxis(kPitchDegrees, engine::Vec3::right);
    travelToShredderSequence = engine::Tweens::Sequence();
    travelToShredderSequence
        .Append(engine::Tweens::Move(transform(),
                                     {shredderAt.x + kShredderOffsetX, startYPosition, shredderAt.z},
                                     movementSpeed)
                    .SetEase(engine::Ease::Linear))
        .Join(engine::Tweens::RotateQuaternion(transform(), facing, kTurnSeconds)
                  .SetEase(engine::Ease::Linear));
    co_await travelToShredderSequence;
    if (!self || isGone) co_return;

    engine::Tween level = engine::Tweens::RotateQuaternion(transform(), engine::Quat::identity, kTurnSeconds)
                              .SetEase(engine::Ease::InOutElastic);
    co_await level;
    if (!self || isGone) co_return;

    // If the shredder vanished during the flight, the drone flies home with its load still held.
    if (shredder) co_await DropOffAtShredder(*shredder);
    if (!self || isGone) co_return;

    // Back home tail first.
    const engine::Vector3 back = transform().Position() - home;
    // The direction runs from home to the drone, so the nose keeps pointing away from home, and
    // the opposite axis reverses the pitch.
    const engine::Quaternion tailFirst =
        engine::Quat::LookRotation(back) * engine::Quat::AngleAxis(kPitchDegrees, engine::Vec3::left);
    travelToShredderSequence = engine::Tweens::Sequence();
    travelToShredderSequence
        .Append(engine::Tweens::Move(transform(), home, movementSpeed).SetEase(engine::Ease::Linear))
        .Join(engine::Tweens::RotateQuaternion(transform(), tailFirst, kTurnSeconds)
                  .SetEase(engine::Ease::Linear))
        .Append(engine::Tweens::RotateQuaternion(transform(), homeRotation, kTurnSeconds)
                    .SetEase(engine::Ease::Linear));
    co_await travelToShredderSequence;
    if (!self || isGone) co_return;
    // From here on the zone may hand over another load, as it tests this flag first.
    IsMoving = false;
}

engine::Task<> DroneDropoffController::DropOffAtShredder(ShredderDropoff& shredder) {
    engine::Ref<DroneDropoffController> self(this);
    const int n = static_cast<int>(allHeldGrassRolls.size());
    // The newest rolls go first: with 12 held and a limit of 5, last is 7 and i runs from 11 down
    // to 7. A limit above the load gives 0, not a negative index.
    const int last = std::max(0, n - shredder.MaxDropoff());
    std::vector<engine::Task<>> deposits;
    int index = 1;
    // The index counts on past a roll that no longer exists, so the others keep their place in the
    // order.
    for (int i = n - 1; i >= last; --i, ++index)
        if (GrassRoll* roll = allHeldGrassRolls[static_cast<size_t>(i)].Get())
            deposits.push_back(roll->Deposit(&shredder, index, n, false));
    co_await engine::WhenAll(std::move(deposits));
    if (!self) co_return;
    // Cleared together with the counter, and only after the deposits have ended, so the slots stay
    // taken while rolls are on their way.
    allHeldGrassRolls.clear();
    currentCount = 0;
}
