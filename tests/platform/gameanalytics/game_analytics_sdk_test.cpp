/*
 * Sends typed events to the simulated game analytics SDK and checks how far each one gets. A call
 * is first recorded, then dropped if the SDK has not been started or refused if a value breaks a
 * rule, and otherwise it joins the accepted events and, if the journal is on, the journal file.
 * That file is shared with the other analytics plugin, so a line names its source. Initialize has
 * to come before an event that should be accepted. A temporary data root keeps the file apart from
 * other tests.
 */
#include <fstream>

#include "engine/core/application.h"
#include "platform/analytics/analytics_journal.h"
#include "platform/gameanalytics/game_analytics_sdk.h"
#include "tests/platform/simulation/plugin_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace platform::gameanalytics;
using platform::analytics::AnalyticsJournal;

// Saves the data root and points it at `dir`. The destructor restores it before `dir` itself is
// destroyed.
class GameAnalyticsSdkTest : public platform::testing::PluginTest {
protected:
    GameAnalyticsSdkTest() {
        previousRoot = engine::Application::DataRoot();
        engine::Application::SetDataRoot(dir.path());
    }
    ~GameAnalyticsSdkTest() override { engine::Application::SetDataRoot(previousRoot); }

    // Parses the shared file line by line in the order written, whichever plugin wrote the line;
    // without a file the list is empty.
    std::vector<nlohmann::json> JournalLines() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(AnalyticsJournal::Path());
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    engine::testing::TempDir dir;
    std::filesystem::path previousRoot;
};

TEST_F(GameAnalyticsSdkTest, EventsBeforeTheStartAreRecordedButDropped) {
    GameAnalyticsSdk::NewProgressionEvent(ProgressionStatus::Start, "00000");
    // The call is in the record although the event went no further, so the record shows what was
    // asked and Accepted() what got through.
    EXPECT_EQ(GameAnalyticsSdk::Calls().Count("NewProgressionEvent"), 1);
    EXPECT_TRUE(GameAnalyticsSdk::Accepted().empty());
    EXPECT_TRUE(log.ContainsSubstring("the SDK has not been started"));
    EXPECT_FALSE(std::filesystem::exists(AnalyticsJournal::Path()));
}

TEST_F(GameAnalyticsSdkTest, TypedEventsAfterTheStartGoToTheSharedJournalWithTheirOwnSource) {
    GameAnalyticsSdk::Initialize();
    GameAnalyticsSdk::Initialize();  // a second start changes nothing
    EXPECT_TRUE(GameAnalyticsSdk::IsInitialized());
    GameAnalyticsSdk::NewProgressionEvent(ProgressionStatus::Complete, "00003");
    GameAnalyticsSdk::NewResourceEvent(ResourceFlowType::Sink, "Cash", 500.f, "Default", "Blade");
    GameAnalyticsSdk::NewDesignEvent("StarLevel_2", 3.f);
    GameAnalyticsSdk::NewDesignEvent("Notification_daily_7");
    GameAnalyticsSdk::NewAdEvent(AdAction::RewardReceived, AdType::RewardedVideo, "TQSDK", "bonus");
    // Another analytics plugin's line in the same file stays as it was.
    AnalyticsJournal::Append({{"source", "analytics"}, {"type", "event"}, {"name", "x"}});

    auto lines = JournalLines();
    // One start line, five events and the foreign line make seven. The second Initialize is
    // counted as a call but writes no second start line.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(GameAnalyticsSdk::Calls().Count("Initialize"), 2);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[i]["source"], "gameanalytics") << i;
        EXPECT_TRUE(lines[i].contains("realtime")) << i;
    }
    EXPECT_EQ(lines[0]["type"], "start");
    EXPECT_EQ(lines[1]["type"], "progression");
    EXPECT_EQ(lines[1]["status"], "Complete");
    EXPECT_EQ(lines[1]["progression"], "00003");
    EXPECT_EQ(lines[2]["flow"], "Sink");
    EXPECT_EQ(lines[2]["currency"], "Cash");
    EXPECT_EQ(lines[2]["amount"], 500.0);
    EXPECT_EQ(lines[2]["itemType"], "Default");
    EXPECT_EQ(lines[2]["itemId"], "Blade");
    EXPECT_EQ(lines[3]["eventId"], "StarLevel_2");
    EXPECT_EQ(lines[3]["value"], 3.0);
    // A design event sent without a value has no such key, so it can be told from an event with
    // the value 0.
    EXPECT_FALSE(lines[4].contains("value"));
    EXPECT_EQ(lines[5]["action"], "RewardReceived");
    EXPECT_EQ(lines[5]["adType"], "RewardedVideo");
    EXPECT_EQ(lines[5]["sdk"], "TQSDK");
    EXPECT_EQ(lines[5]["placement"], "bonus");
    EXPECT_EQ(lines[6]["source"], "analytics");
    // The start has a journal line but is not an event, hence 5 here and not 6.
    EXPECT_EQ(GameAnalyticsSdk::Accepted().size(), 5u);
}

