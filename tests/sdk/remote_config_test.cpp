// Remote configuration over the scripted plugin: values, flags, events and re-fetching.
#include "tests/sdk/sdk_test_support.h"

namespace {

using namespace sdk_testing;
using platform::remoteconfig::RemoteConfigPlugin;
using platform::remoteconfig::RemoteConfigSettings;
using platform::simulation::AnswerMode;
using Quorvel::HyperCasual::FirebaseRemoteConfig;
using Quorvel::HyperCasual::TQSDK;

// The facade started with consent, so remote configuration starts and fetches once initialised.
class RemoteConfigTest : public SdkTest {
protected:
    // Replaces the plugin's whole list, which takes effect at the next fetch. The lambda moves
    // from a parameter captured by reference, so this depends on Configure running it before Serve
    // returns.
    void Serve(platform::remoteconfig::RemoteValues values) {
        RemoteConfigPlugin::Configure([&](auto&, auto& v) { v = std::move(values); });
    }
    void FetchMode(AnswerMode mode) {
        RemoteConfigPlugin::Configure([&](auto& s, auto&) { s.fetch = mode; });
    }
    // Subscribes before starting because a failure can be raised inside StartTQSDK itself, as
    // happens when the plugin is missing. A later subscription would lose it.
    void Start() {
        watches.push_back(FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe(
            [this] { outcomes.push_back("success"); }));
        watches.push_back(FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Subscribe(
            [this] { outcomes.push_back("fail"); }));
        StartFrameworkGranted();
        TQSDK::StartTQSDK();
    }
    // Steps until `count` fetches have ended.
    bool Fetched(size_t count) {
        // The count is a total, failures included, since the start or since outcomes was last
        // cleared. Waiting for a second fetch therefore takes 2, not 1.
        return RunUntil([&] { return outcomes.size() >= count; }, 2.0);
    }
    // Both calls are needed: a resume that does not follow a pause fetches nothing.
    void ResumeFromBackground() {
        TQSDK::Instance()->OnApplicationPause(true);
        TQSDK::Instance()->OnApplicationPause(false);
    }
    // Delivers a reply the way the native side does, by object and method name, without a fetch on
    // the plugin. It still ends in an outcome like any other fetch.
    static void Reply(const std::string& json) {
        engine::SendMessage(FirebaseRemoteConfig::kObjectName, "ConfigJsonReceiver", json);
    }

    std::vector<std::string> outcomes;
    // Destroyed before outcomes, being declared after it, so no handler is left that could write
    // to a dead list.
    std::vector<engine::Subscription> watches;
};

TEST_F(RemoteConfigTest, LookupsBeforeTheStartGiveTheEmptyText) {
    // The lookups are static and must work with no instance present. The answer is the same empty
    // text as for an unknown key, so a caller cannot tell the two apart.
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("saving_enabled"), "");
    EXPECT_EQ(TQSDK::GetRemoteParameter("saving_enabled"), "");
    EXPECT_FALSE(FirebaseRemoteConfig::FirebaseConfigInitialized());
}

TEST_F(RemoteConfigTest, StartsWithAnHourLongIntervalAndServesTheFetchedValues) {
    Serve({{"saving_enabled", "true"}, {"BannerRefreshTime", "15"}});
    Start();
    EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigInitialized());
    // Initialising is finished when Start returns, but the fetch still needs frames to run.
    EXPECT_FALSE(FirebaseRemoteConfig::FirebaseConfigFetched());
    ASSERT_TRUE(Fetched(1));
    auto inits = RemoteConfigPlugin::Calls().CallsTo("initialize");
    ASSERT_EQ(inits.size(), 1u);
    // The interval is given in seconds: 3600 is one hour.
    EXPECT_EQ(inits[0].args[0].AsInt(), 3600);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"success"}));
    EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigReady());
    EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigFetched());
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("saving_enabled"), "true");
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("missing"), "");
}

TEST_F(RemoteConfigTest, AnEmptyListGivesAnEmptyMapAndStillSucceeds) {
    Serve({{"a", "1"}});
    Start();
    ASSERT_TRUE(Fetched(1));
    // The plugin answers with a list that has no entries, which counts as a real result and clears
    // the map. An empty JSON text is treated differently and keeps it.
    Serve({});
    ResumeFromBackground();
    ASSERT_TRUE(Fetched(2));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"success", "success"}));
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("a"), "");
}

