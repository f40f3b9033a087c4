/*
 * Receives the plugin's answers as named messages and keeps the latest values in static fields,
 * where code without access to the component can read them.
 */
#include "sdk/firebase_manager.h"

#include "sdk/firebase_binding.h"

namespace Quorvel::HyperCasual {

engine::RuntimeField<std::string> FirebaseManager::AppInstanceId;
engine::RuntimeField<std::string> FirebaseManager::FirebaseInstallationAuthToken;
engine::RuntimeField<engine::Event<const std::string&>> FirebaseManager::FirebaseAuthTokenReceived;

FirebaseManager::FirebaseManager() {
    // The handler names are the contract with the sender and must match its message names exactly.
    AddMessageHandler("AppInstanceIdReceived", [this](const std::string& id) { AppInstanceIdReceived(id); });
    AddMessageHandler("FirebaseInstallationAuthTokenReceived",
                      [this](const std::string& token) { FirebaseInstallationAuthTokenReceived(token); });
}

void FirebaseManager::RequestFirebaseAuthToken() {
    FirebaseBinding::RequestFirebaseInstallationAuthToken();
}

void FirebaseManager::AppInstanceIdReceived(const std::string& id) {
    AppInstanceId = id;
}

void FirebaseManager::FirebaseInstallationAuthTokenReceived(const std::string& token) {
    // Stored before the event is raised, so that a listener reading the static field already sees
    // the new token.
    FirebaseInstallationAuthToken = token;
    FirebaseAuthTokenReceived.Invoke(token);
}

}  // namespace Quorvel::HyperCasual
