// The islands as content: the island list, each island's file, the environment themes, and how
// broken or hostile content is refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/render/mesh_filter.h"
#include "game/world/animal_grass_dropoff.h"
#include "game/world/grass_section_controller.h"
#include "game/world/island_catalog.h"
#include "game/world/shredder_dropoff.h"
#include "tests/game/world/world_test_support.h"

namespace world_testing {
namespace {

// These tests write JSON files into a temporary content folder, load them through IslandCatalog
// and compare the parsed definitions with what was written. Several then register the catalog's
// templates, instantiate an island and inspect the objects and components that come out, so both
// halves of the path from file to scene are covered. The captured log is part of the result,
// because a refused field shows itself as a default value plus a message. Files must be written
// before the catalog is loaded, and templates registered before an island is instantiated.
class IslandCatalogTest : public WorldTest {
protected:
    std::filesystem::path Islands() const { return dir.path() / "content" / "islands"; }
    // The path is relative to the temporary directory and must name the same folder as Islands(),
    // or the catalog would look where nothing was written.
    void Write(const std::string& name, const std::string& text) {
        dir.Write("content/islands/" + name, text);
    }
    // How many log lines contain `text`.
    int Said(const std::string& text) const {
        int count = 0;
        // Each message adds 0 or 1, so a message that holds the text twice still counts once. The
        // severity is not looked at, which lets the tests prove that a problem was said exactly
        // once at any level.
        for (const auto& m : log.Messages()) count += m.text.find(text) != std::string::npos;
        return count;
    }
};

TEST_F(IslandCatalogTest, ReadsTheIslandsInOrderWithTheirThemesAndBuildsEachAsATemplate) {
    // The three islands get their themes in different ways: "one" and "two" name theirs in their
    // own files, while the bonus island's file is an empty object.
    Write("islands.json", R"({"islands": ["one", "two"], "bonusIslands": ["extra"],
                               "levelsBetweenBonusLevels": 4, "firstBonusLevel": 2})");
    Write("one.json", R"({"environment": "Basic", "dock": {"x": 40},
                           "ground": {"position": [0, -1, 300], "size": [200, 600], "thickness": 2},
                           "grass": {"positions": [[1, 0, 10], [2, 0, 20]]}})");
    // The unknown "futureField" must not count as a mistake: the error count checked further down
    // stays at 0 with it in the file.
    Write("two.json", R"({"environment": "DarkForest", "futureField": {"kept": "for later"}})");
    Write("extra.json", R"({})");
    // The colour has three numbers only, so the expected colour below also fixes the alpha that is
    // filled in, 1.
    Write("environments.json", R"({"environments": [{"environment": "Candy", "lightIntensity": 0.5,
                                    "objects": [{"name": "Sea", "size": [10, 10], "color": [0, 0, 1]}]}]})");
    IslandCatalog catalog = IslandCatalog::Load(Islands());
    ASSERT_EQ(catalog.islands.size(), 2u);
    auto levels = catalog.Levels();
    // A level name is the island's list name behind the prefix "Island/", and the same string is
    // the name its template is registered under.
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

    // Loading only fills the definitions. Instantiate finds an island by name once this call has
    // registered it.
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
    // Blade positions in the file are relative to the island's root, and the renderer gets them in
    // world space: with the dock at x 40, blades at x 1 and 2 end up at 41 and 42.
    EXPECT_THAT(grass->allGrassPos,
                ::testing::ElementsAre(engine::Vector3(41.f, 0.f, 10.f), engine::Vector3(42.f, 0.f, 20.f)));
    EXPECT_TRUE(engine::Templates::Has("Island/two"));
    EXPECT_TRUE(engine::Templates::Has("Island/extra"));
}

TEST_F(IslandCatalogTest, BrokenFieldsKeepTheirDefaultsAndSayWhere) {
    // The list itself has two broken fields, a negative interval and a string where an array
    // belongs, yet its valid island must still load.
    Write("islands.json", R"({"islands": ["one"], "levelsBetweenBonusLevels": -2, "bonusIslands": "one"})");
    // Each field is broken in its own way: an unknown theme, a number for an object, a size with a
    // zero side and a position of two numbers. None of them may cost the island its place in the
    // catalog.
    Write("one.json", R"({"environment": "Lava", "dock": 5, "ground": {"size": [0, 10]},
                           "grass": {"positions": [[1, 2]]}})");
    IslandCatalog catalog = IslandCatalog::Load(Islands());
    ASSERT_EQ(catalog.islands.size(), 1u);
    const IslandDefinition& island = catalog.islands[0];
    EXPECT_EQ(island.environment, Tag::Basic);
    EXPECT_EQ(island.dockX, 0.f);
    // One bad side refuses the whole size, so the valid 10 is dropped with the 0. Comparing with a
    // default-constructed IslandGround keeps this check right if the default changes.
    EXPECT_EQ(island.ground.size, IslandGround{}.size);
    EXPECT_TRUE(island.grassPositions.empty());
    // 6 is the default that stands in for the refused -2.
    EXPECT_EQ(catalog.levelsBetweenBonusLevels, 6);
    EXPECT_TRUE(log.ContainsSubstring("one.json: \"environment\" must be"));
    EXPECT_TRUE(log.ContainsSubstring("one.json: \"dock\" must be an object"));
    EXPECT_TRUE(log.ContainsSubstring("\"positions\" must be"));
    EXPECT_TRUE(log.ContainsSubstring("\"levelsBetweenBonusLevels\""));
    EXPECT_TRUE(catalog.bonusIslands.empty());
    EXPECT_TRUE(log.ContainsSubstring("islands.json: \"bonusIslands\" must be an array"));
}

