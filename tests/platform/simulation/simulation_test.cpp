/*
 * Checks the parts the simulated plugins share: answers scheduled on the frame loop, the log of
 * received calls, and the reader for a plugin's settings section. Scheduled answers are tested on
 * a runtime stepped by hand, so their times are exact, and once with no runtime at all. The
 * settings tests feed the reader one bad value at a time and expect a logged error and an
 * untouched default.
 */
#include <thread>

#include "platform/simulation/call_log.h"
#include "platform/simulation/plugin_settings.h"
#include "platform/simulation/scheduled_answer.h"
#include "tests/platform/simulation/plugin_test_support.h"

namespace {

using namespace platform::simulation;
using platform::testing::PluginTest;

using ScheduledAnswerTest = PluginTest;

TEST_F(ScheduledAnswerTest, AnswersAfterTheLatencyInRealTimeAndNeverInsideTheCall) {
    std::vector<double> answeredAt;
    // Even with no latency the answer waits for the next frame, so it arrives at 0.125. The second
    // comes on the fourth frame, at 4 x 0.125 = 0.5. These are exact binary fractions, so the
    // times can be compared for equality.
    ScheduleAnswer(0.0, [&] { answeredAt.push_back(runtime->GetTime().realtimeSinceStartup); });
    ScheduleAnswer(0.5, [&] { answeredAt.push_back(runtime->GetTime().realtimeSinceStartup); });
    EXPECT_TRUE(answeredAt.empty());
    // Game time standing still does not hold a plugin back.
    runtime->MutableTime().timeScale = 0.f;
    RunFor(1.0);
    EXPECT_EQ(answeredAt, (std::vector<double>{0.125, 0.5}));
}

TEST_F(ScheduledAnswerTest, AnAnswerFromAnotherThreadIsHandedToTheFrameLoop) {
    bool answered = false;
    // The join makes sure the answer has been scheduled before the test goes on, and that the
    // thread is done with the captured local.
    std::thread([&] { ScheduleAnswer(0.0, [&] { answered = true; }); }).join();
    EXPECT_FALSE(answered);
    // Two frames are allowed, so the test holds even if the hand-over takes a frame of its own.
    Step();
    Step();
    EXPECT_TRUE(answered);
}

// A plain TEST without the fixture, so no runtime exists; running the answer would fail the test.
TEST(ScheduledAnswer, WithoutAFrameLoopTheAnswerIsDroppedWithAnError) {
    engine::Debug::SetEchoToStderr(false);
    engine::LogCapture log;
    ScheduleAnswer(0.0, [] { FAIL() << "answered without a frame loop"; });
    EXPECT_TRUE(log.Contains("A simulated plugin answer was dropped: there is no frame loop"));
    engine::Debug::SetEchoToStderr(true);
}

TEST(CallLog, KeepsCallsInOrderByMethod) {
    CallLog log;
    log.Record("a", {1});
    log.Record("b");
    log.Record("a", {2});
    EXPECT_EQ(log.Count("a"), 2);
    ASSERT_EQ(log.CallsTo("a").size(), 2u);
    EXPECT_EQ(log.CallsTo("a")[1].args[0].AsInt(), 2);
    EXPECT_EQ(log.Calls()[1].method, "b");
    log.Clear();
    EXPECT_TRUE(log.Calls().empty());
}

// A section with one fault and the exact error it must log.
struct BadValue {
    const char* json;
    const char* message;
};

class SettingsReaderErrors : public ::testing::TestWithParam<BadValue> {};

// Every read runs in every case. One finds the bad value and the others find their key absent, and
// none of them may change its variable.
TEST_P(SettingsReaderErrors, AreLoggedAndKeepTheDefaults) {
    engine::Debug::SetEchoToStderr(false);
    engine::LogCapture log;
    const auto section = nlohmann::json::parse(GetParam().json);
    SettingsReader reader(section, "plugin");
    // The variables start with recognisable values such as 2.0 and "kept", so a read that wrote a
    // zero or an empty text would be noticed.
    AnswerMode mode = AnswerMode::Silent;
    double seconds = 2.0;
    bool flag = true;
    std::string text = "kept";
    int count = 3;
    reader.Read("mode", mode);
    reader.ReadSeconds("latency", seconds);
    reader.Read("flag", flag);
    reader.Read("text", text);
    reader.Read("count", count, 0, 10);
    EXPECT_EQ(mode, AnswerMode::Silent);
    EXPECT_EQ(seconds, 2.0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(log.Contains(GetParam().message)) << GetParam().json;
    engine::Debug::SetEchoToStderr(true);
}

// Latency is tried both out of range and as a text, count just past its upper limit of 10. The
// array is refused as a whole section, with one message for the section and not for a key.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsReaderErrors,
    ::testing::Values(
        BadValue{
            R"({"mode":"sometimes"})",
            "platform.json: \"plugin.mode\" must be \"succeed\", \"fail\" or \"silent\"; using its default"},
        BadValue{R"({"latency":-1})",
                 "platform.json: \"plugin.latency\" must be a number from 0 to 86400; using its default"},
        BadValue{R"({"latency":"1"})",
                 "platform.json: \"plugin.latency\" must be a number from 0 to 86400; using its default"},
        BadValue{R"({"flag":"yes"})",
                 "platform.json: \"plugin.flag\" must be true or false; using its default"},
        BadValue{R"({"text":5})", "platform.json: \"plugin.text\" must be a text; using its default"},
        BadValue{R"({"count":11})",
                 "platform.json: \"plugin.count\" must be a whole number from 0 to 10; using its default"},
        BadValue{R"([1,2])", "platform.json: \"plugin\" must be an object; using its defaults"}));

TEST(SettingsReader, AnAbsentSectionIsSilentAndGoodValuesAreRead) {
    engine::LogCapture log;
    SettingsReader absent(nlohmann::json(), "plugin");
    AnswerMode mode = AnswerMode::Succeed;
    absent.Read("mode", mode);
    // No message of any type is allowed: leaving a plugin out of the settings is normal.
    EXPECT_EQ(log.Messages().size(), 0u);
    SettingsReader present(nlohmann::json::parse(R"({"mode":"fail","latency":0.25})"), "plugin");
    double seconds = 0;
    present.Read("mode", mode);
    present.ReadSeconds("latency", seconds);
    EXPECT_EQ(mode, AnswerMode::Fail);
    EXPECT_EQ(seconds, 0.25);
}

}  // namespace
