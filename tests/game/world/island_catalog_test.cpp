// The islands as content: the island list, each island's file, the environment themes, and how
// broken or hostile content is refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "game/world/island_catalog.h"
#include "tests/game/world/world_test_support.h"

namespace world_testing {
namespace {

class IslandCatalogTest : public WorldTest {
protected:
    std::filesystem::path Islands() const { return dir.path() / "content" / "islands"; }
    void Write(const std::string& name, const std::string& text) {
        dir.Write("content/islands/" + name, text);
    }
};

TEST_F(IslandCatalogTest, ReadsTheIslandsInOrderWithTheirThemesAndBuildsEachAsATemplate) {
    Write("islands.json", R"({"islands": ["one", "two"], "bonusIslands": ["extra"],
                               "levelsBetweenBonusLevels": 4, "firstBonusLevel": 2})");
    Write("one.json", R"({"environment": "Basic", "dock": {"x": 40},
                           "ground": {"position": [0, -1, 300], "size": [200, 600], "thickness": 2},
                           "grass": {"positions": [[1, 0, 10], [2, 0, 20]]}})");
    Write("two.json", R"({"environment": "DarkForest", "futureField": {"kept": "for later"}})");
    Write("extra.json", R"({})");
    Write("environments.json", R"({"environments": [{"environment": "Candy", "lightIntensity": 0.5,
                                    "objects": [{"name": "Sea", "size": [10, 10], "color": [0, 0, 1]}]}]})");
    IslandCatalog catalog = IslandCatalog::Load(Islands());
    ASSERT_EQ(catalog.islands.size(), 2u);
    auto levels = catalog.Levels();
    EXPECT_EQ(levels[0].level, "Island/one");
    EXPECT_EQ(levels[0].environment, Tag::Basic);
    EXPECT_EQ(levels[1].environment, Tag::DarkForest);
    EXPECT_THAT(catalog.BonusLevels(), ::testing::ElementsAre("Island/extra"));
    EXPECT_EQ(catalog.levelsBetweenBonusLevels, 4);
    EXPECT_EQ(catalog.firstBonusLevel, 2);
    ASSERT_EQ(catalog.environments.size(), 1u);
    EXPECT_EQ(catalog.environments[0].environment, Tag::Candy);
    EXPECT_EQ(catalog.environments[0].objects.at(0).color, engine::Color(0.f, 0.f, 1.f, 1.f));
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);

    catalog.RegisterTemplates();
    engine::GameObject* island = engine::Templates::Instantiate("Island/one");
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(island->transform().Position(), engine::Vector3(40.f, 0.f, 0.f));  // the ship docks at its x
    engine::Transform* ground = island->transform().Find("Ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->gameObject().Layer(), 3);
    EXPECT_NE(ground->gameObject().GetComponent<engine::BoxCollider>(), nullptr);
    auto* grass = island->GetComponent<InstancedIndirectGrassRenderer>();
    ASSERT_NE(grass, nullptr);
    EXPECT_THAT(grass->allGrassPos,
                ::testing::ElementsAre(engine::Vector3(41.f, 0.f, 10.f), engine::Vector3(42.f, 0.f, 20.f)));
    EXPECT_TRUE(engine::Templates::Has("Island/two"));
    EXPECT_TRUE(engine::Templates::Has("Island/extra"));
}

TEST_F(IslandCatalogTest, BrokenFieldsKeepTheirDefaultsAndSayWhere) {
    Write("islands.json", R"({"islands": ["one"], "levelsBetweenBonusLevels": -2})");
    Write("one.json", R"({"environment": "Lava", "dock": 5, "ground": {"size": [0, 10]},
                           "grass": {"positions": [[1, 2]]}})");
    IslandCatalog catalog = IslandCatalog::Load(Islands());
    ASSERT_EQ(catalog.islands.size(), 1u);
    const IslandDefinition& island = catalog.islands[0];
    EXPECT_EQ(island.environment, Tag::Basic);
    EXPECT_EQ(island.dockX, 0.f);
    EXPECT_EQ(island.ground.size, IslandGround{}.size);
    EXPECT_TRUE(island.grassPositions.empty());
    EXPECT_EQ(catalog.levelsBetweenBonusLevels, 6);
    EXPECT_TRUE(log.ContainsSubstring("one.json: \"environment\" must be"));
    EXPECT_TRUE(log.ContainsSubstring("one.json: \"dock\" must be an object"));
    EXPECT_TRUE(log.ContainsSubstring("\"positions\" must be"));
    EXPECT_TRUE(log.ContainsSubstring("\"levelsBetweenBonusLevels\""));
}

TEST_F(IslandCatalogTest, NamesThatAreNotPlainAndMissingFilesAreLeftOut) {
    dir.Write("content/secret.json", R"({"environment": "Space"})");
    Write("islands.json", R"({"islands": ["../secret", "gone", 7, "ok"]})");
    Write("ok.json", R"({"environment": "Winter"})");
    IslandCatalog catalog = IslandCatalog::Load(Islands());
    ASSERT_EQ(catalog.islands.size(), 1u);
    EXPECT_EQ(catalog.islands[0].name, "ok");
    EXPECT_TRUE(log.ContainsSubstring("\"../secret\" is not a plain island name"));
    EXPECT_TRUE(log.ContainsSubstring("cannot read"));
}

TEST_F(IslandCatalogTest, AListThatIsNotAJsonObjectGivesNoIslands) {
    Write("islands.json", "[\"one\"");
    IslandCatalog catalog = IslandCatalog::Load(Islands());
    EXPECT_TRUE(catalog.islands.empty());
    EXPECT_TRUE(log.ContainsSubstring("islands.json is not a JSON object"));
}

}  // namespace
}  // namespace world_testing
