// The analytics vocabulary over both sinks: the analytics bridge (the simulated analytics plugin)
// and the game-analytics SDK (its simulated plugin), which share one journal.
#include <fstream>
#include <functional>

#include "game/progression/game_analytics_event_manager.h"
#include "platform/analytics/analytics_journal.h"
#include "platform/gameanalytics/game_analytics_sdk.h"
#include "tests/sdk/sdk_test_support.h"

namespace {

using namespace sdk_testing;
using platform::analytics::AnalyticsPlugin;
using platform::gameanalytics::GameAnalyticsSdk;

// Reads both sinks back in a comparable form: the bridge as names with parameter maps, the SDK as
// one line of text per call. Tests then compare whole lists, so an extra, missing or reordered
// call fails as well as a wrong value.
class AnalyticsVocabularyTest : public SdkTest {
protected:
    // The base set-up comes first. Clearing after Initialize keeps any calls made by the start
    // itself out of what SdkCalls() returns.
    void SetUp() override {
        SdkTest::SetUp();
        GameAnalyticsSdk::Initialize();
        GameAnalyticsSdk::Calls().Clear();
    }

    // A bridge event: its name and text parameters (none when it was sent without).
    struct BridgeEvent {
        std::string name;
        std::optional<std::map<std::string, std::string>> parameters;
    };
    // Rebuilds the events from the plugin's recorded logEvent calls, in the order they were sent.
    // The first argument is the name and the second, if there is one, the parameter bundle.
    static std::vector<BridgeEvent> BridgeEvents() {
        std::vector<BridgeEvent> out;
        for (const auto& call : AnalyticsPlugin::Calls().CallsTo("logEvent")) {
            // The facade's own once-per-device event, sent at its first use.
            if (call.args[0].AsString() == "no_tablet") continue;
            BridgeEvent e{call.args[0].AsString(), std::nullopt};
            // A call with the name alone leaves the parameters as nullopt, which does not compare
            // equal to an empty map. Tests rely on this to tell "sent without a bundle" from "sent
            // with an empty one".
            if (call.args.size() == 2) {
                const auto& bundle = call.args[1].AsObject();
                std::map<std::string, std::string> parameters;
                // Only these four keys are looked up, so a parameter under another key would not
                // show in the result. A new parameter name has to be added here before a test can
                // check it.
                for (const char* key : {"Level", "Launch", "Value", "Placement"})
                    if (bundle.Call("containsKey", {key}).AsBool())
                        parameters[key] = bundle.Call("getString", {key}).AsString();
                e.parameters = parameters;
            }
            out.push_back(std::move(e));
        }
        return out;
    }
    // The game-analytics calls as "Method(arg,arg,...)".
    static std::vector<std::string> SdkCalls() {
        std::vector<std::string> out;
        for (const auto& call : GameAnalyticsSdk::Calls().Calls()) {
            std::string text = call.method + "(";
            for (size_t i = 0; i < call.args.size(); ++i) {
                // A comma goes before each argument but the first, so an empty last argument still
                // shows, as in "Default,)".
                if (i) text += ",";
                const auto& a = call.args[i];
                // Floats are printed with %g, which keeps six significant digits and drops
                // trailing zeros: 250 gives "250", 0.5 gives "0.5" and 10000000 gives "1e+07".
                // Expected texts in the tests follow this form, which is the helper's and not the
                // SDK's.
                if (a.Is<float>()) {
                    char number[32];
                    std::snprintf(number, sizeof number, "%g", static_cast<double>(a.AsFloat()));
                    text += number;
                } else {
                    text += a.AsString();
                }
            }
            out.push_back(text + ")");
        }
        return out;
    }
    // Empties both recordings, so that in a table test each case sees only its own calls.
    static void Clear() {
        AnalyticsPlugin::Calls().Clear();
        GameAnalyticsSdk::Calls().Clear();
    }
};

using Params = std::map<std::string, std::string>;

// The minus sign is not counted among the five digits, so -7 becomes "-00007", six characters
// long. INT_MIN checks the value whose magnitude does not fit in an int.
TEST_F(AnalyticsVocabularyTest, LevelNumbersHaveAtLeastFiveDigits) {
    EXPECT_EQ(GameAnalyticsEventManager::LevelText(0), "00000");
    EXPECT_EQ(GameAnalyticsEventManager::LevelText(7), "00007");
    EXPECT_EQ(GameAnalyticsEventManager::LevelText(12345), "12345");
    EXPECT_EQ(GameAnalyticsEventManager::LevelText(123456), "123456");
    EXPECT_EQ(GameAnalyticsEventManager::LevelText(-7), "-00007");
    EXPECT_EQ(GameAnalyticsEventManager::LevelText(INT_MIN), "-2147483648");
}

// The names cross over: the methods ending in Global send the bridge names without that suffix and
// also reach the SDK, while StartLevel and WinLevel send the names ending in _Global and reach the
// bridge only. An empty sdk list therefore demands that no SDK call was made.
TEST_F(AnalyticsVocabularyTest, LevelOperationsGoToTheirSinks) {
    struct Case {
        std::function<void()> send;
        std::string bridgeName;
        Params bridgeParameters;
        std::vector<std::string> sdk;
    };
    const std::vector<Case> cases = {
        {[] { GameAnalyticsEventManager::FirstGameLaunch(); }, "FirstLaunch", {{"Launch", "true"}}, {}},
        {[] { GameAnalyticsEventManager::StartLevelGlobal(0); },
         "StartLevel",
         {{"Level", "00000"}},
         {"NewProgressionEvent(Start,00000)"}},
        {[] { GameAnalyticsEventManager::WinLevelGlobal(123456); },
         "CompleteLevel",
         {{"Level", "123456"}},
         {"NewProgressionEvent(Complete,123456)"}},
        {[] { GameAnalyticsEventManager::StartLevel(3); }, "StartLevel_Global", {{"Level", "00003"}}, {}},
        {[] { GameAnalyticsEventManager::WinLevel(3); }, "CompleteLevel_Global", {{"Level", "00003"}}, {}},
    };
    for (const Case& c : cases) {
        Clear();
        c.send();
        auto events = BridgeEvents();
        // An ASSERT, because events[0] below would be out of range on an empty list.
        ASSERT_EQ(events.size(), 1u) << c.bridgeName;
        EXPECT_EQ(events[0].name, c.bridgeName);
        EXPECT_EQ(events[0].parameters, c.bridgeParameters) << c.bridgeName;
        EXPECT_EQ(SdkCalls(), c.sdk) << c.bridgeName;
    }
}

// Each ad event must reach both sinks exactly once. The banner takes no placement: the bridge gets
// no parameters at all, while the SDK is given "General". For the others the caller's placement
// goes to both unchanged.
TEST_F(AnalyticsVocabularyTest, AdOperationsSendBothSinksWithTheSdkName) {
    struct Case {
        std::function<void()> send;
        std::string bridgeName;
        std::optional<Params> bridgeParameters;
        std::string sdk;
    };
    const std::vector<Case> cases = {
        {[] { GameAnalyticsEventManager::BannerADShownEvent(); }, "BannerADShown", std::nullopt,
         "NewAdEvent(Show,Banner,TQSDK,General)"},
        {[] { GameAnalyticsEventManager::InterstitialADShownEvent("default"); }, "InterstitialADShown",
         Params{{"Placement", "default"}}, "NewAdEvent(Show,Interstitial,TQSDK,default)"},
        {[] { GameAnalyticsEventManager::InterstitialADClickedEvent("General"); }, "InterstitialADClicked",
         Params{{"Placement", "General"}}, "NewAdEvent(Clicked,Interstitial,TQSDK,General)"},
        {[] { GameAnalyticsEventManager::RewardedADShownEvent("spin"); }, "RewardedADShown",
         Params{{"Placement", "spin"}}, "NewAdEvent(Show,RewardedVideo,TQSDK,spin)"},
        {[] { GameAnalyticsEventManager::RewardedADCompletedEvent("spin"); }, "RewardedADCompleted",
         Params{{"Placement", "spin"}}, "NewAdEvent(RewardReceived,RewardedVideo,TQSDK,spin)"},
    };
    for (const Case& c : cases) {
        Clear();
        c.send();
        auto events = BridgeEvents();
        ASSERT_EQ(events.size(), 1u) << c.bridgeName;
        EXPECT_EQ(events[0].name, c.bridgeName);
        EXPECT_EQ(events[0].parameters, c.bridgeParameters) << c.bridgeName;
        // Comparing with a list of one element also fails on a second SDK call.
        EXPECT_EQ(SdkCalls(), std::vector<std::string>{c.sdk}) << c.bridgeName;
    }
}

// The bridge gets the score as plain decimal text, so 2.f is "2" and ten million is written out in
// full. The SDK gets a float, and its 1e+07 comes from the formatting in SdkCalls(). Without a
// score, the bridge event has no parameters and the SDK call only the name.
TEST_F(AnalyticsVocabularyTest, DesignEventsCarryTheScoreAsTextOrNothing) {
    GameAnalyticsEventManager::DesignEvent("StarLevel_4", 2.f);
    GameAnalyticsEventManager::DesignEvent("Upgrade_Free_Blade", 0.5f);
    GameAnalyticsEventManager::DesignEvent("Big", 10000000.f);
    GameAnalyticsEventManager::DesignEvent("Notification_daily_7");
    auto events = BridgeEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].parameters, (Params{{"Value", "2"}}));
    EXPECT_EQ(events[1].parameters, (Params{{"Value", "0.5"}}));
    EXPECT_EQ(events[2].parameters, (Params{{"Value", "10000000"}}));
    EXPECT_EQ(events[3].name, "Notification_daily_7");
    EXPECT_EQ(events[3].parameters, std::nullopt);
    EXPECT_EQ(SdkCalls(), (std::vector<std::string>{
                              "NewDesignEvent(StarLevel_4,2)", "NewDesignEvent(Upgrade_Free_Blade,0.5)",
                              "NewDesignEvent(Big,1e+07)", "NewDesignEvent(Notification_daily_7)"}));
}

