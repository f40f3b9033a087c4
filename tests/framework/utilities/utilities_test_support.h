#pragma once
// Shared by the utilities tests: the console captured and quiet, and the error raiser in the mode a
// test asks for (log only by default, as before the framework starts).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/debug.h"
#include "framework/utilities/exceptions.h"
#include "framework/utilities/property_tree.h"

namespace Veldane::testing {

class UtilitiesTest : public ::testing::Test {
protected:
    UtilitiesTest() {
        engine::Debug::SetEchoToStderr(false);
        Exceptions::Deinitialize();
    }
    ~UtilitiesTest() override {
        Exceptions::Deinitialize();
        engine::Debug::SetEchoToStderr(true);
    }

    // Errors raised through Exceptions::Throw are thrown from here on.
    void ThrowErrors() {
        auto diagnostics = std::make_shared<PropertyTree>();
        diagnostics->AddProperty("throwExceptions", "true");
        Exceptions::Initialize(diagnostics);
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& m : log.Messages()) out.push_back(m.text);
        return out;
    }
    int Warnings() const { return log.Count(engine::LogType::Warning); }
    int Errors() const { return log.Count(engine::LogType::Error); }

    engine::LogCapture log;
};

}  // namespace Veldane::testing
