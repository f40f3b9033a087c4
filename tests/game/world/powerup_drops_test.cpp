// Power-ups on the island: the rules that refuse a drop, the triggers that ask for one, and the
// item on the ground that offers its power-up while the mower stands on it.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "game/progression/powerup_assets.h"
#include "game/progression/powerup_details.h"
#include "game/world/game_manager.h"
#include "game/world/ground_powerup_pickup.h"
#include "game/world/in_game_hud.h"
#include "game/world/player_ship_control.h"
#include "tests/game/world/mower_test_support.h"

namespace mower_testing {
namespace {

// The pick-up popup's side: accepts an offer while none is open and counts the closings.
class PickupHud final : public NullInGameHud {
public:
    bool open = false;
    int offers = 0;
    int closings = 0;
    // Refuses while a popup is open, so a second offer needs a DeactivatePowerupDisplay first. The
    // callback and the pick-up are ignored: no power-up is ever started from here.
    bool TryActivate(std::function<void(PowerUpType, float)>, PowerUp&, GroundPowerupPickup&) override {
        if (open) return false;
        open = true;
        ++offers;
        return true;
    }
    void DeactivatePowerupDisplay(bool, bool) override {
        open = false;
        ++closings;
    }
    bool HasOverlay() override { return open; }
};

// Makes details whose item is "TestDrop", the name the fixture registers its template under. A
// required level of 0 lets the power-up drop from the start.
std::shared_ptr<PowerupDetails> Details(PowerUpType type, int requiredLevel = 0) {
    auto d = std::make_shared<PowerupDetails>();
    d->powerUpType = type;
    d->requiredLevelBeforeCanSpawn = requiredLevel;
    d->worldDropItem = "TestDrop";
    return d;
}

class PowerupDropsTest : public MowerTest {
protected:
    PowerupDropsTest() {
        engine::Templates::Register("TestDrop", [](engine::GameObject& root) {
            root.AddComponent<engine::SphereCollider>(4.f)->SetIsTrigger(true);
            root.AddComponent<GroundPowerupPickup>();
        });
        GameManager::UnadjustedGlobalLevelOn = 1;
        // An even level, so the big blade's rule for odd levels plays no part unless a test sets
        // another level.
        GameManager::SetGlobalLevel(2);
        screens = engine::GameObject::Create("Screens");
        InGameHudHook::Register(*screens, hud);
        mower = MakeMower({0.f, 0.f, 0.f}, [this](Mower& m) {
            // The type's number is the index into `details`, so the array must list the four in
            // the enum's order. The player shares these objects, and a test that changes
            // details[2] changes the rule the player reads.
            for (PowerUpType type : {PowerUpType::InfiniteCapacity, PowerUpType::SuperBlade,
                                     PowerUpType::BigBlade, PowerUpType::Magnet})
                m.player->allPowerupDetails.push_back(details[static_cast<int>(type)]);
            m.player->capacityPowerup = details[0];
            m.player->superPowerPowerup = details[1];
            m.player->bigBladePowerup = details[2];
            m.player->magnetPowerup = details[3];
        });
        Frames(1);
        // Starts each test past the 15 s that must lie between drops, so a refusal of the first
        // drop has some other cause.
        PastTheSpacing();
    }
    // The hook is removed in the destructor's body, while `hud` still exists; members are
    // destroyed after it.
    ~PowerupDropsTest() override { InGameHudHook::Unregister(*screens); }

    // More than 15 s of game time since the last drop.
    void PastTheSpacing() { Frames(77, 0.2f); }
    // Counts the items that exist now, while GetNumTimesPowerupDroppedThisLevel counts drops made.
    // Tests run a frame after a drop before they read this.
    int Items() const { return static_cast<int>(engine::FindObjectsOfType<GroundPowerupPickup>().size()); }
    // `limited` tells whether the cap on drops per island applies; the magnet is asked for without
    // it.
    bool Drop(int type, const engine::Vector3& at, bool limited) {
        return mower.player->DropPowerup(details[type], at, limited);
    }

