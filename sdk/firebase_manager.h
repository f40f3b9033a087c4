#pragma once
// The object "FirebaseManager" under the facade, which the analytics plugin answers: the app
// instance id and the installation token arrive here as engine messages.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/runtime_state.h"

namespace Quorvel::HyperCasual {

class FirebaseManager : public engine::Component {
public:
    static constexpr const char* kObjectName = "FirebaseManager";

    FirebaseManager();

    static engine::RuntimeField<std::string> AppInstanceId;
    static engine::RuntimeField<std::string> FirebaseInstallationAuthToken;
    static engine::RuntimeField<engine::Event<const std::string&>> FirebaseAuthTokenReceived;

    // Asks the plugin for the installation token.
    static void RequestFirebaseAuthToken();

private:
    void AppInstanceIdReceived(const std::string& id);
    void FirebaseInstallationAuthTokenReceived(const std::string& token);
};

}  // namespace Quorvel::HyperCasual
