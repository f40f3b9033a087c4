/*
 * Keeps the state of a simulated social SDK behind one mutex and records the calls that start or
 * change it. Init schedules a timed answer that sets the started flag and then runs the caller's
 * callback; the other setters store their value at once, for the query methods to return. The
 * settings given by Install or Configure decide how the next Init ends.
 */
#include "platform/social/social_sdk.h"

#include <mutex>

#include "engine/core/runtime_state.h"
#include "platform/simulation/plugin_settings.h"
#include "platform/simulation/scheduled_answer.h"

namespace platform::social {

namespace {

using simulation::AnswerMode;

struct State {
    std::mutex mutex;
    SocialSettings settings;
    bool initialized = false;
    // True from an accepted Init until its answer fires; a second Init in between is turned away.
    bool starting = false;
    std::optional<bool> tracking;
    std::optional<std::vector<std::string>> dataProcessing;
    simulation::CallLog calls;
};

State& S() {
    return engine::RuntimeState<State>();
}

}  // namespace

SocialSettings SocialSettings::FromJson(const nlohmann::json& section) {
    SocialSettings s;
    simulation::SettingsReader reader(section, "social");
    reader.Read("initialize", s.initialize);
    reader.ReadSeconds("latencySeconds", s.latencySeconds);
    return s;
}

bool SocialSdk::IsInitialized() {
    std::lock_guard lock(S().mutex);
    return S().initialized;
}

void SocialSdk::Init(const InitOptions& options, std::function<void()> onInitComplete) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Recorded before the check below, so ignored starts show in the log too, although their
    // callbacks never run.
    s.calls.Record("init", {options.appId, options.javascriptSdkLocale});
    if (s.initialized || s.starting || s.settings.initialize == AnswerMode::Silent) return;
    s.starting = true;
    const bool success = s.settings.initialize == AnswerMode::Succeed;
    simulation::ScheduleAnswer(s.settings.latencySeconds, [success, done = std::move(onInitComplete)] {
        {
            // The mutex is released before done runs, so the callback may call IsInitialized or
            // Init. After a failure both flags are false and a new start is accepted.
            std::lock_guard l(S().mutex);
            S().starting = false;
            S().initialized = success;
        }
        if (done) done();
    });
}

void SocialSdk::SetDataProcessingOptions(const std::vector<std::string>& options) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    java::JavaArgs args;
    for (const auto& o : options) args.emplace_back(o);
    s.calls.Record("setDataProcessingOptions", std::move(args));
    // An empty list is stored as a value, distinct from options never set.
    s.dataProcessing = options;
}

void SocialSdk::SetAdvertiserTrackingEnabled(bool enabled) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.Record("setAdvertiserTrackingEnabled", {enabled});
    s.tracking = enabled;
}

void SocialSdk::Install(const SocialSettings& settings) {
    std::lock_guard lock(S().mutex);
    S().settings = settings;
}

void SocialSdk::Configure(const std::function<void(SocialSettings&)>& change) {
    std::lock_guard lock(S().mutex);
    change(S().settings);
}

simulation::CallLog& SocialSdk::Calls() {
    return S().calls;
}

std::optional<bool> SocialSdk::AdvertiserTrackingEnabled() {
    std::lock_guard lock(S().mutex);
    return S().tracking;
}

std::optional<std::vector<std::string>> SocialSdk::DataProcessingOptions() {
    std::lock_guard lock(S().mutex);
    return S().dataProcessing;
}

}  // namespace platform::social