// LoadList reads the list without opening the file of an entry that already states its theme. An
// unusable entry still occupies its index, so the positions of the islands after it do not shift.
TEST_F(IslandCatalogTest, EveryListEntryKeepsItsPlaceAndOnlyTheListIsReadAtBoot) {
    // This file is valid and lies just where "../secret" would lead from the islands folder. A
    // refusal can therefore only come from the name, not from a missing file.
    dir.Write("content/secret.json", R"({"dock": {"x": 5}})");
    // The seven entries mix good and bad forms on purpose. Messages count entries from 1 while the
    // vectors count from 0, so "../secret" is entry 2 in the log and index 1 below.
    Write("islands.json", R"({"islands": [{"name": "one", "environment": "Winter"}, "../secret", 7,
        {"name": "noTheme"}, {"name": "gone", "environment": "Basic"}, "old", {"name": "ok", "environment": "Candy"}],
        "bonusIslands": ["extra", "../up"]})");
    // Unreadable text makes the timing visible: it must cause no message while the list loads, and
    // a failure once the island is read.
    Write("one.json", "garbage");
    // Its list entry is a name alone, so the theme has to come from this file, even when only the
    // list is loaded.
    Write("old.json", R"({"environment": "Desert"})");
    // The theme here contradicts the list's Candy, to show which of the two wins and that the
    // difference is logged.
    Write("ok.json", R"({"environment": "Basic", "dock": {"x": 30}})");
    IslandCatalog catalog = IslandCatalog::LoadList(Islands());
    // The count includes the four entries that cannot be played, because refused and missing
    // islands keep their slots.
    ASSERT_EQ(catalog.islands.size(), 7u);
    ASSERT_EQ(catalog.bonusIslands.size(), 2u);
    const auto levels = catalog.Levels();
    EXPECT_EQ(levels[0].level, "Island/one");
    EXPECT_EQ(levels[0].environment, Tag::Winter) << "from the list, its file unread";
    EXPECT_EQ(levels[5].environment, Tag::Desert) << "a name alone: its file says it";
    EXPECT_EQ(levels[6].level, "Island/ok");
    EXPECT_EQ(levels[6].environment, Tag::Candy);
    // This has to be checked before the Read calls below, since reading the island logs its file
    // name.
    EXPECT_FALSE(log.ContainsSubstring("one.json")) << "not read before it is played";
    EXPECT_TRUE(
        log.ContainsSubstring("Islands: islands.json: the entry 2 \"../secret\" is not a plain island name"));
    EXPECT_TRUE(log.ContainsSubstring("Islands: islands.json: the entry 3 is not an island name"));
    EXPECT_TRUE(log.ContainsSubstring("Islands: islands.json: the entry 4 has no \"environment\""));
    EXPECT_TRUE(log.ContainsSubstring("Islands: islands.json: the bonus entry 2 \"../up\" is not a plain"));

    struct Case {
        size_t index;
        std::string problem;  // empty: it can be played
    };
    const std::string file = (Islands() / "one.json").string();
    // The texts are compared as prefixes, so the JSON case can end at the colon and leave the
    // parser's own wording open. Indices 1 to 3 fail because of the list entry, 0 and 4 because of
    // the file.
    const std::vector<Case> cases = {
        {0, "cannot read " + file + ": it is not valid JSON: "},
        {1, "islands.json: the entry 2 \"../secret\" is not a plain island name"},
        {2, "islands.json: the entry 3 is not an island name"},
        {3, "islands.json: the entry 4 has no \"environment\""},
        {4, "cannot read " + (Islands() / "gone.json").string() + ": the file is missing"},
        {5, ""},
        {6, ""},
    };
    // Registering works although most island files are still unread, and it covers the unusable
    // entries too: their templates are instantiated below.
    catalog.RegisterTemplates();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Read takes the level name, not the bare island name, and returns the reason the island
        // cannot be played, or an empty string when it can.
        const std::string problem = catalog.Read(levels[c.index].level);
        if (c.problem.empty()) {
            EXPECT_EQ(problem, "");
        } else {
            // rfind with start position 0 can match at the very beginning only, so a result of 0
            // means that the problem starts with the expected text.
            EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
            // Its template builds nothing in place of it.
            engine::GameObject* root = engine::Templates::Instantiate(levels[c.index].level);
            // An unplayable level still yields an object rather than null, but one without
            // children, so nothing passes for the island that failed.
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->transform().ChildCount(), 0);
        }
    }
    // By now the island has been both read and instantiated, and the failure must still have been
    // logged a single time.
    EXPECT_EQ(Said("Islands: cannot read " + file), 1) << "said once";
    // Asking again must give the same reason, not an empty string because the problem was already
    // reported.
    EXPECT_EQ(catalog.Read("Island/one"), catalog.Read("Island/one"));
    engine::GameObject* ok = engine::Templates::Instantiate("Island/ok");
    // The 30 stands only in ok.json, so the file was read after the list was loaded and its dock
    // reached the template.
    EXPECT_EQ(ok->transform().Position().x, 30.f);
    EXPECT_TRUE(log.ContainsSubstring(
        "Islands: ok.json: \"environment\" Basic differs from islands.json's Candy; islands.json's is used"));
    // The bonus island is listed but has no file. It goes through the same Read and fails in the
    // same way as a normal island.
    EXPECT_EQ(catalog.Read("Island/extra").rfind("cannot read", 0), 0u);
}

