// Upgrades: the cost tables, prices, purchases, the blade's cost balancing, the registry and the
// authored assets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/application.h"
#include "engine/core/data_assets.h"
#include "engine/core/random.h"
#include "engine/prefs/player_prefs.h"
#include "game/progression/audio_manager.h"
#include "game/progression/upgrade_assets.h"
#include "game/progression/upgrade_information.h"
#include "game/progression/upgrade_manager.h"
#include "game/world/grass_section_controller.h"
#include "game/world/island_catalog.h"
#include "tests/game/progression/wallet_test_support.h"
#include "tests/support/temp_dir.h"

namespace progression::testing {
namespace {

using engine::GameObject;
using engine::PlayerPrefs;
using Type = UpgradeManager::UpgradeType;

class UpgradeTest : public WalletTest {
protected:
    // The wallet is created before any upgrade, since purchases pay through it and the blade's
    // balancing compares prices with its cash.
    UpgradeTest() { wallet = MakeWallet(); }

    static std::shared_ptr<UpgradeInformation> Upgrade(Type type, int level = 0) {
        auto upgrade = std::make_shared<UpgradeInformation>(type);
        // Level 0 makes no SetCurrentLevel call, so the upgrade reads its level from PlayerPrefs
        // on first use. The caching test depends on this.
        if (level) upgrade->SetCurrentLevel(level);
        return upgrade;
    }

    // An island field of blocks (health, value before the 1.25 adjustment), started.
    GrassSectionController* MakeField(const std::vector<std::pair<float, float>>& blocks) {
        // The templates are registered first because the field names its block template by a
        // constant from the catalog.
        IslandCatalog::RegisterGrassTemplates();
        GameObject* go = Dormant("Grass Section");
        auto* field = go->AddComponent<GrassSectionController>();
        field->cutableObjectCollider = IslandCatalog::kBlockTemplate;
        field->runWithoutPlayer = true;
        for (size_t i = 0; i < blocks.size(); ++i) {
            auto kind = std::make_shared<GrassSectionType>();
            kind->health = blocks[i].first;
            kind->value = blocks[i].second;
            field->allSectionReferences.push_back(kind);
            GrassSectionController::ColliderPositionDetails block;
            // Blocks stand 20 apart along x and are 10 wide, so a gap of 10 keeps neighbours from
            // overlapping.
            block.worldPosition = {20.f * static_cast<float>(i), 1.f, 100.f + static_cast<float>(i)};
            block.size = {10.f, 4.f, 10.f};
            // Block i uses type i, so both lists must be filled in the same order. The index is a
            // uint8_t, which limits a field built here to 256 blocks; the largest one in these
            // tests has twelve.
            block.referenceSectionTypeIndex = static_cast<uint8_t>(i);
            field->allColliderPositions.push_back(block);
        }
        // The object is switched on only once its lists are filled, so the field starts with its
        // complete set of blocks.
        go->SetActive(true);
        // Spawning may take several frames. The loop stops as soon as the blocks exist and gives
        // up after ten frames, which the check below then reports.
        for (int i = 0; i < 10 && !field->HasSpawnedBlocks(); ++i) Frames(1, 0.02f);
        EXPECT_TRUE(field->HasSpawnedBlocks());
        return field;
    }

    // The random factor of the surplus rule for the next draw after seeding with `seed`.
    static float NextFactor(uint64_t seed) {
        // Seeds, draws the factor, then seeds again, so the code under test draws the same number.
        // This works only if its draw is the first after the call; any other draw in between would
        // shift the sequence.
        engine::Random::InitState(seed);
        const float r = engine::Random::Range(0.8f, 1.f);
        engine::Random::InitState(seed);
        return r;
    }

