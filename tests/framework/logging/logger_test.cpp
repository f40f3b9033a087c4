/*
 * Tests the logger itself on private instances: which configurations it holds, which of them is
 * the default, and which messages each one lets through. A message passes the configuration's
 * severity filter and then the most specific category that matches, and only after that is its
 * text built and written. Adding a replacing configuration takes the built-in engine console out
 * of the list, and removing the last such configuration puts it back. Loaders feed configurations
 * in at start and swap them through a change event. The closing tests run the logger from several
 * threads and check the plain standard-output writer.
 */
#include "framework/logging/logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <source_location>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/object.h"
#include "framework/logging/console_output.h"
#include "framework/logging/logger_output_config_loader.h"
#include "logging_test_support.h"

namespace {

using namespace logging_test;
using Veldane::LogArg;
using Veldane::FilteredLogger::ILoggerOutputConfigLoader;
using Veldane::FilteredLogger::Logger;
using Veldane::FilteredLogger::MessageArgs;
using Veldane::FilteredLogger::MessageCategories;
using Veldane::FilteredLogger::Config::ILoggerOutputConfig;
using Veldane::FilteredLogger::Output::OrvinOutput;

const std::string kAlreadyLoaded = "You are trying to load already loaded config.";

class Named : public engine::Object {
public:
    explicit Named(std::string name) : engine::Object(std::move(name)) {}
};

class LoggerTest : public ::testing::Test {
protected:
    // A configuration is ignored when its output type is unknown, so the recording type must be
    // registered before any test adds one.
    void SetUp() override { RegisterRecordingOutput(); }

    // Gives null unless the configuration is held and writes to a recording output. Callers
    // dereference the result, so they may pass only such configurations.
    std::shared_ptr<RecordingOutput> Recording(const ILoggerOutputConfig& config) {
        return std::dynamic_pointer_cast<RecordingOutput>(logger.OutputOf(&config));
    }
    void Write(Severity severity, std::string_view text, std::vector<std::string> categories,
               uint32_t priority = 0) {
        // The list was passed by value and lives until this call returns, which is long enough for
        // the lookup of categories.
        logger.Log(severity, priority, nullptr, text, MessageCategories::Given(categories));
    }

