// The grass field: its blocks and their kinds, the total payout, progress and its event, the
// restored cut state, the spawn-time removal rule, the health offset and the questions the other
// parts ask about the remaining grass.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/templates.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/paint_sphere.h"
#include "game/progression/upgrade_information.h"
#include "game/world/game_save_manager.h"
#include "game/world/individual_grass_blade.h"
#include "tests/game/world/grass_test_support.h"

namespace world_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives whole grass fields through their life: a field is made from a block count and a list of
// kinds, a step lets it spawn its blocks, and the blocks are then cut directly or touched by
// colliders. The fixture records each progress event, so tests check both the values and how many
// events there were. Whatever a field reads while spawning, such as a snapshot or the mower's
// blade, has to be set up before that step. Tests that build several fields destroy the old one
// and step before going on.
class GrassFieldTest : public GrassTest {
protected:
    void SetUp() override {
        GrassTest::SetUp();
        // The callback writes into this fixture, so the subscription must not outlast it.
        progressSubscription = GrassSectionController::OnCurrentLevelProgressChanged.Subscribe(
            [this](float p) { progress.push_back(p); });
    }
    void TearDown() override {
        // Dropped before the base class takes the world down, so no event raised during that
        // reaches the fixture.
        progressSubscription.Reset();
        GrassTest::TearDown();
    }

    // A complete snapshot of island 0 whose uncut blocks are `uncut`.
    void SaveSnapshot(const std::string& uncut, const std::string& island = "LevelSave_00000") {
        // Saving enabled, both marks set and the island's name matching are what make a field
        // accept the snapshot; the tests vary only the name and the text.
        GameSaveManager::IsSavingEnabled = true;
        engine::PlayerPrefs::SetInt("BeginSave", 1);
        engine::PlayerPrefs::SetInt("CompleteSave", 1);
        engine::PlayerPrefs::SetString("WorldSaveName", island);
        engine::PlayerPrefs::SetString("SavedChops", uncut);
        // The manager refers to its paint sphere by template name, so the template is registered
        // before the manager is created.
        engine::Templates::Register("PaintSphere", [](engine::GameObject& root) {
            root.AddComponent<engine::PaintSphere>()->paintWhileActive = false;
        });
        engine::GameObject::Create("GameSaveManager")->AddComponent<GameSaveManager>()->paintSphereObject =
            "PaintSphere";
    }

    // The range is half open: Indices(0, 3) gives {"allIndices":[0,1,2]}, and equal bounds give an
    // empty list.
    static std::string Indices(int from, int to) {
        std::string out = "{\"allIndices\":[";
        for (int i = from; i < to; ++i) out += (i > from ? "," : "") + std::to_string(i);
        return out + "]}";
    }

    // One entry per event, in order, so the size also tells how often the bar was updated.
    std::vector<float> progress;
    engine::Subscription progressSubscription;
};

TEST_F(GrassFieldTest, AFreshIslandPaysTwentyFivePlusEachBlockAndHalfItsCutsAreHalfwayThere) {
    GrassSectionController* field = MakeField(100, {Kind(2.f, 0.f)});
    EXPECT_EQ(GrassSectionController::Instance.Get(), field);
    Step();
    ASSERT_TRUE(field->HasSpawnedBlocks());
    std::vector<ChopIndicator*> blocks = Blocks(*field);
    ASSERT_EQ(blocks.size(), 100u);
    // 25 for the island plus 100 blocks of 2.5 each. A block's value is 1.25 times the 2 given to
    // its kind.
    EXPECT_FLOAT_EQ(field->TotalPayoutForLevel(), 275.f);
    EXPECT_FLOAT_EQ(blocks[7]->Value, 2.5f);
    EXPECT_EQ(blocks[7]->IndicatorLinkIndex, 7);
    // Blocks stand 20 apart in x and 1 apart in z, starting at (0, 1, 100): block 7 is at x = 140,
    // z = 107.
    EXPECT_EQ(blocks[7]->transform().Position(), engine::Vector3(140.f, 1.f, 107.f));
    EXPECT_EQ(blocks[7]->transform().LocalScale(), engine::Vector3(10.f, 4.f, 10.f));
    EXPECT_THAT(progress, ElementsAre(0.f));
    EXPECT_EQ(field->CurrentLevelProgress(), 0.f);

    for (int i = 0; i < 50; ++i) blocks[static_cast<size_t>(i)]->ChopThis(true);
    EXPECT_FLOAT_EQ(field->CurrentLevelProgress(), 0.5f);
    EXPECT_FLOAT_EQ(progress.back(), 0.5f);
    // One event from spawning plus one for each of the 50 cuts.
    EXPECT_EQ(progress.size(), 51u);
    // Each cut spot waits for the ground painter.
    EXPECT_EQ(GroundFiller::AllHitPoints.size(), 50u);
    EXPECT_EQ(GroundFiller::AllHitPoints.Value().front(), engine::Vector3(0.f, 1.f, 100.f));

    // A cut block is gone at the end of the frame; touching it again before then counts nothing.
    blocks[0]->ChopThis(true);
    // The object still exists until the step below, so the second touch does reach it. The uncut
    // count must stay at 50 instead of dropping to 49.
    EXPECT_EQ(field->CurrentIndicators(), 50);
    Step();
    EXPECT_EQ(Blocks(*field).size(), 50u);
    for (int i = 50; i < 100; ++i) blocks[static_cast<size_t>(i)]->ChopThis(true);
    EXPECT_EQ(progress.back(), 1.f);
}

