// Whole headless runs with ads on: a scripted player on a strip island at global level 1, with
// remote pacing that lets the first interstitial trigger through. The network's interstitial
// shows when the cut passes 45 % and the banner comes back after it; with the network's
// interstitials failing to load, a cross-promotion interstitial from a loopback promotion server
// shows instead; and the cash popup's rewarded button plays the network's rewarded video.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/prefs/player_prefs.h"
#include "tests/e2e/mower_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using mower::e2e::Launched;
using nlohmann::json;

// The mowing run's strip of 80 blocks, driven up at a quarter speed. The interstitial at 45 % (at
// about 29 s) stops the mower and forgets the drag, as every ad opening does, and is up for 2 s:
// the player presses again after it and drives on past the first star (50 %), which wins the
// island.
constexpr const char* kFrames = "3100";
// The release at 31.8 s ends the drag that the ad interrupted. The ad opens at about 29 s and
// lasts 2 s, so the new press at 32.0 s comes after it has closed; an earlier press would fall
// under the ad. The move from 1400 to 1386 is the same both times and so gives the same speed.
constexpr const char* kDrag =
    "11.0 0 began 540 1400\n"
    "11.1 0 moved 540 1386\n"
    "31.8 0 ended 540 1386\n"
    "32.0 0 began 540 1400\n"
    "32.1 0 moved 540 1386\n"
    "50.0 0 ended 540 1386\n";

json StripIsland() {
    std::vector<std::pair<int, int>> blocks;
    // From 20 to 810 in steps of 10: 80 blocks in a single line, so the share cut grows evenly as
    // the mower drives up.
    for (int z = 20; z < 820; z += 10) blocks.emplace_back(0, z);
    return mower::e2e::GrassIsland(blocks, 450, {120, 900});
}

json ReadJson(const fs::path& file) {
    return json::parse(mower::e2e::ReadFile(file));
}
void WriteJson(const fs::path& file, const json& value) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the run reads it.
    std::ofstream(file, std::ios::trunc) << value.dump(2);
}

// The island's content with the mediation service on; `change` edits platform.json further.
fs::path AdContent(const fs::path& root, const std::function<void(json&)>& change = {}) {
    // Works on a content folder made under the temporary root, so the edits below do not touch the
    // shipped content.
    const fs::path content = mower::e2e::ContentWithOneIsland(root, "e2e_ad_strip", StripIsland());
    json platform = ReadJson(content / "platform.json");
    platform["adMediation"]["initialization"] = "succeed";
    // Runs after the mediation service is switched on, so a caller can override that as well. The
    // default is an empty function, which tests false and is skipped.
    if (change) change(platform);
    WriteJson(content / "platform.json", platform);
    return content;
}

// The shipped remote values with the pacing letting the first trigger through, and one trigger.
fs::path PacedRemoteValues(const fs::path& root) {
    // Starts from the shipped values, so everything not named here behaves as it does in the real
    // game.
    json values = ReadJson(fs::path(MOWER_CONTENT_DIR) / "remote_config.json");
    // The values are strings even where they hold numbers or flags. Zero for the first placement
    // and for both intervals leaves nothing for the first trigger to wait for.
    values["interstitial_first_show_at_placement"] = "0";
    values["interstitial_interval"] = "0";
    values["interstitial_time_interval"] = "0";
    // With a single trigger the tests can ask for exactly one interstitial per run.
    values["has_two_ad_triggers"] = "false";
    const fs::path file = root / "remote_config.paced.json";
    WriteJson(file, values);
    return file;
}

// Has to be called before the run and with the same data folder, since the game picks the level up
// from the stored preferences.
void StartAtGlobalLevel(const fs::path& data, int level) {
    fs::create_directories(data / "persistent");
    engine::PlayerPrefs::Open(data / "persistent");
    engine::PlayerPrefs::SetInt("Level", level);
    // Closed here so that the run, not this test process, is the one holding the preferences when
    // it starts.
    engine::PlayerPrefs::Close();
}

