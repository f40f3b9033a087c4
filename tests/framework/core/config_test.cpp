/*
 * Checks the configuration store on a throwaway device: a built-in config.json, a preference store
 * and the patch files kept beside it. LoadConfig builds one tree from the built-in text and the
 * stored patch, ApplyPatch changes that tree and may store the patch with a counter-patch that can
 * undo it, and typed nodes are filled from the tree by reflection. A restart is imitated by
 * dropping the cached store, while files and preferences stay. Because the store, content path and
 * preferences are shared by the whole process, the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/prefs/player_prefs.h"
#include "framework/core/config/config.h"
#include "framework/core/config/config_node.h"
#include "framework/core/config/config_tools.h"
#include "framework/json/json.h"
#include "framework/json/json_utility.h"
#include "framework/utilities/cryptography_utility.h"
#include "framework/utilities/type_registry.h"

namespace {

namespace fs = std::filesystem;
using Veldane::Config::Config;
using Veldane::Config::ConfigNode;
using Veldane::Config::ConfigTools;

// The virtual destructor makes the type polymorphic, which the typeid and dynamic_cast checks on a
// patched instance rely on.
struct Inner {
    virtual ~Inner() = default;
    int value = 0;
};
struct DerivedInner : Inner {
    int extra = 0;
};
// Registered, but no kind of Inner: a patch naming it must not be able to plant it.
struct Stranger {
    int value = 0;
};

// Has one field for each kind of value a patch treats differently: plain values, a growing list, a
// fixed array, a map and a nested object. The defaults, speed 1 and name "default", are what a
// node shows when the config has no data for it.
class TestNode : public ConfigNode {
public:
    std::string Key() const override { return "testNode"; }
    int speed = 1;
    std::string name = "default";
    std::vector<int> list;
    std::array<int, 2> pair{};
    std::map<std::string, int> table;
    std::shared_ptr<Inner> inner;
};

// Its empty key gives the store no place in the tree to read it from.
class KeylessNode : public ConfigNode {
public:
    std::string Key() const override { return ""; }
};

// Reflection finds fields and types only by the names given here, so a field left out would be
// unknown to a patch. Base links a type to its parent; Stranger has no such link, which is what
// sets it apart from DerivedInner.
void RegisterTestTypes() {
    Veldane::Config::RegisterConfigTypes();
    Veldane::Serialization::Json::JsonUtility::RegisterTypes();
    using Veldane::Reflection::TypeRegistry;
    TypeRegistry::Register<TestNode>("Tests.Config.TestNode")
        .Base<ConfigNode>()
        .Field("speed", &TestNode::speed)
        .Field("name", &TestNode::name)
        .Field("list", &TestNode::list)
        .Field("pair", &TestNode::pair)
        .Field("table", &TestNode::table)
        .Field("inner", &TestNode::inner);
    TypeRegistry::Register<Inner>("Tests.Config.Inner").Field("value", &Inner::value);
    TypeRegistry::Register<DerivedInner>("Tests.Config.DerivedInner")
        .Base<Inner>()
        .Field("extra", &DerivedInner::extra);
    TypeRegistry::Register<Stranger>("Tests.Config.Stranger").Field("value", &Stranger::value);
    TypeRegistry::Register<KeylessNode>("Tests.Config.KeylessNode").Base<ConfigNode>();
}

// A missing file reads as empty text, so tests that depend on the content assert that it is not
// empty.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Contains a number and a string on purpose: leaves are compared as text, and the counter-patch
// has to write each back in its own form, 1 and "1".
constexpr const char* kBuiltIn = R"({"testNode":{"speed":1,"name":"a"},"other":{"x":"1"}})";

// A device of its own per test: data root, preference store and content with a chosen config.
class ConfigStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        // One root per process: the file layer keeps the data root it first saw.
        root = fs::temp_directory_path() / ("config_test_" + std::to_string(::getpid()));
        // A run that crashed may have left files under the same process id, and a stale patch
        // there would change the first load.
        fs::remove_all(root);
        previousContent = engine::Application::ContentPath();
        engine::Application::SetDataRoot(root / "data");
        fs::create_directories(engine::Application::PersistentDataPath());
        engine::PlayerPrefs::Open(root / "prefs");
        engine::PlayerPrefs::DeleteAll();
        SetBuiltIn(kBuiltIn);
        // Comes last, so that the next LoadConfig reads the content, patch files and preferences
        // prepared above and not a store from an earlier test.
        ConfigTools::ResetConfigCache();
    }
    void TearDown() override {
        ConfigTools::ResetConfigCache();
        // The preference store lives inside root, so it is closed before the directory is deleted.
        engine::PlayerPrefs::Close();
        engine::Application::SetContentPath(previousContent);
        fs::remove_all(root);
    }
    // Replaces the built-in text on disk only. A store that is already loaded keeps its old tree
    // until the cache is reset or LoadConfig is called with true.
    void SetBuiltIn(const std::string& text) {
        WriteFile(root / "content" / "resources" / "Core" / "config.json", text);
        engine::Application::SetContentPath(root / "content");
    }
    fs::path Persistent(const char* name) const { return engine::Application::PersistentDataPath() / name; }
    // A process restart as far as the store is concerned.
    std::shared_ptr<Config> Restart() {
        ConfigTools::ResetConfigCache();
        return ConfigTools::LoadConfig();
    }
    std::string Leaf(const std::shared_ptr<Config>& config, const char* path) {
        auto leaf = config->GetProperty(path);
        return leaf ? leaf->Value() : "<none>";
    }

    fs::path root;
    fs::path previousContent;
};

TEST_F(ConfigStoreTest, PatchIsReplacedBySecondPatchAndSurvivesRestart) {
    auto config = ConfigTools::LoadConfig();
    ConfigTools::ApplyPatch(R"({"testNode":{"speed":5},"other":{"x":"2"}})", true);
    EXPECT_EQ(Leaf(config, "testNode/speed"), "5");
    EXPECT_EQ(Leaf(config, "other/x"), "2");
    // The counter-patch has the keys of the patch with the values from before it. Name is absent
    // because the patch did not touch it.
    EXPECT_EQ(ReadFile(Persistent("lastCounterPatch.json")), R"({"testNode":{"speed":1},"other":{"x":"1"}})");

    // The second patch undoes the first one's keys it does not touch.
    const std::string second = R"({"testNode":{"name":"b"},"added":{"y":"3"}})";
    ConfigTools::ApplyPatch(second, true);
    // Patches do not pile up. Speed goes 1, 5 and back to 1, because the first patch is undone
    // before the second is merged.
    EXPECT_EQ(Leaf(config, "testNode/speed"), "1");
    EXPECT_EQ(Leaf(config, "testNode/name"), "b");
    EXPECT_EQ(Leaf(config, "other/x"), "1");
    EXPECT_EQ(Leaf(config, "added/y"), "3");
    // "added" did not exist before, so its old value is null, which means removal when the patch
    // is undone. Speed is no longer listed, since it is back at its built-in value.
    EXPECT_EQ(ReadFile(Persistent("lastCounterPatch.json")), R"({"added":null,"testNode":{"name":"a"}})");
    EXPECT_EQ(ReadFile(Persistent("lastPatch.json")), second);
    // Two preferences go with the files: the checksum of the exact patch text, and the digest of
    // the build it was applied to. The restart tests below show what happens when the second no
    // longer fits.
    EXPECT_EQ(engine::PlayerPrefs::GetString(ConfigTools::LastPatchIdKey), ConfigTools::GetChecksum(second));
    EXPECT_EQ(engine::PlayerPrefs::GetString(ConfigTools::PatchedConfigHashKey), ConfigTools::BuildHash());
    // No temporary file may remain once the patch is stored.
    EXPECT_FALSE(fs::exists(Persistent("lastPatch.json.tmp")));
    EXPECT_FALSE(fs::exists(Persistent("lastCounterPatch.json.tmp")));

    auto reloaded = Restart();
    EXPECT_NE(reloaded, config);
    EXPECT_EQ(Leaf(reloaded, "testNode/speed"), "1");
    EXPECT_EQ(Leaf(reloaded, "testNode/name"), "b");
    EXPECT_EQ(Leaf(reloaded, "added/y"), "3");
    EXPECT_EQ(reloaded->GetDeserializedPropertyTree<TestNode>("testNode")->name, "b");
}

TEST_F(ConfigStoreTest, TemporaryPatchIsNotStored) {
    auto config = ConfigTools::LoadConfig();
    ConfigTools::ApplyPatch(R"({"testNode":{"speed":7}})", false);
    EXPECT_EQ(Leaf(config, "testNode/speed"), "7");
    EXPECT_FALSE(fs::exists(Persistent("lastPatch.json")));
    // The patch changed the live tree only, so dropping the store loses it.
    EXPECT_EQ(Leaf(Restart(), "testNode/speed"), "1");
}

TEST_F(ConfigStoreTest, SamePatchTwiceIsReportedIdentical) {
    ConfigTools::LoadConfig();
    const std::string patch = R"({"testNode":{"speed":5}})";
    engine::LogCapture log;
    ConfigTools::ApplyPatch(patch, true);
    // The first application must stay silent, otherwise the second check would pass for the wrong
    // reason.
    EXPECT_FALSE(log.Contains("New patch is identical to currently applied one"));
    ConfigTools::ApplyPatch(patch, true);
    EXPECT_TRUE(log.Contains("New patch is identical to currently applied one"));
}

TEST_F(ConfigStoreTest, InvalidPatchIsLoggedAndIgnored) {
    auto config = ConfigTools::LoadConfig();
    engine::LogCapture log;
    // One text is cut off; the other two are valid JSON but not objects, and a patch has to be an
    // object. All three end in the same message and leave tree and files untouched.
    for (const char* patch : {R"({"testNode":{"speed":)", "42", "[1]"}) {
        log.Clear();
        ConfigTools::ApplyPatch(patch, true);
        EXPECT_TRUE(
            log.ContainsSubstring("Unable to apply patch. Invalid json format. Details in exception:\n"))
            << patch;
    }
    EXPECT_EQ(Leaf(config, "testNode/speed"), "1");
    EXPECT_FALSE(fs::exists(Persistent("lastPatch.json")));
}

TEST_F(ConfigStoreTest, MissingCounterPatchBlocksMerge) {
    auto config = ConfigTools::LoadConfig();
    ConfigTools::ApplyPatch(R"({"testNode":{"speed":5}})", true);
    // Without the counter-patch the first patch cannot be undone, and merging on top of it would
    // mix the two. The new patch is therefore refused and speed stays 5, not 6.
    fs::remove(Persistent("lastCounterPatch.json"));
    engine::LogCapture log;
    ConfigTools::ApplyPatch(R"({"testNode":{"speed":6}})", true);
    EXPECT_TRUE(log.Contains(
        "Can't load last patch's counter-patch. To prevent data corruption, merge won't happen!"));
    EXPECT_EQ(Leaf(config, "testNode/speed"), "5");
}

TEST_F(ConfigStoreTest, StoredPatchIsDeletedAfterBuiltInConfigChanged) {
    ConfigTools::LoadConfig();
    ConfigTools::ApplyPatch(R"({"testNode":{"speed":5}})", true);
    ASSERT_TRUE(fs::exists(Persistent("lastPatch.json")));
    // The digest stored with the patch belongs to an older build.
    engine::PlayerPrefs::SetString(ConfigTools::PatchedConfigHashKey, "0123456789abcdef0123456789abcdef");

    auto config = Restart();
    // The patch is dropped together with its counter-patch and both preferences. Leaving any of
    // them would let the next start or patch work with half a record.
    EXPECT_EQ(Leaf(config, "testNode/speed"), "1");
    EXPECT_FALSE(fs::exists(Persistent("lastPatch.json")));
    EXPECT_FALSE(fs::exists(Persistent("lastCounterPatch.json")));
    EXPECT_EQ(engine::PlayerPrefs::GetString(ConfigTools::PatchedConfigHashKey), "");
    EXPECT_EQ(engine::PlayerPrefs::GetString(ConfigTools::LastPatchIdKey), "");
}

TEST_F(ConfigStoreTest, CorruptStoredPatchFallsBackToBuiltIn) {
    // Covers a cut-off object, bytes that are not JSON, a cut-off array, a complete array and an
    // empty file.
    for (const char* stored : {R"({"testNode":{"speed":)", "\x01\x02garbage", R"([1,2)", "[1,2]", ""}) {
        SCOPED_TRACE(stored);
        WriteFile(Persistent("lastPatch.json"), stored);
        // Everything around the stored patch is made valid: a readable counter-patch, the right
        // build digest and an id. That way the patch is not discarded for another reason before
        // its text is looked at.
        WriteFile(Persistent("lastCounterPatch.json"), R"({"testNode":{"speed":"1"}})");
        engine::PlayerPrefs::SetString(ConfigTools::PatchedConfigHashKey, ConfigTools::BuildHash());
        engine::PlayerPrefs::SetString(ConfigTools::LastPatchIdKey, "id");
        engine::LogCapture log;
        auto config = Restart();
        EXPECT_GE(log.Count(engine::LogType::Error), 1);
        EXPECT_EQ(Leaf(config, "testNode/speed"), "1");
        EXPECT_FALSE(fs::exists(Persistent("lastPatch.json")));
        EXPECT_FALSE(fs::exists(Persistent("lastCounterPatch.json")));
        EXPECT_EQ(engine::PlayerPrefs::GetString(ConfigTools::PatchedConfigHashKey), "");
        EXPECT_EQ(engine::PlayerPrefs::GetString(ConfigTools::LastPatchIdKey), "");
    }
}

TEST_F(ConfigStoreTest, BuildDigestMatchesShippedConfigAndFlipsOnOneByte) {
    const char* contentDir = std::getenv("MOWER_CONTENT_DIR");
    // The environment variable takes precedence over the directory compiled into the test.
    const fs::path shipped =
        fs::path(contentDir ? contentDir : MOWER_CONTENT_DIR) / "resources/Core/config.json";
    std::string text = ReadFile(shipped);
    ASSERT_FALSE(text.empty());
    // The build digest is the MD5 of the shipped file's bytes, 32 hex digits. It holds here
    // although the fixture has another config in place, so it does not follow the current content
    // path.
    EXPECT_EQ(ConfigTools::BuildHash(), Veldane::Utility::CryptographyUtility::MD5(text));
    EXPECT_EQ(ConfigTools::BuildHash().size(), 32u);

    // The same bytes in another directory count as unchanged: content is compared, not location.
    SetBuiltIn(text);
    ConfigTools::LoadConfig(true);
    EXPECT_TRUE(ConfigTools::IsConfigFileUnchanged());

    const size_t at = text.find("activity\"");
    ASSERT_NE(at, std::string::npos);
    // Changing one letter's case keeps the length and the JSON valid, so only a digest over the
    // bytes can notice it.
    text[at] = 'A';
    SetBuiltIn(text);
    // A store is already loaded here, so the forced load is needed to have the altered text read.
    ConfigTools::LoadConfig(true);
    EXPECT_FALSE(ConfigTools::IsConfigFileUnchanged());
    EXPECT_FALSE(ConfigTools::IsHashValid());
}

TEST_F(ConfigStoreTest, ShippedConfigHasFrameworkNodes) {
    const char* contentDir = std::getenv("MOWER_CONTENT_DIR");
    SetBuiltIn(
        ReadFile(fs::path(contentDir ? contentDir : MOWER_CONTENT_DIR) / "resources/Core/config.json"));
    auto config = ConfigTools::LoadConfig(true);
    for (const char* key : {"servicesFacade", "diagnostics", "logger", "PluginsRemoteHandlerConfig",
                            "inputConfig", "activityConfig"})
        EXPECT_TRUE(config->ContainsPropertyTreeKey(key)) << key;
    // Leaves are held as text, so a JSON true is compared as "true".
    EXPECT_EQ(Leaf(config, "diagnostics/throwExceptions"), "true");
    EXPECT_EQ(config->GetConfigNode<Veldane::Config::PluginsRemoteHandlerConfig>()->coreDiffKey,
              "CORE_CONFIG_DIFF");
}

TEST_F(ConfigStoreTest, LiveNodeIsUpdatedInPlaceByPatch) {
    auto config = ConfigTools::LoadConfig();
    auto before = config->GetConfigNode<TestNode>();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->speed, 1);
    EXPECT_EQ(before->name, "a");
    int notified = 0;
    auto subscription = before->UpdatedExternally.Subscribe([&] { ++notified; });

    ConfigTools::ApplyPatch(R"({"testNode":{"speed":9,"name":"patched"}})", true);
    auto after = config->GetDeserializedPropertyTree<TestNode>("testNode");
    // The same object is returned after the patch: code that holds a node sees new values without
    // asking again, and must not assume its fields stay constant.
    EXPECT_EQ(after, before);
    EXPECT_EQ(before->speed, 9);
    EXPECT_EQ(before->name, "patched");
    // Two fields changed but the node notifies once per patch, after which both values can be
    // read.
    EXPECT_EQ(notified, 1);
}

TEST_F(ConfigStoreTest, NestedValuesAreUpdatedInPlace) {
    SetBuiltIn(R"({"testNode":{"list":[1,2,3],"pair":[1,2],"table":{"a":1},"inner":{"value":1}}})");
    auto config = ConfigTools::LoadConfig(true);
    auto node = config->GetConfigNode<TestNode>();
    ASSERT_TRUE(node && node->inner);
    // The raw pointer is kept to prove later that the nested object was changed in place and not
    // replaced.
    const Inner* inner = node->inner.get();

    config->Update(*Veldane::Json::GetPropertyTreeFromJson(
        R"({"testNode":{"list":{"1":20,"4":50},"table":{"b":2},"inner":{"value":7}}})"));
    // In a patch a list is an object keyed by index. Index 1 turns 2 into 20, index 4 lies past
    // the end, so the list grows to 5 elements and the skipped index 3 becomes 0. Elements that
    // are not named keep their values.
    EXPECT_EQ(node->list, (std::vector<int>{1, 20, 3, 0, 50}));
    // Maps are merged: "b" is added and "a" stays.
    EXPECT_EQ(node->table, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(node->inner.get(), inner);
    EXPECT_EQ(node->inner->value, 7);

    engine::LogCapture log;
    // The array holds two elements and cannot grow, so index 5 is refused with a message and both
    // values stay.
    config->Update(*Veldane::Json::GetPropertyTreeFromJson(R"({"testNode":{"pair":{"5":9}}})"));
    EXPECT_TRUE(
        log.Contains("Dynamic expansion of arrays is not supported through reflection. Array will not be "
                     "updated!"));
    EXPECT_EQ(node->pair, (std::array<int, 2>{1, 2}));
}

TEST_F(ConfigStoreTest, APatchIndexFarPastAListsEndIsRefusedNotAllocated) {
    SetBuiltIn(R"({"testNode":{"list":[1,2,3]}})");
    auto config = ConfigTools::LoadConfig(true);
    auto node = config->GetConfigNode<TestNode>();
    ASSERT_TRUE(node);
    struct Case {
        const char* index;
        bool applied;
    };
    // The list has 3 elements. Index 1026 is 1023 past that and is accepted, giving 1027 elements;
    // 1027 is 1024 past and is refused. 18446744073709551615 is the largest 64-bit value, where
    // adding 1 to get a size would wrap to 0. The accepted case comes last because it grows the
    // list, and the message expected for the others names 3 elements.
    for (const Case& c : {Case{"4000000000", false}, Case{"18446744073709551615", false}, Case{"1027", false},
                          Case{"1026", true}}) {
        SCOPED_TRACE(c.index);
        engine::LogCapture log;
        const std::size_t before = node->list.size();
        config->Update(*Veldane::Json::GetPropertyTreeFromJson(std::string(R"({"testNode":{"list":{")") +
                                                               c.index + R"(":9}}})"));
        if (c.applied) {
            EXPECT_EQ(node->list.size(), 1027u);
            EXPECT_EQ(node->list.back(), 9);
        } else {
            EXPECT_EQ(node->list.size(), before);
            EXPECT_TRUE(log.Contains(std::string("Config patch index ") + c.index +
                                     " is far past the end of a list of 3 elements; it is not applied"));
        }
    }
}

TEST_F(ConfigStoreTest, InstanceTypeInPatchResolvesOnlyToAssignableRegisteredTypes) {
    SetBuiltIn(R"({"testNode":{"inner":{"value":1}}})");
    auto config = ConfigTools::LoadConfig(true);
    auto node = config->GetConfigNode<TestNode>();
    ASSERT_TRUE(node && node->inner);

    // One name is registered but not derived from Inner, the other is not registered. In both
    // cases only the type request is ignored: the object stays an Inner, and the value in the same
    // patch is still applied.
    for (const char* name : {"Tests.Config.Stranger", "No.Such.Type"}) {
        config->Update(*Veldane::Json::GetPropertyTreeFromJson(
            std::string(R"({"testNode":{"inner":{"core_InstanceType":")") + name + R"(","value":3}}})"));
        EXPECT_EQ(typeid(*node->inner), typeid(Inner)) << name;
        EXPECT_EQ(node->inner->value, 3) << name;
    }
    config->Update(*Veldane::Json::GetPropertyTreeFromJson(
        R"({"testNode":{"inner":{"core_InstanceType":"Tests.Config.DerivedInner","extra":4}}})"));
    // A valid derived type replaces the object, so pointers to the old Inner do not carry over,
    // unlike with a patch that keeps the type.
    auto* derived = dynamic_cast<DerivedInner*>(node->inner.get());
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->extra, 4);
    EXPECT_EQ(derived->value, 3);  // the store's subtree still holds the earlier value
}

TEST_F(ConfigStoreTest, UnknownFieldInPatchIsReported) {
    auto config = ConfigTools::LoadConfig();
    auto node = config->GetConfigNode<TestNode>();
    engine::LogCapture log;
    config->Update(*Veldane::Json::GetPropertyTreeFromJson(R"({"testNode":{"nope":1}})"));
    EXPECT_TRUE(log.Contains("Could not find field `nope` for object of type <Tests.Config.TestNode>"));
}

TEST_F(ConfigStoreTest, DroppedNodeIsRebuiltFromTree) {
    auto config = ConfigTools::LoadConfig();
    config->GetConfigNode<TestNode>()->speed = 42;  // dropped at once: the cache holds it weakly
    // Had the first node survived, this would read 42. The values come from the tree, so changes
    // made directly to a node are lost with it; code that wants to keep them must hold the
    // pointer.
    EXPECT_EQ(config->GetConfigNode<TestNode>()->speed, 1);
}

TEST_F(ConfigStoreTest, MissingNodeGivesOneDefaultLoggedOnce) {
    auto config = ConfigTools::LoadConfig();
    engine::LogCapture log;
    auto first = config->GetDeserializedPropertyTree<TestNode>("absent");
    auto second = config->GetDeserializedPropertyTree<TestNode>("absent");
    ASSERT_TRUE(first);
    // Asking twice for a key that is not in the tree gives one shared default object, so all
    // holders see the same instance.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->speed, 1);
    int logged = 0;
    // Counts exact matches instead of using Contains, which could not tell one message from two.
    for (const auto& message : log.Messages())
        if (message.text == "Could not find property tree data under absent. Defaulting values!") ++logged;
    EXPECT_EQ(logged, 1);
}

TEST_F(ConfigStoreTest, IncompatibleCachedTypeIsReported) {
    auto config = ConfigTools::LoadConfig();
    // The node has to stay held: the cache keeps it weakly, and without a living TestNode there
    // would be no type to conflict with. The caller still receives an object of the type it asked
    // for.
    auto node = config->GetConfigNode<TestNode>();
    engine::LogCapture log;
    auto other = config->GetDeserializedPropertyTree<Veldane::Config::PluginsRemoteHandlerConfig>("testNode");
    EXPECT_TRUE(other);
    EXPECT_TRUE(
        log.ContainsSubstring("Requested property tree as type 'Veldane.Config.PluginsRemoteHandlerConfig' "
                              "is incompatible with instance cache (type 'Tests.Config.TestNode')."));
}

TEST_F(ConfigStoreTest, NodeWithoutKeyIsReported) {
    auto config = ConfigTools::LoadConfig();
    engine::LogCapture log;
    // Returns null instead of a default, because without a key there is nothing to look up.
    EXPECT_FALSE(config->GetConfigNode<KeylessNode>());
    EXPECT_TRUE(
        log.Contains("Unable to retrieve config node key for config node of type 'Tests.Config.KeylessNode'. "
                     "Please provide config node explicitly for this type."));
}

TEST_F(ConfigStoreTest, MissingBuiltInConfigGivesEmptyStore) {
    fs::remove(root / "content" / "resources" / "Core" / "config.json");
    engine::LogCapture log;
    auto config = ConfigTools::LoadConfig(true);
    EXPECT_TRUE(config->Empty());
    EXPECT_TRUE(log.Contains("Local config not found"));
}

TEST_F(ConfigStoreTest, CorruptBuiltInConfigIsLoggedAndGivesAnEmptyStore) {
    SetBuiltIn(R"({"testNode":{"speed":)");
    engine::LogCapture log;
    std::shared_ptr<Config> config;
    // Unlike a corrupt patch, a corrupt built-in file has nothing to fall back to. The load must
    // still return a store, empty but not null, and must not throw.
    EXPECT_NO_THROW(config = ConfigTools::LoadConfig(true));
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->Empty());
    EXPECT_TRUE(log.ContainsSubstring("Corrupted config file. Check config.json."));
}

TEST_F(ConfigStoreTest, ABuiltInConfigTheStartCannotUseIsNamedWithItsReason) {
    struct Case {
        std::string text;  // empty with `missing`: no file at all
        bool missing;
        std::string reason;  // empty: usable
    };
    // The rows follow the checks in order: file present, not empty, valid JSON, an object, then
    // the two required nodes. The 300 nested brackets are well-formed but count as invalid JSON,
    // so depth is limited. The row with only "consent" is reported for "servicesFacade", and a
    // null node counts as missing.
    const Case cases[] = {
        {"", true, "the file is missing"},
        {"", false, "the file is empty"},
        {R"({"servicesFacade":{"initializeCoreAutomatically":tr)", false, "it is not valid JSON: "},
        {"\x01\x02garbage", false, "it is not a JSON object"},
        {std::string(300, '[') + std::string(300, ']'), false, "it is not valid JSON: "},
        {"[1,2]", false, "it is not a JSON object"},
        {"42", false, "it is not a JSON object"},
        {R"({"consent":{}})", false, "\"servicesFacade\" is missing or not an object"},
        {R"({"servicesFacade":{},"consent":null})", false, "\"consent\" is missing or not an object"},
        {R"({"servicesFacade":{},"consent":{}})", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        if (c.missing)
            fs::remove(root / "content" / "resources" / "Core" / "config.json");
        else
            SetBuiltIn(c.text);
        const std::string problem = ConfigTools::BuiltInConfigProblem();
        if (c.reason.empty()) {
            EXPECT_EQ(problem, "");
        } else {
            // Compares the beginning only, since for invalid JSON the parser's own message follows
            // the colon.
            EXPECT_TRUE(problem.starts_with(c.reason)) << problem;
        }
    }
}

TEST_F(ConfigStoreTest, AStoredPatchThatRemovesANodeTheStartNeedsIsDiscarded) {
    SetBuiltIn(R"({"servicesFacade":{"initializeCoreAutomatically":true},"consent":{"a":1},"x":{"y":1}})");
    struct Case {
        const char* patch;
        const char* logged;  // empty: kept
    };
    const Case cases[] = {
        {R"({"servicesFacade":null})", "\"servicesFacade\" is missing or not an object"},
        {R"({"consent":null,"x":{"y":2}})", "\"consent\" is missing or not an object"},
        {R"({"x":{"y":2}})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patch);
        ConfigTools::ResetConfigCache();
        ConfigTools::LoadConfig();
        ConfigTools::ApplyPatch(c.patch, true);
        // Applying and storing such a patch succeeds; it is judged at the next load, after being
        // merged into the built-in text.
        ASSERT_TRUE(fs::exists(Persistent("lastPatch.json")));
        engine::LogCapture log;
        auto config = Restart();
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(std::string("Stored config patch was discarded because the patched "
                                                 "configuration cannot start (") +
                                     c.logged + "); using the built-in configuration"));
            EXPECT_TRUE(config->ContainsPropertyTreeKey("servicesFacade"));
            EXPECT_TRUE(config->ContainsPropertyTreeKey("consent"));
            // The patch is discarded as a whole. The second case also sets x/y to 2, which would
            // be harmless alone, yet the built-in 1 is back.
            EXPECT_EQ(Leaf(config, "x/y"), "1");
            EXPECT_FALSE(fs::exists(Persistent("lastPatch.json")));
            EXPECT_FALSE(fs::exists(Persistent("lastCounterPatch.json")));
            EXPECT_EQ(engine::PlayerPrefs::GetString(ConfigTools::PatchedConfigHashKey), "");
            EXPECT_EQ(engine::PlayerPrefs::GetString(ConfigTools::LastPatchIdKey), "");
        } else {
            EXPECT_EQ(log.Count(engine::LogType::Error), 0);
            EXPECT_EQ(Leaf(config, "x/y"), "2");
        }
        // The cases share one device, so store, files and preferences are cleared before the next
        // patch; otherwise it would be applied on top of this one.
        ConfigTools::ResetConfigCache();
        fs::remove(Persistent("lastPatch.json"));
        fs::remove(Persistent("lastCounterPatch.json"));
        engine::PlayerPrefs::DeleteAll();
    }
}

TEST(ThreeWayMergeTest, CounterPatchHasPatchKeysWithPrePatchValues) {
    using Veldane::Json;
    auto patch = Json::GetPropertyTreeFromJson(R"({"a":{"b":"1","c":"2"},"d":"3","e":{"f":"4"}})");
    auto base = Json::GetPropertyTreeFromJson(R"({"a":{"b":"old"},"d":"oldD"})");
    auto current = Json::GetPropertyTreeFromJson(R"({"a":{"b":"cur","c":"curC"}})");
    // For each key of the patch the base value wins, then the current one, and null if neither has
    // it. So b is "old" although current has "cur", c is missing from the base and gives "curC", d
    // gives "oldD", and e gives null. The comparison is on text, so it fixes the key order too.
    auto counter = ConfigTools::ThreeWayMerge(*patch, base.get(), current.get());
    EXPECT_EQ(Json::GetJsonFromPropertyTree(*counter), R"({"e":null,"d":"oldD","a":{"b":"old","c":"curC"}})");
}

}  // namespace
