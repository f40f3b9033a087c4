// The upgrade assets the mower reads: prices from the two cost tables, the blade's surcharge,
// caps, paying through the wallet, and the blade surcharge dropping when the island needs a
// blade the player cannot afford.
#include <gtest/gtest.h>

#include "game/world/chop_indicator.h"
#include "game/world/grass_section_controller.h"
#include "tests/game/world/mower_test_support.h"

namespace mower_testing {
namespace {

using Type = UpgradeManager::UpgradeType;

// Adds nothing to the shared mower fixture and just gives these tests a suite name of their own.
// They use upgrade objects directly, and where money matters they create a wallet first.
class UpgradesTest : public MowerTest {};

TEST_F(UpgradesTest, PricesComeFromTheTablesAndOnlyTheBladeCarriesTheSurcharge) {
    const auto& cash = UpgradeInformation::LevelCostDict();
    ASSERT_EQ(cash.size(), 96u);
    EXPECT_EQ(cash[0], 25.f);
    EXPECT_EQ(cash[4], 500.f);
    EXPECT_EQ(cash[5], 1000.f);
    EXPECT_EQ(cash[11], 64000.f);
    EXPECT_EQ(cash[12], 160000.f);
    EXPECT_EQ(cash[14], 1000000.f);
    EXPECT_EQ(cash[18], 3.90625e7f);
    // Compared as a ratio, because at about 1.7e38 neighbouring floats lie so far apart that an
    // absolute tolerance would mean nothing.
    EXPECT_NEAR(cash[95] / 1.7105706e38f, 1.f, 1e-5f);
    ASSERT_EQ(UpgradeInformation::LevelCostDictGems().size(), 14u);

    auto blade = Upgrade(Type::Blade, 0);
    auto capacity = Upgrade(Type::Capacity, 0);
    // A level-0 upgrade costs 100 while the table starts at 25, so the price is not read from the
    // entry with the level's own index; a step multiplier and an adder shift it.
    EXPECT_EQ(blade->ReturnCurrentCost(), 100.f);
    engine::PlayerPrefs::SetFloat(UpgradeInformation::kBladeSurchargeKey, 40.f);
    EXPECT_EQ(blade->ReturnCurrentCost(), 140.f);
    EXPECT_EQ(capacity->ReturnCurrentCost(), 100.f);
    auto gems = Upgrade(Type::DroneSpeed, 0);
    // A gem upgrade reads the other table. Its price stays 10 although a surcharge of 40 is
    // stored.
    gems->isGems = true;
    EXPECT_EQ(gems->ReturnCurrentCost(), 10.f);
    // Without a cap of its own, an upgrade can rise as far as its table has entries: 14 for gems
    // and 96 for cash.
    EXPECT_EQ(gems->MaxLevel(), 14);
    EXPECT_EQ(capacity->MaxLevel(), 96);
    capacity->SetCurrentLevel(95);
    EXPECT_EQ(capacity->ReturnCurrentCost(), cash[95]) << "past the end: the last entry";
    capacity->levelCostStepMultiplier = 2;
    capacity->levelCostStepAdder = 0;
    capacity->SetCurrentLevel(3);
    // The table index is level * multiplier + adder, here 3 * 2 + 0 = 6, one entry past the 1000
    // at index 5.
    EXPECT_EQ(capacity->ReturnCurrentCost(), 2000.f);
}

TEST_F(UpgradesTest, LevelsAreStoredAndACapOfItsOwnStopsTheUpgrade) {
    auto blade = Upgrade(Type::Blade, 4);
    // A cap of its own takes the place of the table's length, so level 4 leaves room for a single
    // upgrade.
    blade->maxLevel = 5;
    int raised = -1;
    auto subscription = blade->OnUpgraded.Subscribe([&](int level) { raised = level; });
    EXPECT_TRUE(blade->DoUpgrade(true));
    EXPECT_EQ(raised, 5);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Upgrade_Blade"), 5);
    // Puts back a value no level can have, so an event raised by the refused upgrade would show.
    raised = -1;
    EXPECT_FALSE(blade->DoUpgrade(true));
    EXPECT_EQ(raised, -1);
    EXPECT_EQ(blade->CurrentLevel(), 5);
    // A fresh process reads the stored level.
    UpgradeInformation again(Type::Blade);
    EXPECT_EQ(again.CurrentLevel(), 5);
}

TEST_F(UpgradesTest, BuyingPaysFromTheWalletUntilItCannotAfford) {
    auto* wallet = engine::GameObject::Create("Wallet")->AddComponent<CurrencyManager>();
    wallet->SetCashValue(150.f, false);
    auto capacity = Upgrade(Type::Capacity, 0);
    EXPECT_TRUE(capacity->TryUpgrade());
    EXPECT_EQ(wallet->Cash, 50.f);
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("Cash"), 50.f);
    EXPECT_EQ(capacity->CurrentLevel(), 1);
    // The next level costs 250 and 50 is left. A refused purchase leaves the wallet as it was.
    EXPECT_FALSE(capacity->TryUpgrade());
    EXPECT_EQ(wallet->Cash, 50.f);
}

TEST_F(UpgradesTest, TheSurchargeDropsByTheShortfallWhenTheIslandNeedsAStrongerBlade) {
    GrassSectionController& field = MakeGrassField({{0.f, 0.f, 0.f}}, 6.f, 2.f, true);
    Frames(2);
    // The surcharge drop depends on the island's toughest section, so the field must have reported
    // its health of 6 before any upgrade is made.
    ASSERT_EQ(field.MaxChopSectionHealth(), 6.f);

    auto* wallet = engine::GameObject::Create("Wallet")->AddComponent<CurrencyManager>();
    wallet->SetCashValue(300.f, false);
    engine::PlayerPrefs::SetFloat(UpgradeInformation::kBladeSurchargeKey, 1500.f);
    auto blade = Upgrade(Type::Blade, 2);
    // DoUpgrade(true) takes no money: the sum for the next step still starts from 300. The
    // surcharge of 1500 less 1700 would be -200, so it stops at 0.
    ASSERT_TRUE(blade->DoUpgrade(true));
    // Level 3 costs 500 + 1500; 300 - 2000 + 1 = -1699 rounds to -1700 off the surcharge.
    EXPECT_EQ(engine::PlayerPrefs::GetFloat(UpgradeInformation::kBladeSurchargeKey), 0.f) << "never below 0";
    engine::PlayerPrefs::SetFloat(UpgradeInformation::kBladeSurchargeKey, 2500.f);
    ASSERT_TRUE(blade->DoUpgrade(true));
    // Level 4 costs 1000 + 2500: 300 - 3500 + 1 = -3199 rounds to -3200.
    EXPECT_EQ(engine::PlayerPrefs::GetFloat(UpgradeInformation::kBladeSurchargeKey), 0.f);
    engine::PlayerPrefs::SetFloat(UpgradeInformation::kBladeSurchargeKey, 4000.f);
    wallet->SetCashValue(2000.f, false);
    blade->SetCurrentLevel(1);
    ASSERT_TRUE(blade->DoUpgrade(true));
    // Level 2 costs 250 + 4000: 2000 - 4250 + 1 = -2249 rounds to -2200.
    EXPECT_EQ(engine::PlayerPrefs::GetFloat(UpgradeInformation::kBladeSurchargeKey), 1800.f);
}

}  // namespace
}  // namespace mower_testing