// Here Load reads every island at once, so one unreadable file must neither stop the others nor
// change their order.
TEST_F(IslandCatalogTest, AnIslandFileThatCannotBeReadAtAllNamesTheFileAndTheReason) {
    struct Case {
        std::string name;
        // No value means that the file is not created, while an empty string creates a file of
        // zero bytes. The two have different reasons, so they must stay apart.
        std::optional<std::string> text;  // none: no file
        std::string reason;
    };
    // The "too-deep" text is balanced, 100000 opening and as many closing brackets, and must be
    // refused with a reason instead of exhausting the stack. The "too-large" file starts as a
    // valid object and is grown further down, so its size alone is what refuses it.
    const std::vector<Case> cases = {
        {"missing", std::nullopt, "the file is missing"},
        {"empty", "", "the file is empty"},
        {"garbage", "\x01\x02 garbage", "it is not valid JSON: "},
        {"truncated", R"({"dock": {"x": 4)", "it is not valid JSON: "},
        {"too-deep", std::string(100000, '[') + std::string(100000, ']'), "it is not valid JSON: "},
        {"array", "[1, 2, 3]", "it is not a JSON object"},
        {"too-large", "{}", "the file is larger than 33554432 bytes"},
    };
    std::string list = R"({"islands": [)";
    for (const Case& c : cases) list += R"({"name": ")" + c.name + R"(", "environment": "Basic"},)";
    // Each case above ends its entry with a comma, so this last entry is needed to close the array
    // as valid JSON. It is also the readable island that proves the others did no harm.
    list += R"({"name": "fine", "environment": "Basic"}]})";
    Write("islands.json", list);
    Write("fine.json", R"({"dock": {"x": 12}})");
    for (const Case& c : cases)
        if (c.text) Write(c.name + ".json", *c.text);
    // This must follow the loop above, because resize_file needs an existing file. The new size is
    // 33554433 bytes, one more than the 33554432 named in the expected reason.
    std::filesystem::resize_file(Islands() / "too-large.json", (32u << 20) + 1);  // sparse, quick

    const IslandCatalog catalog = IslandCatalog::Load(Islands());
    ASSERT_EQ(catalog.islands.size(), cases.size() + 1);
    EXPECT_EQ(catalog.islands.back().dockX, 12.f) << "the readable island keeps its place";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected =
            "cannot read " + (Islands() / (c.name + ".json")).string() + ": " + c.reason;
        EXPECT_EQ(catalog.Read(IslandCatalog::TemplateName(c.name)).rfind(expected, 0), 0u);
        // Load met the failure first and Read has just returned it again, so a count of 1 shows
        // that the second request added no message.
        EXPECT_EQ(Said("Islands: " + expected), 1);
    }
    EXPECT_EQ(catalog.Read("Island/fine"), "");
}

