/*
 * Checks how replay text becomes touch events: accepted lines come out sorted by time, and each
 * refused line leaves an error that starts with its line number instead of an event. A line holds
 * seconds, finger, phase, x and y.
 */
#include "app/input_replay.h"

#include <gtest/gtest.h>

namespace {

TEST(InputReplay, ReadsEventsInTimeOrder) {
    // The 0.25 event stands after the 0.5 one to prove the sort. The comment, the blank line and
    // the carriage return must not cause errors.
    auto script = app::ParseReplay(
        "# comment\n"
        "0.5 0 moved 100 200\n"
        "\n"
        "0.25 0 began 10.5 20\r\n"
        "1 1 stationary 0 0\n"
        "2 0 ended 1080 1920\n");
    EXPECT_TRUE(script.errors.empty());
    ASSERT_EQ(script.events.size(), 4u);
    EXPECT_DOUBLE_EQ(script.events[0].seconds, 0.25);
    EXPECT_EQ(script.events[0].phase, app::ReplayPhase::Began);
    EXPECT_FLOAT_EQ(script.events[0].x, 10.5f);
    EXPECT_EQ(script.events[1].phase, app::ReplayPhase::Moved);
    EXPECT_EQ(script.events[2].finger, 1);
    EXPECT_EQ(script.events[3].phase, app::ReplayPhase::Ended);
}

TEST(InputReplay, SkipsBadLinesWithTheirNumbers) {
    // The refused lines have, in order, an unknown phase, a missing coordinate, a negative time, a
    // surplus field, a time that is not a number and finger 42.
    auto script = app::ParseReplay(
        "0.1 0 began 1 2\n"
        "0.2 0 tapped 1 2\n"
        "0.3 0 moved 1\n"
        "-1 0 moved 1 2\n"
        "0.4 0 moved 1 2 extra\n"
        "nan 0 moved 1 2\n"
        "0.5 42 moved 1 2\n");
    ASSERT_EQ(script.events.size(), 1u);
    ASSERT_EQ(script.errors.size(), 6u);
    EXPECT_EQ(script.errors[0].rfind("line 2:", 0), 0u);
    EXPECT_EQ(script.errors[5].rfind("line 7:", 0), 0u);
}

TEST(InputReplay, PositionsPastTheScreenByMoreThanItsSizeAreRefusedWithTheLineNumber) {
    struct Case {
        const char* line;
        bool kept;
    };
    // On a 1080 by 1920 screen x may run from -1080 to 2160 and y from -1920 to 3840, ends
    // included; one unit further is refused.
    const Case cases[] = {
        {"0.1 0 began -1080 -1920", true}, {"0.1 0 began 2160 3840", true},    {"0.1 0 began -1081 0", false},
        {"0.1 0 began 2161 0", false},     {"0.1 0 began 0 -1921", false},     {"0.1 0 began 0 3841", false},
        {"0.1 0 moved 3.4e38 100", false}, {"0.1 0 moved 100 -3.4e38", false}, {"0.1 0 moved inf 100", false},
    };
    for (const Case& c : cases) {
        auto script = app::ParseReplay(std::string("# header\n") + c.line + "\n");
        EXPECT_EQ(script.events.size(), c.kept ? 1u : 0u) << c.line;
        if (c.kept) continue;
        ASSERT_EQ(script.errors.size(), 1u) << c.line;
        EXPECT_EQ(script.errors[0].rfind("line 2:", 0), 0u) << script.errors[0];
    }
}

TEST(InputReplay, MissingFileIsAnError) {
    auto script = app::LoadReplay("/nonexistent/touches.txt");
    EXPECT_TRUE(script.events.empty());
    EXPECT_EQ(script.errors.size(), 1u);
}

}  // namespace