TEST_F(GrassFieldTest, TheBlocksAreStaticTriggersOfTheirSizeInThePhysicsWorld) {
    MakeField(3, {Kind(1.f, 0.f)});
    Step();
    // The block at x = 20 reaches 5 to either side; the one at 40 does not reach 34.
    EXPECT_THAT(engine::Physics::OverlapSphere({24.5f, 1.f, 101.f}, 0.1f), ::testing::SizeIs(1));
    // The sphere spans 33.9 to 34.1, inside the gap between block 1, which ends at 25, and block
    // 2, which begins at 35.
    EXPECT_THAT(engine::Physics::OverlapSphere({34.f, 1.f, 101.f}, 0.1f), IsEmpty());
    EXPECT_EQ(engine::Physics::World()->BulletObjectCount(), 0) << "grass blocks live in the trigger grid";
}

TEST_F(GrassFieldTest, ARestoredIslandSkipsItsCutBlocksAndSetsTheBarOnce) {
    // The snapshot must exist before the field is stepped, because the field consults it while
    // spawning.
    SaveSnapshot(Indices(0, 50));
    GrassSectionController* field = MakeField(100, {Kind(2.f, 0.f)});
    Step();
    std::vector<ChopIndicator*> blocks = Blocks(*field);
    ASSERT_EQ(blocks.size(), 50u);
    EXPECT_EQ(blocks.front()->IndicatorLinkIndex, 0);
    EXPECT_EQ(blocks.back()->IndicatorLinkIndex, 49);
    // One event for the whole restore: 1 - 50 / 99, not 50 / 100.
    ASSERT_EQ(progress.size(), 1u);
    // Of the 50 blocks restored as cut, one is removed as if not by the player, which takes it out
    // of the total: 100 becomes 99. With 50 uncut blocks that gives 1 - 50 / 99, about 0.495.
    EXPECT_NEAR(progress[0], 1.f - 50.f / 99.f, 1e-6f);
    // Only the blocks that are still standing pay: 25 + 125 = 150.
    EXPECT_FLOAT_EQ(field->TotalPayoutForLevel(), 25.f + 50.f * 2.5f);

    for (ChopIndicator* block : blocks) block->ChopThis(true);
    EXPECT_EQ(progress.back(), 1.f);
}

TEST_F(GrassFieldTest, ASnapshotOfAnotherIslandOrOneThatIsNotARecordIsNotRestored) {
    // The first case is a valid record for a different island. The others name this island but
    // hold a text element, a number too large for a 32-bit index, and text that is not JSON. Each
    // must fall back to a fresh field of 20 blocks with one event at 0.
    for (const auto& [island, text] : std::vector<std::pair<std::string, std::string>>{
             {"LevelSave_00003", Indices(0, 10)},
             {"LevelSave_00000", R"({"allIndices":["one"]})"},
             {"LevelSave_00000", R"({"allIndices":[99999999999]})"},
             {"LevelSave_00000", "not json"}}) {
        SCOPED_TRACE(island + " " + text);
        progress.clear();
        SaveSnapshot(text, island);
        GrassSectionController* field = MakeField(20, {Kind(1.f, 0.f)});
        Step();
        EXPECT_EQ(Blocks(*field).size(), 20u);
        EXPECT_THAT(progress, ElementsAre(0.f));
        engine::Destroy(&field->gameObject());
        engine::Destroy(&GameSaveManager::Instance->gameObject());
        // Destroyed objects go at the end of a frame, so this step clears the field and the save
        // manager before the next case makes its own.
        Step();
    }
    EXPECT_TRUE(log.ContainsSubstring("SavedChops is not a record of uncut blocks"));
}

