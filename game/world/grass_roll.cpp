/*
 * Carries a roll from its throw to its sale. Awake records the authored scale and delay and throws
 * it, FixedUpdate slows and freezes it, Update offers it to the mower held in playerTarget, and
 * DoCollect moves it to a slot. Deposit later sets thisPercent, which the cash-out reads to tell
 * how far the sale has come, and then hands the roll to its drop-off. Waiting steps hold a Ref to
 * the roll, since it can be destroyed before they resume.
 */
#include "game/world/grass_roll.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <typeinfo>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/tween/tweens.h"
#include "game/progression/audio_manager.h"
#include "game/progression/currency_manager.h"
#include "game/world/animal_grass_dropoff.h"
#include "game/world/drone_dropoff_controller.h"
#include "game/world/grass_dropoff.h"
#include "game/world/in_game_hud.h"
#include "game/world/player_controller.h"
#include "game/world/shredder_dropoff.h"
#include "game/world/top_bar_hud.h"
#include "game/world/world_layers.h"
#include "game/world/world_map_screen.h"

engine::RuntimeField<int> GrassRoll::NumGrassOnGround = 0;

namespace {

constexpr float kGroundProbeHeight = 5.f;
constexpr float kHorizontalDamping = 0.5f;
constexpr float kShredJumpPower = 20.f;
constexpr float kShredJumpSeconds = 0.5f;
constexpr float kPercentTolerance = 1e-4f;

// False for null too, so a true result is what makes the static_cast that follows it valid.
template <typename T>
bool IsExactly(const GrassDropoff* dropoff) {
    return dropoff && dropoff->IsExactType<T>();
}

// The percent is index over total: in a sale of 4, roll 3 gives 0.75 and roll 4 gives 1.
bool IsLastOfSale(float percent) {
    return std::abs(percent - 1.f) <= kPercentTolerance;
}

}  // namespace

GrassRoll::~GrassRoll() = default;

void GrassRoll::Awake() {
    if (!rigidbody) rigidbody = gameObject().GetComponent<engine::Rigidbody>();
    if (!rend) rend = gameObject().GetComponentInChildren<engine::Renderer>(true);
    // Scale and delay must be stored before OnObjectSpawn, which resets the roll from them.
    // Drawing from the stored delay also keeps repeated spawns from shortening it further each
    // time.
    startingScale = transform().LocalScale();
    startingPickupDelay = pickupDelay;
    OnObjectSpawn();
}

void GrassRoll::Start() {
    OnStartStep();
}

void GrassRoll::SubscribeToShip() {
    shipSubscription = PlayerShipControl::OnMovementStatusChanged.Subscribe(
        [this](PlayerShipControl::CurrentMovementStatus status) { OnShipChanged(status); });
}

void GrassRoll::OnObjectSpawn() {
    ++NumGrassOnGround;
    thisPercent = 0.f;
    dropoff.Reset();
    OverrideScreenPosition.reset();
    HasCollected = false;
    ForceShowCashPayout = false;
    playerTarget.Reset();
    // Detached before the scale is set, so that startingScale applies without a parent's scale on
    // top.
    transform().SetParent(nullptr, true);
    transform().SetLocalScale(startingScale);
    pickupDelay = startingPickupDelay * engine::Random::Range(0.5f, 1.f);
    checkTimer = 0.f;
    SpawnCash = true;

    if (engine::Rigidbody* body = rigidbody.Get()) {
        const engine::Vector3 direction = engine::Random::InsideUnitSphere();
        // The upward part is the full 75 when enabled, while x and z each fall somewhere between
        // -75 and 75.
        body->AddForce({direction.x * kThrowSpeed, addUpForce ? kThrowSpeed : 0.f, direction.z * kThrowSpeed},
                       engine::ForceMode::VelocityChange);
        body->AddTorque(engine::Random::InsideUnitSphere() * kThrowSpin, engine::ForceMode::VelocityChange);
    }
    SubscribeToShip();

    MeasureGround();
}