// ListProblem answers whether a list offers anything to play, as a returned reason, without
// building a catalog.
TEST_F(IslandCatalogTest, AListThatGivesNothingToPlayIsRefusedWithItsReason) {
    struct Case {
        std::string name;
        std::optional<std::string> text;
        std::string reason;  // empty: playable
    };
    // An object entry without a theme is not usable, while a plain name is, because its file can
    // supply the theme. No island file is written in this test, so the two playable results rest
    // on the list alone. One usable entry is enough, even beside a refused one.
    const std::vector<Case> cases = {
        {"missing", std::nullopt, "the file is missing"},
        {"empty", "", "the file is empty"},
        {"garbage", "[\"one\"", "it is not valid JSON: "},
        {"array", "[\"one\"]", "it is not a JSON object"},
        {"no list", R"({"bonusIslands": ["one"]})", "\"islands\" is missing"},
        {"not a list", R"({"islands": "one"})", "\"islands\" must be an array of at most 1000 islands"},
        {"no islands", R"({"islands": []})", "\"islands\" names no usable island"},
        {"no usable island", R"({"islands": ["../one", 3, {"name": "one"}]})",
         "\"islands\" names no usable island"},
        {"one usable island", R"({"islands": ["../one", {"name": "one", "environment": "Basic"}]})", ""},
        {"an older list", R"({"islands": ["one"]})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a list, so the file of an earlier case cannot answer for one
        // that writes none. Removing a file that does not exist is no error.
        std::filesystem::remove(Islands() / "islands.json");
        if (c.text) Write("islands.json", *c.text);
        const std::string problem = IslandCatalog::ListProblem(Islands());
        if (c.reason.empty())
            EXPECT_EQ(problem, "");
        else
            EXPECT_EQ(problem.rfind(c.reason, 0), 0u) << problem;
    }
    EXPECT_EQ(log.Count(engine::LogType::Error), 0) << "asking logs nothing";
}

// Each case breaks one limit, or in one case just meets it, and checks both the message and what
// is left of the island.
TEST_F(IslandCatalogTest, NumbersAndCountsPastTheFormatsLimitsAreRefusedWithALoggedError) {
    struct Case {
        std::string name;
        std::string island;
        std::string logged;
        std::function<void(const IslandDefinition&)> check;
    };
    // Blocks refer to a kind by index, so the block cases need at least one kind. Without it they
    // would be refused for that reason and not for the limit under test.
    const std::string kinds = R"("kinds": [{"name": "Basic"}])";
    // Builds n equal blocks in the short form of x, z and kind index, with a comma before each one
    // but the first.
    auto blocks = [](size_t n) {
        std::string list;
        for (size_t i = 0; i < n; ++i) list += std::string(i ? "," : "") + "[0,30,0]";
        return list;
    };
    // Counts pairs, not numbers: flat(1'000'000) writes two million numbers, an x and a z for each
    // blade.
    auto flat = [](size_t pairs) {
        std::string list;
        for (size_t i = 0; i < pairs; ++i) list += std::string(i ? "," : "") + "1,2";
        return list;
    };
    std::string blockers;
    // 1001 blockers are one more than the 1000 allowed, each valid by itself, so only the count
    // can refuse them.
    for (int i = 0; i < 1001; ++i) blockers += std::string(i ? "," : "") + R"({"size": [1, 1, 1]})";
    // Blocks are judged one by one: in "block-far" an x of 1e5, a z of -3.4e38, a z of 20000 and a
    // side of 1e6 drop four of five. Blades are judged as a whole, so a single one out of range
    // empties the array. For counts, 100000 blocks pass in silence and 100001 leave none, while a
    // million blades in "bladesXZ", on top of the one in "positions", lose the flat array but keep
    // that one.
    const std::vector<Case> cases = {
        {"block-far", R"({"grass": {)" + kinds + R"(, "blocks": [[0, 30, 0], [1e5, 30, 0], [0, -3.4e38, 0],
            {"position": [0, 1, 20000], "kind": 0}, {"position": [0, 1, 30], "kind": 0, "size": [1, 1e6, 1]}]}})",
         "block-far.json: 4 grass blocks are left out",
         [](const IslandDefinition& i) { EXPECT_EQ(i.field.blocks.size(), 1u); }},
        {"blade-far",
         R"({"grass": {"positions": [[0, 0, 10], [0, 1e38, 10]], "bladesXZ": [1, 2, 3, 40000]}})",
         "\"positions\" must be an array of [x, y, z] positions from -10000 to 10000",
         [](const IslandDefinition& i) { EXPECT_TRUE(i.grassPositions.empty()); }},
        {"blades-xz-far", R"({"grass": {"bladesXZ": [1, 2, 3, 40000]}})", "\"bladesXZ\" must be a flat array",
         [](const IslandDefinition& i) { EXPECT_TRUE(i.grassPositions.empty()); }},
        {"dock-far", R"({"dock": {"x": 1e7}, "ground": {"size": [1e5, 100]}})",
         "dock-far.json dock: \"x\" must be a number from -10000 to 10000",
         [](const IslandDefinition& i) {
             EXPECT_EQ(i.dockX, 0.f);
             EXPECT_EQ(i.ground.size, IslandGround{}.size);
         }},
        {"blocker-far", R"({"blockers": [{"position": [0, 0, 1e9], "size": [5, 5, 5]}]})",
         "blocker-far.json blocker: \"position\" must be an array of 3 numbers from -10000 to 10000",
         [](const IslandDefinition& i) { EXPECT_EQ(i.blockers.at(0).position, IslandBlocker{}.position); }},
        {"too-many-blocks", R"({"grass": {)" + kinds + R"(, "blocks": [)" + blocks(100'001) + "]}}",
         "\"blocks\" must be an array of at most 100000 grass blocks",
         [](const IslandDefinition& i) { EXPECT_TRUE(i.field.blocks.empty()); }},
        {"most-blocks", R"({"grass": {)" + kinds + R"(, "blocks": [)" + blocks(100'000) + "]}}", "",
         [](const IslandDefinition& i) { EXPECT_EQ(i.field.blocks.size(), 100'000u); }},
        {"too-many-blades", R"({"grass": {"positions": [[0, 0, 1]], "bladesXZ": [)" + flat(1'000'000) + "]}}",
         "\"bladesXZ\" must be a flat array",
         [](const IslandDefinition& i) { EXPECT_EQ(i.grassPositions.size(), 1u); }},
        {"too-many-blockers", R"({"blockers": [)" + blockers + "]}",
         "too-many-blockers.json: \"blockers\" must be an array of at most 1000 objects",
         [](const IslandDefinition& i) { EXPECT_TRUE(i.blockers.empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case logged, so a message can only come from this one. The
        // silent case at the block limit depends on it.
        log.Clear();
        Write("islands.json", R"({"islands": [{"name": ")" + c.name + R"(", "environment": "Basic"}]})");
        Write(c.name + ".json", c.island);
        const IslandCatalog catalog = IslandCatalog::Load(Islands());
        ASSERT_EQ(catalog.islands.size(), 1u);
        // A refused field does not make an island unplayable: Read reports no problem, and the
        // message is found in the log alone.
        ASSERT_EQ(catalog.Read(IslandCatalog::TemplateName(c.name)), "");
        if (c.logged.empty())
            EXPECT_EQ(log.Count(engine::LogType::Error), 0);
        else
            EXPECT_TRUE(log.ContainsSubstring(c.logged));
        c.check(catalog.islands[0]);
    }
}

// One island uses each grass form at once: blocks as short arrays and as objects, and blades as
// full positions and as flat pairs. The second half checks that the same data survives into the
// built objects.
TEST_F(IslandCatalogTest, ReadsTheGrassFieldTheBlockersAndTheBladesAndBuildsThem) {
    Write("islands.json", R"({"islands": ["one"]})");
    // The blockers stand at z 200 and the blocks at z 30 and 40, far enough apart to raise no
    // message about grass under a blocker.
    Write("one.json", R"({"dock": {"x": 40},
        "blockers": [{"name": "Rock", "position": [10, 5, 200], "size": [20, 10, 20], "color": [0.5, 0.5, 0.5]},
                     {"name": "Tree", "position": [-30, 10, 200], "size": [8, 20, 8], "shape": "tree"}],
        "grass": {
          "kinds": [{"name": "Basic", "color": [0.2, 0.7, 0.2], "value": 2, "health": 0},
                    {"name": "Premium", "color": [0.8, 0.8, 0.2], "value": 4, "health": 3, "bladeStrength": 1}],
          "blockSize": [8, 4, 8], "blockY": 2,
          "blocks": [[0, 30, 0], {"position": [10, 1, 40], "kind": 1, "size": [5, 5, 5], "clear": [[10, 0, 45]]}],
          "forceNoGrassRolls": true,
          "positions": [[1, 0, 10]],
          "bladeY": 0.5, "bladesXZ": [2, 20, 3, 30]}})");
    IslandCatalog catalog = IslandCatalog::Load(Islands());
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
    // Warnings are counted as well as errors, so the optional fields and the left-out shape and
    // theme must pass without any remark.
    EXPECT_EQ(log.Count(engine::LogType::Warning), 0);
    ASSERT_EQ(catalog.islands.size(), 1u);
    const IslandDefinition& island = catalog.islands[0];
    ASSERT_EQ(island.field.kinds.size(), 2u);
    EXPECT_EQ(island.field.kinds[1]->name, "Premium");
    EXPECT_FLOAT_EQ(island.field.kinds[1]->AdjustedValue(), 5.f);
    EXPECT_EQ(island.field.kinds[1]->bladeStrength, 1);
    ASSERT_EQ(island.field.blocks.size(), 2u);
    // The short form [0, 30, 0] gives x, z and kind index. The height comes from "blockY", here 2,
    // and the size from "blockSize".
    EXPECT_EQ(island.field.blocks[0].worldPosition, engine::Vector3(0.f, 2.f, 30.f));
    EXPECT_EQ(island.field.blocks[0].size, engine::Vector3(8.f, 4.f, 8.f));
    // The kind is an index into "kinds", so 1 means the Premium entry. The block's own size takes
    // precedence over "blockSize".
    EXPECT_EQ(island.field.blocks[1].referenceSectionTypeIndex, 1);
    EXPECT_EQ(island.field.blocks[1].size, engine::Vector3(5.f));
    EXPECT_THAT(island.field.blocks[1].additionalPositions,
                ::testing::ElementsAre(engine::Vector3(10.f, 0.f, 45.f)));
    EXPECT_TRUE(island.field.forceNoGrassRolls);
    EXPECT_FALSE(island.field.runWithoutPlayer);
    // Full positions come first, then the flat pairs, each an x and a z with "bladeY" as the
    // height: 2, 20 becomes (2, 0.5, 20).
    EXPECT_THAT(island.grassPositions,
                ::testing::ElementsAre(engine::Vector3(1.f, 0.f, 10.f), engine::Vector3(2.f, 0.5f, 20.f),
                                       engine::Vector3(3.f, 0.5f, 30.f)));

    catalog.RegisterTemplates();
    // The block and roll templates are registered together with the islands. The grass field
    // refers to the block template by this name, as checked below.
    EXPECT_TRUE(engine::Templates::Has(IslandCatalog::kBlockTemplate));
    EXPECT_TRUE(engine::Templates::Has(IslandCatalog::kRollTemplate));
    engine::GameObject* root = engine::Templates::Instantiate("Island/one");
    engine::Transform* rock = root->transform().Find("Blockers/Rock");
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->gameObject().Layer(), 17);
    // The file's x of 10 is relative to the root, which stands at the dock's x of 40, so the rock
    // is at 50.
    EXPECT_EQ(rock->Position(), engine::Vector3(50.f, 5.f, 200.f));
    EXPECT_FALSE(rock->gameObject().GetComponent<engine::BoxCollider>()->IsTrigger());
    // Without a shape a blocker is the box itself; a tree is a trunk under a crown, its box still
    // the collider.
    const int boxVertices = rock->gameObject().GetComponent<engine::MeshFilter>()->sharedMesh->vertexCount();
    engine::Transform* tree = root->transform().Find("Blockers/Tree");
    ASSERT_NE(tree, nullptr);
    EXPECT_GT(tree->gameObject().GetComponent<engine::MeshFilter>()->sharedMesh->vertexCount(), boxVertices);
    EXPECT_EQ(tree->gameObject().GetComponent<engine::BoxCollider>()->Size(),
              engine::Vector3(8.f, 20.f, 8.f));
    auto* field = root->GetComponentInChildren<GrassSectionController>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->cutableObjectCollider, IslandCatalog::kBlockTemplate);
    EXPECT_TRUE(field->forceNoGrassRolls);
    // Positions are from the island's root, which stands at the dock.
    EXPECT_EQ(field->AllColliderPositions()[0].worldPosition, engine::Vector3(40.f, 2.f, 30.f));
    // The extra positions of a block move with the island too: x 10 in "clear" becomes 50.
    EXPECT_EQ(field->AllColliderPositions()[1].additionalPositions[0], engine::Vector3(50.f, 0.f, 45.f));
    auto* grass = root->GetComponent<InstancedIndirectGrassRenderer>();
    // The last blade comes from the flat pairs, 3 + 40 = 43, so these reach the renderer just as
    // the full positions do.
    EXPECT_EQ(grass->allGrassPos.back(), engine::Vector3(43.f, 0.5f, 30.f));
    EXPECT_TRUE(grass->cullingComputeShaderBase);
    EXPECT_TRUE(grass->instanceMaterialBase);
}

// Broken blocks are dropped one by one and summed up in one message per island, while a broken
// field of a kind falls back to its default.
TEST_F(IslandCatalogTest, BrokenGrassIsLeftOutCountedAndSaidOnce) {
    Write("islands.json", R"({"islands": ["one", "two", "three"]})");
    // Of the six blocks the first and the last are good. The others have kind 5 where only kind 0
    // exists, a string for z, a position of two numbers, and a bare 7. Three numbers in "bladesXZ"
    // cannot form pairs, so none of them is used.
    Write("one.json", R"({"grass": {"kinds": [{"value": -1, "health": "strong"}],
        "blocks": [[0, 30, 0], [0, 40, 5], [0, "x", 0], {"position": [0, 1], "kind": 0}, 7, [0, 50, 0]],
        "blockSize": [0, 1, 1], "bladesXZ": [1, 2, 3]}})");
    // The block is well formed, but without a kind it has nothing to refer to, so the field stays
    // empty. Neither blocker survives: one has a side of 0 and the other is not an object.
    Write("two.json", R"({"grass": {"blocks": [[0, 30, 0]]}, "blockers": [{"size": [0, 1, 1]}, 3]})");
    // An empty object is enough for a kind, as its fields have defaults. The three blocks share
    // the blocker's z of 100, so only their distance in x decides which of them stand under it.
    Write("three.json", R"({"blockers": [{"position": [0, 5, 100], "size": [30, 10, 30], "shape": "cloud"}],
        "grass": {"kinds": [{}], "blocks": [[0, 100, 0], [15, 100, 0], [20, 100, 0]]}})");
    IslandCatalog catalog = IslandCatalog::Load(Islands());
    ASSERT_EQ(catalog.islands.size(), 3u);
    const IslandDefinition& one = catalog.islands[0];
    ASSERT_EQ(one.field.kinds.size(), 1u);
    EXPECT_FLOAT_EQ(one.field.kinds[0]->value, 1.f);
    EXPECT_FLOAT_EQ(one.field.kinds[0]->health, 0.f);
    EXPECT_EQ(one.field.blocks.size(), 2u);
    EXPECT_EQ(one.field.blocks[0].size, engine::Vector3(10.f, 4.f, 10.f)) << "the default block size";
    EXPECT_TRUE(one.grassPositions.empty());
    EXPECT_TRUE(log.ContainsSubstring("one.json: 4 grass blocks are left out"));
    EXPECT_TRUE(log.ContainsSubstring("\"bladesXZ\" must be"));
    EXPECT_TRUE(log.ContainsSubstring("\"value\" must be"));
    EXPECT_TRUE(log.ContainsSubstring("\"blockSize\" must be"));

    EXPECT_TRUE(catalog.islands[1].field.blocks.empty());
    EXPECT_TRUE(catalog.islands[1].blockers.empty());
    EXPECT_TRUE(log.ContainsSubstring("two.json grass: \"kinds\" must be at least one grass kind"));
    // A block reaches 5 beyond its centre: one 15 from a 30-wide blocker's centre stands under its
    // edge, one 20 away only touches it.
    EXPECT_TRUE(log.ContainsSubstring("three.json: 2 grass blocks stand under a blocker"));
    ASSERT_EQ(catalog.islands[2].blockers.size(), 1u);
    // An unknown shape costs the blocker only its looks: it stays in place as a box.
    EXPECT_EQ(catalog.islands[2].blockers[0].shape, prop_meshes::Shape::Box);
    EXPECT_TRUE(log.ContainsSubstring("\"shape\" must be \"box\", \"tree\", \"rock\" or \"animal\""));

    catalog.RegisterTemplates();
    engine::GameObject* two = engine::Templates::Instantiate("Island/two");
    // The level itself still builds, and only the field component is absent when there are no
    // blocks.
    EXPECT_EQ(two->GetComponentInChildren<GrassSectionController>(), nullptr) << "no blocks, no field";
}