TEST_F(RemoteConfigTest, AFailureAfterASuccessKeepsTheValues) {
    Serve({{"a", "1"}});
    Start();
    ASSERT_TRUE(Fetched(1));
    FetchMode(AnswerMode::Fail);
    ResumeFromBackground();
    ASSERT_TRUE(Fetched(2));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"success", "fail"}));
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("a"), "1");
    // Readiness, once gained, is not lost through a later failure, because the earlier values are
    // still served.
    EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigReady());
}

TEST_F(RemoteConfigTest, EveryReturnFromTheBackgroundFetchesOnceMore) {
    Start();
    ASSERT_TRUE(Fetched(1));
    // A pause alone, or a resume without a pause, fetches nothing.
    TQSDK::Instance()->OnApplicationPause(false);
    TQSDK::Instance()->OnApplicationPause(true);
    RunFor(0.5);
    // Half a second has passed, enough for an unwanted fetch to show up in the count.
    EXPECT_EQ(RemoteConfigPlugin::Calls().Count("fetch"), 1);
    // Completes the pair begun by the pause above, and so causes the second fetch.
    TQSDK::Instance()->OnApplicationPause(false);
    ASSERT_TRUE(Fetched(2));
    EXPECT_EQ(RemoteConfigPlugin::Calls().Count("fetch"), 2);
}

TEST_F(RemoteConfigTest, AFailedInitialisationCountsAsAFailedFetch) {
    RemoteConfigPlugin::Configure([](auto& s, auto&) { s.initialize = AnswerMode::Fail; });
    Start();
    ASSERT_TRUE(Fetched(1));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"fail"}));
    // Fetched says only that an attempt has ended, whereas ready says that values were received.
    // Code that needs values has to look at the second.
    EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigFetched());
    EXPECT_FALSE(FirebaseRemoteConfig::FirebaseConfigReady());
    EXPECT_EQ(RemoteConfigPlugin::Calls().Count("fetch"), 0);
}

TEST_F(RemoteConfigTest, AMissingPluginIsReportedAsAFailedFetch) {
    RemoteConfigPlugin::Uninstall();
    Start();
    // No frame is run before this check: a missing plugin is reported during the start itself.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"fail"}));
    EXPECT_TRUE(log.ContainsSubstring("FirebaseRemoteConfig: the plugin cannot be initialised"));
}

TEST_F(RemoteConfigTest, ARepeatedKeyKeepsItsLastValue) {
    // The served values are a list of pairs, so a key really can arrive twice; the later pair
    // overwrites the earlier one.
    Serve({{"k", "first"}, {"k", "last"}});
    Start();
    ASSERT_TRUE(Fetched(1));
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("k"), "last");
}

TEST_F(RemoteConfigTest, AForcedFetchRaisesItsOwnEvent) {
    Start();
    ASSERT_TRUE(Fetched(1));
    int forced = 0;
    auto watch =
        FirebaseRemoteConfig::FirebaseRemoteConfigForceFetchedSuccessfulEvent.Subscribe([&] { ++forced; });
    engine::SendMessage(FirebaseRemoteConfig::kObjectName, "OnForceFetchSucceeded", "");
    Step();
    EXPECT_EQ(forced, 1);
    // The ordinary success event stays silent for a forced fetch, so listeners of one do not hear
    // the other.
    EXPECT_EQ(outcomes.size(), 1u);
}

// A JSON reply, the key to look up in it, and the text that key should then give.
struct JsonCase {
    const char* reply;
    const char* key;
    const char* value;
};

class JsonReply : public RemoteConfigTest, public ::testing::WithParamInterface<JsonCase> {};

TEST_P(JsonReply, TurnsMembersIntoTexts) {
    Start();
    ASSERT_TRUE(Fetched(1));
    Reply(GetParam().reply);
    // The first outcome is from the start, so the second belongs to the reply under test.
    ASSERT_TRUE(Fetched(2));
    EXPECT_EQ(outcomes.back(), "success");
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey(GetParam().key), GetParam().value);
}