// Without a hit yPositionMin keeps its value, which at first is the lowest float, so such a roll
// falls on until Update removes it. The probe starts 5 above the roll, so a roll slightly sunk
// into the ground still finds the surface.
void GrassRoll::MeasureGround() {
    engine::RaycastHit hit;
    const engine::Vector3 from = transform().Position() + engine::Vec3::up * kGroundProbeHeight;
    if (!engine::Physics::Raycast(
            from, engine::Vec3::down, hit, engine::kInfinity,
            engine::LayerMask::GetMask({WorldLayers::Ground, WorldLayers::SecondGround}),
            engine::QueryTriggerInteraction::Ignore))
        return;
    float halfExtent = 0.f;
    if (const engine::Renderer* r = rend.Get()) {
        const engine::Vector3 extents = r->bounds().extents;
        halfExtent = std::max({extents.x, extents.y, extents.z});
    }
    // Ground at 2 with half sizes 1, 0.5 and 1.5 gives 3.5. Taking the largest leaves room for the
    // roll however it is turned.
    yPositionMin = hit.point.y + halfExtent;
}

void GrassRoll::Update() {
    if (pickupDelay > 0.f) {
        pickupDelay -= engine::Time::DeltaTime();
        return;
    }
    checkTimer += engine::Time::DeltaTime();
    if (checkTimer < kCheckInterval) return;
    // Reset to zero instead of reduced by the interval, so a frame of 0.5 s makes one offer, not
    // two.
    checkTimer = 0.f;
    if (!HasCollected && playerTarget) {
        playerTarget->TryCollectGrassRoll(this, false, true);
    } else if (transform().Position().y < kLostHeight) {
        Cleanup();
    }
}

void GrassRoll::FixedUpdate() {
    engine::Rigidbody* body = rigidbody.Get();
    // Covers the frozen roll, and the collected one, whose body reference DestroyRB has emptied.
    if (!body || body->IsKinematic()) return;
    const engine::Vector3 velocity = body->Velocity();
    // Takes away half of the horizontal velocity at each physics step, 75 to 37.5 to 18.75, and
    // leaves the fall alone.
    body->AddForce({-kHorizontalDamping * velocity.x, 0.f, -kHorizontalDamping * velocity.z},
                   engine::ForceMode::VelocityChange);
    if (transform().Position().y < yPositionMin) body->SetIsKinematic(true);
}

void GrassRoll::OnTriggerEnter(engine::Collider& other) {
    if (HasCollected || !other.CompareTag("Player")) return;
    PlayerController* mower = other.gameObject().GetComponentInParent<PlayerController>();
    // Falls back to the mower in play when the collider has no controller above it. If that is
    // empty too, Update makes no offers.
    playerTarget = mower ? mower : PlayerController::Instance.Get();
}

void GrassRoll::OnTriggerExit(engine::Collider& other) {
    if (HasCollected || !other.CompareTag("Player")) return;
    playerTarget.Reset();
}

void GrassRoll::OnDisable() {
    // Disabling a roll ends it, so one that is switched off cannot be kept for later use.
    Cleanup();
}

void GrassRoll::OnDestroy() {
    UnsubscribeFromShip();
}

void GrassRoll::OnShipChanged(PlayerShipControl::CurrentMovementStatus status) {
    // Collected rolls ride along with the mower and must outlast the ship's departure.
    if (status != PlayerShipControl::CurrentMovementStatus::Idle && !HasCollected)
        engine::Destroy(&gameObject());
}

void GrassRoll::Cleanup() {
    UnsubscribeFromShip();
    engine::Destroy(&gameObject());
}

void GrassRoll::DestroyRB() {
    if (hasDestroyedRB) return;
    hasDestroyedRB = true;
    if (engine::Rigidbody* body = rigidbody.Get()) engine::Destroy(body);
    rigidbody.Reset();
    for (engine::Collider* collider : gameObject().GetComponentsInChildren<engine::Collider>(true))
        engine::Destroy(collider);
}

void GrassRoll::DoCollect(const GrassRollTarget& target, bool deactivateOnGather) {
    // Unsubscribing comes first, so a ship change cannot destroy a roll on its way to the trailer.
    // The physics goes next, because a live body would work against the tweens.
    UnsubscribeFromShip();
    DestroyRB();
    PlaceInContainter(target, deactivateOnGather);
    --NumGrassOnGround;
}