// The second half checks the parts that the drop-off components hold references to, since those
// are put together in code from the island's few numbers.
TEST_F(IslandCatalogTest, ReadsTheShredderAndTheAnimalsAndBuildsThemAsDropOffs) {
    Write("islands.json", R"({"islands": ["one"]})");
    Write("one.json", R"({"dock": {"x": 40},
        "shredder": {"position": [-30, 0, 10], "size": [14, 12, 10], "triggerMargin": 5},
        "animals": [{"name": "Cows", "position": [40, 0, 10], "size": [12, 8, 8], "wanted": 10, "slots": 3},
                    {"name": "Sheep", "position": [80, 0, 10], "wanted": 4, "slots": 1}]})");
    IslandCatalog catalog = IslandCatalog::Load(Islands());
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
    ASSERT_EQ(catalog.islands.size(), 1u);
    const IslandDefinition& island = catalog.islands[0];
    ASSERT_TRUE(island.shredder);
    EXPECT_EQ(island.shredder->size, engine::Vector3(14.f, 12.f, 10.f));
    EXPECT_FLOAT_EQ(island.shredder->triggerMargin, 5.f);
    ASSERT_EQ(island.animals.size(), 2u);
    EXPECT_EQ(island.animals[1].name, "Sheep");
    EXPECT_EQ(island.animals[1].wanted, 4);
    // Sheep gives no size, so it must get the default and not the size of the pen before it.
    EXPECT_EQ(island.animals[1].size, IslandAnimals{}.size);

    catalog.RegisterTemplates();
    engine::GameObject* root = engine::Templates::Instantiate("Island/one");
    engine::Transform* shredderObject = root->transform().Find("Shredder");
    ASSERT_NE(shredderObject, nullptr);
    // -30 from the file plus the dock's 40 gives 10.
    EXPECT_EQ(shredderObject->Position(), engine::Vector3(10.f, 0.f, 10.f)) << "from the island's root";
    auto* shredder = shredderObject->gameObject().GetComponent<ShredderDropoff>();
    ASSERT_NE(shredder, nullptr);
    // The trigger is on the shredder's own object, so its contacts reach the shredder; it stands
    // on the ground and reaches the margin beyond the solid body on every side.
    auto* trigger = shredderObject->gameObject().GetComponent<engine::BoxCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsTrigger());
    // The margin of 5 is added on both sides in x and z but only on top in y: 14 + 10 = 24, 12 + 5
    // = 17 and 10 + 10 = 20.
    EXPECT_EQ(trigger->Size(), engine::Vector3(24.f, 17.f, 20.f));
    // Half the height of 17 is 8.5, which puts the bottom of the trigger at y 0.
    EXPECT_EQ(trigger->Center(), engine::Vector3(0.f, 8.5f, 0.f));
    engine::Transform* body = shredderObject->Find("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->gameObject().Layer(), 17);
    EXPECT_FALSE(body->gameObject().GetComponent<engine::BoxCollider>()->IsTrigger());
    ASSERT_NE(shredder->TargetTransform(), nullptr);
    // The body is 12 high and stands at 0, so a target above 12 lies over its top.
    EXPECT_GT(shredder->TargetTransform()->transform().Position().y, 12.f) << "above the mouth";
    EXPECT_NE(shredder->grassEmitter.Get(), nullptr);
    EXPECT_EQ(shredder->canLeaveSystem.size(), 2u);
    // The cues exist from the start but must not emit yet, just as the arrows below start
    // inactive.
    for (const auto& cue : shredder->canLeaveSystem) EXPECT_FALSE(cue->emission.enabled);
    ASSERT_NE(shredder->arrowsSystemParent.Get(), nullptr);
    EXPECT_FALSE(shredder->arrowsSystemParent->ActiveSelf());
    ASSERT_NE(shredder->anim.Get(), nullptr);
    // Parameters are looked up by name, so this string has to match the one the animator was built
    // with.
    EXPECT_TRUE(shredder->anim->HasParameter("Shredding"));

    engine::Transform* cows = root->transform().Find("Cows");
    ASSERT_NE(cows, nullptr);
    auto* animals = cows->gameObject().GetComponent<AnimalGrassDropoff>();
    ASSERT_NE(animals, nullptr);
    EXPECT_EQ(animals->maxDropoff, 10);
    // "slots" sets how many places for rolls the pen has, while "wanted" became the 10 in
    // maxDropoff. The two numbers are independent.
    ASSERT_EQ(animals->grassRollCollectedPosition.size(), 3u);
    // A slot's left is up, the way the stack rises.
    const engine::Transform& slot = animals->grassRollCollectedPosition[0]->transform();
    // Compares the rotated left axis with up by distance, with a small tolerance because the
    // rotation is computed in floating point.
    EXPECT_NEAR(engine::Distance(slot.Rotation() * engine::Vec3::left, engine::Vec3::up), 0.f, 1e-4f);
    EXPECT_NE(animals->totalNumberText.Get(), nullptr);
    EXPECT_TRUE(animals->anim->HasParameter("Scaler"));
    EXPECT_TRUE(animals->animalAnim->HasParameter("Eating"));
    EXPECT_NE(animals->hitNearby.Get(), nullptr);
    EXPECT_NE(animals->decal.Get(), nullptr);
    EXPECT_NE(animals->confettiSystem.Get(), nullptr);
    EXPECT_NE(animals->deactivateOnWin.Get(), nullptr);
    // The label is read only after the scene has run for a few steps. It then shows none of the 10
    // wanted rolls delivered.
    Steps(3);
    EXPECT_EQ(animals->totalNumberText->GetText(), "0/10");
    EXPECT_EQ(root->transform()
                  .Find("Sheep")
                  ->gameObject()
                  .GetComponent<AnimalGrassDropoff>()
                  ->grassRollCollectedPosition.size(),
              1u);
}