    std::shared_ptr<PowerupDetails> details[4] = {
        Details(PowerUpType::InfiniteCapacity), Details(PowerUpType::SuperBlade),
        Details(PowerUpType::BigBlade), Details(PowerUpType::Magnet)};
    PickupHud hud;
    engine::GameObject* screens = nullptr;
    Mower mower;
};

TEST_F(PowerupDropsTest, EachRuleRefusesADropOnItsOwn) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"drops switched off", [this] { mower.player->PowerupDropsEnabled = false; }},
        {"the level its details require", [this] { details[2]->requiredLevelBeforeCanSpawn = 1; }},
        {"its power-up is running", [this] { mower.player->ActivatePowerup(PowerUpType::BigBlade, 30.f); }},
        {"an item within 150 units",
         [this] {
             // The drop is at the origin, sqrt(100² + 100²) = about 141 units away and so inside
             // the 150.
             GroundPowerupPickup::AllGroundPowerups.push_back(engine::Vector3{100.f, 0.f, 100.f});
         }},
    };
    for (const Case& c : cases) {
        c.arrange();
        EXPECT_FALSE(Drop(2, {0.f, 0.f, 0.f}, true)) << c.name;
        EXPECT_EQ(Items(), 0) << c.name;
        // Undoes each arrangement, so the next row meets its own rule alone and the last drop
        // meets none.
        mower.player->PowerupDropsEnabled = true;
        details[2]->requiredLevelBeforeCanSpawn = 0;
        GroundPowerupPickup::AllGroundPowerups.clear();
        // 160 * 0.2 = 32 s, just past the big blade's 30 s.
        Frames(160, 0.2f);  // the running power-up's 30 s run out
    }
    EXPECT_TRUE(Drop(2, {0.f, 0.f, 0.f}, true)) << "nothing refuses it now";
    Frames(1);
    EXPECT_EQ(Items(), 1);
    EXPECT_EQ(mower.player->GetNumTimesPowerupDroppedThisLevel(PowerUpType::BigBlade), 1);
    // Far from the first item and not count-limited, so the time since the last drop is the one
    // thing that can refuse it.
    EXPECT_FALSE(Drop(3, {1000.f, 0.f, 0.f}, false)) << "within 15 s of the last drop";
    // With the single frame above this makes about 14.82 s. The two frames further down bring it
    // to about 15.22 s, past the limit.
    Frames(74, 0.2f);  // 14.8 s
    EXPECT_FALSE(Drop(3, {1000.f, 0.f, 0.f}, false)) << "15 s or less";
    Frames(2, 0.2f);
    EXPECT_TRUE(Drop(3, {1000.f, 0.f, 0.f}, false));
}

TEST_F(PowerupDropsTest, NothingDropsLateInAnIsland) {
    std::vector<engine::Vector3> points;
    for (int i = 0; i < 4; ++i) points.push_back({300.f + 10.f * static_cast<float>(i), 0.f, 300.f});
    MakeGrassField(points, 0.f, 2.f, true);
    Frames(20);
    auto blocks = engine::FindObjectsOfType<ChopIndicator>();
    ASSERT_EQ(blocks.size(), 4u);
    // Each block is a quarter of the island. Three of four make exactly 0.75, which still allows a
    // drop; the fourth makes 1 and ends them.
    blocks[0]->ChopThis(true);
    blocks[1]->ChopThis(true);
    blocks[2]->ChopThis(true);  // 0.75: not past it
    EXPECT_TRUE(Drop(3, {1000.f, 0.f, 0.f}, false));
    // Rules out the time between drops as the cause of the refusal below. The drop point is also
    // 1000 units from the first item, so distance does not refuse it either.
    PastTheSpacing();
    blocks = engine::FindObjectsOfType<ChopIndicator>();
    ASSERT_EQ(blocks.size(), 1u);
    blocks[0]->ChopThis(true);
    EXPECT_FALSE(Drop(2, {0.f, 0.f, 0.f}, true)) << "past three quarters";
}