// The search includes the index it starts from and gives npos when nothing matches. As npos is
// larger than any index, a "comes later" check passes on a missing record unless its presence is
// checked too.
size_t JournalIndex(const Launched& run, const std::function<bool(const json&)>& match, size_t from = 0) {
    for (size_t i = from; i < run.journal.size(); ++i)
        if (match(run.journal[i])) return i;
    return std::string::npos;
}
// Absent fields read as empty strings, so a record of another kind simply fails to match and does
// not throw.
bool IsEvent(const json& r, const std::string& name) {
    return r.value("source", "") == "analytics" && r.value("type", "") == "event" &&
           r.value("name", "") == name;
}

// One run serves both tests, because a whole game run is slow. They only read its log and journal,
// so their order does not matter.
class NetworkInterstitialRunTest : public ::testing::Test {
protected:
    // The content, the input and the stored level are all in place before RunMower starts the
    // game; the tests see only the finished run.
    static void SetUpTestSuite() {
        dir = std::make_unique<engine::testing::TempDir>();
        const fs::path content = AdContent(dir->path());
        dir->Write("drag.txt", kDrag);
        StartAtGlobalLevel(dir->path() / "data", 1);
        run = std::make_unique<Launched>(mower::e2e::RunMower(
            dir->path() / "data", dir->path() / "output.txt",
            {kFrames,
             {"--content-dir", content.string(), "--input", (dir->path() / "drag.txt").string(),
              "--remote-config", PacedRemoteValues(dir->path()).string()}}));
    }
    // The run is released before the directory that holds its files.
    static void TearDownTestSuite() {
        run.reset();
        dir.reset();
    }
    static std::unique_ptr<engine::testing::TempDir> dir;
    static std::unique_ptr<Launched> run;
};

std::unique_ptr<engine::testing::TempDir> NetworkInterstitialRunTest::dir;
std::unique_ptr<Launched> NetworkInterstitialRunTest::run;

TEST_F(NetworkInterstitialRunTest, PassingFortyFivePercentShowsAnInterstitialAndTheLevelIsStillWon) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    // Errors are judged only from the end of loading onwards; the load screen's removal marks that
    // point in the log.
    const size_t loaded = run->LogPosition("Load Screen Destroyed");
    ASSERT_NE(loaded, std::string::npos) << run->log;
    EXPECT_EQ(run->UnexpectedErrorPosition(loaded), std::string::npos) << run->log.substr(loaded);
    const auto shown = run->Events("InterstitialADShown");
    // Exactly one: the paced values allow the first trigger and have no second.
    ASSERT_EQ(shown.size(), 1u) << run->log;
    EXPECT_EQ(shown[0]["parameters"]["Placement"], "default");
    bool gaShown = false;
    // The same display must also reach the second analytics service. One matching record among its
    // ad records is enough.
    for (const json& ad : run->GameAnalytics("ad"))
        gaShown |= ad.value("action", "") == "Show" && ad.value("adType", "") == "Interstitial" &&
                   ad.value("placement", "") == "default";
    EXPECT_TRUE(gaShown) << run->log;
    const auto ad = run->Events("ad");
    ASSERT_EQ(ad.size(), 1u) << run->log;
    // Compares the whole parameter object, so an extra or a missing parameter fails as well.
    EXPECT_EQ(ad[0]["parameters"], json({{"ad_type", "interstitial"}, {"ad_location", "default"}}));

    // Its impression carries the scripted revenue.
    int paid = 0;
    // Impressions of other ad units may be in the list, so the interstitial is picked out by its
    // unit name before its revenue is checked.
    for (const json& impression : run->Events("ad_impression"))
        if (impression["parameters"].value("ad_unit_name", "") == "desktop-interstitial-unit") {
            ++paid;
            // A missing value reads as 0.0 and fails here, so the revenue has to be present and
            // not just the event.
            EXPECT_DOUBLE_EQ(impression["parameters"].value("value", 0.0), 0.012);
        }
    EXPECT_EQ(paid, 1) << run->log;

    const auto won = run->Events("CompleteLevel_Global");
    // The level is completed once: the interruption neither prevents the win nor makes it count
    // twice.
    ASSERT_EQ(won.size(), 1u) << run->log;
    EXPECT_EQ(won[0]["parameters"]["Level"], "00000");  // the islands played, counted from 0
}

