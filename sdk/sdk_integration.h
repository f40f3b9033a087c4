#pragma once
// Starts the game-analytics service's SDK once per process; the component is authored in a scene
// and keeps itself alive across scene loads. The SDK's start is handed in by the module that
// brings the game-analytics plugin (`SetGameAnalyticsStart`); without one the start is skipped
// with a warning.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/runtime_state.h"

namespace Quorvel::HyperCasual {

class SDKIntegration : public engine::Component {
public:
    void Awake() override;
    void OnDestroy() override;

    static SDKIntegration* Instance() { return instance.Get(); }
    static void SetGameAnalyticsStart(std::function<void()> start);

private:
    static engine::RuntimeField<engine::Ref<SDKIntegration>> instance;
};

}  // namespace Quorvel::HyperCasual