TEST_F(PowerupDropsTest, TwoDropsOnAnIslandEndTheCountLimitedOnesButAMagnetStillDrops) {
    EXPECT_TRUE(Drop(0, {0.f, 0.f, 0.f}, true));
    PastTheSpacing();
    // The drop points lie 500 units apart, well beyond the 150 within which another item would
    // block them.
    EXPECT_TRUE(Drop(2, {500.f, 0.f, 0.f}, true));
    PastTheSpacing();
    EXPECT_FALSE(Drop(1, {1000.f, 0.f, 0.f}, true)) << "a third count-limited drop";
    // Same place and same moment as the refused drop, so a refusal must not start the 15 s again.
    EXPECT_TRUE(Drop(3, {1000.f, 0.f, 0.f}, false)) << "the magnet is not count-limited";
    EXPECT_EQ(mower.player->GetNumTimesPowerupDroppedThisLevel(), 3);

    // A new island: the ship's status clears the list and ends every item.
    Frames(1);
    EXPECT_EQ(Items(), 3);
    // Leaving the island is the signal that resets the list of positions, the items and the
    // player's counts together. The items are gone after the next frame.
    PlayerShipControl::OnMovementStatusChanged.Invoke(PlayerShipControl::CurrentMovementStatus::Leaving);
    Frames(1);
    EXPECT_EQ(Items(), 0);
    EXPECT_TRUE(GroundPowerupPickup::AllGroundPowerups.empty());
    EXPECT_EQ(mower.player->GetNumTimesPowerupDroppedThisLevel(), 0);
}

TEST_F(PowerupDropsTest, TheBigBladeDropsPastAQuarterOfTheIslandAndOnOddLevelsOnlyForNewPlayers) {
    struct Case {
        int globalLevel;
        int activations;
        bool drops;
    };
    // On odd level 3 a big blade that was used once does not drop, but one never used does. On
    // even level 2 earlier use makes no difference.
    const Case cases[] = {{3, 1, false}, {3, 0, true}, {2, 1, true}};
    for (const Case& c : cases) {
        GameManager::SetGlobalLevel(c.globalLevel);
        engine::PlayerPrefs::SetInt("Powerup_BigBlade", c.activations);
        std::vector<engine::Vector3> points;
        for (int i = 0; i < 8; ++i) points.push_back({300.f + 10.f * static_cast<float>(i), 0.f, 300.f});
        GrassSectionController& field = MakeGrassField(points, 0.f, 2.f, true);
        Frames(20);
        auto blocks = engine::FindObjectsOfType<ChopIndicator>();
        ASSERT_EQ(blocks.size(), 8u);
        // A cut is judged before the field counts it: the third sees a quarter, the fourth more.
        for (int i = 0; i < 3; ++i) blocks[static_cast<size_t>(i)]->DoHit(mower.player, *mower.blade);
        Frames(1);
        EXPECT_EQ(Items(), 0) << "a quarter is not past a quarter";
        // This cut sees 3 of 8 blocks gone, 0.375, where the third saw 2 of 8, exactly 0.25.
        blocks[3]->DoHit(mower.player, *mower.blade);
        Frames(1);
        EXPECT_EQ(Items(), c.drops ? 1 : 0) << "level " << c.globalLevel << ", used " << c.activations;
        // The old field has to go before the next round, which expects to find exactly 8 blocks.
        // Leaving and the wait then reset the drop counts and the time between drops.
        engine::Destroy(&field.gameObject());
        PlayerShipControl::OnMovementStatusChanged.Invoke(PlayerShipControl::CurrentMovementStatus::Leaving);
        Frames(1);
        PastTheSpacing();
    }
}