TEST_F(NetworkInterstitialRunTest, TheBannerIsShownAndBackAfterTheInterstitial) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    const size_t banner = JournalIndex(*run, [](const json& r) { return IsEvent(r, "BannerADShown"); });
    ASSERT_NE(banner, std::string::npos) << run->log;
    const size_t interstitial =
        JournalIndex(*run, [](const json& r) { return IsEvent(r, "InterstitialADShown"); });
    ASSERT_NE(interstitial, std::string::npos) << run->log;
    EXPECT_LT(banner, interstitial);
    // The search begins at the interstitial's own record, so the banner shown at the start cannot
    // satisfy it; a second one has to follow the ad.
    EXPECT_NE(JournalIndex(
                  *run, [](const json& r) { return IsEvent(r, "BannerADShown"); }, interstitial),
              std::string::npos)
        << run->log;
}

// The network's interstitials never load; cross-promotion (interval 0: the fallback) comes from a
// promotion server on loopback that offers interstitials.
class CrossPromotionInterstitialRunTest : public ::testing::Test {
protected:
    // The order matters: the server is bound first, because the configuration written next
    // contains its port, and the game starts last, when both are ready.
    static void SetUpTestSuite() {
        server = std::make_unique<httplib::Server>();
        // Each connection ends after one answer, so no idle one holds up the server's stop during
        // teardown.
        server->set_keep_alive_max_count(1);
        server->Post("/api/queue", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(QueueReply(), "application/json");
        });
        server->Post("/api/event", [](const httplib::Request& req, httplib::Response&) {
            // Handlers run on the server's threads while the test reads the same list, so both
            // sides take the mutex.
            std::lock_guard lock(mutex);
            // With exceptions off, a malformed body becomes a discarded value instead of throwing
            // inside the handler. The test skips anything that is not an object.
            events.push_back(json::parse(req.body, nullptr, false));
        });
        server->Get(R"(/creative/(.*))", [](const httplib::Request& req, httplib::Response& res) {
            // The length check comes first because size() - 5 would wrap round for a shorter path.
            // ".html" has five characters; every other path is served as a video.
            const bool page = req.path.size() > 5 && req.path.substr(req.path.size() - 5) == ".html";
            res.set_content("creative " + req.path, page ? "text/html" : "video/mp4");
        });
        // The system picks a free port, so parallel runs do not collide. Url is usable only from
        // here on.
        port = server->bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until the server is stopped, so it needs its own thread. The
        // loop below waits for it to be running before the game can send a request.
        listener = std::thread([] { server->listen_after_bind(); });
        while (!server->is_running()) std::this_thread::yield();