TEST_F(IslandCatalogTest, BrokenDropOffFieldsKeepTheirDefaultsAndSayWhere) {
    Write("islands.json", R"({"islands": ["one", "two", "three"]})");
    // The first two pens have only fields that are broken or missing, so both must come out with
    // the defaults. The 7 is not an object and makes no pen at all, which leaves two.
    Write("one.json", R"({"shredder": {"position": [1, 2], "size": [0, 5, 5], "triggerMargin": -1},
        "animals": [{"wanted": 0, "slots": 2.5, "name": ""}, {"wanted": "many", "slots": 1000}, 7]})");
    // Here the containers have the wrong type, an array for the shredder and an object for the
    // animals. With no fields to fall back from, the island gets neither.
    Write("two.json", R"({"shredder": [1, 2, 3], "animals": {"name": "Cows"}})");
    // The first block has the same x and z as the shredder and the second is 30 further on, so
    // exactly one is reported.
    Write("three.json", R"({"shredder": {"position": [0, 0, 30]},
        "grass": {"kinds": [{}], "blocks": [[0, 30, 0], [0, 60, 0]]}})");
    IslandCatalog catalog = IslandCatalog::Load(Islands());
    ASSERT_EQ(catalog.islands.size(), 3u);
    const IslandDefinition& one = catalog.islands[0];
    ASSERT_TRUE(one.shredder) << "a shredder with broken fields is still a shredder";
    EXPECT_EQ(one.shredder->position, IslandShredder{}.position);
    EXPECT_EQ(one.shredder->size, IslandShredder{}.size);
    EXPECT_FLOAT_EQ(one.shredder->triggerMargin, IslandShredder{}.triggerMargin);
    ASSERT_EQ(one.animals.size(), 2u);
    // Both pens are held to the same defaults, although 0, 2.5, "many" and 1000 fail for different
    // reasons: too small, not whole, not a number and above the limit of 64.
    for (const IslandAnimals& pen : one.animals) {
        EXPECT_EQ(pen.wanted, 10);
        EXPECT_EQ(pen.slots, 3);
        EXPECT_EQ(pen.name, "Animals");
    }
    EXPECT_TRUE(log.ContainsSubstring("one.json shredder: \"size\" must be three positive numbers"));
    EXPECT_TRUE(log.ContainsSubstring("one.json shredder: \"triggerMargin\" must be"));
    EXPECT_TRUE(log.ContainsSubstring("one.json animals: \"wanted\" must be a whole number from 1"));
    EXPECT_TRUE(log.ContainsSubstring("one.json animals: \"slots\" must be a whole number from 1 to 64"));
    EXPECT_TRUE(log.ContainsSubstring("one.json: \"animals\" must be an array of objects"));

    // Unlike the shredder with broken fields above, a value that is no object leaves the optional
    // empty.
    EXPECT_FALSE(catalog.islands[1].shredder);
    EXPECT_TRUE(catalog.islands[1].animals.empty());
    EXPECT_TRUE(log.ContainsSubstring("two.json: \"shredder\" must be an object"));
    EXPECT_TRUE(log.ContainsSubstring("two.json: \"animals\" must be an array"));
    // The shredder's body blocks the mower like any blocker.
    EXPECT_TRUE(log.ContainsSubstring("three.json: 1 grass blocks stand under a blocker"));
}

}  // namespace
}  // namespace world_testing
