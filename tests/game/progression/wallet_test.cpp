// The wallet and the flying payout icon.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/prefs/player_prefs.h"
#include "game/screens/coin.h"
#include "tests/game/progression/wallet_test_support.h"

namespace progression::testing {
namespace {

using engine::GameObject;
using engine::PlayerPrefs;

class CurrencyManagerTest : public WalletTest {};

TEST_F(CurrencyManagerTest, LoadsStoredAmountsAndAnnouncesCashRoundedDownAndGemsAsStored) {
    // The amounts are stored before the wallet is made, since it loads them when it is created.
    PlayerPrefs::SetFloat("Cash", 40.5f);
    PlayerPrefs::SetFloat("Gem", 3.f);
    CurrencyManager* wallet = MakeWallet();
    EXPECT_EQ(wallet->Cash, 40.5f);
    EXPECT_EQ(wallet->Gem, 3.f);

    std::vector<float> cash, gems;
    // Subscribed after loading, so the lists hold only the two changes made below.
    auto c = wallet->CashChanged.Subscribe([&](float v) { cash.push_back(v); });
    auto g = wallet->GemChanged.Subscribe([&](float v) { gems.push_back(v); });
    wallet->SetCashValue(12.7f, false);
    wallet->SetGemValue(2.5f, false);
    // Only the announcement is rounded down. The wallet keeps the full 12.7, so fractions are not
    // lost from the balance.
    EXPECT_EQ(cash, std::vector<float>{12.f});
    EXPECT_EQ(gems, std::vector<float>{2.5f});
    EXPECT_EQ(wallet->Cash, 12.7f);
    // Not stored unless asked.
    EXPECT_EQ(PlayerPrefs::GetFloat("Cash"), 40.5f);
    EXPECT_EQ(PlayerPrefs::GetFloat("Gem"), 3.f);
}

TEST_F(CurrencyManagerTest, EarningsPowerupMultipliesGainsOnlyWhileAnalyticsGetsTheUnmultipliedAmount) {
    CurrencyManager* wallet = MakeWallet();
    // The power-up is static but comes into being with the wallet, so it can only be activated
    // after one has been made.
    ASSERT_TRUE(CurrencyManager::EarningsPowerup);
    CurrencyManager::ActivateBonusEarnings();
    ASSERT_TRUE(CurrencyManager::EarningsPowerup->IsActive());
    EXPECT_EQ(CurrencyManager::EarningsPowerup->SecondsRemaining(), 300.f);

    // The return value is the amount really applied: 100 x 1.5 = 150. Analytics still gets 100.
    EXPECT_EQ(wallet->IncrementCash(100.f, true, "Sell"), 150.f);
    EXPECT_EQ(wallet->Cash, 150.f);
    // A payment is not multiplied; otherwise the bonus would raise every price by half while it
    // runs.
    EXPECT_EQ(wallet->IncrementCash(-100.f, true, "Blade"), -100.f);
    EXPECT_EQ(wallet->Cash, 50.f);
    EXPECT_EQ(PlayerPrefs::GetFloat("Cash"), 50.f);
    // The two-argument form multiplies too but reports nothing.
    EXPECT_EQ(wallet->IncrementCash(10.f, false), 15.f);
    // The direction is told by "Source" or "Sink", so the payment of -100 is reported as a
    // positive 100.
    EXPECT_EQ(ResourceEvents(), (std::vector<ResourceRecord>{{"Source", "Cash", 100.f, "Sell"},
                                                             {"Sink", "Cash", 100.f, "Blade"}}));
}

TEST_F(CurrencyManagerTest, CashIsCappedAtTheLargestFloatAndGemsAreStoredAtOnce) {
    CurrencyManager* wallet = MakeWallet();
    wallet->SetCashValue(3.0e38f, false);
    // 3.0e38 + 3.0e38 is beyond the largest float, about 3.4e38, and would become infinity. The
    // sum has to be capped before it is kept or stored.
    wallet->IncrementCash(3.0e38f, true);
    EXPECT_EQ(wallet->Cash, CurrencyManager::kMaxCash);
    EXPECT_TRUE(std::isfinite(PlayerPrefs::GetFloat("Cash")));
    EXPECT_EQ(PlayerPrefs::GetFloat("Cash"), CurrencyManager::kMaxCash);

    wallet->IncrementGem(4.f);
    // 4 - 1 = 3 is in PlayerPrefs straight away; unlike cash, the gem calls take no argument that
    // asks for storing.
    wallet->IncrementGem(-1.f, "Test");
    EXPECT_EQ(PlayerPrefs::GetFloat("Gem"), 3.f);
    // Gems reach analytics only through the form with an item id.
    EXPECT_EQ(ResourceEvents(), (std::vector<ResourceRecord>{{"Sink", "Gems", 1.f, "Test"}}));
}

TEST_F(CurrencyManagerTest, DamagedStoredAmountsReadAsSafeValuesWithOneLoggedError) {
    // It must stay constexpr. The lambdas in the table use it without capturing it, and only a
    // lambda without captures converts to the function pointer in Case.
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        void (*store)(const char* key);
        float expected;
        const char* logged;  // after "Stored <key> "
    };
    const Case cases[] = {
        {"NaN", [](const char* k) { PlayerPrefs::SetFloat(k, std::nanf("")); }, 0.f,
         "is not a number; reading it as 0"},
        {"-inf", [](const char* k) { PlayerPrefs::SetFloat(k, -kInf); }, 0.f,
         "is -infinity; reading it as 0"},
        {"+inf", [](const char* k) { PlayerPrefs::SetFloat(k, kInf); }, CurrencyManager::kMaxCash,
         "is infinity; reading it as the largest amount"},
        {"text", [](const char* k) { PlayerPrefs::SetString(k, "12"); }, 0.f,
         "is a text, not a float; reading it as 0"},
        {"int", [](const char* k) { PlayerPrefs::SetInt(k, 12); }, 12.f,
         "is an int, not a float; reading it as 12"},
    };
    for (const Case& c : cases) {
        for (const char* key : {CurrencyManager::kCashKey, CurrencyManager::kGemKey}) {
            SCOPED_TRACE(std::string(c.name) + " " + key);
            // Leaves the other currency's key absent, so the single error expected below can only
            // come from the damaged one.
            PlayerPrefs::DeleteAll();
            c.store(key);
            // Cleared after the bad value is written and before the wallet loads it, so only the
            // load is counted.
            log.Clear();
            CurrencyManager* wallet = MakeWallet();
            const float read = std::string(key) == "Cash" ? wallet->Cash : wallet->Gem;
            EXPECT_EQ(read, c.expected);
            EXPECT_EQ(log.Count(engine::LogType::Error), 1);
            EXPECT_TRUE(log.ContainsSubstring(std::string("Stored ") + key + " " + c.logged)) << key;
            // A sale moves it again.
            wallet->IncrementCash(5.f, true);
            wallet->IncrementGem(1.f);
            // The fallback is infinity, so a key that was never written fails the check instead of
            // passing as a finite 0. In the "+inf" case the wallet starts at the largest amount,
            // and the sale must not push it over.
            EXPECT_TRUE(std::isfinite(PlayerPrefs::GetFloat("Cash", kInf)));
            EXPECT_TRUE(std::isfinite(PlayerPrefs::GetFloat("Gem", kInf)));
            // Only one wallet may exist. It is destroyed and a frame is run so that the next
            // round's wallet is not refused as a second instance.
            engine::Destroy(&wallet->gameObject());
            Frames(1, 0.02f);
        }
    }
}

TEST_F(CurrencyManagerTest, ASecondWalletLogsAndRemovesItselfKeepingTheFirst) {
    CurrencyManager* first = MakeWallet();
    first->SetCashValue(77.f, true);
    CurrencyManager* second = MakeWallet();
    // The object's address is taken while the second wallet still exists. After the frame only the
    // reference may be asked whether it is gone.
    GameObject* secondObject = &second->gameObject();
    engine::Ref<GameObject> secondRef(secondObject);
    Frames(1, 0.02f);
    EXPECT_TRUE(log.Contains("Tried to create a second instance of this singleton!"));
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(CurrencyManager::Instance.Get(), first);
    EXPECT_EQ(first->Cash, 77.f);
}

TEST(CoinSpawnInformationTest, EachIsTheWholeShareAndTheRemainderRoundsHalfToEven) {
    struct Case {
        float total;
        int count;
        float each, remainder;
    };
    // 25 over 13 gives 1 each and 12 left. 7.5 over 4 gives 1 each and 3.5 left, which rounds to
    // 4, while 2.5 over 2 leaves 0.5, which rounds to 0. A count of zero or less gives 0 for both
    // results, so there is no division by zero.
    const Case cases[] = {
        {25.f, 13, 1.f, 12.f}, {7.5f, 4, 1.f, 4.f}, {10.f, 5, 2.f, 0.f}, {1000.f, 20, 50.f, 0.f},
        {1.f, 1, 1.f, 0.f},    {2.5f, 2, 1.f, 0.f}, {0.f, 0, 0.f, 0.f},  {5.f, -3, 0.f, 0.f},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that both results are written even when the count is not positive.
        float each = -1.f, remainder = -1.f;
        Coin::CalculateCoinSpawnInformation(c.total, c.count, each, remainder);
        EXPECT_EQ(each, c.each) << c.total << " over " << c.count;
        EXPECT_EQ(remainder, c.remainder) << c.total << " over " << c.count;
    }
}

class CoinTest : public WalletTest {
protected:
    CoinTest() { WorldGameSettingsHandler::Initialize(); }