// The flag picks the currency, false for Cash and true for Gems; the sign of the amount picks the
// direction. The amount is sent without its sign, so -500 becomes a Sink of 500, and zero counts
// as a Sink of 0. An empty item id is passed on as it is, and the bridge hears nothing of
// resources.
TEST_F(AnalyticsVocabularyTest, ResourceEventsAreSourcesAboveZeroAndSinksOtherwise) {
    GameAnalyticsEventManager::ResourceEvent(false, 250.f, "Sell");
    GameAnalyticsEventManager::ResourceEvent(false, -500.f, "Blade");
    GameAnalyticsEventManager::ResourceEvent(true, 0.f, "DailyReward");
    GameAnalyticsEventManager::ResourceEvent(true, 30.f, "");
    EXPECT_EQ(SdkCalls(), (std::vector<std::string>{"NewResourceEvent(Source,Cash,250,Default,Sell)",
                                                    "NewResourceEvent(Sink,Cash,500,Default,Blade)",
                                                    "NewResourceEvent(Sink,Gems,0,Default,DailyReward)",
                                                    "NewResourceEvent(Source,Gems,30,Default,)"}));
    EXPECT_TRUE(BridgeEvents().empty());
    EXPECT_EQ(GameAnalyticsSdk::Accepted().size(), 4u);  // the service takes every one of them
}