TEST_F(GrassFieldTest, BlocksTouchedInTheFirstTenthOfASecondLieUnderSomethingAndDoNotCount) {
    // A kinematic rock over the first four blocks as the island appears.
    engine::GameObject* rock = engine::GameObject::Create("Rock");
    // The box is 70 wide about x = 30 and so spans -5 to 65. It overlaps blocks 0 to 3, the last
    // of which covers 55 to 65, and misses block 4, which begins at 75.
    rock->transform().SetPosition({30.f, 1.f, 101.5f});
    rock->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    rock->AddComponent<engine::BoxCollider>(engine::Vector3(70.f, 2.f, 2.f));
    GrassSectionController* field = MakeField(100, {Kind(2.f, 0.f)});
    Step();
    std::vector<ChopIndicator*> blocks = Blocks(*field);
    ASSERT_EQ(blocks.size(), 96u);
    EXPECT_EQ(blocks.front()->IndicatorLinkIndex, 4);
    // Removed blocks leave the total as well, so they neither count as progress nor keep the bar
    // from filling.
    EXPECT_EQ(field->TotalIndicators(), 96);

    // Later touches go to the mower's cutting rule: without a mower nothing is cut.
    rock->transform().SetPosition({110.f, 1.f, 105.5f});
    Steps(2);
    EXPECT_EQ(Blocks(*field).size(), 96u);

    for (int i = 0; i < 48; ++i) blocks[static_cast<size_t>(i)]->ChopThis(true);
    // 48 cuts out of 96 blocks; measured against the original 100 this would be 0.48.
    EXPECT_FLOAT_EQ(progress.back(), 0.5f);
    for (size_t i = 48; i < blocks.size(); ++i) blocks[i]->ChopThis(true);
    EXPECT_EQ(progress.back(), 1.f);
}

TEST_F(GrassFieldTest, AFieldWithNothingLeftToCountStandsAtOneNeverNaN) {
    GrassSectionController* field = MakeField(2, {Kind(1.f, 0.f)});
    Step();
    // With false the block is taken out of the total instead of counting as a cut, so the total
    // goes from 2 to 0 and the fraction would be 0 / 0.
    for (ChopIndicator* block : Blocks(*field)) block->ChopThis(false);
    EXPECT_EQ(field->TotalIndicators(), 0);
    EXPECT_EQ(field->CurrentLevelProgress(), 1.f);
    ASSERT_FALSE(progress.empty());
    for (float p : progress) EXPECT_FALSE(std::isnan(p));
    EXPECT_EQ(progress.back(), 1.f);

    // Every block restored as cut: the one non-player removal leaves nothing to count.
    progress.clear();
    SaveSnapshot(R"({"allIndices":[]})");
    // The only block is restored as cut and leaves the total, so nothing is spawned, yet its
    // kind's health of 4 must still be known.
    GrassSectionController* restored = MakeField(1, {Kind(1.f, 4.f)});
    Step();
    EXPECT_THAT(progress, ElementsAre(1.f));
    // The blade warning still learns the island's strongest grass.
    EXPECT_FLOAT_EQ(restored->MaxChopSectionHealth(), 4.f);
}

// The expected offset is the blade's strength minus the nearest block's health, but never above 0,
// and 0 when the field runs without a player.
struct OffsetCase {
    float nearestHealth;
    int bladeLevel;
    bool runWithoutPlayer;
    float expectedOffset;
};

TEST_F(GrassFieldTest, TheGrassNearestTheStartIsAlwaysCuttableByTheBladeOfTheMoment) {
    for (const OffsetCase& c : {OffsetCase{30.f, 20, false, -10.f}, OffsetCase{10.f, 20, false, 0.f},
                                OffsetCase{30.f, 20, true, 0.f}, OffsetCase{20.f, 20, false, 0.f}}) {
        SCOPED_TRACE(testing::Message() << "nearest " << c.nearestHealth << ", blade " << c.bladeLevel
                                        << (c.runWithoutPlayer ? ", without player" : ""));
        auto blade = std::make_shared<UpgradeInformation>(UpgradeInformation::UpgradeType::Blade);
        blade->SetCurrentLevel(c.bladeLevel);
        PlayerController& mower = MakeMower();
        mower.bladeUpgrade = blade;
        // The mower needs a frame before its strength reflects the upgrade; the field compares
        // against that strength when it spawns.
        Step();
        ASSERT_FLOAT_EQ(mower.ChopStrength(), static_cast<float>(c.bladeLevel));
        // The stronger kind is authored first; the block nearest the start (smallest z) is of
        // the second kind.
        GrassSectionController* field = MakeField(
            4, {Kind(1.f, c.nearestHealth + 10.f), Kind(1.f, c.nearestHealth)},
            [](int i) { return i == 0 ? 1 : 0; }, c.runWithoutPlayer);
        Step();
        // Health 30 against blade 20 gives 20 - 30 = -10. Health 10 gives 0 and not +10: weak
        // grass is not made harder. Equal values need no offset.
        EXPECT_FLOAT_EQ(field->HealthOffset(), c.expectedOffset);
        std::vector<ChopIndicator*> blocks = Blocks(*field);
        ASSERT_EQ(blocks.size(), 4u);
        EXPECT_FLOAT_EQ(blocks[0]->Health, c.nearestHealth + c.expectedOffset);
        // The offset moves every block by the same amount, keeping the difference of 10 between
        // the kinds: 40 becomes 30, which blade 20 still cannot cut.
        EXPECT_FLOAT_EQ(blocks[1]->Health, c.nearestHealth + 10.f + c.expectedOffset);
        EXPECT_FLOAT_EQ(field->MaxChopSectionHealth(), c.nearestHealth + 10.f + c.expectedOffset);
        engine::Destroy(&field->gameObject());
        engine::Destroy(&mower.gameObject());
        // Lets both destructions take effect, so the next case does not meet the old mower and its
        // blade.
        Step();
    }
}

