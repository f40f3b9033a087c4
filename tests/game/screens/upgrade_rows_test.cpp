// The upgrade rows: level ticks and fill, the price and the buy or video button by what the
// player holds, the title with the stat's value, the language followed across closings, and the
// station's effect while anything is affordable.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/application.h"
#include "engine/core/localization.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/progression/currency_manager.h"
#include "game/progression/money_converter.h"
#include "game/progression/upgrade_information.h"
#include "game/screens/rewarded_ad_button.h"
#include "game/screens/upgrade_button.h"
#include "game/world/upgrade_section.h"
#include "tests/game/world/mower_test_support.h"

namespace mower_testing {
namespace {

using Type = UpgradeManager::UpgradeType;

// The fixture writes its own localization table, starts the localization in English and creates
// the wallet, and only then do tests make rows. MakeRow wires a complete row while its object is
// inactive, and the tests then drive it through the wallet, the upgrade or the selected locale.
// Video and Buy read the outcome back from the row.
class UpgradeRowsTest : public MowerTest {
protected:
    UpgradeRowsTest() {
        engine::Application::SetContentPath(content.path());
        content.Write(
            "localization/Rows.json",
            R"({"en": {"Title": "Capacity", "Max": "MAX"}, "fr": {"Title": "Capacite", "Max": "MAXI"}})");
        // The language is set before the localization starts, because the titles and the "MAX"
        // text expected by the tests are the English entries.
        engine::Application::SetSystemLanguage("English");
        engine::LocalizationSettings::InitializationOperation();
        Frames(1);
        // Rows refer to their tick by template name, so the template is registered before a row
        // exists. Its Image is what the tests read the tick's colour and enabled state from.
        engine::Templates::Register("Tick",
                                    [](engine::GameObject& root) { root.AddComponent<engine::ui::Image>(); });
        wallet = engine::GameObject::Create("Wallet")->AddComponent<CurrencyManager>();
    }
    // The content path is static and points into the temporary directory, which is destroyed with
    // the members right after this body, so it is cleared here.
    ~UpgradeRowsTest() override { engine::Application::SetContentPath({}); }

    // A row of `upgrade` with every widget; enabled (and started) at once.
    UpgradeButton& MakeRow(std::shared_ptr<UpgradeInformation> upgrade, bool canEvolve = true) {
        engine::GameObject* object = engine::GameObject::Create("Row");
        // The object stays inactive while the component gets its upgrade, strings and widgets.
        // Otherwise the row could be enabled before the fields it works with are set.
        object->SetActive(false);
        auto* row = object->AddComponent<UpgradeButton>();
        row->upgrade = std::move(upgrade);
        row->canEvolve = canEvolve;
        row->titleString = std::make_unique<engine::LocalizedString>("Rows", "Title");
        row->maxString = std::make_unique<engine::LocalizedString>("Rows", "Max");
        // The child is parented before its component is added, so the widgets' components are all
        // added beneath the inactive row.
        auto widget = [&](const char* name) {
            engine::GameObject* child = engine::GameObject::Create(name);
            child->transform().SetParent(&object->transform(), false);
            return child;
        };
        row->titleText = widget("Title")->AddComponent<engine::ui::Text>();
        row->levelText = widget("Level")->AddComponent<engine::ui::Text>();
        row->costText = widget("Cost")->AddComponent<engine::ui::Text>();
        row->fillImage = widget("Fill")->AddComponent<engine::ui::Image>();
        // This must be the name registered in the constructor, or the row has no template to make
        // its ticks from.
        row->fillIndicatorLine = "Tick";
        row->fillIndicatorLayoutGroup = widget("Ticks");
        engine::GameObject* buy = widget("Buy");
        // The buy object is both the part that is switched on and off and the holder of the tinted
        // image, so its visibility and its colour are read from one widget.
        row->useCashButtonParent = buy;
        row->buttonImage = buy->AddComponent<engine::ui::Image>();
        row->cashImage = widget("Coin")->AddComponent<engine::ui::Image>();
        row->rewardedADButton = widget("Video")->AddComponent<RewardedADButton>();
        object->SetActive(true);
        Frames(1);
        return *row;
    }
    // The row's own flag, the hidden buy button and the active video button must all agree.
    static bool Video(const UpgradeButton& row) {
        return row.RewardedADStatus() && !row.useCashButtonParent->ActiveSelf() &&
               row.rewardedADButton->IsActive();
    }
    // This is not simply the negation of Video: a row showing both buttons, or neither, fails both
    // checks. That is why the case table states an expectation for each.
    static bool Buy(const UpgradeButton& row) {
        return !row.RewardedADStatus() && row.useCashButtonParent->ActiveSelf() &&
               !row.rewardedADButton->IsActive();
    }

