#pragma once
// Android helpers of the SDK: whether the device lacks the store's services, which store the build
// targets, system properties, and Java bundles and maps built from parameter maps.
#include <cstdint>
#include <string>

#include "platform/java/java_value.h"
#include "sdk/parameters.h"

namespace Quorvel::HyperCasual {

class AndroidUtils {
public:
    static constexpr const char* kUtilsClassName = "com.vrl.ubrixandroidnative.Utils";

    enum class Storefront : int32_t { GooglePlayStore = 0, HuaweiAppGallery = 1 };

    // Decided at the first call and kept for the process: the native utility's answer, or the
    // local parameter "FORCE_HMS" equal to "true" in any letter case (which starts the facade).
    static bool IsHmsOnly();
    // The alternative store exactly when the application identifier ends with ".huawei".
    static Storefront GetCurrentStorefront();
    // The native system property, or the empty text when the utility cannot answer.
    static std::string GetProp(const std::string& name);
    // One entry per present value, typed by its kind.
    static platform::java::JavaObject CreateAndroidBundleFromDictionary(const Parameters& parameters);
    static platform::java::JavaObject CreateJavaMapFromDictionary(const Parameters& parameters);
};

}  // namespace Quorvel::HyperCasual