TEST_F(GrassFieldTest, AFieldWaitsForTheMowerBeforeItMakesItsBlocks) {
    // The final false means the field does not run without a player, so it holds back its blocks
    // for as long as there is no mower.
    GrassSectionController* field = MakeField(3, {Kind(1.f, 0.f)}, {}, false);
    Steps(3);
    EXPECT_FALSE(field->HasSpawnedBlocks());
    // -1 means that no strongest grass is known yet, which cannot be confused with grass of health
    // 0.
    EXPECT_EQ(field->MaxChopSectionHealth(), -1.f);
    MakeMower();
    Steps(2);
    EXPECT_TRUE(field->HasSpawnedBlocks());
    EXPECT_EQ(Blocks(*field).size(), 3u);
}

TEST_F(GrassFieldTest, RemainingValueCountsOnlyUncutBlocksTheBladeCanCut) {
    GrassSectionController* field =
        MakeField(6, {Kind(1.f, 3.f), Kind(2.f, 5.f), Kind(4.f, 8.f)}, [](int i) { return i % 3; });
    Step();
    // Six blocks cycle through three kinds, so there are two of each. Blade 5 cuts health 3 and
    // also exactly 5, worth 1.25 and 2.5 each: 2 x 3.75 = 7.5. Health 8 is left out.
    EXPECT_FLOAT_EQ(field->GetRemainingValueInCutableGrass(5), 2.f * (1.25f + 2.5f));
    EXPECT_FLOAT_EQ(field->GetRemainingValueInCutableGrass(2), 0.f);
    Blocks(*field)[1]->ChopThis(true);  // one of health 5
    EXPECT_FLOAT_EQ(field->GetRemainingValueInCutableGrass(5), 2.f * 1.25f + 2.5f);
    EXPECT_FLOAT_EQ(field->BlockSize(), 10.f);
}

TEST_F(GrassFieldTest, TheSaveListsTheUncutBlocksInFieldOrderAsTheSnapshotsJson) {
    GrassSectionController* field = MakeField(4, {Kind(1.f, 0.f)});
    Step();
    Blocks(*field)[1]->ChopThis(true);
    const GrassSectionController::SavableChops save = field->GetCurrentSave();
    // Index 1 is missing as soon as it is cut, without waiting for the block to be destroyed at
    // the end of the frame.
    EXPECT_THAT(save.allIndices, ElementsAre(0, 2, 3));
    EXPECT_EQ(save.ToJson(), R"({"allIndices":[0,2,3]})");
    auto back = GrassSectionController::SavableChops::FromJson(save.ToJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->allIndices, save.allIndices);
    // Reading is strict: an array at the top, a value that is not a list, a fraction or a missing
    // key gives no record at all, not a partial one.
    for (const char* text : {"", "[]", R"({"allIndices":5})", R"({"allIndices":[1.5]})", R"({"other":[1]})"})
        EXPECT_FALSE(GrassSectionController::SavableChops::FromJson(text).has_value()) << text;
}