    CurrencyManager* wallet = nullptr;
};

TEST_F(UpgradeTest, CashTableDoublesToKey11ThenGrowsByTwoAndAHalfToItsLastKey) {
    const auto& cash = UpgradeInformation::LevelCostDict();
    // Keys run from 0 to 95. One more step of 2.5 from the last price, about 1.71e38, would give
    // 4.28e38, which is beyond the largest float.
    ASSERT_EQ(cash.size(), 96u);
    // These prices are exactly representable as floats. Key 18 is 39062500, or 4 x 9765625, which
    // fits the 24-bit significand. The first keys are irregular; doubling begins at key 3 with
    // 250.
    const std::vector<std::pair<int, float>> exact{
        {0, 25.f},   {1, 100.f},    {2, 150.f},     {3, 250.f},     {4, 500.f},      {5, 1000.f},
        {6, 2000.f}, {11, 64000.f}, {12, 160000.f}, {13, 400000.f}, {14, 1000000.f}, {18, 3.90625e7f}};
    for (const auto& [key, price] : exact) EXPECT_EQ(cash[static_cast<size_t>(key)], price) << "key " << key;
    // From here on the prices need more than 24 bits: 97656250 is 2 x 48828125, an odd number too
    // large for the significand. They are therefore compared within one part in a million.
    EXPECT_NEAR(cash[19], 9.76563e7f, 9.76563e7f * 1e-6f);
    EXPECT_NEAR(cash[20], 2.441408e8f, 2.441408e8f * 1e-6f);
    EXPECT_NEAR(cash[95], 1.7105706e38f, 1.7105706e38f * 1e-6f);

    EXPECT_EQ(UpgradeInformation::LevelCostDictGems(),
              (std::vector<float>{0, 10, 15, 20, 25, 30, 35, 40, 45, 55, 65, 75, 85, 100}));
}

TEST_F(UpgradeTest, PricesFollowTheStepsTheTablesAndTheBladeSurcharge) {
    // With the default multiplier 1 and adder 1, level 0 reads key 0 x 1 + 1 = 1, which costs 100.
    // An upgrade's price is thus that of the level it is about to reach.
    EXPECT_EQ(Upgrade(Type::Blade)->ReturnCurrentCost(), 100.f);
    UpgradeInformation::DebugSetCAdder(40.f);
    EXPECT_EQ(Upgrade(Type::Blade)->ReturnCurrentCost(), 140.f);
    EXPECT_EQ(Upgrade(Type::Capacity)->ReturnCurrentCost(), 100.f) << "the surcharge is the blade's alone";

    auto gems = Upgrade(Type::Pet);
    gems->isGems = true;
    EXPECT_EQ(gems->ReturnCurrentCost(), 10.f);
    // Without a maximum of its own an upgrade is limited by the length of its price table: 14
    // entries for gems, 96 for cash.
    EXPECT_EQ(gems->MaxLevel(), 14);
    // Level 30 asks for key 31 in a table that ends at key 13. The surcharge of 40 is still set,
    // so a price of exactly 100 also shows that it is not added here.
    gems->SetCurrentLevel(30);
    EXPECT_EQ(gems->ReturnCurrentCost(), 100.f) << "past the gem table: its last entry, no surcharge";

    auto stepped = Upgrade(Type::Engine, 3);
    stepped->levelCostStepMultiplier = 2;
    stepped->levelCostStepAdder = 0;
    // Level 3 x 2 + 0 = 6, and key 6 costs 2000.
    EXPECT_EQ(stepped->ReturnCurrentCost(), 2000.f) << "key 6";
    // Level 3 x -1 + 0 = -3, which must be brought up to key 0 before the table is indexed.
    stepped->levelCostStepMultiplier = -1;
    EXPECT_EQ(stepped->ReturnCurrentCost(), 25.f) << "a negative key reads key 0";

    // Level 95 asks for key 96, one past the end, and gets the last price. The level is still
    // below the maximum of 96, so a full wallet can buy this final step.
    auto last = Upgrade(Type::Capacity, 95);
    EXPECT_EQ(last->ReturnCurrentCost(), UpgradeInformation::LevelCostDict().back());
    wallet->SetCashValue(CurrencyManager::kMaxCash, false);
    EXPECT_TRUE(last->CanAfford());
    // At 96 the price and the cash are unchanged, so only the level limit can make CanAfford
    // refuse.
    last->SetCurrentLevel(96);
    EXPECT_EQ(last->ReturnCurrentCost(), UpgradeInformation::LevelCostDict().back());
    EXPECT_FALSE(last->CanAfford()) << "MaxLevel stops purchases";
}

TEST_F(UpgradeTest, ALevelReadOnceIsCachedAndANegativeStoredLevelReadsZero) {
    PlayerPrefs::SetInt("Upgrade_Engine", 4);
    auto engineUpgrade = Upgrade(Type::Engine);
    EXPECT_EQ(engineUpgrade->CurrentLevel(), 4);
    // The stored value changes behind the object's back. The upgrade must keep answering 4,
    // because it reads the key only on the first request.
    PlayerPrefs::SetInt("Upgrade_Engine", 9);
    EXPECT_EQ(engineUpgrade->CurrentLevel(), 4);
    // The single error counted at the end comes from this negative level; the two valid reads of
    // the other upgrade log nothing.
    PlayerPrefs::SetInt("Upgrade_Pet", -3);
    EXPECT_EQ(Upgrade(Type::Pet)->CurrentLevel(), 0);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
}

TEST_F(UpgradeTest, StoredLevelsOutsideZeroToTheMaximumAreClampedWithOneLoggedError) {
    struct Case {
        Type type;
        int maxLevel;  // -1: the price table's length (96 cash keys)
        int stored;
        int read;
        const char* logged;  // empty: nothing logged
    };
    // The rows cover values above and below the range, both ends of int, and the two limits
    // themselves, which are valid and must stay quiet. The smallest int is written as a
    // subtraction because 2147483648 does not fit an int before the minus sign is applied.
    const Case cases[] = {
        {Type::Blade, 40, 5000, 40,
         "Stored upgrade level Upgrade_Blade 5000 is outside 0..40; reading it as 40"},
        {Type::Capacity, -1, 2147483647, 96,
         "Stored upgrade level Upgrade_Capacity 2147483647 is outside 0..96; reading it as 96"},
        {Type::Pet, -1, -2147483647 - 1, 0,
         "Stored upgrade level Upgrade_Pet -2147483648 is outside 0..96; reading it as 0"},
        {Type::Engine, 40, 40, 40, ""},
        {Type::Engine, 40, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        log.Clear();
        PlayerPrefs::SetInt("Upgrade_" + UpgradeManager::TypeName(c.type), c.stored);
        auto upgrade = std::make_shared<UpgradeInformation>(c.type);
        // The limit is set before the first read, since the clamped level is cached from then on.
        upgrade->maxLevel = c.maxLevel;
        EXPECT_EQ(upgrade->CurrentLevel(), c.read);
        // The second read must give the same level without logging again; the error count below
        // would be 2 if the clamping ran on every read.
        EXPECT_EQ(upgrade->CurrentLevel(), c.read);
        // Looks at the first character of the text, so an empty string means that no error is
        // expected.
        EXPECT_EQ(log.Count(engine::LogType::Error), *c.logged ? 1 : 0);
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
        // A clamped level must still lead to a valid price. Level 96 asks for key 97, for example,
        // and has to end at the table's last entry.
        EXPECT_GE(upgrade->ReturnCurrentCost(), 0.f);
    }
}

TEST_F(UpgradeTest, PurchasesPayThroughTheWalletAndEveryLevelGoesToAnalytics) {
    // The amounts leave room for one purchase of each kind: 120 - 100 = 20 in cash and 12 - 10 = 2
    // in gems. They are set without being stored, so a stored cash of 20 can only come from the
    // purchase itself.
    wallet->SetCashValue(120.f, false);
    wallet->SetGemValue(12.f, false);
    auto blade = Upgrade(Type::Blade);
    std::vector<int> levels;
    auto s = blade->OnUpgraded.Subscribe([&](int level) { levels.push_back(level); });
    EXPECT_TRUE(blade->TryUpgrade());
    EXPECT_EQ(blade->CurrentLevel(), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Upgrade_Blade"), 1);
    EXPECT_EQ(wallet->Cash, 20.f);
    EXPECT_EQ(PlayerPrefs::GetFloat("Cash"), 20.f);
    EXPECT_FALSE(blade->TryUpgrade()) << "150 is out of reach";
    EXPECT_EQ(wallet->Cash, 20.f);
    // The refused attempt must not raise the event, so the list still holds only the first level.
    EXPECT_EQ(levels, std::vector<int>{1});

    auto drone = Upgrade(Type::DroneSpeed);
    drone->isGems = true;
    EXPECT_TRUE(drone->TryUpgrade());
    EXPECT_EQ(wallet->Gem, 2.f);
    // The cash payment is a sink named by the type; gem payments send no resource event.
    EXPECT_EQ(ResourceEvents(), (std::vector<ResourceRecord>{{"Sink", "Cash", 100.f, "Blade"}}));
    const auto design = platform::gameanalytics::GameAnalyticsSdk::Calls().CallsTo("NewDesignEvent");
    // Two events for three attempts: one for each successful purchase and none for the refusal.
    ASSERT_EQ(design.size(), 2u);
    EXPECT_EQ(design[0].args.at(0).AsString(), "Upgrade_Free_Blade");
    EXPECT_EQ(design[0].args.at(1).AsFloat(), 0.f) << "the level before the step";
    EXPECT_EQ(design[1].args.at(0).AsString(), "Upgrade_Free_DroneSpeed");

    // Clearing also raises OnUpgraded, with 0, so listeners learn of a reset in the same way as of
    // a purchase. The fallback of -1 proves that a 0 was written.
    blade->ClearLevel();
    EXPECT_EQ(PlayerPrefs::GetInt("Upgrade_Blade", -1), 0);
    EXPECT_EQ(levels, (std::vector<int>{1, 0}));
}

TEST_F(UpgradeTest, AnUpgradeAtItsOwnCapChangesNothingSendsNothingAndPlaysNothing) {
    // Without stored switches this turns audio on, so silence later in the test means that no
    // sound was asked for, not that the game was muted.
    WorldGameSettingsHandler::Initialize();
    GameObject* go = Dormant("Audio");
    auto* audio = go->AddComponent<AudioManager>();
    audio->source = engine::Ref<engine::AudioSource>(go->AddComponent<engine::AudioSource>());
    // 30000 samples on one channel at 1000 per second last 30 seconds, so a started clip is still
    // playing whenever the voices are counted.
    auto clip = engine::AudioClip::Create("upgrade", std::vector<float>(30000, 0.25f), 1, 1000);
    // The entry must be called "Upgrade", the name under which a raised level asks for its sound.
    audio->allClips = {{"Upgrade", clip}};
    go->SetActive(true);
    Frames(1, 0.25f);
    // Counts the voices playing this clip; the comparison adds 1 for a match and 0 otherwise.
    auto playing = [&] {
        int n = 0;
        for (const auto& v : engine::AudioSystem::Get()->Backend().Voices()) n += v.clip == clip;
        return n;
    };

    auto capped = Upgrade(Type::Capacity, 5);
    capped->maxLevel = 5;
    int raised = 0;
    auto s = capped->OnUpgraded.Subscribe([&](int) { ++raised; });
    // DoUpgrade raises a level without asking for payment, so the cap alone must stop it. A
    // refusal has to come before the event, the analytics and the sound.
    EXPECT_FALSE(capped->DoUpgrade());
    EXPECT_EQ(capped->CurrentLevel(), 5);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(DesignEvents(), 0);
    EXPECT_EQ(playing(), 0);

    // The argument true leaves out the sound but still raises the level. The same call without it
    // follows, to prove that the clip and the audio manager do work.
    EXPECT_TRUE(Upgrade(Type::Engine)->DoUpgrade(true)) << "granted without sound";
    EXPECT_EQ(playing(), 0);
    EXPECT_TRUE(Upgrade(Type::Engine)->DoUpgrade());
    EXPECT_EQ(playing(), 1);
}

TEST_F(UpgradeTest, ABladeThatCutsTheWholeIslandPutsTheSurplusOnItsNextPrice) {
    // A block is cuttable when the blade's level is at least its health. The purchase takes the
    // blade from 4 to 5, which covers both the 5 and the 3.
    MakeField({{5.f, 1.f}, {3.f, 1.f}});
    auto blade = Upgrade(Type::Blade, 4);
    blade->levelCostStepAdder = 0;  // level L costs key L: 500 now, 1000 after
    wallet->SetCashValue(2850.f, false);
    // Taken right before the purchase so that the surplus rule's draw is the first one after
    // seeding. The field is already built, so its setup cannot use up that number.
    const float r = NextFactor(11);
    ASSERT_TRUE(blade->TryUpgrade());
    // Paying 500 leaves 2350. The next level costs 1000, so 1350 would be left over, and that
    // surplus is what the rule turns into a surcharge.
    EXPECT_EQ(wallet->Cash, 2350.f);
    // R(1351 / 100) x 100 = 1400, scaled by the random factor.
    EXPECT_FLOAT_EQ(UpgradeInformation::CAdder(), 1400.f * r);
    // The surcharge is part of the blade's next price at once. With a factor between 0.8 and 1 it
    // lies between 1120 and 1400, for a price of 2120 to 2400.
    EXPECT_FLOAT_EQ(blade->ReturnCurrentCost(), 1000.f + 1400.f * r);
}

TEST_F(UpgradeTest, ABladeTooWeakForTheIslandThatCannotBePaidForLowersTheSurcharge) {
    // One block of health 6 is out of reach for both upgrades below, which bring the blade to 3
    // and then to 4.
    MakeField({{6.f, 1.f}});
    auto blade = Upgrade(Type::Blade, 2);
    blade->levelCostStepAdder = -2;  // level 3 costs key 1 (100), plus the surcharge of 900
    UpgradeInformation::DebugSetCAdder(900.f);
    wallet->SetCashValue(300.f, false);
    // After the step the next price is 100 + 900 = 1000 against 300 in cash, which leaves 700
    // missing. DoUpgrade takes no payment, so the cash compared is still the full 300.
    ASSERT_TRUE(blade->DoUpgrade());
    EXPECT_EQ(UpgradeInformation::CAdder(), 200.f) << "R(-6.99) = -7: 700 off";

    // Without a surcharge the shortfall never makes it negative.
    UpgradeInformation::DebugSetCAdder(0.f);
    wallet->SetCashValue(0.f, false);
    // Level 4 now costs key 2, which is 150, and the wallet is empty. The shortfall would take the
    // surcharge below zero, so it has to stop at 0.
    ASSERT_TRUE(blade->DoUpgrade());
    EXPECT_EQ(UpgradeInformation::CAdder(), 0.f);

    // Other upgrades never touch it.
    UpgradeInformation::DebugSetCAdder(900.f);
    // The island is still too strong and the wallet still empty, so the rule would act here if it
    // looked at the field and the cash without checking the upgrade's type.
    ASSERT_TRUE(Upgrade(Type::Capacity)->DoUpgrade());
    EXPECT_EQ(UpgradeInformation::CAdder(), 900.f);
}

TEST_F(UpgradeTest, TheFinalSellCountsEightyPercentOfTheGrassTheBladeCanStillCut) {
    // Ten cuttable blocks of 40 (50 once adjusted) and two stronger ones worth far more.
    std::vector<std::pair<float, float>> blocks(10, {1.f, 40.f});
    // Health 10 is beyond a level 1 blade. If these two blocks were counted, their value would
    // swamp the 500 and hide the shortfall.
    blocks.push_back({10.f, 1000.f});
    blocks.push_back({10.f, 1000.f});
    GrassSectionController* field = MakeField(blocks);
    // Ten blocks x 40 x 1.25 = 500, the amount the final sell below starts from.
    EXPECT_EQ(field->GetRemainingValueInCutableGrass(1), 500.f);
    auto blade = Upgrade(Type::Blade, 1);  // the next level costs 150, plus the surcharge
    UpgradeInformation::DebugSetCAdder(500.f);
    wallet->SetCashValue(100.f, false);
    // The price is 150 + 500 = 650. The wallet and the expected grass together reach 500, so the
    // surcharge falls by 100.
    blade->OnFinalSell();
    // x = 100 + 0.8 x 500 - 650 = -150; R(-1.49) = -1.
    EXPECT_EQ(UpgradeInformation::CAdder(), 400.f);

    wallet->SetCashValue(300.f, false);
    blade->OnFinalSell();  // x = 300 + 400 - 550 = 150: affordable, nothing changes
    EXPECT_EQ(UpgradeInformation::CAdder(), 400.f);

    // At level 10 even the two strongest blocks can be cut. The price is far beyond the empty
    // wallet, so an unchanged surcharge shows that the blade's strength is checked before the
    // money.
    auto strong = Upgrade(Type::Blade, 10);  // cuts everything: no balancing
    wallet->SetCashValue(0.f, false);
    strong->OnFinalSell();
    EXPECT_EQ(UpgradeInformation::CAdder(), 400.f);
}

TEST_F(UpgradeTest, WithoutAFieldNeitherBalancingRuleRuns) {
    // A surcharge well above zero makes a change in either direction visible. Both triggers, the
    // final sell and the upgrade, then run with no island in the scene and must leave it as it is.
    UpgradeInformation::DebugSetCAdder(900.f);
    auto blade = Upgrade(Type::Blade);
    blade->OnFinalSell();
    ASSERT_TRUE(blade->DoUpgrade());
    EXPECT_EQ(UpgradeInformation::CAdder(), 900.f);
}

class UpgradeManagerTest : public UpgradeTest {
protected:
    UpgradeManager* MakeManager(std::vector<std::shared_ptr<UpgradeInformation>> upgrades) {
        GameObject* go = Dormant("UpgradeManager");
        auto* manager = go->AddComponent<UpgradeManager>();
        // The list is filled while the object is still inactive, so the manager has its upgrades
        // when it wakes and starts.
        manager->upgradeInformation = std::move(upgrades);
        go->SetActive(true);
        return manager;
    }
};

TEST_F(UpgradeManagerTest, InitializesAtStartAndAnswersByType) {
    UpgradeManager::isInitialized = true;  // left over from an earlier scene
    int initialized = 0;
    // The event is static, so the test can subscribe before any manager exists and not miss the
    // first announcement.
    auto s = UpgradeManager::OnInitialized.Subscribe([&] { ++initialized; });
    auto blade = Upgrade(Type::Blade, 2);
    auto capacity = Upgrade(Type::Capacity, 4);
    auto secondBlade = Upgrade(Type::Blade, 9);
    UpgradeManager* manager = MakeManager({blade, capacity, secondBlade});
    // Waking the manager clears the stale flag at once, and the first frame sets it again. Between
    // the two, code that checks the flag sees the new registry as not ready.
    EXPECT_FALSE(UpgradeManager::isInitialized);
    Frames(1, 0.02f);
    EXPECT_TRUE(UpgradeManager::isInitialized);
    EXPECT_EQ(initialized, 1);

    EXPECT_EQ(manager->GetUpgrade(Type::Blade), blade) << "the first of the type";
    EXPECT_EQ(manager->GetUpgrade(Type::Pet), nullptr);
    // GetUpgrade returns null without a word. ReturnCurrentInformationForUpgrade gives the same
    // null but logs it, so the log is checked between the two calls.
    EXPECT_FALSE(log.ContainsSubstring("Did not find"));
    EXPECT_EQ(manager->ReturnCurrentInformationForUpgrade(Type::Pet), nullptr);
    EXPECT_TRUE(log.Contains("Did not find upgrade for type Pet"));
    // (2 + 4 + 9) / 3 = 5: the second blade counts towards the average although a lookup by type
    // never returns it.
    EXPECT_FLOAT_EQ(manager->ReturnAverageLevel(), 5.f);

    manager->ClearAllLevels();
    EXPECT_EQ(manager->ReturnAverageLevel(), 0.f);
    EXPECT_EQ(PlayerPrefs::GetInt("Upgrade_Capacity", -1), 0);
}

TEST_F(UpgradeManagerTest, AffordabilityIsInCashAndAPurchaseAnnouncesTheNewLevelAndPrice) {
    auto pet = Upgrade(Type::Pet);
    pet->isGems = true;
    UpgradeManager* manager = MakeManager({Upgrade(Type::Blade), pet});
    // 99 is one short of the blade's 100 but above the pet's price of 10, which is in gems. This
    // sets the two answers below apart.
    wallet->SetCashValue(99.f, false);
    wallet->SetGemValue(50.f, false);
    EXPECT_FALSE(manager->CanAffordUpgrade(Type::Blade));
    EXPECT_TRUE(manager->CanAffordUpgrade(Type::Pet)) << "compared with cash, whatever the currency";
    // A type missing from the registry counts as not affordable and is logged; the caller gets no
    // exception and no null to handle.
    EXPECT_FALSE(manager->CanAffordUpgrade(Type::Engine));
    EXPECT_TRUE(log.Contains("Could not find the vehicle when checking if we could afford! Type: Engine"));

    struct Unlock {
        Type type;
        int level;
        float cost;
    };
    std::vector<Unlock> unlocks;
    // The announcement carries the level just reached and the price of the one after it, so a
    // listener can update its display without another query.
    auto s = manager->OnUpgradeUnlocked.Subscribe([&](Type t, int l, float c) {
        unlocks.push_back({t, l, c});
    });
    EXPECT_FALSE(manager->TryPurchaseUpgrade(Type::Blade));
    EXPECT_FALSE(manager->TryPurchaseUpgrade(Type::Engine));
    // Exactly the price is enough. The two refused attempts above must have announced nothing,
    // since one entry is expected after this purchase.
    wallet->SetCashValue(100.f, false);
    EXPECT_TRUE(manager->TryPurchaseUpgrade(Type::Blade));
    ASSERT_EQ(unlocks.size(), 1u);
    EXPECT_EQ(unlocks[0].type, Type::Blade);
    EXPECT_EQ(unlocks[0].level, 1);
    // The blade is now at level 1, which reads key 2.
    EXPECT_EQ(unlocks[0].cost, 150.f);
}

TEST_F(UpgradeManagerTest, ASecondRegistryLeavesTheFirstInitialized) {
    MakeManager({});
    Frames(1, 0.02f);
    ASSERT_TRUE(UpgradeManager::isInitialized);
    MakeManager({});
    // No frame runs after the second manager is made, so the duplicate must be noticed as soon as
    // it wakes. It must also leave the shared flag alone, or the first registry would look unready
    // for good.
    EXPECT_TRUE(log.Contains("Tried to create a second instance of this singleton!"));
    EXPECT_TRUE(UpgradeManager::isInitialized);
}

class UpgradeAssetsTest : public WalletTest {};

TEST_F(UpgradeAssetsTest, EveryFieldIsReadFromItsTypesEntry) {
    // The values differ from the defaults that the next test lists, so a field the reader forgot
    // would show up. The second entry, with its own maxLevel, shows that only the asked type's
    // settings are used.
    const auto asset = game::MakeUpgradeAsset(Type::FarmGrass, R"({
        "FarmGrass": {"isGems": true, "displayValueBase": 3, "displayValuePerLevel": 4,
                      "isPerLevelPercentageOfCost": true, "percentOfCost": 0.25, "relativePowerMultiplier": 2.5,
                      "doPlayAudioOnUpgrade": false, "levelCostStepMultiplier": 2, "levelCostStepAdder": 0,
                      "maxLevel": 7, "postpendName": "Rolls", "upgradeSprites": ["a", "b"]},
        "Blade": {"maxLevel": 1}})");
    EXPECT_EQ(asset->type, Type::FarmGrass);
    EXPECT_TRUE(asset->isGems);
    EXPECT_EQ(asset->displayValueBase, 3u);
    EXPECT_EQ(asset->displayValuePerLevel, 4u);
    EXPECT_TRUE(asset->isPerLevelPercentageOfCost);
    EXPECT_EQ(asset->percentOfCost, 0.25f);
    EXPECT_EQ(asset->relativePowerMultiplier, 2.5f);
    EXPECT_FALSE(asset->doPlayAudioOnUpgrade);
    EXPECT_EQ(asset->levelCostStepMultiplier, 2);
    EXPECT_EQ(asset->levelCostStepAdder, 0);
    EXPECT_EQ(asset->maxLevel, 7);
    EXPECT_EQ(asset->PostpendText(), "Rolls") << "the key itself without a table";
    EXPECT_EQ(asset->upgradeSprites, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

TEST_F(UpgradeAssetsTest, BadFieldsAndBadTextAreLoggedAndKeepTheirDefaults) {
    struct Case {
        const char* json;
        // Null where the exact wording is left open; the number of errors is still checked.
        const char* logged;
    };
    // Each text has one fault. A wrong sprite name discards the whole list, and
    // 18446744073709551615 must meet the range check before it is narrowed, since as a signed
    // 64-bit value it would turn into -1 and pass. An empty "Blade" entry is valid, so in that row
    // only the unknown "Blades" is reported.
    const Case cases[] = {
        {R"({"Blade": {"isGems": "yes"}})",
         "upgrades: Blade.isGems must be true or false; the default is kept"},
        {R"({"Blade": {"maxLevel": -5}})",
         "upgrades: Blade.maxLevel must be between -1 and 100000; the default is kept"},
        {R"({"Blade": {"levelCostStepMultiplier": 1e9}})",
         "upgrades: Blade.levelCostStepMultiplier must be a whole number; the default is kept"},
        {R"({"Blade": {"levelCostStepAdder": 18446744073709551615}})",
         "upgrades: Blade.levelCostStepAdder must be at most 1000; the default is kept"},
        {R"({"Blade": {"displayValueBase": -1}})", nullptr},
        {R"({"Blade": {"percentOfCost": "lots"}})",
         "upgrades: Blade.percentOfCost must be a number; the default is kept"},
        {R"({"Blade": {"upgradeSprites": ["a", 3]}})",
         "upgrades: Blade.upgradeSprites must be a list of sprite names; the default is kept"},
        {R"({"Blade": {"postpendName": 4}})",
         "upgrades: Blade.postpendName must be a text; the default is kept"},
        {R"({"Blade": {"colour": "red"}})", "upgrades: Blade.colour is not a setting of an upgrade; skipped"},
        {R"({"Blade": 3})", "upgrades: Blade is not an object; its defaults are kept"},
        {R"({"Blade": {}, "Blades": {}})", "upgrades: Blades is not an upgrade type; skipped"},
        {R"([1, 2])", "upgrades is not a JSON object of upgrades by type; every upgrade keeps its defaults"},
        {R"({"Blade": {"isGems": tr)",
         "upgrades is not a JSON object of upgrades by type; every upgrade keeps its defaults"},
    };
    for (const Case& c : cases) {
        log.Clear();
        const auto asset = game::MakeUpgradeAsset(Type::Blade, c.json);
        // Bad text still has to give a usable upgrade, so callers need not handle null. The checks
        // below go through its defaults, whichever field was at fault.
        ASSERT_NE(asset, nullptr);
        EXPECT_FALSE(asset->isGems) << c.json;
        EXPECT_EQ(asset->maxLevel, -1) << c.json;
        EXPECT_EQ(asset->levelCostStepMultiplier, 1) << c.json;
        EXPECT_EQ(asset->levelCostStepAdder, 1) << c.json;
        EXPECT_EQ(asset->displayValueBase, 10u) << c.json;
        EXPECT_EQ(asset->percentOfCost, 0.05f) << c.json;
        EXPECT_TRUE(asset->upgradeSprites.empty()) << c.json;
        EXPECT_EQ(asset->PostpendText(), "") << c.json;
        // One fault gives exactly one error; a bad field must not also be reported as an unknown
        // setting or a broken file.
        EXPECT_EQ(log.Count(engine::LogType::Error), 1) << c.json;
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.json;
        }
    }
    log.Clear();
    // Valid JSON without the asked type is a separate case: the upgrade is made from its defaults
    // and the gap is logged under the type's name.
    EXPECT_EQ(game::MakeUpgradeAsset(Type::Pet, R"({"Blade": {}})")->maxLevel, -1);
    EXPECT_TRUE(log.Contains("upgrades has no entry for Pet; it keeps its defaults"));
}

TEST_F(UpgradeAssetsTest, TheShippedAssetsAreAllTwelveSharedUnderTheirNames) {
    game::RegisterUpgradeAssets();
    const auto all = game::AllUpgradeAssets();
    ASSERT_EQ(all.size(), 12u);
    // The list is in the order of the enum. The checks below rely on this when they use a type as
    // an index.
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->type, static_cast<Type>(i));
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
    EXPECT_EQ(log.Count(engine::LogType::Warning), 0);
    // The names the mower reads, and one shared record per name.
    EXPECT_EQ(game::UpgradeAssetName(Type::BladeScale), "Upgrade_BladeScale");
    // Comparing shared pointers compares addresses, so this proves that the registry and the list
    // hold the same record and not two equal copies.
    EXPECT_EQ(engine::DataAssets::Get<UpgradeInformation>("Upgrade_Blade"), all[0]);
    EXPECT_EQ(all[0]->maxLevel, 40);
    EXPECT_FALSE(all[0]->isGems);
    for (Type cash : {Type::Capacity, Type::Engine, Type::BladeScale})
        EXPECT_FALSE(all[static_cast<size_t>(cash)]->isGems);
    for (Type gem : {Type::DroneSpeed, Type::FarmAnimal, Type::Pet})
        EXPECT_TRUE(all[static_cast<size_t>(gem)]->isGems);
    // The registry is static and would otherwise hand these records to later tests.
    engine::DataAssets::Clear();
}

TEST_F(UpgradeAssetsTest, ABrokenUpgradesFileIsReadAndReportedOnceForAllTwelve) {
    engine::testing::TempDir content;
    content.Write("resources/upgrades.json", R"({"Blade": {"isGems": tr)");
    const auto previous = engine::Application::ContentPath();
    // The content path is application-wide. It must point to the broken file while the assets are
    // registered and collected, and it is restored before the first ASSERT, because a failed
    // ASSERT leaves the function at once.
    engine::Application::SetContentPath(content.path());
    game::RegisterUpgradeAssets();
    const auto all = game::AllUpgradeAssets();
    engine::Application::SetContentPath(previous);
    ASSERT_EQ(all.size(), 12u);
    for (const auto& asset : all) EXPECT_EQ(asset->maxLevel, -1);
    // Twelve upgrades come from one file, so the parse error must be logged once for the file, not
    // twelve times.
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    EXPECT_TRUE(
        log.Contains("upgrades is not a JSON object of upgrades by type; every upgrade keeps its defaults"));
    engine::DataAssets::Clear();
}

}  // namespace
}  // namespace progression::testing
