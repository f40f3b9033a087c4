/*
 * Turns the web view's named string messages into calls on the interstitial and banner
 * controllers. Awake installs the handlers, and each handler reads the controller member when a
 * message arrives, so Initialize and Deinitialize can change or clear the target without touching
 * the handlers. Shown and failed-to-show reports go to the same controller method, told apart by
 * its boolean.
 */
#include "crosspromo/service/web_view_communication.h"

#include "crosspromo/service/unit_controllers.h"
#include "framework/logging/log.h"

namespace Veldane::CrossPromo {

namespace {

// Runs ahead of the null check in each handler, so a report that is then dropped still leaves a
// log line.
void Managed(const char* message, const std::string& id) {
    Log::Info(std::string("[CP] Managed - ") + message + " `" + id + "`");
}

}  // namespace

void InterstitialCommunication::Awake() {
    AddMessageHandler("OnAdFailedToShow", [this](const std::string& id) {
        Managed("OnAdFailedToShow", id);
        if (controller) controller->OnAdExecuted(id, false);
    });
    AddMessageHandler("OnAdShown", [this](const std::string& id) {
        Managed("OnAdShown", id);
        if (controller) controller->OnAdExecuted(id, true);
    });
    AddMessageHandler("OnAdClicked", [this](const std::string& id) {
        Managed("OnAdClicked", id);
        if (controller) controller->OnAdClicked(id);
    });
    AddMessageHandler("OnAdHidden", [this](const std::string& id) {
        Managed("OnAdHidden", id);
        if (controller) controller->OnAdHidden(id);
    });
}

void BannerCommunication::Awake() {
    AddMessageHandler("OnBannerFailedToShow", [this](const std::string& id) {
        Managed("OnBannerFailedToShow", id);
        if (controller) controller->OnAdExecuted(id, false);
    });
    AddMessageHandler("OnBannerShown", [this](const std::string& id) {
        Managed("OnBannerShown", id);
        if (controller) controller->OnAdExecuted(id, true);
    });
    AddMessageHandler("OnBannerClicked", [this](const std::string& id) {
        Managed("OnBannerClicked", id);
        if (controller) controller->OnAdClicked(id);
    });
    // The name is the key the handler is registered under, so it has to keep the sender's spelling
    // letter for letter.
    AddMessageHandler("OnBannerOverriden", [this](const std::string& id) {
        Managed("OnBannerOverriden", id);
        if (controller) controller->OnAdOverriden(id);
    });
    AddMessageHandler("OnBannerUnloaded", [this](const std::string& id) {
        Managed("OnBannerUnloaded", id);
        if (controller) controller->OnBannerUnloaded(id);
    });
}

}  // namespace Veldane::CrossPromo
