#include "crosspromo/service/local_ad_filter.h"

#include <exception>

#include "platform/java/java_bridge.h"
#include "platform/java/player_activity.h"

namespace Veldane::CrossPromo {

bool LocalAdFilter::CanShowAd(const AdFilterArgs& args) {
    using namespace platform::java;
    try {
        const JavaValue activity =
            JavaBridge::GetStatic(PlayerActivity::PlayerJavaClass, PlayerActivity::CurrentActivityField);
        if (activity.IsNull()) return true;
        const JavaValue packageManager = activity.AsObject().Call("getPackageManager");
        if (packageManager.IsNull()) return true;
        const JavaValue intent = packageManager.AsObject().Call("getLaunchIntentForPackage", {args.bundleId});
        return intent.IsNull();
    } catch (const std::exception&) {
        return true;
    }
}

}  // namespace Veldane::CrossPromo