TEST_F(GameAnalyticsSdkTest, ValidationRefusesWhatTheServiceWouldRefuse) {
    GameAnalyticsSdk::Initialize();
    // One byte over the limit of 64, used for both the progression and the item id.
    const std::string long65(65, 'a');
    // A call that must be refused, with a label that is printed if it is not. The lambdas that use
    // `long65` hold it by reference, so it has to outlive the list.
    struct Case {
        const char* what;
        std::function<void()> send;
    };
    const std::vector<Case> refused = {
        {"undefined status",
         [] { GameAnalyticsSdk::NewProgressionEvent(ProgressionStatus::Undefined, "00001"); }},
        {"empty progression", [] { GameAnalyticsSdk::NewProgressionEvent(ProgressionStatus::Start, ""); }},
        {"long progression",
         [&] { GameAnalyticsSdk::NewProgressionEvent(ProgressionStatus::Start, long65); }},
        {"undefined flow",
         [] { GameAnalyticsSdk::NewResourceEvent(ResourceFlowType::Undefined, "Cash", 1, "Default", "a"); }},
        {"undeclared currency",
         [] { GameAnalyticsSdk::NewResourceEvent(ResourceFlowType::Source, "Coins", 1, "Default", "a"); }},
        {"undeclared item type",
         [] { GameAnalyticsSdk::NewResourceEvent(ResourceFlowType::Source, "Gems", 1, "Shop", "a"); }},
        {"negative amount",
         [] { GameAnalyticsSdk::NewResourceEvent(ResourceFlowType::Sink, "Gems", -1, "Default", "a"); }},
        {"endless amount",
         [] {
             GameAnalyticsSdk::NewResourceEvent(ResourceFlowType::Sink, "Gems", INFINITY, "Default", "a");
         }},
        {"long item id",
         [&] { GameAnalyticsSdk::NewResourceEvent(ResourceFlowType::Sink, "Gems", 1, "Default", long65); }},
        {"empty design id", [] { GameAnalyticsSdk::NewDesignEvent(""); }},
        {"empty design part", [] { GameAnalyticsSdk::NewDesignEvent("a::b"); }},
        {"six design parts", [] { GameAnalyticsSdk::NewDesignEvent("a:b:c:d:e:f"); }},
        {"design value NaN", [] { GameAnalyticsSdk::NewDesignEvent("a", NAN); }},
        {"undefined ad action",
         [] { GameAnalyticsSdk::NewAdEvent(AdAction::Undefined, AdType::Banner, "TQSDK", "General"); }},
        {"undefined ad type",
         [] { GameAnalyticsSdk::NewAdEvent(AdAction::Show, AdType::Undefined, "TQSDK", "General"); }},
        {"empty ad SDK", [] { GameAnalyticsSdk::NewAdEvent(AdAction::Show, AdType::Banner, "", "General"); }},
    };
    for (const auto& c : refused) {
        // Emptied before each case, or the refusal of an earlier one would satisfy the check.
        log.Clear();
        c.send();
        EXPECT_TRUE(log.ContainsSubstring("was refused")) << c.what;
    }
    EXPECT_TRUE(GameAnalyticsSdk::Accepted().empty());

    // The limits themselves are accepted: five parts, 64 bytes, an amount of 0, an empty item id.
    GameAnalyticsSdk::NewDesignEvent("a:b:c:d:" + std::string(64, 'e'));
    // Zero passes where -1 was refused, and an item id may be empty although a progression may
    // not.
    GameAnalyticsSdk::NewResourceEvent(ResourceFlowType::Sink, "Gems", 0.f, "Default", "");
    // The placement may be empty, unlike the SDK name.
    GameAnalyticsSdk::NewAdEvent(AdAction::Show, AdType::Interstitial, "TQSDK", "");
    // The refused calls above added nothing, so these three are the whole list.
    EXPECT_EQ(GameAnalyticsSdk::Accepted().size(), 3u);
}

TEST_F(GameAnalyticsSdkTest, SettingsKeepTheirDefaultsForAnAbsentOrBrokenSection) {
    // A null section gives the defaults and logs no error.
    const auto defaults = GameAnalyticsSettings::FromJson(nullptr);
    EXPECT_TRUE(defaults.journal);
    EXPECT_EQ(defaults.resourceCurrencies, (std::vector<std::string>{"Gems", "Cash"}));
    EXPECT_EQ(defaults.resourceItemTypes, (std::vector<std::string>{"Default"}));

    const auto set = GameAnalyticsSettings::FromJson(
        {{"journal", false}, {"resourceCurrencies", {"Stars"}}, {"resourceItemTypes", {"Shop", "Default"}}});
    EXPECT_FALSE(set.journal);
    // A given list replaces the default one rather than adding to it.
    EXPECT_EQ(set.resourceCurrencies, (std::vector<std::string>{"Stars"}));
    EXPECT_EQ(set.resourceItemTypes, (std::vector<std::string>{"Shop", "Default"}));

    const auto broken = GameAnalyticsSettings::FromJson(
        {{"journal", "no"}, {"resourceCurrencies", "Gems"}, {"resourceItemTypes", {"Default", 3}}});
    EXPECT_TRUE(broken.journal);
    EXPECT_EQ(broken.resourceCurrencies, defaults.resourceCurrencies);
    // One wrong entry, the number 3, discards the whole list, including its valid "Default".
    EXPECT_EQ(broken.resourceItemTypes, defaults.resourceItemTypes);
    // One error for each of the three broken keys; the null and the well-formed sections added
    // none.
    EXPECT_EQ(log.Count(engine::LogType::Error), 3);
}

TEST_F(GameAnalyticsSdkTest, WithTheJournalOffEventsAreStillAccepted) {
    // Set before Initialize, because the start would otherwise write a line and create the file.
    GameAnalyticsSdk::Configure([](GameAnalyticsSettings& s) { s.journal = false; });
    GameAnalyticsSdk::Initialize();
    GameAnalyticsSdk::NewDesignEvent("quiet");
    // Acceptance does not depend on the journal, so the event counts although no file exists.
    EXPECT_EQ(GameAnalyticsSdk::Accepted().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(AnalyticsJournal::Path()));
}

}  // namespace