TEST_F(AnalyticsVocabularyTest, ItemIdsOverSixteenCharactersKeepTheirFirstFifteenAndTheirLast) {
    // The warning ends with the id as the caller gave it, not the shortened one, so the match
    // below appends c.id.
    const std::string warning =
        "Resource event itemID string is too long. Truncating, please consider changing: ";
    struct Case {
        std::string id;
        std::string sent;
        bool warned;
    };
    // Keeping the last character lets ids that differ only at the end stay distinct: the 26
    // letters become A to O followed by Z.
    const std::vector<Case> cases = {
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP", false},  // 16: whole
        {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOQ", true},  // 17: 15 and the 17th
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOZ", true},
        // Characters, not bytes: 16 two-byte letters are whole, 17 keep valid text.
        {"ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ", "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ", false},
        {"ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÖÜ", "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÜ", true},
    };
    for (const Case& c : cases) {
        Clear();
        // Messages from the previous case must go too, since the count below covers the whole log.
        log.Clear();
        GameAnalyticsEventManager::ResourceEvent(true, 5.f, c.id);
        auto calls = GameAnalyticsSdk::Calls().CallsTo("NewResourceEvent");
        ASSERT_EQ(calls.size(), 1u);
        // The item id is the fifth argument, after flow, currency, amount and item type.
        EXPECT_EQ(calls[0].args[4].AsString(), c.sent) << c.id;
        // Counted rather than merely searched for, so a warning given twice fails, as does one for
        // an id of 16 characters or fewer.
        int warnings = 0;
        for (const auto& m : log.Messages())
            warnings += m.type == engine::LogType::Warning && m.text == warning + c.id;
        EXPECT_EQ(warnings, c.warned ? 1 : 0) << c.id;
    }
}

TEST_F(AnalyticsVocabularyTest, BothSinksWriteTheSharedJournalUnderTheirOwnSource) {
    // Journalling is switched on before the event is sent, so both sinks have a file to write it
    // to.
    AnalyticsPlugin::Configure([](auto& s) { s.journal = true; });
    GameAnalyticsEventManager::StartLevelGlobal(2);
    std::vector<nlohmann::json> lines;
    std::ifstream in(platform::analytics::AnalyticsJournal::Path());
    for (std::string line; std::getline(in, line);) {
        // The journal holds one JSON object per line; a malformed line makes parse throw, which
        // fails the test.
        auto record = nlohmann::json::parse(line);
        // Records without a name yield "" here and are kept, which matters for the SDK's lines:
        // they need not carry that field.
        if (record.value("name", "") != "no_tablet") lines.push_back(std::move(record));
    }
    // The order is checked as well: for one StartLevelGlobal call the bridge's record comes before
    // the SDK's.
    ASSERT_EQ(lines.size(), 3u);  // the service's start, then the level start to each sink
    EXPECT_EQ(lines[0]["source"], "gameanalytics");
    EXPECT_EQ(lines[0]["type"], "start");
    EXPECT_EQ(lines[1]["source"], "analytics");
    EXPECT_EQ(lines[1]["name"], "StartLevel");
    EXPECT_EQ(lines[2]["source"], "gameanalytics");
    EXPECT_EQ(lines[2]["type"], "progression");
    EXPECT_EQ(lines[2]["status"], "Start");
    EXPECT_EQ(lines[2]["progression"], "00002");
}

}  // namespace
