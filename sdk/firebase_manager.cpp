#include "sdk/firebase_manager.h"

#include "sdk/firebase_binding.h"

namespace Quorvel::HyperCasual {

std::string FirebaseManager::AppInstanceId;
std::string FirebaseManager::FirebaseInstallationAuthToken;
engine::Event<const std::string&> FirebaseManager::FirebaseAuthTokenReceived;

FirebaseManager::FirebaseManager() {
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
    FirebaseInstallationAuthToken = token;
    FirebaseAuthTokenReceived.Invoke(token);
}

void FirebaseManager::ResetForTesting() {
    AppInstanceId.clear();
    FirebaseInstallationAuthToken.clear();
    FirebaseAuthTokenReceived.Clear();
}

}  // namespace Quorvel::HyperCasual