// The target is taken by value because the coroutine may outlive the caller's copy. A refusal or a
// vanished slot leaves parent and HasCollected untouched.
engine::Task<> GrassRoll::PlaceInContainter(GrassRollTarget target, bool deactivateOnGather) {
    engine::GameObject* slot = target.slot.Get();
    if (!target.accepted || !slot) co_return;
    engine::Ref<GrassRoll> self(this);
    transform().SetParent(&slot->transform(), true);
    gameObject().SetActive(true);
    HasCollected = true;
    engine::TweenSequence sequence = engine::Tweens::Sequence();
    if (deactivateOnGather) {
        sequence.Append(
            engine::Tweens::LocalMove(transform(), engine::Vec3::zero, 0.25f).SetEase(engine::Ease::InExpo));
    } else {
        // Overshoots by half a unit and then settles: a yOffset of 2 goes to 2.5 in 0.5 s while
        // turning and scaling, then back to 2 over 1 s.
        sequence
            .Append(engine::Tweens::LocalMove(transform(), engine::Vec3::left * (target.yOffset + 0.5f), 0.5f)
                        .SetEase(engine::Ease::OutExpo))
            .Join(engine::Tweens::LocalRotateQuaternion(transform(), engine::Quat::identity, 0.5f))
            .Join(engine::Tweens::Scale(transform(), engine::Vec3::one, 0.5f).SetEase(engine::Ease::Linear))
            .SetEase(engine::Ease::InOutCubic);
        sequence.Append(engine::Tweens::LocalMove(transform(), engine::Vec3::left * target.yOffset, 1.f)
                            .SetEase(engine::Ease::InExpo));
    }
    tweeningSequence = sequence;
    co_await sequence;
}

engine::Task<> GrassRoll::Deposit(GrassDropoff* to, int index, int total, bool pay) {
    engine::Ref<GrassRoll> self(this);
    gameObject().SetActive(true);
    // Finishes a collect motion still running, so that it does not pull on the roll during the new
    // one.
    if (tweeningSequence.IsActive()) tweeningSequence.Complete();
    SpawnCash = pay;
    const int count = std::max(total, 1);
    // Staggers the sale and caps it at about one second: roll 4 of 10 waits 0.1 s, and roll 100 of
    // 100 waits 1 s because the step shrinks to 0.01.
    const float delay = std::min(0.025f, 1.f / static_cast<float>(count)) * static_cast<float>(index);
    thisPercent = static_cast<float>(index) / static_cast<float>(count);
    dropoff = to;
    // Still inactive after SetActive means that a parent is off, so the roll is settled at once,
    // without waiting or motion.
    if (!gameObject().ActiveInHierarchy()) {
        OnDepositCompleted();
        co_return;
    }
    const int delayMilliseconds = static_cast<int>(std::lround(delay * 1000.f));
    if (IsExactly<DroneDropoffController>(to)) {
        engine::Ref<DroneDropoffController> drone(static_cast<DroneDropoffController*>(to));
        co_await engine::Delay(delayMilliseconds);
        // Roll or drone may be gone after the wait.
        if (!self || !drone) co_return;
        const GrassRollTarget target = drone->TryCollectGrassRoll(*this);
        // Paid before the flight, so the cash does not depend on the motion finishing.
        TryCashOut(true);
        co_await PlaceInContainter(target, false);
        if (self && drone && IsLastOfSale(thisPercent)) drone->OnLastRollCollected();
    } else if (IsExactly<AnimalGrassDropoff>(to)) {
        engine::Ref<AnimalGrassDropoff> animals(static_cast<AnimalGrassDropoff*>(to));
        co_await engine::Delay(delayMilliseconds);
        if (!self || !animals) co_return;
        // Overrides the caller's pay flag.
        SpawnCash = false;
        PlaceInContainter(animals->TryCollectGrassRoll(*this), false);
    } else if (IsExactly<ShredderDropoff>(to)) {
        engine::Ref<ShredderDropoff> shredder(static_cast<ShredderDropoff*>(to));
        co_await engine::Delay(delayMilliseconds);
        if (!self || !shredder) co_return;
        UnParent(*shredder);
    }
}