        dir = std::make_unique<engine::testing::TempDir>();
        // The service itself initialises normally and only its interstitials fail to load, which
        // is the situation the fallback is for.
        const fs::path content = AdContent(
            dir->path(), [](json& platform) { platform["adMediation"]["interstitial"]["load"] = "fail"; });
        const fs::path config = content / "resources/Core/config.json";
        json tree = ReadJson(config);
        // Only the root is given, because the connector puts its own "/api/queue" path on the
        // configured address.
        tree["CrossPromo.Zelt"]["serviceUrl"] = Url("/");
        tree["CrossPromo.Zelt"]["bannerHtmlContainer"] = Url("/creative/banner.html");
        WriteJson(config, tree);
        dir->Write("drag.txt", kDrag);
        StartAtGlobalLevel(dir->path() / "data", 1);
        run = std::make_unique<Launched>(mower::e2e::RunMower(
            dir->path() / "data", dir->path() / "output.txt",
            {kFrames,
             {"--content-dir", content.string(), "--input", (dir->path() / "drag.txt").string(),
              "--remote-config", PacedRemoteValues(dir->path()).string()}}));
    }
    // Stopping makes the listening call return, which lets the join finish. Only then is the
    // server destroyed, since its thread uses it until that point. A thread left joinable would
    // end the process.
    static void TearDownTestSuite() {
        run.reset();
        dir.reset();
        server->stop();
        listener.join();
        server.reset();
    }
    static std::string Url(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    static std::string QueueReply() {
        json list = json::array();
        // The loop variable is a std::string, not a literal, so that the addresses can be put
        // together with +. The first entry is the one the test expects to be shown.
        for (const std::string app : {"com.promoted.one", "com.promoted.two"})
            list.push_back({{"app_id", app},
                            {"app_name", app},
                            {"click_url", Url("/click/" + app)},
                            {"impression_url", ""},
                            {"app_type", "game"},
                            {"assets",
                             {{"html", Url("/creative/" + app + ".html")},
                              {"video", Url("/creative/" + app + ".mp4")}}}});
        // Only interstitials are offered; the other units get no list at all.
        return json{{"app", "com.veldane.mower"}, {"ad_units", {{"interstitial", list}}}}.dump();
    }

    static std::unique_ptr<httplib::Server> server;
    static std::thread listener;
    static int port;
    static std::mutex mutex;
    static std::vector<json> events;
    static std::unique_ptr<engine::testing::TempDir> dir;
    static std::unique_ptr<Launched> run;
};

std::unique_ptr<httplib::Server> CrossPromotionInterstitialRunTest::server;
std::thread CrossPromotionInterstitialRunTest::listener;
int CrossPromotionInterstitialRunTest::port = 0;
std::mutex CrossPromotionInterstitialRunTest::mutex;
std::vector<json> CrossPromotionInterstitialRunTest::events;
std::unique_ptr<engine::testing::TempDir> CrossPromotionInterstitialRunTest::dir;
std::unique_ptr<Launched> CrossPromotionInterstitialRunTest::run;

// Follows the promotion through three records: the log for its time on screen, the server's event
// list for its impression, and the journal for the game going on afterwards.
TEST_F(CrossPromotionInterstitialRunTest,
       ThePromotionShowsItsImpressionReachesTheServerAndItsCloseLetsTheGameGoOn) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    const size_t loaded = run->LogPosition("Load Screen Destroyed");
    ASSERT_NE(loaded, std::string::npos) << run->log;
    EXPECT_EQ(run->UnexpectedErrorPosition(loaded), std::string::npos) << run->log.substr(loaded);
    // Each search starts where the previous one ended, so finding all three lines proves their
    // order: requested, on screen, hidden.
    const size_t shown = run->LogPosition("[CP] Show interstitial with id ");
    ASSERT_NE(shown, std::string::npos) << run->log;
    const size_t onScreen = run->LogPosition("[CP] Managed - OnAdShown `", shown);
    ASSERT_NE(onScreen, std::string::npos) << run->log;
    const size_t hidden = run->LogPosition("[CP] Managed - OnAdHidden `", onScreen);
    ASSERT_NE(hidden, std::string::npos) << run->log;
    // The game reports a promotion with the same event as a network interstitial, and again only
    // once.
    const auto shownEvents = run->Events("InterstitialADShown");
    ASSERT_EQ(shownEvents.size(), 1u);
    EXPECT_EQ(shownEvents[0]["parameters"]["Placement"], "default");

    int impressions = 0;
    {
        // The server keeps running until teardown, so a handler could still be adding to the list.
        std::lock_guard lock(mutex);
        for (const json& e : events)
            if (e.is_object() && e.value("event_type", "") == "display") {
                ++impressions;
                EXPECT_EQ(e.value("placement_name", ""), "interstitial");
                // The first entry of the reply is the one shown; the second stays in the queue.
                EXPECT_EQ(e.value("promoted_app_id", ""), "com.promoted.one");
            }
    }
    EXPECT_EQ(impressions, 1);

    // Closed, the game goes on: the player drives on to the first star and wins the island.
    const size_t promotion =
        JournalIndex(*run, [](const json& r) { return IsEvent(r, "InterstitialADShown"); });
    const size_t won = JournalIndex(*run, [](const json& r) { return IsEvent(r, "CompleteLevel_Global"); });
    // Fatal, because a missing win would be npos and would pass the comparison below.
    ASSERT_NE(won, std::string::npos) << run->log;
    EXPECT_GT(won, promotion);
}