    // Each test gets a new logger, so configurations need no removal at the end as they do with
    // the process-wide one.
    Logger logger;
    engine::LogCapture console;
};

TEST_F(LoggerTest, StartsWithTheEngineConsole) {
    ASSERT_EQ(logger.OutputConfigurations().size(), 1u);
    EXPECT_EQ(logger.DefaultOutputConfiguration(), logger.BuiltInOutputConfiguration());
    // A successful cast proves the type of the built-in output, which the configuration list alone
    // does not show.
    EXPECT_NE(std::dynamic_pointer_cast<OrvinOutput>(logger.OutputOf(logger.BuiltInOutputConfiguration())),
              nullptr);

    const Named mower("Mower");
    logger.Log(Severity::Info, 0, nullptr, "info", {});
    logger.Log(Severity::Warning, 0, &mower, "warning", {});
    logger.Log(Severity::Error, 0, nullptr, "error", {});
    // A combination of severities is good for filters but is no severity for a message, so nothing
    // is written and the count stays at three.
    logger.Log(Severity::All, 0, nullptr, "combined", {});
    ASSERT_EQ(console.Messages().size(), 3u);
    EXPECT_EQ(console.Messages()[0].type, engine::LogType::Log);
    EXPECT_EQ(console.Messages()[1].type, engine::LogType::Warning);
    EXPECT_EQ(console.Messages()[1].contextName, "Mower");
    EXPECT_EQ(console.Messages()[2].type, engine::LogType::Error);
}

TEST_F(LoggerTest, ReleaseFilterKeepsWarningsAndErrorsOnly) {
    // The build's node: warnings and errors to the engine console, replacing the built-in output.
    TestConfig release(Severity::Warning | Severity::Error, std::string(OrvinOutput::kTypeName), true);
    logger.AddConfig(&release);
    // The built-in configuration has left the list. Had it stayed, warnings and errors would each
    // reach the engine console twice.
    EXPECT_EQ(logger.OutputConfigurations(), std::vector<const ILoggerOutputConfig*>{&release});
    EXPECT_EQ(logger.DefaultOutputConfiguration(), &release);

    logger.Log(Severity::Info, 0, nullptr, "info", {});
    logger.Log(Severity::Warning, 0, nullptr, "warning", {});
    logger.Log(Severity::Error, 0, nullptr, "error", {});
    EXPECT_EQ(console.Count(engine::LogType::Log), 0);
    EXPECT_EQ(console.Count(engine::LogType::Warning), 1);
    EXPECT_EQ(console.Count(engine::LogType::Error), 1);
}

TEST_F(LoggerTest, ConfigurationsOfOneOutputTypeShareTheOutput) {
    TestConfig first, second;
    // In this test the name console stands for a configuration and hides the fixture's capture.
    // The final false keeps the built-in output in the list, so the two can be compared.
    TestConfig console(Veldane::FilteredLogger::kAllSeverityBits, std::string(OrvinOutput::kTypeName), false);
    logger.AddConfig(&console);
    EXPECT_EQ(logger.OutputOf(&console), logger.OutputOf(logger.BuiltInOutputConfiguration()));
    logger.AddConfig(&first);
    logger.AddConfig(&second);
    EXPECT_EQ(logger.OutputOf(&first), logger.OutputOf(&second));
    EXPECT_NE(logger.OutputOf(&first), logger.OutputOf(&console));

    // Each configuration writes through the shared output, in list order.
    Write(Severity::Info, "twice", {});
    // One message, two configurations, one shared output: the text is recorded once for each
    // configuration. The third configuration has a different output and adds nothing here.
    EXPECT_EQ(Recording(first)->Texts(), (std::vector<std::string>{"twice", "twice"}));
}

TEST_F(LoggerTest, AddingTwiceWarnsAndChangesNothing) {
    TestConfig config;
    // With the built-in output still active, the warning can be seen both in the engine console
    // and in this configuration's records.
    config.disableBuiltIn = false;
    logger.AddConfig(&config);
    logger.AddConfig(&config);
    EXPECT_EQ(logger.OutputConfigurations().size(), 2u);
    EXPECT_TRUE(console.Contains(kAlreadyLoaded));
    // The warning went through the logger itself, so the configuration saw it too.
    EXPECT_EQ(Recording(config)->Texts(), std::vector<std::string>{kAlreadyLoaded});
}

TEST_F(LoggerTest, RemovingTheOnlyReplacementRestoresTheEngineConsole) {
    TestConfig replacement, extra;
    // This one only adds to the outputs. It serves to show that the built-in output returns even
    // though another configuration is still present.
    extra.disableBuiltIn = false;
    logger.AddConfig(&replacement);
    logger.AddConfig(&extra);
    EXPECT_EQ(logger.OutputConfigurations(), (std::vector<const ILoggerOutputConfig*>{&replacement, &extra}));

    logger.Log(Severity::Warning, 0, nullptr, "hidden", {});
    // Nothing reaches the console while the replacement is active, as extra writes to the
    // recording output.
    EXPECT_EQ(console.Count(engine::LogType::Warning), 0);

    logger.RemoveConfig(&replacement);
    // The built-in configuration is appended at the end and does not get its former first place
    // back.
    EXPECT_EQ(logger.OutputConfigurations(),
              (std::vector<const ILoggerOutputConfig*>{&extra, logger.BuiltInOutputConfiguration()}));
    // The default is not simply the first in the list: extra stands in front, but it is no
    // replacement and so does not become the default.
    EXPECT_EQ(logger.DefaultOutputConfiguration(), logger.BuiltInOutputConfiguration());
    logger.Log(Severity::Warning, 0, nullptr, "shown", {});
    EXPECT_TRUE(console.Contains("shown"));

    // Removing what is not there does nothing.
    logger.RemoveConfig(&replacement);
    logger.RemoveConfig(nullptr);
    // Removing an absent configuration must not append the built-in one a second time.
    EXPECT_EQ(logger.OutputConfigurations().size(), 2u);
}

TEST_F(LoggerTest, TheFirstReplacementIsTheDefaultAndTheBuiltInReturnsOnlyWhenNoneIsLeft) {
    TestConfig a, b;
    logger.AddConfig(&a);
    logger.AddConfig(&b);
    EXPECT_EQ(logger.DefaultOutputConfiguration(), &a);
    logger.RemoveConfig(&a);
    // The second replacement moves up. It still replaces the built-in output, which therefore
    // stays out until b is removed too.
    EXPECT_EQ(logger.DefaultOutputConfiguration(), &b);
    EXPECT_EQ(logger.OutputConfigurations(), std::vector<const ILoggerOutputConfig*>{&b});
    logger.RemoveConfig(&b);
    EXPECT_EQ(logger.OutputConfigurations(),
              std::vector<const ILoggerOutputConfig*>{logger.BuiltInOutputConfiguration()});
}

TEST_F(LoggerTest, AnUnknownOutputTypeIsReportedAndIgnored) {
    // It asks to replace the built-in output, but its own output cannot be created. Honouring the
    // request would leave the logger with no output at all.
    TestConfig config(Severity::Error, "Veldane.FilteredLogger.Output.NoSuchOutput", true);
    logger.AddConfig(&config);
    EXPECT_EQ(logger.OutputConfigurations(),
              std::vector<const ILoggerOutputConfig*>{logger.BuiltInOutputConfiguration()});
    EXPECT_TRUE(
        console.Contains("Logger output type 'Veldane.FilteredLogger.Output.NoSuchOutput' of output config "
                         "'TestConfig' cannot be "
                         "created; the config is ignored."));
}

TEST_F(LoggerTest, CategoriesAreSortedMostSpecificFirstAndDuplicatesDropped) {
    TestConfig config;
    // Two names occur twice and the input is not sorted. The second Cache entry has a different
    // filter, so the test can tell which of the two was kept.
    config.categories =
        std::vector{Category("Veldane"),        Category("Veldane.Assets.Cache", Severity::Error),
                    Category("Veldane.Assets"), Category("Veldane.Assets.Cache", Severity::Info),
                    Category("Veldane"),        Category("Veldane.Config")};
    logger.AddConfig(&config);

    std::vector<std::string> order;
    std::vector<Severity> filters;
    for (const auto& category : logger.SortedCategoriesOf(&config)) {
        order.push_back(category.category);
        filters.push_back(category.logTypeFilter);
    }
    // Names with three parts come first, then those with two, then the single one. With this order
    // a search can stop at the first match and has found the most specific category.
    EXPECT_EQ(order, (std::vector<std::string>{"Veldane.Assets.Cache", "Veldane.Assets", "Veldane.Config",
                                               "Veldane"}));
    EXPECT_EQ(filters[0], Severity::Error);  // the first of the duplicates stays
    // The warning is written through the configuration's own output and names each duplicate once.
    EXPECT_EQ(
        Recording(config)->Texts(),
        std::vector<std::string>{
            "Output config 'TestConfig' contains duplicate categories:\nVeldane.Assets.Cache\nVeldane\n"
            "First found category will be used and duplicates will be removed. Remove duplicates from config "
            "to get rid of this warning."});
}

TEST_F(LoggerTest, Filtering) {
    TestConfig config(Severity::Warning | Severity::Error, kRecordingOutput, true);
    // Three situations in one configuration: a namespace limited to errors, a class within it that
    // is more generous, and a namespace with a minimum priority.
    config.categories = std::vector{Category("Veldane.Assets", Severity::Error),
                                    Category("Veldane.Assets.Cache", Severity::Warning | Severity::Error),
                                    Category("Veldane.Ads", Veldane::FilteredLogger::kAllSeverityBits, 5)};
    logger.AddConfig(&config);
    // The lists have the form the name parser produces, general to specific, ending with the
    // method.
    const std::vector<std::string> cache{"Veldane", "Veldane.Assets", "Veldane.Assets.Cache",
                                         "Veldane.Assets.Cache.Load"};
    const std::vector<std::string> loader{"Veldane", "Veldane.Assets", "Veldane.Assets.Loader",
                                          "Veldane.Assets.Loader.Load"};
    const std::vector<std::string> config_{"Veldane", "Veldane.Config", "Veldane.Config.Reader"};
    const std::vector<std::string> ads{"Veldane", "Veldane.Ads", "Veldane.Ads.Banner"};
    struct Case {
        const char* what;
        Severity severity;
        const std::vector<std::string>* categories;
        uint32_t priority;
        bool shown;
    };
    const std::vector<std::string> none;
    // The filter of the configuration is asked first: information fails there whatever the
    // categories say. A matching category can only narrow that: for Ads all severities are
    // allowed, yet an error with priority 4 fails against the minimum of 5, and one with priority
    // 5 passes.
    const Case cases[] = {
        {"the type filter comes first", Severity::Info, &config_, 0, false},
        {"no matching category", Severity::Warning, &config_, 0, true},
        {"namespace category silences warnings", Severity::Warning, &loader, 0, false},
        {"namespace category lets errors through", Severity::Error, &loader, 0, true},
        {"the more specific category wins", Severity::Warning, &cache, 0, true},
        {"minimum priority rejects lower priorities", Severity::Warning, &ads, 0, false},
        {"minimum priority rejects errors too", Severity::Error, &ads, 4, false},
        {"minimum priority accepts its own priority", Severity::Error, &ads, 5, true},
        {"a message without categories passes", Severity::Warning, &none, 0, true},
    };
    for (const Case& c : cases) {
        // Each row is checked twice, first by asking and then by really logging, because the
        // answer to the question must agree with what the output receives.
        EXPECT_EQ(
            logger.CanDisplayLog(&config, c.priority, c.severity, MessageCategories::Given(*c.categories)),
            c.shown)
            << c.what;
        // Records pile up over the rows, so the count before the write is needed to see what this
        // row added.
        size_t before = Recording(config)->Records().size();
        Write(c.severity, c.what, *c.categories, c.priority);
        EXPECT_EQ(Recording(config)->Records().size() - before, c.shown ? 1u : 0u) << c.what;
    }
    // A configuration the logger does not hold accepts everything.
    TestConfig stranger;
    EXPECT_TRUE(logger.CanDisplayLog(&stranger, 0, Severity::Info, {}));
    // A null configuration is treated like an unknown one and accepts the message.
    EXPECT_TRUE(logger.CanDisplayLog(nullptr, 0, Severity::Info, {}));
}

TEST_F(LoggerTest, CategoriesComeFromTheCallerOnlyWhenAutogenerationIsOn) {
    TestConfig config;
    // TEST_F generates a class with this name, and the unnamed namespace adds nothing, so it is
    // the category of code in the test body. Renaming the test means changing this string too.
    // Severity::None lets nothing through.
    config.categories = std::vector{
        Category("LoggerTest_CategoriesComeFromTheCallerOnlyWhenAutogenerationIsOn_Test", Severity::None)};
    logger.AddConfig(&config);
    auto fromHere = MessageCategories::FromCaller(std::source_location::current().function_name());
    EXPECT_FALSE(logger.CanDisplayLog(&config, 0, Severity::Error, fromHere));
    logger.SetAutogenerateCategories(false);
    // With the switch off, the caller's name is no longer turned into categories, so the blocking
    // category does not match and the configuration's own filter decides.
    EXPECT_TRUE(logger.CanDisplayLog(&config, 0, Severity::Error, fromHere));
}

TEST_F(LoggerTest, MessageTextIsBuiltOnlyForAcceptingOutputs) {
    TestConfig errorsOnly(Severity::Error, kRecordingOutput, true);
    // It has its own output type, as sharing one output would mix the records of the two
    // configurations.
    TestConfig everything(Veldane::FilteredLogger::kAllSeverityBits, "Tests.SecondRecordingOutput", false);
    Veldane::FilteredLogger::LoggerOutputRegistry::Register(
        "Tests.SecondRecordingOutput", [] { return std::make_shared<RecordingOutput>(); });
    logger.AddConfig(&errorsOnly);

    int builds = 0;
    auto builder = [&] {
        ++builds;
        return std::string("built");
    };
    using Builder = decltype(builder);
    // The logger takes a callable as a function and an untyped pointer. This lambda captures
    // nothing and restores the type, so the pointer passed along must really point to a Builder.
    auto build = [](void* b) { return (*static_cast<Builder*>(b))(); };
    logger.LogBuilt(Severity::Info, 0, nullptr, build, &builder, {});
    // Only the errors-only configuration is present, so the message is refused before the callable
    // is run.
    EXPECT_EQ(builds, 0);

    logger.AddConfig(&everything);
    logger.LogBuilt(Severity::Info, 0, nullptr, build, &builder, {});
    // Of the two configurations only the second accepts information, so the callable runs once.
    EXPECT_EQ(builds, 1);
    logger.LogBuilt(Severity::Error, 0, nullptr, build, &builder, {});
    // Both configurations accept the error, which adds two runs to the one before. A callable with
    // side effects would repeat them for each output.
    EXPECT_EQ(builds, 3);  // once per accepting output

    const int value = 7;
    logger.LogFormat(Severity::Error, 0, nullptr, MessageArgs("value {0}", LogArg(value)), {});
    EXPECT_EQ(Recording(errorsOnly)->Texts(), (std::vector<std::string>{"built", "value 7"}));
    // This output has one more entry than the other, from the information message that the
    // errors-only configuration refused.
    EXPECT_EQ(Recording(everything)->Texts(), (std::vector<std::string>{"built", "built", "value 7"}));
}

TEST_F(LoggerTest, ContextAndPriorityReachTheOutput) {
    TestConfig config;
    logger.AddConfig(&config);
    const Named ship("Ship");
    logger.Log(Severity::Warning, 9, &ship, "with context", {});
    logger.Log(Severity::Warning, 0, nullptr, "without", {});
    auto records = Recording(config)->Records();
    // Ends the test if a record is missing, since the next lines index into the list.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].context, &ship);
    EXPECT_EQ(records[0].priority, 9u);
    EXPECT_EQ(records[1].context, nullptr);
}

// Counts its loads and owns neither the configuration nor the counter. The fields are public so
// that a test can change the flag after the logger has taken over the loader.
class FakeLoader : public ILoggerOutputConfigLoader {
public:
    FakeLoader(const ILoggerOutputConfig* config, bool autogenerate, int* loads)
        : config(config), autogenerate(autogenerate), loads(loads) {}
    const ILoggerOutputConfig* Load() override {
        // The counter belongs to the test and can be read without going through the loader.
        ++*loads;
        return config;
    }
    bool AutogenerateCategories() const override { return autogenerate; }

