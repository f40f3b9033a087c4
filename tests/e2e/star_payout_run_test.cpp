// A scripted player cuts a whole strip island, end to end, and collects the star payouts: the
// island's 40 blocks pay 50 in all (under 250, so the cash popup offers its least, 25). The drag
// goes up the strip and, after a pause, up again, cutting past 98 %; after the first drive a tap
// lands on the open cash popup's rewarded button, which has no video to offer. A second run of
// the same input stops while the cash popup is open, for a picture of the stars and the popup.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend/sprite_library.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/texture.h"
#include "tests/e2e/mower_run.h"
#include "tests/support/temp_dir.h"

namespace {

using mower::e2e::Launched;
using nlohmann::json;

constexpr const char* kIsland = "e2e_star_strip";
constexpr const char* kFrames = "3900";  // 65 s: the gems land at about 62 s
// Stopped at 27.3 s, while the cash popup is open (from about 26.7 s, the second star, to 37 s):
// two stars lit, the third still dim. Every frame is drawn in software, so the picture comes as
// early as it can and the run may take longer than most.
constexpr const char* kPictureFrames = "1640";

json StripIsland() {
    std::vector<std::pair<int, int>> blocks;
    for (int z = 20; z < 420; z += 10) blocks.emplace_back(0, z);
    return mower::e2e::GrassIsland(blocks, 350, {120, 700});
}

// Pixels of the 1080 x 1920 screen from its top left, as the README lists them. The tap between
// the drives is on the cash popup's rewarded button.
constexpr const char* kInput =
    "# up the bridge and the strip\n"
    "11.0 0 began 540 1400\n"
    "11.1 0 moved 540 1386\n"
    "27.0 0 ended 540 1386\n"
    "# the open cash popup's rewarded button\n"
    "27.5 0 began 540 1139\n"
    "27.6 0 ended 540 1139\n"
    "# up again, over what the first drive missed\n"
    "43.2 0 began 540 1400\n"
    "43.3 0 moved 540 1386\n"
    "58.0 0 ended 540 1386\n";

// Each fixture makes its own run, so each test's process (ctest runs them apart) makes one.
class StarPayoutRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = std::make_unique<engine::testing::TempDir>();
        run = std::make_unique<Launched>(mower::e2e::RunMower(
            dir->path() / "data", dir->path() / "output.txt", {kFrames, Arguments(*dir)}));
    }
    static void TearDownTestSuite() {
        run.reset();
        dir.reset();
    }

    static std::vector<std::string> Arguments(engine::testing::TempDir& in) {
        const auto content = mower::e2e::ContentWithOneIsland(in.path(), kIsland, StripIsland());
        in.Write("input.txt", kInput);
        return {"--content-dir", content.string(), "--input", (in.path() / "input.txt").string()};
    }

    // The game-analytics resource records paying `itemId`.
    static std::vector<json> Payouts(const std::string& itemId) {
        std::vector<json> out;
        for (const json& r : run->GameAnalytics("resource"))
            if (r.value("itemId", "") == itemId) out.push_back(r);
        return out;
    }
    static double StarTime(int score) {
        for (const json& d : run->GameAnalytics("design"))
            if (d.value("eventId", "") == "StarLevel_0" && std::lround(d.value("value", 0.0)) == score)
                return d.value("realtime", -1.0);
        return -1.0;
    }

    static std::unique_ptr<engine::testing::TempDir> dir;
    static std::unique_ptr<Launched> run;
};

std::unique_ptr<engine::testing::TempDir> StarPayoutRunTest::dir;
std::unique_ptr<Launched> StarPayoutRunTest::run;

class StarPayoutPictureTest : public StarPayoutRunTest {
protected:
    static void SetUpTestSuite() {
        pictureDir = std::make_unique<engine::testing::TempDir>();
        std::vector<std::string> arguments = Arguments(*pictureDir);
        shot = pictureDir->path() / "frame.png";
        arguments.insert(arguments.end(), {"--screenshot", shot.string()});
        mower::e2e::RunOptions options{kPictureFrames, arguments};
        options.limit = std::chrono::seconds(300);
        pictureRun = std::make_unique<Launched>(
            mower::e2e::RunMower(pictureDir->path() / "data", pictureDir->path() / "output.txt", options));
        picture = engine::backend::SpriteLibrary::LoadPng(shot);
    }
    static void TearDownTestSuite() {
        picture.reset();
        pictureRun.reset();
        pictureDir.reset();
    }

