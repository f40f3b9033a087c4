/*
 * Picks a provider implementation by reflection once, in the constructor, and forwards each
 * identifier request to it. A failed creation is logged and leaves the provider null, which later
 * requests report by completing with an empty result.
 */
#include "framework/advertisements/advertisements_service.h"

#include "framework/logging/log.h"
#include "framework/utilities/reflection_utility.h"

namespace Veldane::Advertisements {

using Utility::ReflectionUtility;

AdvertisementsService::AdvertisementsService() {
    const auto candidates = ReflectionUtility::GetInheritingTypes<AdvertisingIdentifierStatusProvider>();
    if (candidates.empty()) {
        Log::Error("Unable to create AdvertisingIdentifierStatusProvider. Implementation not found.");
        return;
    }
    // Only the first type found is tried; the others are not a fallback if creating it fails.
    advertisingIdentifierStatusProvider =
        ReflectionUtility::CreateInstance(*candidates.front()).As<AdvertisingIdentifierStatusProvider>();
    if (!advertisingIdentifierStatusProvider)
        Log::ErrorFormat(
            "Failed to create AdvertisingIdentifierStatusProvider. Could not create instance of type {0}.",
            candidates.front()->FullName());
}

engine::Task<std::shared_ptr<IAdvertisingIdentifierStatus>>
AdvertisementsService::GetAdvertisingIdentifierStatusAsync() {
    // The coroutine holds its own shared pointer, so the provider outlives the wait even if the
    // service is destroyed meanwhile.
    auto provider = advertisingIdentifierStatusProvider;
    if (!provider) {
        Log::Error(
            "Cannot perform GetAdvertisingIdentifierStatusAsync. Advertising identifier status provider does "
            "not exist.");
        co_return nullptr;
    }
    co_return co_await provider->GetAdvertisingIdentifierStatus();
}

}  // namespace Veldane::Advertisements
