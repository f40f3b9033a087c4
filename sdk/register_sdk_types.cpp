/*
 * Registers two service contracts with the framework's type registry, each under its dotted name.
 * Each is marked as an interface that implements ICoreService and carries the service-identifying
 * attribute, so a new contract added here needs the same three marks.
 */
#include "sdk/register_sdk_types.h"

#include "framework/utilities/service_attributes.h"
#include "framework/utilities/type_registry.h"
#include "sdk/i_firebase_crashlytics_service.h"
#include "sdk/i_firebase_messaging_service.h"

namespace Quorvel::HyperCasual {

void RegisterSdkTypes() {
    using Veldane::Reflection::TypeRegistry;
    TypeRegistry::Register<Veldane::Native::IFirebaseCrashlyticsService>(
        "Veldane.Native.IFirebaseCrashlyticsService")
        .Interface()
        .Implements<Veldane::ICoreService>()
        .Attribute(Veldane::ServiceIdentifyingTypeAttribute{});
    TypeRegistry::Register<Veldane::Native::IFirebaseMessagingService>(
        "Veldane.Native.IFirebaseMessagingService")
        .Interface()
        .Implements<Veldane::ICoreService>()
        .Attribute(Veldane::ServiceIdentifyingTypeAttribute{});
}

}  // namespace Quorvel::HyperCasual
