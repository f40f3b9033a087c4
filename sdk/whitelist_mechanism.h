#pragma once
// Whether apps are installed on the device, through the activity's package manager; on the
// facade's child "WhitelistMechanism".
#include <array>
#include <string>

#include "engine/core/component.h"
#include "engine/core/runtime_state.h"

namespace Quorvel::HyperCasual {

class WhitelistMechanism : public engine::Component {
public:
    static constexpr const char* kObjectName = "WhitelistMechanism";
    // The social network's messenger, light messenger, light app and main app, tested in this order.
    static const std::array<std::string, 4> kSocialNetworkPackages;

    static WhitelistMechanism* Instance() { return instance.Get(); }
    static void SetInstance(WhitelistMechanism* mechanism) { instance = mechanism; }

    void Initialize() { instance = this; }
    void OnDestroy() override;

    bool IsFbInstalled() const;
    // Any error on the way counts as not installed.
    bool HasApp(const std::string& packageName) const;

private:
    static engine::RuntimeField<engine::Ref<WhitelistMechanism>> instance;
};

}  // namespace Quorvel::HyperCasual
