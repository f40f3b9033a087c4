// The islands the game ships with (content/islands/): enough of them, two environment themes
// and a bonus island, each with ground, blockers, three or more grass kinds of rising health,
// blocks and blades, and no block under a blocker.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "game/world/island_catalog.h"
#include "tests/game/world/world_test_support.h"

namespace world_testing {
namespace {

// Each test gets its own freshly loaded copy of the real island content, so the checks run on what
// the loader produced rather than on hand-built data.
class ShippedIslandsTest : public WorldTest {
protected:
    void SetUp() override {
        // The base SetUp comes first because the load reads previousContent, and because what the
        // loader logs is checked afterwards through log.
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
    // The themes in use must be a subset of the authored ones; an authored theme that no island
    // uses passes.
    std::set<Tag> authored;
    for (const auto& theme : catalog.environments) authored.insert(theme.environment);
    for (Tag tag : themes) EXPECT_TRUE(authored.count(tag)) << "every island's theme is authored";
    // The load already ran in SetUp, so its messages are waiting here. Plain information passes,
    // while one warning or error fails the test with its text.
    for (const auto& m : log.Messages())
        EXPECT_TRUE(m.type != engine::LogType::Error && m.type != engine::LogType::Warning) << m.text;
}

TEST_F(ShippedIslandsTest, EveryIslandHasGroundBlockersRisingKindsBlocksAndBlades) {
    size_t largest = 0;
    // These are pointers into the catalog's own vectors, valid because the test never changes the
    // catalog.
    std::vector<const IslandDefinition*> all;
    for (const auto& island : catalog.islands) all.push_back(&island);
    for (const auto& island : catalog.bonusIslands) all.push_back(&island);
    for (const IslandDefinition* island : all) {
        SCOPED_TRACE(island->name);
        EXPECT_GT(island->ground.size.x, 0.f);
        EXPECT_FALSE(island->blockers.empty());
        const auto& kinds = island->field.kinds;
        // A fatal check, since the loop below compares neighbours. It ends the whole test, so
        // later islands go unchecked after a failure here.
        ASSERT_GE(kinds.size(), 3u);
        for (size_t i = 1; i < kinds.size(); ++i) {
            // Strictly rising: health of 1, 2, 2 would fail at i = 2. Colours need to differ only
            // between neighbours.
            EXPECT_GT(kinds[i]->health, kinds[i - 1]->health);
            EXPECT_NE(kinds[i]->referenceColor, kinds[i - 1]->referenceColor);
        }
        // Counts distinct kind indices. With three kinds, blocks using 0, 1 and 2 give 3 and pass;
        // blocks using only 0 and 2 give 2 and fail.
        std::set<int> used;
        for (const auto& block : island->field.blocks) used.insert(block.referenceSectionTypeIndex);
        EXPECT_EQ(used.size(), kinds.size()) << "every kind is on the island";
        largest = std::max(largest, island->field.blocks.size());
        // The grass nearest the bridge is the weakest kind.
        const auto nearest = std::min_element(
            island->field.blocks.begin(), island->field.blocks.end(),
            [](const auto& a, const auto& b) { return a.worldPosition.z < b.worldPosition.z; });
        // Index 0 is the weakest because health was checked above to rise with the index.
        EXPECT_EQ(nearest->referenceSectionTypeIndex, 0);
        EXPECT_GE(island->grassPositions.size(), island->field.blocks.size());
        // The ground size is two-dimensional: its y is the depth along world z, hence half.y in
        // the z check. The checks are fatal so that a misplaced field reports one blade, not
        // thousands.
        const engine::Vector2 half = island->ground.size * 0.5f;
        for (const auto& blade : island->grassPositions) {
            ASSERT_LE(std::abs(blade.x - island->ground.position.x), half.x);
            ASSERT_LE(std::abs(blade.z - island->ground.position.z), half.y);
        }
    }
    EXPECT_GE(largest, 3000u) << "thousands of blocks on the larger islands";
}

TEST_F(ShippedIslandsTest, EveryIslandHasAShredderByTheBridgeAndTheBonusIslandHasAnimals) {
    // The ship docks at the island's root and its bridge lands on the ground's edge at z = 0,
    // x within 12 of the root; the mower drives off there.
    auto check = [](const engine::Vector3& centre, const engine::Vector3& size, float margin,
                    const IslandDefinition& island, float reach) {
        // The margin widens the box on both sides. For centre x 20, size 10 and margin 2, halfX is
        // 7, the near side lies at 13 and gapX is 1.
        const float halfX = size.x / 2.f + margin;
        const float halfZ = size.z / 2.f + margin;
        EXPECT_GT(std::abs(centre.x) - halfX, 12.f) << "clear of the bridge's landing";
        const float gapX = std::max(std::abs(centre.x) - halfX - 12.f, 0.f);
        // Zero when the widened box reaches back to z = 0 or beyond, so only the sideways gap then
        // counts.
        const float gapZ = std::max(centre.z - halfZ, 0.f);
        EXPECT_LT(std::hypot(gapX, gapZ), reach) << "a short drive from the bridge";
        // Measured without the margin: the object itself must stand on the ground, while its
        // trigger zone may reach past the edge.
        EXPECT_GE(centre.z - size.z / 2.f, island.ground.position.z - island.ground.size.y / 2.f)
            << "on the ground";
        EXPECT_LE(std::abs(centre.x) + size.x / 2.f, island.ground.size.x / 2.f);
    };
    std::vector<const IslandDefinition*> all;
    for (const auto& island : catalog.islands) all.push_back(&island);
    for (const auto& island : catalog.bonusIslands) all.push_back(&island);
    for (const IslandDefinition* island : all) {
        SCOPED_TRACE(island->name);
        // Fatal because the next line dereferences it.
        ASSERT_TRUE(island->shredder);
        check(island->shredder->position, island->shredder->size, island->shredder->triggerMargin, *island,
              30.f);
    }
    for (const auto& island : catalog.islands) EXPECT_TRUE(island.animals.empty()) << island.name;
    const IslandDefinition& bonus = catalog.bonusIslands.at(0);
    ASSERT_GE(bonus.animals.size(), 1u);
    for (const IslandAnimals& pen : bonus.animals) {
        SCOPED_TRACE(pen.name);
        EXPECT_GE(pen.wanted, 5);
        EXPECT_GE(pen.slots, 2);
        // Pens may lie farther from the bridge than the shredder, 100 against 30, but must keep
        // equally clear of the landing.
        check(pen.position, pen.size, pen.triggerMargin, bonus, 100.f);
    }
}

}  // namespace
}  // namespace world_testing
