#pragma once
// A flying coin or gem icon (pool "CashObject"): it carries one share of a payout from where it
// was earned to the top bar's counter and credits the wallet on arrival. The flight has two
// phases: a launch burst in a random direction that dies away, then homing on the counter at a
// speed that rises toward six screen heights per second. Positions are screen pixels (the icon
// lives under the top bar's canvas).
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"

class Coin : public engine::Component {
public:
    static constexpr const char* kPoolTag = "CashObject";
    static constexpr float kArrivalDistance = 0.05f;

    // None until launched; a target that is destroyed leaves the icon where it is, uncredited.
    engine::Ref<engine::GameObject> TargetTransform;
    std::string AnalyticsString;
    float Value = 0.f;

    // Authored.
    bool deactivateOnDestroy = false;  // pooled icons hide on arrival instead
    engine::Vector3 startingScale{1.f};
    std::string gemSprite, coinSprite;
    engine::Ref<engine::ui::Image> coinImage;

    // Raised once, when the icon's object is destroyed.
    engine::Event<Coin&> OnCoinDestroyed;

    ~Coin() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Starts the flight toward the top bar's gem or coin target (unless a target is set).
    void Launch(bool isGem);
    // Restores the authored scale; an icon that was not launched gets its homing speed.
    void OnObjectSpawn();
    // Credits Value (gems or stored cash, under AnalyticsString), then hides or destroys itself.
    void RemoveThis();

    // each = floor(total / n); remainder = the rest times n, rounded half to even, so that
    // (n - 1) × each + (each + remainder) gives back a whole-number total. With no icons both are 0.
    static void CalculateCoinSpawnInformation(float totalMoneyToGive, int requestedNumberOfCoins,
                                              float& valueOfEachCoin, float& valueOfRemainderCoin);

    float Speed() const { return speed; }
    bool IsLaunched() const { return isLaunched; }
    bool Claimed() const { return claimed; }
    bool IsGem() const { return isGem; }
    const engine::Vector3& AdditionalMovementVector() const { return additionalMovementVector; }

private:
    float speed = 500.f;
    bool isLaunched = false;
    bool claimed = false;
    bool isGem = false;
    engine::Vector3 additionalMovementVector{0.f};
};

// Where an interface object is, in screen pixels (its pivot); a plain object's world position.
engine::Vector3 ScreenPositionOf(engine::GameObject& object);
