/*
 * Flies a payout icon to its counter and pays its value into the wallet on landing. Launch sets a
 * random burst and picks the target; Update spends the burst first, then homes in and calls
 * RemoveThis on arrival. The burst vector and the target together hold the flight's state: with
 * the first near zero and the second empty, the icon stays still.
 */
#include "game/screens/coin.h"

#include <cmath>

#include "engine/core/application.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "game/progression/audio_manager.h"
#include "game/progression/currency_manager.h"
#include "game/progression/haptic_manager.h"
#include "game/screens/constant_canvas.h"
#include "game/screens/ui_canvas_manager.h"

namespace {

// Scaled by width in Launch, so a 720-pixel-wide screen gets 3000.
constexpr float kBurstSpeedAt1080 = 4500.f;  // screen units per second on a 1080-pixel-wide screen
constexpr float kBurstEndLength = 0.5f;
constexpr float kBurstDamping = 8.f;
constexpr float kHomingAcceleration = 4.f;
constexpr float kHomingTopSpeedInScreenHeights = 6.f;

// Asks the screen manager first and searches the icon's own parents only when that gives no top
// bar.
ConstantCanvas* TopBarOf(const Coin& coin) {
    if (UICanvasManager* screens = UICanvasManager::Instance())
        if (ConstantCanvas* topBar = screens->ConstantCanvas()) return topBar;
    return coin.gameObject().GetComponentInParent<ConstantCanvas>(true);
}

}  // namespace

engine::Vector3 ScreenPositionOf(engine::GameObject& object) {
    // Reading the rectangle lays it out, so the transform agrees with the anchors.
    if (auto* rect = object.GetComponent<engine::ui::RectTransform>()) {
        const engine::Vector2 pivot = rect->GetWorldPivot();
        return {pivot.x, pivot.y, object.transform().Position().z};
    }
    return object.transform().Position();
}

Coin::~Coin() = default;

void Coin::Start() {
    OnObjectSpawn();
}

void Coin::OnObjectSpawn() {
    transform().SetLocalScale(startingScale);
    // A launched icon keeps its speed, so a Start that runs after Launch does not replace the
    // launch's zero with the faster default.
    if (!isLaunched) speed = 2.f * static_cast<float>(engine::Screen::Height());
}

void Coin::Launch(bool gem) {
    speed = 0.f;
    isLaunched = true;
    const engine::Vector3 direction = engine::Random::InsideUnitSphere();
    const float burst = kBurstSpeedAt1080 * (static_cast<float>(engine::Screen::Width()) / 1080.f);
    additionalMovementVector = {direction.x * burst, direction.y * burst, 0.f};
    isGem = gem;
    if (engine::ui::Image* image = coinImage.Get()) image->SetSprite(isGem ? gemSprite : coinSprite);
    // A target set beforehand is kept, so a reused icon needs its old one cleared before it can
    // head for the other currency's counter.
    if (!TargetTransform) {
        if (ConstantCanvas* topBar = TopBarOf(*this))
            TargetTransform = engine::Ref<engine::GameObject>(isGem ? topBar->GemTargetTransform()
                                                                    : topBar->CoinTargetTransform());
    }
}

void Coin::Update() {
    const float dt = engine::Time::DeltaTime();
    engine::Transform& t = transform();
    if (engine::Magnitude(additionalMovementVector) >= kBurstEndLength) {
        t.SetPosition(t.Position() + additionalMovementVector * dt);
        // At 60 frames per second each frame keeps about 87% of the burst. The clamp makes a frame
        // of 0.125 seconds or longer end the burst outright instead of reversing it.
        additionalMovementVector *= 1.f - engine::Mathf::Clamp01(kBurstDamping * dt);
        return;
    }
    engine::GameObject* target = TargetTransform.Get();
    if (!target) return;
    const float topSpeed = kHomingTopSpeedInScreenHeights * static_cast<float>(engine::Screen::Height());
    // Closes a part of the gap to top speed each frame. On a screen 1920 high the top is 11520, so
    // a launched icon's first homing frame of 1/60 second reaches 768.
    speed = engine::Mathf::Lerp(speed, topSpeed, kHomingAcceleration * dt);
    const engine::Vector3 goal = ScreenPositionOf(*target);
    // MoveTowards stops at the goal instead of passing it, so even a fast icon ends within the
    // small arrival distance. The goal is read anew each frame, which lets the icon follow a
    // counter that moves.
    const engine::Vector3 next = engine::MoveTowards(t.Position(), goal, speed * dt);
    t.SetPosition(next);
    if (engine::Distance(next, goal) < kArrivalDistance) {
        if (AudioManager* audio = AudioManager::Instance.Get()) audio->AddSoundToQueue("CashOut");
        HapticManager::PlayHaptic(HapticManager::Preset::SoftImpact);
        RemoveThis();
    }
}

void Coin::RemoveThis() {
    // Landed: a pooled icon shown again must be launched anew before it flies or credits.
    TargetTransform.Reset();
    additionalMovementVector = engine::Vec3::zero;
    if (CurrencyManager* wallet = CurrencyManager::Instance.Get()) {
        if (isGem)
            wallet->IncrementGem(Value, AnalyticsString);
        else
            wallet->IncrementCash(Value, true, AnalyticsString);
    }
    if (deactivateOnDestroy)
        gameObject().SetActive(false);
    else
        engine::Destroy(&gameObject());
}

void Coin::OnDestroy() {
    // Keeps the event to a single call. Hiding a pooled icon does not come through here.
    if (claimed) return;
    claimed = true;
    OnCoinDestroyed.Invoke(*this);
}

// A total of 10 over 4 icons has a share of 2.5: each carries 2 and the remainder is 2, so the
// last icon brings 4. When the total is smaller than the count, as with 1 over 3, each is 0 and
// the remainder holds it all.
void Coin::CalculateCoinSpawnInformation(float totalMoneyToGive, int requestedNumberOfCoins,
                                         float& valueOfEachCoin, float& valueOfRemainderCoin) {
    if (requestedNumberOfCoins <= 0) {
        valueOfEachCoin = valueOfRemainderCoin = 0.f;
        return;
    }
    const float n = static_cast<float>(requestedNumberOfCoins);
    const float share = totalMoneyToGive / n;
    valueOfEachCoin = std::floor(share);
    valueOfRemainderCoin = std::nearbyint((share - valueOfEachCoin) * n);
}
