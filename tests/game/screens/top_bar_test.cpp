// The top bar: counters, level label, switches, payouts as flying icons and the batching of
// roll sales; built by the top bar's own builder, with its pools.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/localization.h"
#include "engine/core/main_thread_queue.h"
#include "engine/prefs/player_prefs.h"
#include "game/progression/resource_manager.h"
#include "game/screens/cash_display_text.h"
#include "game/screens/coin.h"
#include "game/screens/constant_canvas.h"
#include "game/screens/simple_messaging_system_controller.h"
#include "game/screens/top_bar_template.h"
#include "game/screens/ui_canvas_manager.h"
#include "tests/game/progression/wallet_test_support.h"

namespace progression::testing {
namespace {

using engine::GameObject;
using engine::PlayerPrefs;
using Preset = platform::haptics::HapticPreset;
using platform::haptics::Haptics;

// The tests count haptics by preset name and do not look at the pattern, so both presets share
// this one.
const std::string kPattern = R"({"version": 1})";

// Sets up what the builder relies on but leaves the building to each test, so that a test can
// change the wallet or the settings first and see what the top bar shows at its start.
class TopBarTest : public WalletTest {
protected:
    TopBarTest() {
        WorldGameSettingsHandler::Initialize();
        GameObject* haptics = Dormant("Haptics");
        // Only the two presets the tests count are registered: the medium one for launching a
        // payout, the soft one for icons landing. They are assigned before the manager becomes
        // active.
        haptics->AddComponent<HapticManager>()->allHaptics = {{Preset::MediumImpact, {"medium", kPattern}},
                                                              {Preset::SoftImpact, {"soft", kPattern}}};
        haptics->SetActive(true);
        wallet = MakeWallet();
        screens = GameObject::Create("UICanvasManager")->AddComponent<UICanvasManager>();
        pools = GameObject::Create("ResourceManager")->AddComponent<ResourceManager>();
    }

    ConstantCanvas& Build() {
        top = game::BuildTopBarCanvas(*screens->gameObject().scene(), *screens, *pools);
        Frames(6, 0.02f);  // started, and past the haptics' start-up spacing
        return *top;
    }

    // The haptic presets played so far.
    static int Played(Preset preset) {
        // Counts from the recorded calls of the whole test, so callers compare with a running
        // total or a minimum. The preset's name is the second argument of a call.
        int n = 0;
        for (const auto& call : Haptics::Calls().CallsTo("Play"))
            n += call.args.at(1).AsString() == platform::haptics::HapticPresetName(preset);
        return n;
    }

    std::vector<float> Values(const std::vector<engine::Ref<Coin>>& coins) {
        std::vector<float> out;
        // An icon that no longer exists is listed as -1, so a missing one shows up as a mismatch
        // instead of a null access.
        for (const auto& coin : coins) out.push_back(coin ? coin->Value : -1.f);
        return out;
    }

    // Tests the condition before each frame, so 0 means it already held. It gives up after 500
    // frames, 10 s of game time, and returns -1, which is why callers assert a result of at least
    // 0.
    template <typename F>
    int FramesUntil(F done) {
        for (int i = 0; i < 500; ++i) {
            if (done()) return i;
            Frames(1, 0.02f);
        }
        return -1;
    }

    // An icon counts as landed once it is inactive or gone. An empty list passes as well, so the
    // number of icons should be checked first.
    bool AllLanded(const std::vector<engine::Ref<Coin>>& coins) {
        for (const auto& coin : coins)
            if (coin && coin->gameObject().ActiveSelf()) return false;
        return true;
    }