// The star payout run's island and input, with the network's rewarded videos on: the tap on the
// open cash popup's rewarded button plays one to its end, and the popup pays three times over.
constexpr const char* kPayoutFrames = "3900";
// The drag ends at 27.0 s. The press at 27.5 s and the release at 27.6 s at the same point make a
// tap, timed for when the popup is open. The position depends on the popup's layout, and the time
// on the island's length and the mower's speed.
constexpr const char* kPayoutInput =
    "11.0 0 began 540 1400\n"
    "11.1 0 moved 540 1386\n"
    "27.0 0 ended 540 1386\n"
    "27.5 0 began 540 1139\n"
    "27.6 0 ended 540 1139\n";

// Unlike the interstitial runs, this one uses the remote values as shipped and starts without a
// stored level. Its only change to the platform is the mediation service being on.
class RewardedButtonRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = std::make_unique<engine::testing::TempDir>();
        std::vector<std::pair<int, int>> blocks;
        // From 20 to 410 in steps of 10: 40 blocks, half the length of the other strip, so the
        // payout comes early enough for the tap.
        for (int z = 20; z < 420; z += 10) blocks.emplace_back(0, z);
        const fs::path content = mower::e2e::ContentWithOneIsland(
            dir->path(), "e2e_rewarded_strip", mower::e2e::GrassIsland(blocks, 350, {120, 700}));
        json platform = ReadJson(content / "platform.json");
        platform["adMediation"]["initialization"] = "succeed";
        WriteJson(content / "platform.json", platform);
        dir->Write("input.txt", kPayoutInput);
        run = std::make_unique<Launched>(mower::e2e::RunMower(
            dir->path() / "data", dir->path() / "output.txt",
            {kPayoutFrames,
             {"--content-dir", content.string(), "--input", (dir->path() / "input.txt").string()}}));
    }
    static void TearDownTestSuite() {
        run.reset();
        dir.reset();
    }
    static std::unique_ptr<engine::testing::TempDir> dir;
    static std::unique_ptr<Launched> run;
};

std::unique_ptr<engine::testing::TempDir> RewardedButtonRunTest::dir;
std::unique_ptr<Launched> RewardedButtonRunTest::run;

TEST_F(RewardedButtonRunTest, TheCashPopupsRewardedButtonPlaysAVideoThatPays) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    int shows = 0;
    for (const json& ad : run->GameAnalytics("ad"))
        shows += ad.value("action", "") == "Show" && ad.value("adType", "") == "RewardedVideo";
    EXPECT_EQ(shows, 1) << run->log;
    // Watched to its end: the reward comes, then the tripled payout.
    const size_t completed =
        JournalIndex(*run, [](const json& r) { return IsEvent(r, "RewardedADCompleted"); });
    // Fatal, because this index is what the payout is compared with at the end.
    ASSERT_NE(completed, std::string::npos) << run->log;
    EXPECT_EQ(run->Events("ad_impression").empty(), false);
    std::vector<json> tripled;
    // The tripled payout has an item id of its own, so an ordinary payout is not mistaken for it.
    for (const json& r : run->GameAnalytics("resource"))
        if (r.value("itemId", "") == "LevelGemsx3") tripled.push_back(r);
    EXPECT_FALSE(tripled.empty()) << run->log;
    // The reward must come before the money. A missing payout would give npos and pass here, which
    // is why the check above asks for at least one record.
    EXPECT_GT(JournalIndex(*run, [](const json& r) { return r.value("itemId", "") == "LevelGemsx3"; }),
              completed);
}

}  // namespace