TEST_F(PowerupDropsTest, TheMagnetDropsAtTheMowerAmongManyRollsPastThirtyPercent) {
    // A roll falls with every second cut, and the magnet is considered on a cut that completes
    // such a pair.
    mower.player->ChopCounter()->numCutsBeforeDroppingGrassRoll = 2;
    mower.player->bigBladePowerup = nullptr;  // past a quarter it would drop first
    std::vector<engine::Vector3> points;
    for (int i = 0; i < 10; ++i) points.push_back({300.f + 10.f * static_cast<float>(i), 0.f, 300.f});
    MakeGrassField(points, 0.f, 2.f, true);
    Frames(20);
    std::vector<engine::Ref<ChopIndicator>> blocks;
    // Cut blocks are destroyed, so they are held by reference, and the list is taken once to keep
    // the indexes fixed through the whole test.
    for (ChopIndicator* block : engine::FindObjectsOfType<ChopIndicator>()) blocks.emplace_back(block);
    ASSERT_EQ(blocks.size(), 10u);
    auto cut = [&](size_t i) {
        blocks[i]->DoHit(mower.player, *mower.blade);
        Frames(1);
    };
    auto magnets = [&] { return mower.player->GetNumTimesPowerupDroppedThisLevel(PowerUpType::Magnet); };
    // Set by hand, so the test decides when there are enough rolls on the ground: more than 20,
    // not 20 itself.
    GrassRoll::NumGrassOnGround = 21;
    for (size_t i = 0; i < 4; ++i) cut(i);  // the fourth cut sees 0.3, not past it
    EXPECT_EQ(magnets(), 0);
    cut(4);  // 0.4, but the fifth cut of the kind completes no pair
    EXPECT_EQ(magnets(), 0);
    GrassRoll::NumGrassOnGround = 20;
    cut(5);  // a pair, but 20 rolls are not more than 20
    EXPECT_EQ(magnets(), 0);
    GrassRoll::NumGrassOnGround = 21;
    cut(6);
    // The eighth cut meets every condition: it completes a pair, 21 rolls lie on the ground, and
    // it sees 0.7 of the island cut, past 0.3 but not yet past the 0.75 that ends all drops.
    cut(7);
    EXPECT_EQ(magnets(), 1);
    GroundPowerupPickup* item = engine::FindObjectOfType<GroundPowerupPickup>();
    ASSERT_NE(item, nullptr);
    // The blocks stand 300 units and more away, so this tells a drop at the mower from one at the
    // cut block.
    EXPECT_LT(engine::Magnitude(item->transform().Position() - mower.root->transform().Position()), 1e-3f)
        << "at the mower";
}

TEST_F(PowerupDropsTest, TheSuperBladeDropsAfterTwoAndAHalfSecondsOfRedAndItsTimerDecays) {
    auto red = [this](int frames) {
        for (int i = 0; i < frames; ++i) {
            // Renewed before each frame, so the slowdown counts as still going on and the timer
            // keeps rising.
            mower.handler->LastBigSlowTime = engine::Time::GameTime();
            Frames(1);
        }
    };
    red(100);  // 2 s
    EXPECT_NEAR(mower.player->SuperBladePowerupDropTimer(), 2.f, 0.03f);
    mower.handler->LastBigSlowTime = -100.0;
    Frames(1);
    // The timer falls from 2 to 1 in a single frame, so a long red spell earns at most one second
    // towards the next.
    EXPECT_FLOAT_EQ(mower.player->SuperBladePowerupDropTimer(), 1.f) << "clamped to [0, 1] while not red";
    // 50 frames are 1 s, and at 0.2 per second the timer falls from 1 to 0.8.
    Frames(50);
    EXPECT_NEAR(mower.player->SuperBladePowerupDropTimer(), 1.f - 0.2f * 1.f, 1e-3f);
    EXPECT_EQ(Items(), 0);
    // 90 frames add 1.8 s, and 0.8 + 1.8 = 2.6 is past the 2.5 needed.
    red(90);  // from 0.8 past 2.5
    Frames(1);
    EXPECT_EQ(Items(), 1);
    EXPECT_EQ(mower.player->GetNumTimesPowerupDroppedThisLevel(PowerUpType::SuperBlade), 1);
    EXPECT_GT(mower.player->LastSuperBladePowerupDropTimer(), 0.0);
}

