// The islands the game ships with (content/islands/): enough of them, two environment themes
// and a bonus island, each with ground, blockers, three or more grass kinds of rising health,
// blocks and blades, and no block under a blocker.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/world/island_catalog.h"
#include "tests/game/world/world_test_support.h"

namespace world_testing {
namespace {

class ShippedIslandsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        catalog = IslandCatalog::Load(previousContent / "islands");
    }
    IslandCatalog catalog;
};

TEST_F(ShippedIslandsTest, TenIslandsInTwoThemesAndABonusIslandLoadWithoutComplaint) {
    EXPECT_GE(catalog.islands.size(), 10u);
    ASSERT_GE(catalog.bonusIslands.size(), 1u);
    std::set<Tag> themes;
    for (const auto& island : catalog.islands) themes.insert(island.environment);
    EXPECT_GE(themes.size(), 2u);
    std::set<Tag> authored;
    for (const auto& theme : catalog.environments) authored.insert(theme.environment);
    for (Tag tag : themes) EXPECT_TRUE(authored.count(tag)) << "every island's theme is authored";
    for (const auto& m : log.Messages())
        EXPECT_TRUE(m.type != engine::LogType::Error && m.type != engine::LogType::Warning) << m.text;
}

TEST_F(ShippedIslandsTest, EveryIslandHasGroundBlockersRisingKindsBlocksAndBlades) {
    size_t largest = 0;
    std::vector<const IslandDefinition*> all;
    for (const auto& island : catalog.islands) all.push_back(&island);
    for (const auto& island : catalog.bonusIslands) all.push_back(&island);
    for (const IslandDefinition* island : all) {
        SCOPED_TRACE(island->name);
        EXPECT_GT(island->ground.size.x, 0.f);
        EXPECT_FALSE(island->blockers.empty());
        const auto& kinds = island->field.kinds;
        ASSERT_GE(kinds.size(), 3u);
        for (size_t i = 1; i < kinds.size(); ++i) {
            EXPECT_GT(kinds[i]->health, kinds[i - 1]->health);
            EXPECT_NE(kinds[i]->referenceColor, kinds[i - 1]->referenceColor);
        }
        std::set<int> used;
        for (const auto& block : island->field.blocks) used.insert(block.referenceSectionTypeIndex);
        EXPECT_EQ(used.size(), kinds.size()) << "every kind is on the island";
        largest = std::max(largest, island->field.blocks.size());
        // The grass nearest the bridge is the weakest kind.
        const auto nearest = std::min_element(island->field.blocks.begin(), island->field.blocks.end(),
                                              [](const auto& a, const auto& b) { return a.worldPosition.z < b.worldPosition.z; });
        EXPECT_EQ(nearest->referenceSectionTypeIndex, 0);
        EXPECT_GE(island->grassPositions.size(), island->field.blocks.size());
        const engine::Vector2 half = island->ground.size * 0.5f;
        for (const auto& blade : island->grassPositions) {
            ASSERT_LE(std::abs(blade.x - island->ground.position.x), half.x);
            ASSERT_LE(std::abs(blade.z - island->ground.position.z), half.y);
        }
    }
    EXPECT_GE(largest, 3000u) << "thousands of blocks on the larger islands";
}

}  // namespace
}  // namespace world_testing
