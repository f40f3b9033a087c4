/*
 * Describes the advertisements types to the reflection registry: a name for each, its base or
 * interfaces, and the fields that are reachable by name. Within the module a type is registered
 * after the base or interface it refers to. ConfigNode, ICoreService and CoreService are referred
 * to but not registered here, which is why the core types have to come first.
 */
#include "framework/advertisements/register_advertisements_types.h"

#include "framework/advertisements/advertisements_config_node.h"
#include "framework/advertisements/advertisements_service.h"
#include "framework/advertisements/android_advertising_identifier_status_provider.h"
#include "framework/core/core_service.h"
#include "framework/utilities/service_attributes.h"
#include "framework/utilities/type_registry.h"

namespace Veldane {

void RegisterAdvertisementsTypes() {
    using Reflection::TypeRegistry;
    using namespace Advertisements;
    TypeRegistry::Register<IAdvertisingIdentifierStatus>(
        "Veldane.Advertisements.IAdvertisingIdentifierStatus")
        .Interface();
    // The field names are plain strings beside member pointers: renaming a member breaks the
    // build, but the registered name stays until its string is changed too.
    TypeRegistry::Register<AdvertisingIdentifierStatus>("Veldane.Advertisements.AdvertisingIdentifierStatus")
        .Implements<IAdvertisingIdentifierStatus>()
        .Field("advertisingIdentifier", &AdvertisingIdentifierStatus::advertisingIdentifier)
        .Field("errorMessage", &AdvertisingIdentifierStatus::errorMessage)
        .Field("isSupported", &AdvertisingIdentifierStatus::isSupported);
    TypeRegistry::Register<AdvertisementsConfigNode>("Veldane.Advertisements.AdvertisementsConfigNode")
        .Base<Config::ConfigNode>()
        .Field("editorAdvertisementIdentifierStatus",
               &AdvertisementsConfigNode::editorAdvertisementIdentifierStatus);
    TypeRegistry::Register<AdvertisingIdentifierStatusProvider>(
        "Veldane.Advertisements.AdvertisingIdentifierStatusProvider");
    TypeRegistry::Register<AndroidAdvertisingIdentifierStatusProvider>(
        "Veldane.Advertisements.AndroidAdvertisingIdentifierStatusProvider")
        .Base<AdvertisingIdentifierStatusProvider>();
    // The service attribute sits on the interface, not on AdvertisementsService, so the contract
    // is the type that carries the mark.
    TypeRegistry::Register<IAdvertisementsService>("Veldane.Advertisements.IAdvertisementsService")
        .Interface()
        .Implements<ICoreService>()
        .Attribute(ServiceIdentifyingTypeAttribute{});
    TypeRegistry::Register<AdvertisementsService>("Veldane.Advertisements.AdvertisementsService")
        .Base<CoreService>()
        .Implements<IAdvertisementsService>();
}

}  // namespace Veldane
