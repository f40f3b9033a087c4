/*
 * Gives logging tests an output that keeps what it receives in memory and a configuration whose
 * answers are plain fields. A test registers the output's factory, uses a configuration that names
 * the same output type, and reads the records back once something has been logged. The defaults
 * join the two halves: a default-built configuration selects the recording output, lets every
 * severity bit through and turns the built-in output off. Records are guarded by a mutex, so
 * logging and reading may happen on different threads.
 */
#pragma once
// Configurations and outputs that logging tests compose.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/logging/logger_output.h"
#include "framework/logging/logger_output_config.h"
#include "framework/logging/logger_output_registry.h"
#include "framework/logging/orvin_output.h"

namespace logging_test {

using Veldane::FilteredLogger::Severity;
using Veldane::FilteredLogger::Config::CategoryConfig;

inline constexpr const char* kRecordingOutput = "Tests.RecordingOutput";

struct Record {
    std::string text;
    uint32_t priority;
    Severity severity;
    // Not owned. Compare the pointer, but follow it only while the test keeps the object alive.
    const engine::Object* context;
};

class RecordingOutput : public Veldane::FilteredLogger::Output::ILoggerOutput {
public:
    void Log(std::string_view message, uint32_t priority, Severity severity) override {
        std::lock_guard lock(mutex);
        // The null context makes this record look the same as one from the other overload called
        // with a null context.
        records.push_back({std::string(message), priority, severity, nullptr});
    }
    void Log(std::string_view message, uint32_t priority, Severity severity,
             const engine::Object* context) override {
        std::lock_guard lock(mutex);
        records.push_back({std::string(message), priority, severity, context});
    }
    // Returns a copy made under the lock, so the caller can walk it while other threads go on
    // logging.
    std::vector<Record> Records() const {
        std::lock_guard lock(mutex);
        return records;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        // Records() takes the lock itself and the mutex is not recursive, so this method must not
        // hold it here.
        for (const Record& r : Records()) texts.push_back(r.text);
        return texts;
    }

private:
    mutable std::mutex mutex;
    std::vector<Record> records;
};

// The factory builds a new output on each call, and records are not shared between instances.
inline void RegisterRecordingOutput() {
    Veldane::FilteredLogger::LoggerOutputRegistry::Register(
        kRecordingOutput, [] { return std::make_shared<RecordingOutput>(); });
}

class TestConfig : public Veldane::FilteredLogger::Config::ILoggerOutputConfig {
public:
    TestConfig() = default;
    TestConfig(Severity filter, std::string output, bool disableBuiltIn)
        : typeFilter(filter), outputType(std::move(output)), disableBuiltIn(disableBuiltIn) {}

    // Null means that no categories were set; a set but empty list gives a pointer to an empty
    // vector. The pointer leads into this object and is valid only while the configuration lives
    // and the list is not replaced.
    const std::vector<CategoryConfig>* Categories() const override {
        return categories ? &*categories : nullptr;
    }
    Severity TypeFilter() const override { return typeFilter; }
    std::string OutputProviderType() const override { return outputType; }
    bool DisableBuiltInOutput() const override { return disableBuiltIn; }

    std::optional<std::vector<CategoryConfig>> categories;
    Severity typeFilter = Veldane::FilteredLogger::kAllSeverityBits;
    std::string outputType = kRecordingOutput;
    bool disableBuiltIn = true;
};

inline CategoryConfig Category(std::string name, Severity filter = Veldane::FilteredLogger::kAllSeverityBits,
                               uint32_t minimumPriority = 0) {
    CategoryConfig category;
    category.category = std::move(name);
    category.logTypeFilter = filter;
    category.minimumPriority = minimumPriority;
    return category;
}

}  // namespace logging_test
