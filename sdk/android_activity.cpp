/*
 * Fetches the Android activity through the Java bridge on each call and keeps no copy, so callers
 * get the field's current value.
 */
#include "sdk/android_activity.h"

#include "platform/java/java_bridge.h"
#include "platform/java/player_activity.h"

namespace Quorvel::HyperCasual {

platform::java::JavaObject CurrentActivity() {
    using platform::java::PlayerActivity;
    return platform::java::JavaBridge::GetStatic(PlayerActivity::PlayerJavaClass,
                                                 PlayerActivity::CurrentActivityField)
        .AsObject();
}

}  // namespace Quorvel::HyperCasual
