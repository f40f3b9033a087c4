#pragma once
// A hand-driven stand-in for the native advertisements plugin: it records which listener each
// query was made for and answers only when the test says, on the thread the test chooses, so
// tests can hold an answer back, deliver it late, or deliver it from another thread.
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/java/java_bridge.h"

namespace Veldane::testing {

class ScriptedAdvertisementsPlugin {
public:
    static constexpr const char* kClass = "com.veldane.advertisements.NativeAdvertisements";

    ScriptedAdvertisementsPlugin() {
        namespace java = platform::java;
        auto state = this->state;
        java::JavaObject singleton(kClass,
                                   {{"setOrvinProxyListener",
                                     [state](java::JavaArgs& args) -> java::JavaValue {
                                         std::lock_guard lock(state->mutex);
                                         state->listener = args.at(0).AsProxy();
                                         ++state->registrations;
                                         return {};
                                     }},
                                    {"determineAdvertisingInfo", [state](java::JavaArgs&) -> java::JavaValue {
                                         std::lock_guard lock(state->mutex);
                                         state->queries.push_back(state->listener);
                                         return {};
                                     }}});
        java::JavaBridge::RegisterClass(
            {kClass,
             {},
             {{"getInstance", [singleton](java::JavaArgs&) -> java::JavaValue { return singleton; }}},
             {}});
    }
    ~ScriptedAdvertisementsPlugin() { platform::java::JavaBridge::UnregisterClass(kClass); }

    size_t Queries() const {
        std::lock_guard lock(state->mutex);
        return state->queries.size();
    }
    int Registrations() const {
        std::lock_guard lock(state->mutex);
        return state->registrations;
    }
    // Answers query `index` (0 = the first) on the calling thread.
    void Answer(size_t index, const std::string& adId, const std::string& error, bool limitTracking) {
        std::shared_ptr<platform::java::JavaProxy> listener;
        {
            std::lock_guard lock(state->mutex);
            listener = state->queries.at(index);
        }
        listener->Invoke("onAdvertisingIdentifierStatusReceived", {adId, error, limitTracking});
    }
    // The same from a thread of its own, as the plugin does; returns once it has answered.
    void AnswerFromPluginThread(size_t index, const std::string& adId, const std::string& error,
                                bool limitTracking) {
        std::thread([&] { Answer(index, adId, error, limitTracking); }).join();
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::shared_ptr<platform::java::JavaProxy> listener;
        std::vector<std::shared_ptr<platform::java::JavaProxy>> queries;
        int registrations = 0;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};

}  // namespace Veldane::testing
