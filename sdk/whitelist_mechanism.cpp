/*
 * Asks Android's package manager for an app's launch intent and takes a non-null answer as
 * installed; the group check stops at the first package that has one.
 */
#include "sdk/whitelist_mechanism.h"

#include "sdk/android_activity.h"

namespace Quorvel::HyperCasual {

engine::RuntimeField<engine::Ref<WhitelistMechanism>> WhitelistMechanism::instance;

const std::array<std::string, 4> WhitelistMechanism::kSocialNetworkPackages = {
    "com.socialnetwork.messenger", "com.socialnetwork.messenger.lite", "com.socialnetwork.lite",
    "com.socialnetwork.app"};

void WhitelistMechanism::OnDestroy() {
    // A component that is no longer the registered one leaves the pointer alone, so its late
    // destruction can't unregister a successor.
    if (instance.Get() == this) instance.Reset();
}

bool WhitelistMechanism::IsFbInstalled() const {
    for (const auto& package : kSocialNetworkPackages)
        if (HasApp(package)) return true;
    return false;
}

bool WhitelistMechanism::HasApp(const std::string& packageName) const {
    try {
        auto manager = CurrentActivity().Call("getPackageManager").AsObject();
        // The intent is also null for an installed app without a launchable activity, which
        // therefore counts as absent.
        return !manager.Call("getLaunchIntentForPackage", {packageName}).IsNull();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace Quorvel::HyperCasual
