#pragma once
// The device's language and country, read once at application load from the platform's
// "java.util.Locale" and kept for the whole process: a change of the device language while the
// app runs is not seen. Written once before any scene exists, read afterwards.
#include "framework/metadata/culture_info.h"

namespace Veldane::Metadata {

class SystemLocaleProvider {
public:
    static constexpr const char* LocaleJavaClass = "java.util.Locale";

    // Until `Initialize`: the invariant culture and the process locale's region.
    static const Metadata::CultureInfo& CultureInfo();
    static const Metadata::RegionInfo& RegionInfo();

    // Reads the platform locale; a culture that cannot be built is reported as an engine error.
    static void Initialize();
    // Runs `Initialize` at application load, after the code has loaded and before the first scene.
    static void InstallLoadHook();
};

}  // namespace Veldane::Metadata