    engine::testing::TempDir content;
    CurrencyManager* wallet = nullptr;
};

TEST_F(UpgradeRowsTest, TicksAndFillShowTheLevelWithinItsGroupOfFive) {
    // Level 7 is 2 into its group of five (7 % 5 = 2), so the fill is 2/5. Ticks 0 to 2 have the
    // past colour and ticks 3 and 4 the future one.
    UpgradeButton& row = MakeRow(Upgrade(Type::Capacity, 7));
    // This has to stop the test on failure, since the loop below indexes five ticks.
    ASSERT_EQ(row.Ticks().size(), 5u);
    EXPECT_FLOAT_EQ(row.fillImage->FillAmount(), 2.f / 5.f);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(row.Ticks()[static_cast<size_t>(i)]->GetColor(),
                  i <= 2 ? row.fillLineColorPast : row.fillLineColorFuture)
            << "tick " << i;
    EXPECT_FALSE(row.Ticks()[0]->Enabled()) << "the first tick is hidden";
    EXPECT_EQ(row.levelText->GetText(), "7/96");
}

TEST_F(UpgradeRowsTest, TheRowOffersTheCashButtonOrTheVideoByWhatThePlayerHolds) {
    struct Case {
        const char* name;
        bool gems;
        float cash, gemsHeld;
        int level, cap;
        bool rewardedOnly;
        bool buy, video;
    };
    // The price of the next level sits at index level + 1: 8 for a row at level 7, and 1 for the
    // gem rows at level 0.
    const float price = UpgradeInformation::LevelCostDict()[8];  // level 7's key
    const float gemPrice = UpgradeInformation::LevelCostDictGems()[1];
    // The table writes its gem amounts as plain numbers, so this pins 10 as the exact price and 9
    // as one below it.
    ASSERT_FLOAT_EQ(gemPrice, 10.f);
    const Case cases[] = {
        {"cash covers the price", false, price, 0.f, 7, -1, false, true, false},
        {"cash one below", false, price - 1.f, 0.f, 7, -1, false, false, true},
        {"rewarded only, rich", false, 1e9f, 0.f, 7, -1, true, false, true},
        {"at the cap", false, 0.f, 0.f, 10, 10, false, true, false},
        {"gem row: 10 gems, no cash", true, 0.f, 10.f, 0, -1, false, true, false},
        {"gem row: 9 gems, rich in cash", true, 1e9f, 9.f, 0, -1, false, false, true},
        {"rewarded only at the cap: no video", false, 1e9f, 0.f, 10, 10, true, true, false},
    };
    for (const Case& c : cases) {
        // The balances are set before the row is made, so each case checks the choice made on
        // opening. Reacting to a later change is the next test's subject.
        wallet->SetCashValue(c.cash, false);
        wallet->SetGemValue(c.gemsHeld, false);
        auto upgrade = Upgrade(c.gems ? Type::DroneSpeed : Type::Capacity, c.level);
        upgrade->isGems = c.gems;
        upgrade->maxLevel = c.cap;
        UpgradeButton& row = MakeRow(upgrade);
        // The status is set on a row that has already started and no frame follows, so the row has
        // to switch its buttons within the call.
        if (c.rewardedOnly) row.SetRVOnlyStatus(true);
        EXPECT_EQ(Buy(row), c.buy) << c.name;
        EXPECT_EQ(Video(row), c.video) << c.name;
        if (!c.rewardedOnly) {
            // Level 10 occurs only in the capped cases, so the condition says that a capped row
            // keeps its buy button visible but in the inactive colour.
            EXPECT_EQ(row.buttonImage->GetColor(),
                      c.buy && c.level < 10 ? row.buttonColorActive : row.buttonColorDeactive)
                << c.name;
        }
        // The row is destroyed before the next case changes the wallet, so that rows of earlier
        // cases do not pile up and react to it.
        engine::Destroy(&row.gameObject());
        Frames(1);
    }
}

TEST_F(UpgradeRowsTest, AChangeOfWhatThePlayerHoldsSwitchesTheButton) {
    const float price = UpgradeInformation::LevelCostDict()[8];
    wallet->SetCashValue(price - 1.f, false);
    UpgradeButton& cash = MakeRow(Upgrade(Type::Capacity, 7));
    EXPECT_TRUE(Video(cash));
    // No frame runs between the change and the check: the row must respond to the wallet's event
    // itself and not on its next update.
    wallet->SetCashValue(price, false);
    EXPECT_TRUE(Buy(cash)) << "CashChanged reached the price";

    wallet->SetGemValue(9.f, false);
    auto gemUpgrade = Upgrade(Type::DroneSpeed, 0);
    gemUpgrade->isGems = true;
    UpgradeButton& gems = MakeRow(gemUpgrade);
    EXPECT_TRUE(Video(gems));
    wallet->SetCashValue(1e9f, false);
    EXPECT_TRUE(Video(gems)) << "cash does not buy a gem row";
    wallet->SetGemValue(10.f, false);
    EXPECT_TRUE(Buy(gems)) << "GemChanged reached the price";
}

TEST_F(UpgradeRowsTest, APressBuysWithTheWalletAndDoesNothingAtTheCap) {
    auto upgrade = Upgrade(Type::Capacity, 0);
    // The price is read before the press, because buying raises the level and with it the current
    // cost. Holding price + 5 must leave exactly 5.
    const float price = upgrade->ReturnCurrentCost();
    wallet->SetCashValue(price + 5.f, false);
    UpgradeButton& row = MakeRow(upgrade);
    row.OnButtonPressed();
    EXPECT_EQ(upgrade->CurrentLevel(), 1);
    EXPECT_FLOAT_EQ(wallet->Cash, 5.f);

    auto capped = Upgrade(Type::Engine, 3);
    // With the cap equal to the level the fill is 1, not the 3/5 that level 3 would otherwise
    // give, and the cost text gives way to the "MAX" string.
    capped->maxLevel = 3;
    wallet->SetCashValue(1e9f, false);
    UpgradeButton& top = MakeRow(capped);
    EXPECT_EQ(top.costText->GetText(), "MAX");
    EXPECT_FLOAT_EQ(top.fillImage->FillAmount(), 1.f);
    EXPECT_FALSE(top.RewardedADStatus());
    top.OnButtonPressed();
    EXPECT_EQ(capped->CurrentLevel(), 3);
    EXPECT_FLOAT_EQ(wallet->Cash, 1e9f);
}

TEST_F(UpgradeRowsTest, TheTitleShowsTheStatsValueOrThePriceShare) {
    auto capacity = Upgrade(Type::Capacity, 3);
    // The shown value is base + per level * level: 10 + 10 * 3 = 40.
    capacity->displayValueBase = 10;
    capacity->displayValuePerLevel = 10;
    // The table has no "Rolls" entry, so the expected title contains the key itself.
    capacity->postpendName = std::make_unique<engine::LocalizedString>("Rows", "Rolls");
    UpgradeButton& row = MakeRow(capacity);
    EXPECT_EQ(row.titleText->GetText(), "Capacity (<color=#FBFA09>40</color> Rolls)");

    // At level 95 the key 96 is past the table: the last entry's share, and no failure.
    auto share = Upgrade(Type::BladeSpeed, 95);
    share->isPerLevelPercentageOfCost = true;
    share->percentOfCost = 0.05f;
    share->displayValueBase = 0;
    UpgradeButton& percentage = MakeRow(share);
    const float last = UpgradeInformation::LevelCostDict().back();
    // The amount is formatted by the same converter the title is compared against, so the test
    // fixes the share of the cost and not the money format. With no trailing name set, the space
    // before the bracket stays.
    EXPECT_EQ(percentage.titleText->GetText(),
              "Capacity (<color=#FBFA09>" + MoneyConverter::ReturnIdleMoneyString(last * 0.05f, 0, "") +
                  "</color> )");
}

TEST_F(UpgradeRowsTest, ARowOpenedAgainFollowsAChangeOfLanguage) {
    UpgradeButton& row = MakeRow(Upgrade(Type::Capacity, 3));
    // Finding the text at position 0 with rfind is a prefix test; the value after the bracket does
    // not matter here.
    EXPECT_EQ(row.titleText->GetText().rfind("Capacity (", 0), 0u);
    row.gameObject().SetActive(false);  // the panel closes
    row.gameObject().SetActive(true);   // and opens again
    // The locale changes after a close and a reopening, so a row that listened only during its
    // first opening would keep the English title.
    engine::LocalizationSettings::SetSelectedLocale("fr");
    EXPECT_EQ(row.titleText->GetText().rfind("Capacite (", 0), 0u) << row.titleText->GetText();
    engine::LocalizationSettings::SetSelectedLocale("en");
}

TEST_F(UpgradeRowsTest, TheStationsEffectShowsExactlyWhileCashCoversOnePrice) {
    auto cheap = Upgrade(Type::Capacity, 0);
    auto capped = Upgrade(Type::Engine, 5);
    capped->maxLevel = 5;  // still priced, at its key's entry
    engine::GameObject* object = engine::GameObject::Create("Station");
    object->SetActive(false);
    auto* station = object->AddComponent<UpgradeSection>();
    station->allUpgrades = {cheap, capped};
    station->arrowsSystemParent = engine::GameObject::Create("Arrows");
    object->SetActive(true);
    // The capped upgrade takes part in the minimum, since the station's effect goes by price and
    // not by whether a level is left to buy.
    const float lowest = std::min(cheap->ReturnCurrentCost(), capped->ReturnCurrentCost());
    wallet->SetCashValue(lowest - 1.f, false);
    Frames(1);
    EXPECT_FALSE(station->EffectShown());
    EXPECT_FALSE(station->arrowsSystemParent->ActiveSelf());
    wallet->SetCashValue(lowest, false);
    EXPECT_TRUE(station->EffectShown());
    EXPECT_TRUE(station->arrowsSystemParent->ActiveSelf());
    cheap->SetCurrentLevel(30);  // dearer now; the raise is heard through OnUpgraded
    cheap->OnUpgraded.Invoke(30);
    // The wallet still holds the old lowest price, which no longer covers the raised upgrade, so
    // the capped one alone decides the expected value.
    EXPECT_EQ(station->EffectShown(), wallet->Cash >= capped->ReturnCurrentCost());
}

}  // namespace
}  // namespace mower_testing