void GrassRoll::UnParent(ShredderDropoff& shredder) {
    engine::GameObject* target = shredder.TargetTransform();
    if (!target) {
        // Nowhere to jump to: the roll is sold where it stands.
        OnDepositCompleted();
        return;
    }
    // Sharing the target's parent makes the target's local position a valid end point for the
    // local jump.
    transform().SetParent(target->transform().Parent(), true);
    gameObject().SetActive(true);
    const engine::Quaternion turn =
        engine::Quat::AngleAxis(180.f, engine::Random::OnUnitSphere()) * transform().LocalRotation();
    engine::Ref<GrassRoll> self(this);
    engine::TweenSequence sequence = engine::Tweens::Sequence();
    sequence
        .Append(engine::Tweens::LocalJump(transform(), target->transform().LocalPosition(), kShredJumpPower,
                                          1, kShredJumpSeconds))
        .Join(engine::Tweens::LocalRotateQuaternion(transform(), turn, kShredJumpSeconds))
        .OnComplete([self] {
            // Goes through the Ref because the roll may be destroyed while it is in the air.
            if (GrassRoll* roll = self.Get()) roll->OnDepositCompleted();
        });
    tweeningSequence = sequence;
}

void GrassRoll::OnDepositCompleted() {
    // With the map open the cash is still credited, but neither its text nor the HUD's final step
    // appears.
    const bool mapOpen = WorldMapScreen::Current().IsMapActive();
    TryCashOut(!mapOpen);
    if (!mapOpen && IsLastOfSale(thisPercent)) InGameHud::Current().GrassRollDepositFinal();
    if (IsExactly<ShredderDropoff>(dropoff.Get()))
        static_cast<ShredderDropoff*>(dropoff.Get())->DoShreed(color);
    Cleanup();
}

void GrassRoll::TryCashOut(bool showText) {
    // An unpaid roll is not reported to the top bar either.
    if (!SpawnCash) return;
    bool payNow = true;
    float amount = RollValue;
    // The bar's answer replaces both defaults: whether to pay at this roll, and the lump to pay.
    if (auto batched = TopBarHud::Current().OnDepositedGrassRoll(thisPercent, RollValue))
        std::tie(payNow, amount) = *batched;
    // Without a top bar to batch the sale, each roll pays its own value: no sale is ever lost.
    if (!payNow && !ForceShowCashPayout) return;
    engine::Vector3 position;
    if (OverrideScreenPosition) {
        position = *OverrideScreenPosition;
    } else {
        // Scatters the texts around the screen's centre: at 1920 wide, x falls within 100 of 960.
        position = {static_cast<float>(engine::Screen::Width() / 2 + engine::Random::Range(-100, 100)),
                    static_cast<float>(engine::Screen::Height() / 2 + engine::Random::Range(-100, 100)), 0.f};
    }
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->AddSoundToQueue("CashOut");
    if (ForceShowCashPayout) amount = RollValue;
    float credited = 0.f;
    if (CurrencyManager* wallet = CurrencyManager::Instance.Get())
        // Stored at once: the top bar and analytics show it now, so a kill must not lose it.
        credited = wallet->IncrementCash(amount, true, "Sell");
    // Tested after the payment, so hiding the text never withholds cash. The text shows what the
    // wallet reports as credited, or 0 without a wallet.
    if (!showText) return;
    TopBarHud::Current().SpawnCashText(position, credited);
}

void GrassRoll::Colorize(const engine::Color& newColor, bool emissive) {
    // Stored even without a renderer, since the shredder is given this colour later.
    color = newColor;
    engine::Renderer* renderer = rend.Get();
    if (!renderer) return;
    engine::MaterialPropertyBlock block;
    // The current block is read first, so that other properties set on this renderer survive. A
    // property block also leaves the material shared with other rolls unchanged.
    renderer->GetPropertyBlock(block);
    block.SetColor("_BaseColor", newColor);
    block.SetColor("_EmissionColor", emissive ? newColor : engine::Colors::black);
    renderer->SetPropertyBlock(block);
}

void GrassRoll::SetToPremium() {
    engine::Renderer* renderer = rend.Get();
    if (!renderer) return;
    std::vector<std::shared_ptr<engine::Material>> slots = renderer->sharedMaterials();
    // Guarantees both slots before they are written. A premium material that is not set leaves its
    // slot as it was.
    if (slots.size() < 2) slots.resize(2);
    if (premiumMaterialOutside) slots[0] = premiumMaterialOutside;
    if (premiumMaterialInside) slots[1] = premiumMaterialInside;
    renderer->SetSharedMaterials(std::move(slots));
}