    // A bare icon at `from` aimed at a plain target object at `to`.
    Coin* MakeCoin(engine::Vector3 from, GameObject*& target, engine::Vector3 to, bool deactivate) {
        target = GameObject::Create("Target");
        target->transform().SetPosition(to);
        GameObject* go = Dormant("Coin");
        go->transform().SetPosition(from);
        auto* coin = go->AddComponent<Coin>();
        // Selects the ending on arrival: true hides the object so that a pool can use it again,
        // false destroys it.
        coin->deactivateOnDestroy = deactivate;
        coin->startingScale = engine::Vector3(2.f);
        go->SetActive(true);
        // Set before the tests call Launch, which keeps a target it already finds.
        coin->TargetTransform = engine::Ref<GameObject>(target);
        return coin;
    }

    // Frames until `done`, at most ten seconds of them.
    template <typename F>
    int FramesUntil(F done) {
        // 500 frames of 0.02 seconds make ten seconds. The condition is checked before each frame,
        // so 0 means that it already held and -1 that it never did; callers test for at least 0.
        for (int i = 0; i < 500; ++i) {
            if (done()) return i;
            Frames(1, 0.02f);
        }
        return -1;
    }
};

TEST_F(CoinTest, LaunchBurstsThenHomesAndCreditsOnceOnArrival) {
    CurrencyManager* wallet = MakeWallet();
    GameObject* target = nullptr;
    Coin* coin = MakeCoin({540.f, 960.f, 0.f}, target, {900.f, 1800.f, 0.f}, false);
    coin->Value = 7.f;
    coin->AnalyticsString = "GemRock";
    int destroyedEvents = 0;
    auto s = coin->OnCoinDestroyed.Subscribe([&](Coin&) { ++destroyedEvents; });
    // The icon is destroyed on arrival, so the wait below watches this reference and the raw
    // pointer is not used after it.
    engine::Ref<Coin> ref(coin);

    // False pays into cash and true into gems, as the pooled icon's test shows.
    coin->Launch(false);
    EXPECT_TRUE(coin->IsLaunched());
    EXPECT_EQ(coin->Speed(), 0.f);
    EXPECT_EQ(coin->TargetTransform.Get(), target) << "a target already set is kept";
    // The random burst stays in the plane of the screen, without any depth.
    EXPECT_EQ(coin->AdditionalMovementVector().z, 0.f);
    Frames(1, 0.02f);
    EXPECT_EQ(coin->transform().LocalScale(), engine::Vector3(2.f)) << "the authored scale at start";

    ASSERT_GE(FramesUntil([&] { return !ref; }), 0) << "the icon lands within ten seconds";
    EXPECT_EQ(wallet->Cash, 7.f);
    EXPECT_EQ(PlayerPrefs::GetFloat("Cash"), 7.f);
    EXPECT_EQ(destroyedEvents, 1);
    EXPECT_EQ(ResourceEvents(), (std::vector<ResourceRecord>{{"Source", "Cash", 7.f, "GemRock"}}));
}

TEST_F(CoinTest, APooledIconHidesOnArrivalAndDoesNotCreditAgain) {
    CurrencyManager* wallet = MakeWallet();
    GameObject* target = nullptr;
    Coin* coin = MakeCoin({100.f, 100.f, 0.f}, target, {200.f, 300.f, 0.f}, true);
    coin->Value = 3.f;
    coin->Launch(true);
    // A pooled icon is never destroyed, so its arrival is seen by the object going inactive.
    ASSERT_GE(FramesUntil([&] { return !coin->gameObject().ActiveSelf(); }), 0);
    EXPECT_EQ(wallet->Gem, 3.f);
    // The target is dropped on arrival. Without one, the icon has nowhere to fly when it is
    // switched on again, so it cannot arrive and pay twice.
    EXPECT_EQ(coin->TargetTransform.Get(), nullptr);
    coin->gameObject().SetActive(true);  // handed out again without a launch: it stays put
    Frames(50, 0.02f);
    EXPECT_EQ(wallet->Gem, 3.f);
    EXPECT_EQ(wallet->Cash, 0.f);
}

TEST_F(CoinTest, AnIconWhoseTargetIsDestroyedStopsWhereItIsUncredited) {
    CurrencyManager* wallet = MakeWallet();
    GameObject* target = nullptr;
    // The target is far away so that the icon is still flying after 80 frames, or 1.6 seconds,
    // when the target is removed.
    Coin* coin = MakeCoin({100.f, 100.f, 0.f}, target, {20000.f, 20000.f, 0.f}, true);
    coin->Value = 9.f;
    coin->Launch(false);
    Frames(80, 0.02f);  // past the burst, homing
    engine::Destroy(target);
    Frames(1, 0.02f);
    // Read one frame after the destruction, once the icon has had a chance to notice it. The next
    // 50 frames must not move it from there.
    const engine::Vector3 stopped = coin->transform().Position();
    Frames(50, 0.02f);
    EXPECT_EQ(coin->transform().Position(), stopped);
    // It neither hides nor pays: losing the target is not treated as an arrival.
    EXPECT_TRUE(coin->gameObject().ActiveSelf());
    EXPECT_EQ(wallet->Cash, 0.f);
}

}  // namespace
}  // namespace progression::testing