TEST_F(PowerupDropsTest, AnItemOfferedThreeTimesGoesOnDriveOffUnlessItsPowerUpWasNeverUsed) {
    for (int used : {1, 0}) {
        engine::PlayerPrefs::SetInt("Powerup_Magnet", used);
        ASSERT_TRUE(Drop(3, {0.f, 0.f, 0.f}, false));
        Frames(1);
        GroundPowerupPickup* item = engine::FindObjectOfType<GroundPowerupPickup>();
        ASSERT_NE(item, nullptr);
        // Turns empty when the item is destroyed. The plain pointer would dangle, so it is not
        // used after `alive` has become false.
        engine::Ref<GroundPowerupPickup> alive(item);
        for (int offer = 1; offer <= 3; ++offer) {
            // The enter and exit calls are made directly with the blade's collider, so each round
            // of the loop is one drive onto the item and off again.
            item->OnTriggerEnter(*mower.blade);
            Frames(2);
            EXPECT_EQ(item->NumTriggers(), offer);
            item->OnTriggerExit(*mower.blade);
            Frames(1);
            EXPECT_FALSE(hud.open) << "driving off closed the popup";
            // With one earlier use the item survives the first two drive-offs and is gone after
            // the third. With none it survives all three.
            EXPECT_EQ(static_cast<bool>(alive), used == 0 || offer < 3)
                << "used " << used << ", offer " << offer;
            if (!alive) break;
        }
        if (alive) engine::Destroy(item);
        Frames(1);
        PastTheSpacing();
    }
}

TEST(PowerupAssetsTest, TheShippedDetailsReadCleanlyAndBrokenFieldsKeepTheirDefaults) {
    engine::LogCapture log;
    std::ifstream in(std::filesystem::path(MOWER_SOURCE_DIR) / "content/resources/powerups.json");
    ASSERT_TRUE(in);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int i = 0; i < game::kPowerupTypeCount; ++i) {
        const auto type = static_cast<PowerUpType>(i);
        auto details = game::MakePowerupAsset(type, text);
        EXPECT_EQ(details->powerUpType, type);
        EXPECT_EQ(details->numForFree, 1) << PowerUpTypeName(type);
        EXPECT_FALSE(details->displayName.empty()) << PowerUpTypeName(type);
    }
    EXPECT_EQ(game::MakePowerupAsset(PowerUpType::BigBlade, text)->requiredLevelBeforeCanSpawn, 0);
    EXPECT_EQ(game::MakePowerupAsset(PowerUpType::BigBlade, text)->worldDropItem, "PowerupDrop/BigBlade");
    // Covers all the reads above: a shipped setting of the wrong type or with an unknown name
    // would have logged an error.
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);

    // Each entry is wrong in its own way: a negative count, a string for a number, a number for a
    // string, an unknown setting and an unknown type. Each is passed over on its own, so one bad
    // field does not stop the reading of the rest.
    const char* broken =
        R"({"Magnet": {"numForFree": -1, "requiredLevelBeforeCanSpawn": "3", "displayName": 7, "glow": true},
            "Laser": {}})";
    auto magnet = game::MakePowerupAsset(PowerUpType::Magnet, broken);
    EXPECT_EQ(magnet->numForFree, 1);
    EXPECT_EQ(magnet->requiredLevelBeforeCanSpawn, 0);
    EXPECT_TRUE(magnet->displayName.empty());
    EXPECT_TRUE(log.ContainsSubstring("powerups: Magnet.numForFree must be"));
    EXPECT_TRUE(log.ContainsSubstring("Magnet.glow is not a setting of a power-up"));
    EXPECT_TRUE(log.ContainsSubstring("Laser is not a power-up type"));
    // Even text that cannot be parsed gives usable details with the type filled in, so callers get
    // an object and not null.
    auto none = game::MakePowerupAsset(PowerUpType::Drone, "not json");
    EXPECT_EQ(none->powerUpType, PowerUpType::Drone);
    EXPECT_TRUE(log.ContainsSubstring("is not a JSON object of power-ups"));
}

}  // namespace
}  // namespace mower_testing
