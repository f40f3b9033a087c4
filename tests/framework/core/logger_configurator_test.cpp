/*
 * Checks the logger configurator node from four sides: the values a new node starts with, the
 * output type it resolves to, the renaming done by validation, and the order in which it joins its
 * category lists. Each test builds its own node after the fixture has silenced the stderr echo and
 * registered the core types, so the tests share no node. The fallback warning is read from the
 * fixture's log capture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/debug.h"
#include "framework/core/logger_configurator_config_node.h"
#include "framework/core/register_core_types.h"
#include "framework/logging/console_output.h"
#include "framework/logging/orvin_output.h"

namespace {

using namespace Veldane::FilteredLoggerConfigurator;
using Veldane::FilteredLogger::Severity;
using Veldane::FilteredLogger::Config::CategoryConfig;

class LoggerNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetEchoToStderr(false);
        Veldane::RegisterCoreTypes();
    }
    // GoogleTest runs this after a failed assertion too, so the echo, which outlives the fixture,
    // is back on for later tests.
    void TearDown() override { engine::Debug::SetEchoToStderr(true); }
    engine::LogCapture log;
};

TEST_F(LoggerNodeTest, DefaultsKeepOnlyWarningsAndErrorsInReleaseAndReplaceTheBuiltInOutput) {
    LoggerConfiguratorConfigNode node;
    EXPECT_EQ(node.releaseBuildFilterSettings.typeFilter, Severity::Warning | Severity::Error);
    EXPECT_EQ(node.devBuildFilterSettings.typeFilter, Veldane::FilteredLogger::kAllSeverityBits);
    EXPECT_EQ(node.editorFilterSettings.typeFilter, Veldane::FilteredLogger::kAllSeverityBits);
    EXPECT_EQ(node.predefinedCategories.name, "Predefined Categories");
    EXPECT_TRUE(node.predefinedCategories.disableNameChanges);
    EXPECT_TRUE(node.DisableBuiltInOutput());
    EXPECT_EQ(node.OutputProviderType(), Veldane::FilteredLogger::Output::OrvinOutput::kTypeName);
    EXPECT_TRUE(node.Categories()->empty());
}

TEST_F(LoggerNodeTest, UnknownOutputTypeFallsBackToTheConsoleOutput) {
    LoggerConfiguratorConfigNode node;
    // All three build settings get the bad name, so whichever one the node consults meets it.
    for (auto* settings :
         {&node.releaseBuildFilterSettings, &node.devBuildFilterSettings, &node.editorFilterSettings})
        settings->outputType = "Nope.NoOutput";
    EXPECT_EQ(node.OutputProviderType(), Veldane::FilteredLogger::Output::ConsoleOutput::kTypeName);
    EXPECT_TRUE(log.ContainsSubstring("Nope.NoOutput"));
}

TEST_F(LoggerNodeTest, ValidateRewritesTheFormerEngineOutputName) {
    LoggerConfiguratorConfigNode node;
    node.devBuildFilterSettings.outputType = "FilteredLogger.Output.OrvinOutput";
    // The first call changes the name and reports true; the second finds nothing left to change,
    // so repeated validation settles.
    EXPECT_TRUE(node.Validate());
    EXPECT_EQ(node.devBuildFilterSettings.outputType,
              Veldane::FilteredLogger::Output::OrvinOutput::kTypeName);
    EXPECT_FALSE(node.Validate());
}

TEST_F(LoggerNodeTest, CategoriesArePredefinedThenCustomThenEachGroup) {
    LoggerConfiguratorConfigNode node;
    node.predefinedCategories.categories = {CategoryConfig{"P"}};
    // Two entries and two groups show that the order within each list is kept too.
    node.customCategories = {CategoryConfig{"C1"}, CategoryConfig{"C2"}};
    node.groupedCategories.resize(2);
    node.groupedCategories[0].categories = {CategoryConfig{"G1"}};
    node.groupedCategories[1].categories = {CategoryConfig{"G2"}};
    std::vector<std::string> names;
    for (const auto& c : *node.Categories()) names.push_back(c.category);
    EXPECT_EQ(names, (std::vector<std::string>{"P", "C1", "C2", "G1", "G2"}));
}

}  // namespace
