/*
 * Keeps one component alive across scenes and runs the handed-in analytics start from the first
 * Awake that gets past the duplicate check. SetGameAnalyticsStart has to come before that Awake,
 * since the started flag is set even when there is no function to run.
 */
#include "sdk/sdk_integration.h"

#include "engine/core/debug.h"
#include "engine/core/runtime.h"

namespace Quorvel::HyperCasual {

namespace {
std::function<void()> gameAnalyticsStart;
engine::RuntimeField<bool> gameAnalyticsStarted = false;
}  // namespace

engine::RuntimeField<engine::Ref<SDKIntegration>> SDKIntegration::instance;

void SDKIntegration::Awake() {
    if (instance) {
        engine::Destroy(&gameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(&gameObject());
    if (gameAnalyticsStarted) return;
    gameAnalyticsStarted = true;
    if (gameAnalyticsStart)
        gameAnalyticsStart();
    else
        engine::Debug::LogWarning(
            "SDKIntegration: the game-analytics SDK is not part of this build; it is not started");
}

void SDKIntegration::OnDestroy() {
    // A duplicate destroyed by Awake also comes through here and must not clear the survivor's
    // reference.
    if (instance.Get() == this) instance.Reset();
}

void SDKIntegration::SetGameAnalyticsStart(std::function<void()> start) {
    gameAnalyticsStart = std::move(start);
}

}  // namespace Quorvel::HyperCasual
