/*
 * Exercises the static logging front end as calling code uses it, against the one logger of the
 * process. Small classes in several namespaces do the logging, because a message's categories come
 * from the function that makes the call. Configurations added by a test send accepted messages to
 * a recording output, while a capture of the engine console shows what the built-in output wrote.
 * Since the logger outlives each test, the fixture removes what was added and checks that only the
 * built-in configuration is left.
 */
#include "framework/logging/log.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/object.h"
#include "framework/logging/log_events.h"
#include "framework/logging/logger.h"
#include "framework/logging/logger_output_initializer.h"
#include "logging_test_support.h"

using logging_test::Category;
using logging_test::RecordingOutput;
using logging_test::TestConfig;
using Veldane::Log;
using Veldane::Severity;

// Classes that log from the namespaces whose categories the tests filter.
namespace Veldane::Assets {
// The calls are made inside these methods so that the messages carry the categories Veldane,
// Veldane.Assets, Veldane.Assets.Loader and the method's own. The same call written in a test body
// would carry the test's categories.
struct Loader {
    static void Warn(const char* text) { Log::Warning(text); }
    static void Error(const char* text) { Log::Error(text); }
    static void Info(const char* text, uint32_t priority) { Log::Info(text, priority); }
    static void WarnFormat(int n) { Log::WarningFormat("assets format {0}", n); }
    static void WarnBuilt() {
        // The text comes from a callable here, which lets the logger skip building it when no
        // output accepts the message.
        Log::Warning([] { return std::string("assets built"); });
    }
};
// A second class in the same namespace, needed to show that a category can single out one class
// and leave its neighbour under the namespace's rule.
struct Cache {
    static void Warn(const char* text) { Log::Warning(text); }
    // A lambda counts as the method it is written in.
    static void WarnFromLambda(const char* text) {
        auto write = [&] { Log::Warning(text); };
        write();
    }
    // The query takes its categories from this method, just as a message logged here would.
    static bool CanWarn() { return Log::CanDisplayLog(Severity::Warning); }
};
}  // namespace Veldane::Assets

namespace Veldane::Config {
struct Reader {
    static void Warn(const char* text) { Log::Warning(text); }
    // The leading 2 is the priority; the format's own argument follows the text.
    static void WarnFormat(int n) { Log::WarningFormat(2, "config format {0}", n); }
};
}  // namespace Veldane::Config

namespace Veldane::Ads {
struct Banner {
    // The severity must be a single one. A combination of bits equals none of the three values and
    // writes nothing.
    static void Write(Severity severity, uint32_t priority, const char* text) {
        if (severity == Severity::Info) Log::Info(text, priority);
        if (severity == Severity::Warning) Log::Warning(text, priority);
        if (severity == Severity::Error) Log::Error(text, priority);
    }
};
}  // namespace Veldane::Ads

namespace {

class Named : public engine::Object {
public:
    explicit Named(std::string name) : engine::Object(std::move(name)) {}
};

struct Counted {
    int* conversions;
};
std::string ToText(const Counted& counted) {
    // The counter sits behind a pointer, so it can be raised although the argument is const.
    ++*counted.conversions;
    return "counted";
}

// Each test's configurations are removed again, so the process-wide logger goes back to its
// built-in engine-console output.
class LogFacadeTest : public ::testing::Test {
protected:
    // The output type has to be registered before a configuration that names it is added, as a
    // configuration with an unknown output type is ignored.
    void SetUp() override { logging_test::RegisterRecordingOutput(); }
    void TearDown() override {
        for (TestConfig* config : added) Log::RemoveConfig(config);
        // Catches a configuration that a test added without Add and did not remove itself, which
        // would otherwise leak into the tests that follow.
        EXPECT_EQ(Log::GetLogger().OutputConfigurations(),
                  std::vector<const Veldane::FilteredLogger::Config::ILoggerOutputConfig*>{
                      Log::GetLogger().BuiltInOutputConfiguration()});
    }
    // Adds the configuration and notes it for TearDown. A test that calls Log::AddConfig directly
    // has to undo that on its own.
    void Add(TestConfig& config) {
        Log::AddConfig(&config);
        added.push_back(&config);
    }
    // Gives null when the configuration has no output or one of another type, so the tests that
    // dereference the result must name a recording output.
    std::shared_ptr<RecordingOutput> Recording(const TestConfig& config) {
        return std::dynamic_pointer_cast<RecordingOutput>(Log::GetLogger().OutputOf(&config));
    }