    // The picture's colour at pixel (x, y) of the 1080 x 1920 screen from the top left.
    static std::array<int, 3> At(int x, int y) {
        const int px = x * picture->width() / 1080;
        const int py = picture->height() - 1 - y * picture->height() / 1920;
        const engine::Color32 p = picture->GetPixel32(px, py);
        return {p.r, p.g, p.b};
    }

    static std::unique_ptr<engine::testing::TempDir> pictureDir;
    static std::unique_ptr<Launched> pictureRun;
    static std::filesystem::path shot;
    static std::shared_ptr<engine::Texture2D> picture;
};

std::unique_ptr<engine::testing::TempDir> StarPayoutPictureTest::pictureDir;
std::unique_ptr<Launched> StarPayoutPictureTest::pictureRun;
std::filesystem::path StarPayoutPictureTest::shot;
std::shared_ptr<engine::Texture2D> StarPayoutPictureTest::picture;

TEST_F(StarPayoutRunTest, TheThreeStarsLightInOrderAndThePopupsPayOneAfterTheOther) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    const size_t loaded = run->LogPosition("Load Screen Destroyed");
    ASSERT_NE(loaded, std::string::npos) << run->log;
    EXPECT_EQ(run->UnexpectedErrorPosition(loaded), std::string::npos) << run->log.substr(loaded);

    const auto stars = run->Events("StarLevel_0");
    ASSERT_EQ(stars.size(), 3u) << run->log;
    for (size_t i = 0; i < stars.size(); ++i)
        EXPECT_EQ(stars[i]["parameters"]["Value"], std::to_string(i + 1));

    // The cash popup opens the frame after the second star and pays its 25 when its bar has run
    // full, 10 s later (the icons take a moment to land).
    const double second = StarTime(2);
    ASSERT_GT(second, 0.0);
    const auto cash = Payouts("LevelGems");
    float cashPaid = 0.f, gemsPaid = 0.f;
    double lastCash = 0.0, firstGem = 0.0;
    for (const json& r : cash) {
        if (r.value("currency", "") == "Cash") {
            cashPaid += r.value("amount", 0.f);
            lastCash = std::max(lastCash, r.value("realtime", 0.0));
            EXPECT_GE(r.value("realtime", 0.0), second + 10.0);
            EXPECT_LE(r.value("realtime", 0.0), second + 12.0);
        } else {
            EXPECT_EQ(r.value("currency", ""), "Gems");
            gemsPaid += r.value("amount", 0.f);
            if (firstGem == 0.0) firstGem = r.value("realtime", 0.0);
        }
    }
    EXPECT_FLOAT_EQ(cashPaid, 25.f);
    // The gem popup waited for the cash popup to close, then ran its own 10 s.
    EXPECT_FLOAT_EQ(gemsPaid, 3.f);
    EXPECT_GE(firstGem, lastCash + 9.0);

    // No video: the tap on the rewarded button showed none and paid nothing more.
    EXPECT_TRUE(Payouts("LevelGemsx3").empty());
    EXPECT_EQ(run->IndexOf("gameanalytics", "ad", "action", "Show"), -1);

    engine::PlayerPrefs::Open(dir->path() / "data" / "persistent");
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("Cash", -1.f), 25.f);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("Gem", -1.f), 3.f);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelStar_0", -1), 3);
    engine::PlayerPrefs::Close();
}

TEST_F(StarPayoutPictureTest, ThePictureShowsTheLitStarsAndTheOpenCashPopup) {
    ASSERT_EQ(pictureRun->exitCode, 0) << pictureRun->output;
    ASSERT_TRUE(picture) << "no screenshot\n" << pictureRun->output;
    // The stars sit on the level bar (its middle 134 pixels from the top) at their marks; lit, they
    // are gold, the third not yet.
    for (float mark : {0.5f, 0.75f, 0.98f}) {
        const auto star = At(static_cast<int>(108.f + mark * 864.f), 134);
        if (mark < 0.9f) {
            EXPECT_GT(star[0], 200) << mark;
            EXPECT_GT(star[1], 160) << mark;
            EXPECT_LT(star[2], 120) << mark;
        } else {
            EXPECT_LT(star[0], 150) << mark;
            EXPECT_LT(star[1], 150) << mark;
        }
    }
    // The popup's dark blue panel fills the middle of the screen (here left of its coin).
    const auto panel = At(250, 900);
    EXPECT_LT(panel[0], 60);
    EXPECT_LT(panel[1], 70);
    EXPECT_GT(panel[2], 40);
}

}  // namespace