// Strings keep their spelling, so "TRUE" stays as it is, but JSON booleans become "True" and
// "False" with a capital. Null turns into the empty text, an array keeps its JSON text, and the
// last of two equal keys wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonReply,
    ::testing::Values(JsonCase{R"({"s":"TRUE"})", "s", "TRUE"}, JsonCase{R"({"b":true})", "b", "True"},
                      JsonCase{R"({"b":false})", "b", "False"}, JsonCase{R"({"n":1.5})", "n", "1.5"},
                      JsonCase{R"({"n":-20})", "n", "-20"}, JsonCase{R"({"z":null})", "z", ""},
                      JsonCase{R"({"a":[1,"x"]})", "a", R"([1,"x"])"},
                      JsonCase{R"({"k":"1","k":"2"})", "k", "2"}));

TEST_F(RemoteConfigTest, AJsonReplyReplacesTheWholeMap) {
    Serve({{"old", "1"}});
    Start();
    ASSERT_TRUE(Fetched(1));
    Reply(R"({"new":"2"})");
    ASSERT_TRUE(Fetched(2));
    // Replies are not merged: a key missing from the new object is gone, even if the previous
    // fetch had it.
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("old"), "");
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("new"), "2");
}

TEST_F(RemoteConfigTest, AnEmptyJsonReplyKeepsTheMapAndSucceeds) {
    Serve({{"old", "1"}});
    Start();
    ASSERT_TRUE(Fetched(1));
    Reply("");
    ASSERT_TRUE(Fetched(2));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"success", "success"}));
    // An empty text means there is nothing to apply, which is neither an error nor an empty
    // object, so the old values remain.
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("old"), "1");
}

TEST_F(RemoteConfigTest, MalformedJsonIsAFailedFetchThatKeepsTheMap) {
    Serve({{"old", "1"}});
    Start();
    ASSERT_TRUE(Fetched(1));
    // The first text is cut off and cannot be parsed. The other two are valid JSON, but an array
    // and a string have no members to read, so they fail as well.
    for (const char* bad : {R"({"new":)", "[1,2]", "\"text\""}) {
        // Cleared on each round so that the wait for one outcome refers to this reply and not to
        // an earlier one.
        outcomes.clear();
        Reply(bad);
        ASSERT_TRUE(Fetched(1)) << bad;
        EXPECT_EQ(outcomes, (std::vector<std::string>{"fail"})) << bad;
        EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("old"), "1") << bad;
    }
    EXPECT_TRUE(log.Contains("FirebaseRemoteConfig: the remote configuration reply is not a JSON object"));
}

TEST_F(RemoteConfigTest, TheJsonReplyKindOfThePluginFillsTheMapToo) {
    RemoteConfigPlugin::Configure([](auto& s, auto& v) {
        s.reply = RemoteConfigSettings::Reply::Json;
        v = {{"saving_enabled", "true"}};
    });
    Start();
    ASSERT_TRUE(Fetched(1));
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("saving_enabled"), "true");
    // The JSON reply already carries the values, so the plugin is not asked for the list in a
    // second call.
    EXPECT_EQ(RemoteConfigPlugin::Calls().Count("getRemoteConfigs"), 0);
}

TEST_F(RemoteConfigTest, RemoteValuesWinOverLocalOnesUnlessEmpty) {
    // Local values for the same two keys, written before the start. The remote "5" replaces the
    // local "2", while the empty remote text counts as not set and lets the local "true" through.
    WritePropertyList(Entry("ZeltRewardedInterval", "2") + Entry("TQSDK_SHOW_IDFA_POPUP", "true"));
    Serve({{"ZeltRewardedInterval", "5"}, {"TQSDK_SHOW_IDFA_POPUP", ""}});
    Start();
    ASSERT_TRUE(Fetched(1));
    EXPECT_EQ(TQSDK::GetParameter("ZeltRewardedInterval"), "5");
    EXPECT_EQ(TQSDK::GetParameter("TQSDK_SHOW_IDFA_POPUP"), "true");
    EXPECT_EQ(TQSDK::GetParameter("absent"), "");
}

}  // namespace