    engine::LogCapture console;
    std::vector<TestConfig*> added;
};

TEST_F(LogFacadeTest, WithoutConfigurationEverythingReachesTheEngineConsole) {
    EXPECT_TRUE(Log::IsCreated());
    // The three calls also cover the three kinds of text accepted: a literal, a std::string and a
    // std::string_view.
    Log::Info("plain info");
    Log::Warning(std::string("plain warning"));
    Log::Error(std::string_view("plain error"));
    EXPECT_EQ(console.Count(engine::LogType::Log), 1);
    EXPECT_EQ(console.Count(engine::LogType::Warning), 1);
    EXPECT_EQ(console.Count(engine::LogType::Error), 1);
}

TEST_F(LogFacadeTest, ReleaseFilterWritesWarningsAndErrorsOnceEach) {
    // This configuration writes to the same engine console as the built-in output. The final true
    // makes it replace that output; with both active, each warning would be counted twice.
    TestConfig release(Severity::Warning | Severity::Error,
                       std::string(Veldane::FilteredLogger::Output::OrvinOutput::kTypeName), true);
    Add(release);
    Log::Info("info");
    Log::Warning("warning");
    Log::Error("error");
    EXPECT_EQ(console.Count(engine::LogType::Log), 0);
    EXPECT_EQ(console.Count(engine::LogType::Warning), 1);
    EXPECT_EQ(console.Count(engine::LogType::Error), 1);
    EXPECT_FALSE(Log::CanDisplayLog(Severity::Info));
    EXPECT_TRUE(Log::CanDisplayLog(Severity::Error));
}

TEST_F(LogFacadeTest, NamespaceCategoriesFollowTheCallingClass) {
    TestConfig config;
    // Within Veldane.Assets only errors pass. Messages from other namespaces match no category and
    // fall back to the configuration's own filter.
    config.categories = std::vector{Category("Veldane.Assets", Severity::Error)};
    Add(config);

    Veldane::Assets::Loader::Warn("assets warning");
    Veldane::Assets::Loader::Error("assets error");
    Veldane::Assets::Cache::Warn("cache warning");
    Veldane::Config::Reader::Warn("config warning");
    // The format and builder forms learn their caller the same way.
    Veldane::Assets::Loader::WarnFormat(1);
    Veldane::Assets::Loader::WarnBuilt();
    Veldane::Config::Reader::WarnFormat(2);
    // Of the seven messages, the four warnings from Assets are dropped, whether given as text,
    // format or callable. The one error and the two Config warnings remain, in call order.
    EXPECT_EQ(Recording(config)->Texts(),
              (std::vector<std::string>{"assets error", "config warning", "config format 2"}));
    EXPECT_FALSE(Veldane::Assets::Cache::CanWarn());

    // A more specific category overrides the namespace's for its class only.
    TestConfig specific;
    // Configurations with the same output type share one output, so a type of its own keeps these
    // records apart from those of the first configuration.
    specific.outputType = "Tests.SpecificRecording";
    Veldane::FilteredLogger::LoggerOutputRegistry::Register(
        "Tests.SpecificRecording", [] { return std::make_shared<RecordingOutput>(); });
    specific.categories = std::vector{Category("Veldane.Assets", Severity::Error),
                                      Category("Veldane.Assets.Cache", Severity::Warning | Severity::Error)};
    Add(specific);
    Veldane::Assets::Cache::Warn("cache warning 2");
    Veldane::Assets::Cache::WarnFromLambda("cache lambda warning");
    Veldane::Assets::Loader::Warn("assets warning 2");
    // Both Cache warnings match the more specific category, the second although it was written in
    // a lambda. The Loader warning finds only Veldane.Assets and is dropped.
    EXPECT_EQ(Recording(specific)->Texts(),
              (std::vector<std::string>{"cache warning 2", "cache lambda warning"}));
}

TEST_F(LogFacadeTest, MinimumPriorityRejectsLowerPrioritiesAtEverySeverity) {
    TestConfig config;
    // The last argument is the minimum priority: 5 passes, anything lower does not.
    config.categories = std::vector{Category("Veldane.Ads", Veldane::FilteredLogger::kAllSeverityBits, 5)};
    Add(config);
    for (Severity severity : {Severity::Info, Severity::Warning, Severity::Error}) {
        Veldane::Ads::Banner::Write(severity, 0, "low");
        Veldane::Ads::Banner::Write(severity, 5, "high");
    }
    Veldane::Assets::Loader::Info("other category", 0);
    // Six messages come from Ads, of which the three with priority 5 pass. The last message has
    // priority 0 but lies outside Veldane.Ads, so the minimum does not touch it.
    EXPECT_EQ(Recording(config)->Texts(),
              (std::vector<std::string>{"high", "high", "high", "other category"}));
}

TEST_F(LogFacadeTest, RemovingTheOnlyReplacementRestoresTheEngineConsole) {
    TestConfig replacement;
    Log::AddConfig(&replacement);
    Log::Warning("to the replacement");
    // The replacement took the warning and the console saw nothing, which makes the text found
    // after the removal meaningful.
    EXPECT_EQ(console.Count(engine::LogType::Warning), 0);
    Log::RemoveConfig(&replacement);
    Log::Warning("to the console");
    EXPECT_TRUE(console.Contains("to the console"));
}

TEST_F(LogFacadeTest, AddingTheSameConfigurationTwiceWarns) {
    TestConfig config;
    // Keeps the built-in output active, so that the warning about the second add can be found in
    // the engine console.
    config.disableBuiltIn = false;
    Add(config);
    Log::AddConfig(&config);
    EXPECT_TRUE(console.Contains("You are trying to load already loaded config."));
    // The built-in configuration and this one; the second add left the list as it was.
    EXPECT_EQ(Log::GetLogger().OutputConfigurations().size(), 2u);
}

TEST_F(LogFacadeTest, EveryFormReachesTheOutputWithItsPriorityAndContext) {
    TestConfig config;
    Add(config);
    const Named ship("Ship");
    const std::string name = "grass";
    const int count = 3;
    const double share = 0.25;

    Log::Info("message");
    Log::Info("prioritised", 4);
    Log::Warning("with context", &ship);
    // Priority and context may be given together, always in this order and after the text. In the
    // format variants they come before the format instead, where they cannot be mistaken for
    // arguments.
    Log::Error("both", 2u, &ship);
    Log::Info([] { return std::string("built"); });
    Log::Warning([&] { return name + " built"; }, 6, &ship);
    Log::InfoFormat("{0}", name);
    Log::InfoFormat("{0} {1}", name, count);
    Log::WarningFormat("{0} {1} {2}", name, count, share);
    // Four arguments are one more than the inline argument records are tested with. The literals
    // are temporaries that live until the end of this statement.
    Log::ErrorFormat("{0}{1}{2}{3}", 1, 2, 3, 4);
    Log::InfoFormat(7, "{0} and {1}", count, true);
    // The object appears in two roles: the first is the context of the message, the last is an
    // ordinary argument that turns into its name, "Ship".
    Log::WarningFormat(&ship, "{0} near {1}", name, &ship);
    Log::ErrorFormat(8, &ship, "{0}", share);
    const std::array<Veldane::LogArg, 2> array{name, count};
    // The array is taken as the whole argument list and not as one argument, so "{1} {0}" gives "3
    // grass".
    Log::InfoFormat("{1} {0}", array);
    Log::ErrorFormat(9, &ship, "{0}:{1}", array);

    const std::vector<std::string> texts{"message",      "prioritised", "with context", "both",
                                         "built",        "grass built", "grass",        "grass 3",
                                         "grass 3 0.25", "1234",        "3 and True",   "grass near Ship",
                                         "0.25",         "3 grass",     "grass:3"};
    auto records = Recording(config)->Records();
    // Stops the test on a mismatch, because the loops below index the records by position.
    ASSERT_EQ(records.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(records[i].text, texts[i]) << i;
    struct Expected {
        // Position of the call in the sequence above. Inserting a call there shifts the numbers of
        // all rows after it.
        size_t index;
        uint32_t priority;
        bool context;
        Severity severity;
    };
    for (Expected e : {Expected{0, 0, false, Severity::Info}, Expected{1, 4, false, Severity::Info},
                       Expected{2, 0, true, Severity::Warning}, Expected{3, 2, true, Severity::Error},
                       Expected{5, 6, true, Severity::Warning}, Expected{10, 7, false, Severity::Info},
                       Expected{11, 0, true, Severity::Warning}, Expected{12, 8, true, Severity::Error},
                       Expected{14, 9, true, Severity::Error}}) {
        EXPECT_EQ(records[e.index].priority, e.priority) << e.index;
        // The comparison with ship is itself compared with the expected flag, so one line covers
        // rows with and without that context.
        EXPECT_EQ(records[e.index].context == &ship, e.context) << e.index;
        EXPECT_EQ(records[e.index].severity, e.severity) << e.index;
    }
}

TEST_F(LogFacadeTest, RejectedMessagesAreNeverFormatted) {
    TestConfig errorsOnly(Severity::Error, logging_test::kRecordingOutput, true);
    Add(errorsOnly);
    int conversions = 0;
    int builds = 0;
    const Counted counted{&conversions};
    Log::InfoFormat("{0}", counted);
    // Two uses of the counter, so converting early would show up even if only one argument were
    // touched.
    Log::WarningFormat(3, "{0} {1}", counted, counted);
    Log::Info([&] {
        ++builds;
        return std::string("never");
    });
    EXPECT_EQ(conversions, 0);
    EXPECT_EQ(builds, 0);
    Log::ErrorFormat("{0}", counted);
    // The accepted error converts its argument exactly once: neither the filter check nor the
    // rejected calls added to the count.
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(Recording(errorsOnly)->Texts(), std::vector<std::string>{"counted"});
}

TEST_F(LogFacadeTest, CanDisplayLogVariants) {
    TestConfig config(Severity::Warning | Severity::Error, logging_test::kRecordingOutput, true);
    config.categories = std::vector{Category("Veldane.Assets.Cache", Severity::Error)};
    // Accepts information only and does not ask for the built-in output to be replaced, so it
    // differs from the first configuration in both respects.
    TestConfig other(Severity::Info, logging_test::kRecordingOutput, false);
    Add(config);
    Add(other);
    // The other configuration would accept information, yet the answer is no: without a
    // configuration argument the question goes to the default one, which is the first replacement.
    EXPECT_FALSE(Log::CanDisplayLog(Severity::Info));
    EXPECT_TRUE(Log::CanDisplayLog(0, Severity::Warning));
    EXPECT_TRUE(Log::CanDisplayLog(&other, Severity::Info));
    EXPECT_FALSE(Log::CanDisplayLog(&other, 3, Severity::Warning));
    EXPECT_FALSE(Veldane::Assets::Cache::CanWarn());  // the caller's categories count
    TestConfig stranger;
    // A configuration that was never added has no filter in the logger, and the answer is then
    // yes.
    EXPECT_TRUE(Log::CanDisplayLog(&stranger, Severity::Info));
}

// Hands out a configuration it does not own, which therefore has to outlive every use the logger
// makes of it.
class NodeLoader : public Veldane::FilteredLogger::ILoggerOutputConfigLoader {
public:
    explicit NodeLoader(const TestConfig* config) : config(config) {}
    const Veldane::FilteredLogger::Config::ILoggerOutputConfig* Load() override { return config; }
    bool AutogenerateCategories() const override { return true; }
    const TestConfig* config;
};

TEST_F(LogFacadeTest, ALoaderRegisteredAfterStartUpIsLoadedAtOnce) {
    // Static storage lets the lambda below use both variables without capturing them, and keeps
    // the configuration alive after the test body ends.
    static TestConfig node;
    static NodeLoader* loader = nullptr;
    Log::GetLogger();  // start-up has happened
    Veldane::FilteredLogger::LoggerOutputInitializer::RegisterLoader([] {
        auto created = std::make_unique<NodeLoader>(&node);
        // The plain pointer is taken before ownership leaves with the return value; the test needs
        // it later to send the change event.
        loader = created.get();
        return created;
    });
    // Set only if the registration ran the factory straight away, and the rest of the test depends
    // on it.
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(Log::GetLogger().OutputConfigurations(),
              std::vector<const Veldane::FilteredLogger::Config::ILoggerOutputConfig*>{&node});
    EXPECT_TRUE(Log::AutogenerateCategories());
    // The loader withdraws its configuration through its change event.
    loader->LoggerOutputConfigChangedFrom(nullptr, &node);
}

TEST_F(LogFacadeTest, LogEventsForwardWithTheComponentAsContext) {
    TestConfig config;
    Add(config);
    Veldane::LogEvents events;
    events.SetName("Button");
    events.Info("clicked");
    events.Warning("late");
    events.Error("broken");
    auto records = Recording(config)->Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].severity, Severity::Info);
    EXPECT_EQ(records[1].severity, Severity::Warning);
    EXPECT_EQ(records[2].severity, Severity::Error);
    // The component passes itself as the context, so a message can be traced back to the object
    // whose event fired.
    EXPECT_EQ(records[2].context, &events);
    EXPECT_EQ(records[2].priority, 0u);
}

}  // namespace