    const ILoggerOutputConfig* config;
    bool autogenerate;
    int* loads;
};

TEST_F(LoggerTest, LoadersAddTheirConfigurationsUntilOneLoadsNothing) {
    TestConfig first, third;
    int loads[3] = {0, 0, 0};
    std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> loaders;
    loaders.push_back(std::make_unique<FakeLoader>(&first, false, &loads[0]));
    loaders.push_back(std::make_unique<FakeLoader>(nullptr, false, &loads[1]));
    loaders.push_back(std::make_unique<FakeLoader>(&third, true, &loads[2]));
    // The vector is moved into the logger below, so the address of the first loader has to be
    // taken now.
    auto* firstLoader = loaders[0].get();
    logger.LoadOutputsConfigs(std::move(loaders));

    EXPECT_EQ(logger.OutputConfigurations(), std::vector<const ILoggerOutputConfig*>{&first});
    // The first loader gives a configuration, the second gives null and ends the run. The third is
    // never asked, so its configuration is missing from the list.
    EXPECT_EQ(loads[0] + loads[1] + loads[2], 2);
    EXPECT_EQ(loads[2], 0);
    // The only true flag belongs to the third loader, so a loader counts here even though Load was
    // not called on it.
    EXPECT_TRUE(logger.AutogenerateCategories());  // the OR of every loader's flag

    // A loader's change replaces its configuration: the old one goes first (bringing the built-in
    // output back), then the new one is added.
    TestConfig updated;
    // With this value the built-in output stays after the swap; a replacement would push it out
    // again and hide the order of the two steps.
    updated.disableBuiltIn = false;
    // The new configuration is the first argument and the old one the second. Removing first
    // leaves no replacement, so the built-in configuration comes back, and updated is then
    // appended behind it.
    firstLoader->LoggerOutputConfigChangedFrom(&updated, &first);
    EXPECT_EQ(logger.OutputConfigurations(),
              (std::vector<const ILoggerOutputConfig*>{logger.BuiltInOutputConfiguration(), &updated}));
}

TEST_F(LoggerTest, AutogenerationFollowsTheLoaders) {
    logger.LoadOutputsConfigs({});
    // With an empty list there is no flag to combine, and the switch is then on, not off.
    EXPECT_TRUE(logger.AutogenerateCategories());  // no loaders

    TestConfig config;
    int loads = 0;
    auto loader = std::make_unique<FakeLoader>(&config, false, &loads);
    // Kept because the logger becomes the owner, while the test still has to change the flag and
    // send the event.
    auto* raw = loader.get();
    std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> one;
    one.push_back(std::move(loader));
    logger.LoadOutputsConfigs(std::move(one));
    EXPECT_FALSE(logger.AutogenerateCategories());

    raw->autogenerate = true;
    // Old and new are the same configuration, so the list ends up as before. The event is still
    // useful, as the logger then takes over the loader's changed flag.
    raw->LoggerOutputConfigChangedFrom(&config, &config);
    EXPECT_TRUE(logger.AutogenerateCategories());
    EXPECT_EQ(logger.OutputConfigurations(), std::vector<const ILoggerOutputConfig*>{&config});
}

// Both overloads count, so it does not matter which one the logger picks. The counter is atomic
// because the workers write at the same time.
class CountingOutput : public Veldane::FilteredLogger::Output::ILoggerOutput {
public:
    void Log(std::string_view, uint32_t, Severity) override { ++count; }
    void Log(std::string_view, uint32_t, Severity, const engine::Object*) override { ++count; }
    std::atomic<long> count{0};
};

TEST_F(LoggerTest, MessagesFromWorkerThreadsWhileConfigurationChanges) {
    Veldane::FilteredLogger::LoggerOutputRegistry::Register(
        "Tests.CountingOutput", [] { return std::make_shared<CountingOutput>(); });
    // It replaces the built-in output and stays for the whole test, so each message has one
    // configuration that accepts it, however the other one comes and goes.
    TestConfig counting(Veldane::FilteredLogger::kAllSeverityBits, "Tests.CountingOutput", true);
    logger.AddConfig(&counting);
    TestConfig swapping(Veldane::FilteredLogger::kAllSeverityBits, "Tests.CountingOutput", false);
    // Worker warnings fail this category, so the sorted categories are read by the workers while
    // the configuration is being added and removed.
    swapping.categories = std::vector{Category("Veldane.Worker", Severity::Error)};
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            // Each thread has its own list, which stays alive through all of its calls.
            const std::vector<std::string> categories{"Veldane", "Veldane.Worker"};
            // The check comes after the call, so a worker that starts only after stop was set
            // still logs once. The count is therefore certain to be above zero.
            do {
                logger.Log(Severity::Warning, 0, nullptr, "work", MessageCategories::Given(categories));
            } while (!stop.load());
        });
    }
    for (int i = 0; i < 200; ++i) {
        logger.AddConfig(&swapping);
        logger.RemoveConfig(&swapping);
    }
    stop = true;
    // The workers use the logger and local variables by reference, so they must end before the
    // results are read and before those variables go away.
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(logger.OutputConfigurations(), std::vector<const ILoggerOutputConfig*>{&counting});
    EXPECT_GT(std::dynamic_pointer_cast<CountingOutput>(logger.OutputOf(&counting))->count.load(), 0);
    // Nothing was written to the engine console, neither a worker message through the built-in
    // output nor a warning about a configuration loaded twice.
    EXPECT_TRUE(console.Messages().empty());
}

TEST(ConsoleOutputTest, WritesOneLinePerMessageToStandardOutput) {
    Veldane::FilteredLogger::Output::ConsoleOutput output;
    ::testing::internal::CaptureStdout();
    output.Log("first", 0, Severity::Info);
    output.Log("second", 0, Severity::Error, nullptr);
    // A message without a severity writes nothing, not even an empty line.
    output.Log("none", 0, Severity::None);
    // Severity and context leave no mark in the text: an error looks the same as information, and
    // a null context is accepted.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "first\nsecond\n");
}

}  // namespace