TEST_F(GrassFieldTest, AMissingBlockTemplateOrKindIsLoggedAndMakesNoBlock) {
    // The third block asks for kind 7 of a field with a single kind. It is skipped and logged, and
    // the other two are still made.
    GrassSectionController* field = MakeField(3, {Kind(1.f, 0.f)}, [](int i) { return i == 2 ? 7 : 0; });
    Step();
    EXPECT_EQ(Blocks(*field).size(), 2u);
    EXPECT_TRUE(log.ContainsSubstring("1 grass blocks name a grass kind the field does not have"));

    // With every template gone the second field cannot make any block, so it counts as finished at
    // 1, the same rule as for a total of zero.
    engine::Templates::Clear();
    GrassSectionController* bare = MakeField(3, {Kind(1.f, 0.f)});
    Step();
    EXPECT_THAT(Blocks(*bare), IsEmpty());
    EXPECT_EQ(bare->CurrentLevelProgress(), 1.f);
    EXPECT_TRUE(log.ContainsSubstring("block template 'GrassBlock' is unknown"));
}

TEST_F(GrassFieldTest, OnlyTheMowersOwnCollidersReachItsCuttingRule) {
    PlayerController& mower = MakeMower();
    auto* body = mower.gameObject().AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    // The mower and the stranger wait far in front of the field, because a touch in the first
    // tenth of a second would remove blocks instead of testing the cutting rule.
    mower.transform().SetPosition({0.f, 1.f, -100.f});
    engine::GameObject* blade = engine::GameObject::Create("Blade");
    blade->transform().SetParent(&mower.transform(), false);
    blade->AddComponent<engine::BoxCollider>(engine::Vector3(2.f))->SetIsTrigger(true);
    engine::GameObject* ahead = engine::GameObject::Create("Slowdown");
    ahead->transform().SetParent(&mower.transform(), false);
    ahead->transform().SetLocalPosition({0.f, 0.f, 20.f});
    auto* slowdown = ahead->AddComponent<engine::BoxCollider>(engine::Vector3(2.f));
    slowdown->SetIsTrigger(true);
    // Both child colliders are triggers on the same body; this pointer is what tells the mower
    // which of them must not cut.
    mower.slowDownCollider = slowdown;
    engine::GameObject* stranger = engine::GameObject::Create("Roll");
    stranger->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    stranger->AddComponent<engine::SphereCollider>(2.f)->SetIsTrigger(true);
    stranger->transform().SetPosition({0.f, 1.f, -200.f});
    GrassSectionController* field = MakeField(3, {Kind(1.f, 0.f)});
    // One step spawns the blocks, the second carries them past the spawn-time window.
    Steps(2);
    // A cut block is destroyed, so weak references are kept: one that has become empty counts as
    // cut in the helper below.
    std::vector<engine::Ref<ChopIndicator>> blocks;
    for (ChopIndicator* block : Blocks(*field)) blocks.emplace_back(block);
    ASSERT_EQ(blocks.size(), 3u);
    auto cut = [&](size_t i) { return !blocks[i] || blocks[i]->IsChopped(); };

    // Something else passes through block 0; the slowdown collider reaches block 1.
    stranger->GetComponent<engine::Rigidbody>()->MovePosition({0.f, 1.f, 100.f});
    // The slowdown collider sits 20 ahead in z, so a body at z = 81 puts it at 101, the centre of
    // block 1. The blade stays at 81, well short of the field.
    body->MovePosition({20.f, 1.f, 81.f});
    Steps(2);
    EXPECT_FALSE(cut(0));
    EXPECT_FALSE(cut(1)) << "the slowdown collider never cuts";
    // The blade reaches block 2.
    body->MovePosition({40.f, 1.f, 102.f});
    Steps(2);
    EXPECT_TRUE(cut(2));
    // One of three blocks was cut; the touches by the stranger and the slowdown collider added
    // nothing.
    EXPECT_FLOAT_EQ(field->CurrentLevelProgress(), 1.f / 3.f);
}

TEST_F(GrassFieldTest, ACutDecorativeBladeLiesFlatAndGrowsBackAt128UnitsASecond) {
    engine::GameObject* object = engine::GameObject::Create("Blade");
    object->transform().SetLocalScale({2.f, 2.f, 40.f});
    auto* blade = object->AddComponent<IndividualGrassBlade>();
    Step();
    blade->CutBlade();
    // The blade's height is its z scale; a cut sets only that to 0 and leaves the width alone.
    EXPECT_EQ(object->transform().LocalScale(), engine::Vector3(2.f, 2.f, 0.f));
    std::vector<float> heights;
    for (int i = 0; i < 4; ++i) {
        Step();
        heights.push_back(object->transform().LocalScale().z);
    }
    // At 128 units a second, a step of an eighth of a second adds 16. The third step would reach
    // 48 and is held at 40, the height before the cut.
    EXPECT_THAT(heights, ElementsAre(16.f, 32.f, 40.f, 40.f));
}

}  // namespace
}  // namespace world_testing