    CurrencyManager* wallet = nullptr;
    UICanvasManager* screens = nullptr;
    ResourceManager* pools = nullptr;
    ConstantCanvas* top = nullptr;
};

TEST_F(TopBarTest, BuilderRegistersTheTopBarItsTargetsSwitchesDialogAndPools) {
    ConstantCanvas& bar = Build();
    EXPECT_EQ(screens->ConstantCanvas(), &bar);
    EXPECT_NE(bar.CoinTargetTransform(), nullptr);
    EXPECT_NE(bar.GemTargetTransform(), nullptr);
    for (auto* toggle : {bar.hapticToggle.Get(), bar.volumeToggle.Get(), bar.musicToggle.Get()})
        ASSERT_NE(toggle, nullptr);
    ASSERT_NE(bar.SimpleMessagingSystemController(), nullptr) << "found although hidden";
    EXPECT_FALSE(bar.SimpleMessagingSystemController()->gameObject().ActiveSelf());
    // The fixture registers no pools of its own, so the sizes found here are the builder's doing.
    EXPECT_EQ(pools->GetObjectReferenceList(Coin::kPoolTag).size(), static_cast<size_t>(game::kCoinPoolSize));
    EXPECT_EQ(pools->GetObjectReferenceList(CashDisplayText::kPoolTag).size(),
              static_cast<size_t>(game::kCashTextPoolSize));
}

TEST_F(TopBarTest, CountersFollowTheWalletAndTheLevelLabelShowsLevelPlusOne) {
    // Set before the bar exists, so no change event can reach it; the counters have to read the
    // wallet as they start.
    wallet->SetCashValue(12345.6f, false);
    wallet->SetGemValue(7.f, false);
    ConstantCanvas& bar = Build();
    // Digits are cut, not rounded: 12345.6 is 12.3456 thousand and shows as 12.34K, where rounding
    // would give 12.35K.
    EXPECT_EQ(bar.cashText->GetText(), "12.34K") << "shown at start";
    EXPECT_EQ(bar.coinText->GetText(), "7");
    EXPECT_EQ(bar.levelText->GetText(), "Level 1") << "level 0, the authored word without a table";

    wallet->SetCashValue(999.9f, false);
    wallet->SetGemValue(1500.7f, false);
    // Below a thousand the fraction is dropped without a suffix, so 999.9 does not turn into 1000.
    // From a thousand up two decimals are kept, even a trailing zero, as in 1.50K.
    EXPECT_EQ(bar.cashText->GetText(), "999");
    EXPECT_EQ(bar.coinText->GetText(), "1.50K");
    bar.UpdateLevel(4);
    EXPECT_EQ(bar.levelText->GetText(), "Level 5");
}

TEST_F(TopBarTest, TheLevelWordFollowsTheLocale) {
    engine::testing::TempDir content;
    std::filesystem::create_directories(content.path() / "localization");
    std::ofstream(content.path() / "localization" / "UI.json")
        << R"({"en": {"Level": "Level"}, "fr": {"Level": "Niveau"}})";
    const auto previous = engine::Application::ContentPath();
    engine::Application::SetContentPath(content.path());
    // Runs after the table is written and the content path points at it, so that both languages
    // are there to be loaded.
    engine::LocalizationSettings::InitializationOperation();
    ConstantCanvas& bar = Build();
    ASSERT_TRUE(engine::LocalizationSettings::IsInitialized());

    // The bar is already built and UpdateLevel is not called, so the label has to react to the
    // change of locale by itself and keep its number.
    engine::LocalizationSettings::SetSelectedLocale("fr");
    EXPECT_EQ(bar.levelText->GetText(), "Niveau 1");
    engine::LocalizationSettings::SetSelectedLocale("en");
    EXPECT_EQ(bar.levelText->GetText(), "Level 1");
    // The content path is shared by the whole process, so the earlier value is put back for the
    // tests that follow.
    engine::Application::SetContentPath(previous);
}

TEST_F(TopBarTest, SwitchesShowTheSettingsAndAChangeGoesThroughTheSettingsHandler) {
    // Switched off before building, so the bar starts with one switch off and another on and both
    // image states are checked.
    WorldGameSettingsHandler::SetHapticActivationStatus(false);
    ConstantCanvas& bar = Build();
    EXPECT_FALSE(bar.hapticToggle->IsOn());
    EXPECT_FALSE(bar.hapticOnImage->Enabled());
    EXPECT_TRUE(bar.hapticOffImage->Enabled());
    EXPECT_TRUE(bar.musicToggle->IsOn());
    EXPECT_TRUE(bar.musicOnImage->Enabled());
    EXPECT_FALSE(bar.musicOffImage->Enabled());

    std::vector<bool> musicEvents;
    // The list is declared before the subscription, so it is destroyed after it and the handler
    // cannot write to a dead vector.
    auto s = WorldGameSettingsHandler::OnMusicEnabledStatusChanged.Subscribe(
        [&](bool on) { musicEvents.push_back(on); });
    bar.musicToggle->SetIsOn(false);  // as the player's press does
    EXPECT_FALSE(WorldGameSettingsHandler::IsMusicEnabled);
    // The default of -1 tells a stored 0 from a setting that was never written.
    EXPECT_EQ(PlayerPrefs::GetInt("MusicEnabled", -1), 0);
    // Exactly one event: updating the switch and its images must not send the change round a
    // second time.
    EXPECT_EQ(musicEvents, std::vector<bool>{false});
    EXPECT_FALSE(bar.musicOnImage->Enabled()) << "the images swap at once";
    EXPECT_TRUE(bar.musicOffImage->Enabled());

    // Goes the other way from the music switch above: the handler method is called directly, and
    // the toggle itself has to follow the setting.
    bar.OnVolumeToggleChanged(false);
    EXPECT_FALSE(WorldGameSettingsHandler::IsAudioEnabled);
    EXPECT_FALSE(bar.volumeToggle->IsOn());
    EXPECT_TRUE(bar.volumeOffImage->Enabled());
}

TEST_F(TopBarTest, PayoutsSplitIntoAtMostTwentyIconsWithTheRemainderOnTheLastAndAlwaysBuzz) {
    ConstantCanvas& bar = Build();
    struct Case {
        float payout;
        int overrideCount;
        std::vector<float> values;
    };
    std::vector<float> twelveOnesAndThirteen(12, 1.f);
    twelveOnesAndThirteen.push_back(13.f);
    // An override of -1 leaves the count to the bar. A payout of 25 flies as 13 icons: 25 / 13 in
    // whole units is 1, twelve carry 1 each, and the last takes 25 - 12 = 13. With 10 over three
    // icons the shares are 3, 3 and 4. Zero and negative payouts give no icons.
    const Case cases[] = {
        {25.f, -1, twelveOnesAndThirteen},
        {1000.f, -1, std::vector<float>(20, 50.f)},
        {1.f, -1, {1.f}},
        {10.f, 3, {3.f, 3.f, 4.f}},
        {0.f, -1, {}},
        {-40.f, -1, {}},
    };
    const engine::Vector3 at{300.f, 400.f, 0.f};
    int buzzes = 0;
    for (const Case& c : cases) {
        const auto coins = bar.SpawnCurrency(c.payout, at, "LevelGems", c.overrideCount);
        EXPECT_EQ(Values(coins), c.values) << c.payout;
        // The running total rises by exactly one per payout, however many icons it has, even with
        // none.
        EXPECT_EQ(Played(Preset::MediumImpact), ++buzzes) << "the haptic plays for " << c.payout;
        for (const auto& coin : coins) {
            EXPECT_EQ(coin->transform().Parent(), &bar.transform());
            EXPECT_EQ(coin->transform().Position(), at);
            EXPECT_TRUE(coin->IsLaunched());
            EXPECT_EQ(coin->TargetTransform.Get(), bar.CoinTargetTransform());
            EXPECT_EQ(coin->AnalyticsString, "LevelGems");
        }
        for (const auto& coin : coins) coin->gameObject().SetActive(false);  // back to the pool, uncredited
        Frames(6, 0.02f);                                                    // past the haptics' spacing
    }
    EXPECT_EQ(wallet->Cash, 0.f);
}

TEST_F(TopBarTest, FlyingIconsCreditThePayoutOnceOnArrival) {
    ConstantCanvas& bar = Build();
    const auto coins = bar.SpawnCurrency(25.f, ConstantCanvas::ScreenCentre(), "LevelGems");
    // The same split as above, twelve icons of 1 and one of 13. The exact count also keeps
    // AllLanded from passing on an empty list.
    ASSERT_EQ(coins.size(), 13u);
    EXPECT_EQ(wallet->Cash, 0.f) << "nothing is paid before the icons land";
    ASSERT_GE(FramesUntil([&] { return AllLanded(coins); }), 0);
    EXPECT_EQ(wallet->Cash, 25.f);
    EXPECT_EQ(PlayerPrefs::GetFloat("Cash"), 25.f);
    // Each icon credits and reports its own share, so there are 13 events for one payout.
    EXPECT_EQ(ResourceEvents().size(), 13u);
    EXPECT_GE(Played(Preset::SoftImpact), 1);
    // Another second passes to show that a landed icon does not credit twice.
    Frames(50, 0.02f);
    EXPECT_EQ(wallet->Cash, 25.f);

    // The rewarded currency button: ten gems from the centre to the gem counter.
    const auto before = pools->GetObjectReferenceList(Coin::kPoolTag).size();
    bar.OnRewardedCurrencyCompleted();
    Frames(1, 0.02f);
    // Waits for the balance because this button does not hand back its icons.
    ASSERT_GE(FramesUntil([&] { return wallet->Gem == 10.f; }), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("Gem"), 10.f);
    // The last event carries 2 gems and not 10, so the reward arrives in shares like any other
    // payout.
    EXPECT_EQ(ResourceEvents().back(), (ResourceRecord{"Source", "Gems", 2.f, "StoreRV"}));
    EXPECT_EQ(pools->GetObjectReferenceList(Coin::kPoolTag).size(), before) << "the landed icons are reused";
}

TEST_F(TopBarTest, ATenRollSaleHoldsTheFirstFifthPaysInLumpsAndStoresEachCreditAsItIsCredited) {
    ConstantCanvas& bar = Build();
    Frames(150, 0.02f);  // more than 2 s since any payout
    // The values add up to 95. The first three give 5 + 6 + 7 = 18, the other seven 77, and those
    // are the two lumps expected below.
    const float values[10] = {5.f, 6.f, 7.f, 8.f, 9.f, 10.f, 11.f, 12.f, 13.f, 14.f};
    std::vector<int> paidAt;
    std::vector<float> storedAfter;
    for (int index = 1; index <= 10; ++index) {
        const float percent = static_cast<float>(index) / 10.f;
        // The bar only decides whether to pay and how much; crediting is left to the caller. Rolls
        // at 0.1 and 0.2 are held, the one at 0.3 releases all three, and the roll at 1.0 releases
        // the rest whatever the time.
        const auto [pay, amount] = bar.OnDepositedGrassRoll(percent, values[index - 1]);
        // As a roll's cash-out credits it.
        if (pay) {
            wallet->IncrementCash(amount, true, "Sell");
            paidAt.push_back(index);
        }
        storedAfter.push_back(PlayerPrefs::GetFloat("Cash", 0.f));
    }
    // All in one frame: after the third roll's lump, only the last roll can pay.
    EXPECT_EQ(paidAt, (std::vector<int>{3, 10}));
    EXPECT_EQ(wallet->Cash, 95.f);
    // In the store the moment it is credited: a kill between the lumps keeps the first one.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(storedAfter[static_cast<size_t>(i)], 0.f) << "after roll " << i + 1;
    for (int i = 2; i < 9; ++i)
        EXPECT_EQ(storedAfter[static_cast<size_t>(i)], 18.f) << "after roll " << i + 1;
    // 18 + 77: the lumps add up to the full sale, with no roll dropped or paid twice.
    EXPECT_EQ(storedAfter[9], 95.f);
    EXPECT_EQ(bar.TotalHeldValue(), 0.f);
    // One event per lump and not per roll, so ten rolls report two sales.
    EXPECT_EQ(ResourceEvents(), (std::vector<ResourceRecord>{{"Source", "Cash", 18.f, "Sell"},
                                                             {"Source", "Cash", 77.f, "Sell"}}));
}

TEST_F(TopBarTest, ASecondSaleWithinTwoSecondsPaysEarlyOnlyByTheRandomRule) {
    ConstantCanvas& bar = Build();
    Frames(150, 0.02f);
    // A roll at 1.0 is the last of its sale and pays even when it is the only one. It also marks
    // the time from which the next payouts are measured.
    EXPECT_TRUE(bar.OnDepositedGrassRoll(1.f, 1.f).first);
    // Same frame: no rule but the last roll's can pay, even where the draw is sure to exceed 0.9.
    for (int index = 1; index < 20; ++index)
        EXPECT_FALSE(bar.OnDepositedGrassRoll(static_cast<float>(index) / 20.f, 1.f).first) << index;
    EXPECT_EQ(bar.TotalHeldValue(), 19.f) << "held, not lost";

    // A second later: the time rule still refuses, but from 0.9 up the draw is sure to exceed 0.9.
    Frames(50, 0.02f);
    // This roll is held as well and brings the held value from 19 to 20.
    EXPECT_FALSE(bar.OnDepositedGrassRoll(0.1f, 1.f).first);
    const auto [pay, amount] = bar.OnDepositedGrassRoll(0.95f, 1.f);
    EXPECT_TRUE(pay);
    // 19 from the first frame, 1 from the roll at 0.1 and 1 from this roll.
    EXPECT_EQ(amount, 21.f) << "everything held since the last payout";
}

TEST_F(TopBarTest, TheSaleTextReturnsToItsPoolWhenItsAnimationEnds) {
    Build();
    GameObject* text = pools->SpawnFromPool(CashDisplayText::kPoolTag, {100.f, 100.f, 0.f});
    ASSERT_NE(text, nullptr);
    auto* display = text->GetComponent<CashDisplayText>();
    ASSERT_NE(display, nullptr);
    // The caller passes the formatted amount only; the plus sign is added here.
    display->Initialize("$1.2K");
    EXPECT_EQ(display->displayText->GetText(), "+$1.2K");
    Frames(10, 0.02f);
    EXPECT_TRUE(text->ActiveSelf());
    // 60 frames, or 1.2 s, have now passed since the spawn. The text has to switch itself off by
    // then, since nothing else in the test returns it.
    Frames(50, 0.02f);
    EXPECT_FALSE(text->ActiveSelf());
}

}  // namespace
}  // namespace progression::testing
