/*
 * Checks the command line parser and the ISO time parser behind its start time option. Parsing
 * returns the options together with an error text, which is empty on success, so each test looks
 * at the error before it relies on the values.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using app::ParseOptions;

TEST(Options, Defaults) {
    auto r = ParseOptions({});
    ASSERT_TRUE(r.error.empty());
    EXPECT_FALSE(r.options.headless);
    EXPECT_FALSE(r.options.frames.has_value());
    EXPECT_DOUBLE_EQ(r.options.dt, 1.0 / 60.0);
    EXPECT_FALSE(r.options.dataDir.empty());
}

TEST(Options, EveryOption) {
    auto r = ParseOptions({"--headless", "--frames", "120", "--data-dir", "/tmp/x", "--seed", "42", "--input",
                           "touches.txt", "--dt", "0.02", "--start-time", "2026-01-02T03:04:05Z",
                           "--screenshot", "frame.png", "--remote-config", "values.json"});
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(*r.options.frames, 120);
    EXPECT_EQ(r.options.dataDir, "/tmp/x");
    EXPECT_EQ(r.options.seed, 42u);
    // That a seed was passed is recorded apart from its value.
    EXPECT_TRUE(r.options.seedGiven);
    EXPECT_EQ(r.options.inputFile, "touches.txt");
    EXPECT_DOUBLE_EQ(r.options.dt, 0.02);
    ASSERT_TRUE(r.options.startTime);
    // The trailing Z means UTC, so the expected seconds don't depend on the machine's time zone.
    EXPECT_EQ(std::chrono::system_clock::to_time_t(*r.options.startTime), 1767323045);
    EXPECT_EQ(r.options.screenshotFile, "frame.png");
    EXPECT_EQ(r.options.remoteConfigFile, "values.json");
}

TEST(Options, BadInputIsAnError) {
    // Among the less obvious cases, a time step of 5 is too long, a screenshot needs a frame count
    // above zero, and dates must exist in the calendar: 2026 is no leap year, and neither is 1900,
    // a century not divisible by 400.
    const std::vector<std::vector<std::string>> cases = {
        {"--frames"},
        {"--frames", "-1"},
        {"--frames", "ten"},
        {"--seed", "x"},
        {"--dt", "0"},
        {"--dt", "abc"},
        {"--dt", "5"},
        {"--start-time", "yesterday"},
        {"--start-time", "2026-13-01"},
        {"--start-time", "2026-02-30"},
        {"--start-time", "2026-02-29T10:00:00Z"},
        {"--start-time", "2026-04-31"},
        {"--start-time", "1900-02-29"},
        {"--bogus"},
        {"--data-dir", ""},
        {"--screenshot", "a.png"},
        {"--screenshot", "a.png", "--frames", "0"},
        {"--remote-config", ""},
    };
    for (auto& args : cases) EXPECT_FALSE(ParseOptions(args).error.empty()) << args[0];
}

TEST(Options, IsoTimes) {
    using std::chrono::system_clock;
    // 10:30 at two hours ahead of UTC is 08:30 UTC, so both texts must give the same instant.
    auto t = app::ParseIsoTime("2026-12-25T10:30:00+02:00");
    auto z = app::ParseIsoTime("2026-12-25T08:30:00Z");
    ASSERT_TRUE(t && z);
    EXPECT_EQ(*t, *z);
    EXPECT_EQ(system_clock::to_time_t(*z), 1798187400);
    auto frac = app::ParseIsoTime("2026-12-25T08:30:00.5Z");
    ASSERT_TRUE(frac);
    // The fraction .5 adds half a second to that instant, hence 500 milliseconds.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(*frac - *t).count(), 500);
    EXPECT_TRUE(app::ParseIsoTime("2026-12-25"));
    EXPECT_TRUE(app::ParseIsoTime("2028-02-29T10:00:00Z"));
    // 2000 is divisible by 400 and so has a 29 February, unlike 1900 above.
    EXPECT_TRUE(app::ParseIsoTime("2000-02-29"));
    EXPECT_TRUE(app::ParseIsoTime("2026-01-31"));
    EXPECT_FALSE(app::ParseIsoTime("2026-12-25T25:00:00"));
    EXPECT_FALSE(app::ParseIsoTime(""));
}

}  // namespace
