/*
 * Enters the module's enums, config nodes, service, views and status sources in the reflection
 * registry under text names. Other code then works from those names and relations:
 * `ConsentStatusController` creates its store from a configured type name and finds the
 * advertising-identifier source by asking which types implement its interface. Registration
 * therefore has to come before the consent service is created. The name strings are a contract
 * with authored config, so renaming a C++ type does not call for changing its string.
 */
#include "framework/privacy/register_privacy_types.h"

#include <string>
#include <vector>

#include "framework/core/core_service.h"
#include "framework/privacy/advertising_identifier_consent_view.h"
#include "framework/privacy/consent_config_node.h"
#include "framework/privacy/consent_service.h"
#include "framework/privacy/data/android_advertising_identifier_status_data.h"
#include "framework/privacy/data/data_service_consent_status_data.h"
#include "framework/privacy/data/player_prefs_consent_status_data.h"
#include "framework/privacy/privacy_policy_view.h"
#include "framework/privacy/privacy_policy_view_config_node.h"
#include "framework/utilities/service_attributes.h"
#include "framework/utilities/type_registry.h"

namespace Veldane {

void RegisterPrivacyTypes() {
    using Reflection::TypeRegistry;
    using namespace Privacy;

    // Marked as flags because asks and views pass several types in one value, such as the four
    // that `PrivacyPolicyView` supports, which add up to 23.
    TypeRegistry::RegisterEnum<ConsentType>("Veldane.Privacy.ConsentType")
        .Flags()
        .Value("None", ConsentType::None)
        .Value("PrivacyPolicy", ConsentType::PrivacyPolicy)
        .Value("Analytics", ConsentType::Analytics)
        .Value("Profiling", ConsentType::Profiling)
        .Value("AdvertisingIdentifier", ConsentType::AdvertisingIdentifier)
        .Value("Over16YearsOld", ConsentType::Over16YearsOld)
        .Value("All", ConsentType::All);
    // Not flags: a type has exactly one status at a time.
    TypeRegistry::RegisterEnum<ConsentStatus>("Veldane.Privacy.ConsentStatus")
        .Value("Unknown", ConsentStatus::Unknown)
        .Value("Granted", ConsentStatus::Granted)
        .Value("Denied", ConsentStatus::Denied);

    // Links consent types to a view by name. The name has to be one registered as an
    // `IConsentView`, such as the two further down.
    TypeRegistry::Register<ConsentTypeViewConfiguration>("Veldane.Privacy.ConsentTypeViewConfiguration")
        .Field("consentType", &ConsentTypeViewConfiguration::consentType)
        .Field("consentViewTypeName", &ConsentTypeViewConfiguration::consentViewTypeName)
        .Field("askForConsentAutomatically", &ConsentTypeViewConfiguration::askForConsentAutomatically);
    // `consentStatusDataTypeName` has to name a registered `IConsentStatusData`. With a name that
    // can't be created, the controller runs without a store: statuses read `Unknown` and saving
    // returns false.
    TypeRegistry::Register<ConsentConfigNode>("Veldane.Privacy.ConsentConfigNode")
        .Base<Config::ConfigNode>()
        .Field("consentTypeViewConfigurations", &ConsentConfigNode::consentTypeViewConfigurations)
        .Field("consentManagementViewTypeName", &ConsentConfigNode::consentManagementViewTypeName)
        .Field("consentStatusDataTypeName", &ConsentConfigNode::consentStatusDataTypeName)
        .Field("maskAdvertisingIdentifierValueWhenNotRequired",
               &ConsentConfigNode::maskAdvertisingIdentifierValueWhenNotRequired)
        .Field("editorAdvertisingIdentifierConsentStatus",
               &ConsentConfigNode::editorAdvertisingIdentifierConsentStatus);
    using Node = PrivacyPolicyViewConfigNode;
    // Names and members are paired by hand, and most of the members are strings, so a wrong
    // pairing compiles and shows up only as a wrong text in the popup. The two address fields stay
    // readable from a node although `PrivacyPolicyView` takes its addresses from the metadata
    // service.
    TypeRegistry::Register<Node>("Veldane.Privacy.PrivacyPolicyViewConfigNode")
        .Base<Config::ConfigNode>()
        .Field("termsOfServiceUrl", &Node::termsOfServiceUrl)
        .Field("privacyPolicyUrl", &Node::privacyPolicyUrl)
        .Field("localizedUrls", &Node::localizedUrls)
        .Field("companyIndex", &Node::companyIndex)
        .Field("pauseOrvinWhenDisplayingPopup", &Node::pauseOrvinWhenDisplayingPopup)
        .Field("useLocalizationModule", &Node::useLocalizationModule)
        .Field("popupTitleKey", &Node::popupTitleKey)
        .Field("popupContentKey", &Node::popupContentKey)
        .Field("privacyPolicyButtonLabelKey", &Node::privacyPolicyButtonLabelKey)
        .Field("termsOfServiceButtonLabelKey", &Node::termsOfServiceButtonLabelKey)
        .Field("acknowledgeButtonLabelKey", &Node::acknowledgeButtonLabelKey)
        .Field("cancelMessageKey", &Node::cancelMessageKey)
        .Field("popupTitleText", &Node::popupTitleText)
        .Field("popupContentText", &Node::popupContentText)
        .Field("privacyPolicyButtonLabelText", &Node::privacyPolicyButtonLabelText)
        .Field("termsOfServiceButtonLabelText", &Node::termsOfServiceButtonLabelText)
        .Field("acknowledgeButtonLabelText", &Node::acknowledgeButtonLabelText)
        .Field("cancelMessageText", &Node::cancelMessageText);

    // The attribute sits on the interface, not on the class, as callers look the service up by
    // `IConsentService`.
    TypeRegistry::Register<IConsentService>("Veldane.Privacy.IConsentService")
        .Interface()
        .Implements<ICoreService>()
        .Attribute(ServiceIdentifyingTypeAttribute{});
    // Both services named here matter to this module: `PrivacyPolicyView::Show` throws without the
    // metadata service, and the constructor of `DataServiceConsentStatusData` throws when no data
    // service is registered yet. They are given as text, so this code needs no header of the data
    // module.
    TypeRegistry::Register<ConsentService>("Veldane.Privacy.ConsentService")
        .Base<CoreService>()
        .Implements<IConsentService>()
        .Attribute(InitializeAfterServicesAttribute(std::vector<std::string>{
            "Veldane.Metadata.IApplicationMetadataService", "Veldane.Data.IDataService"}));

    TypeRegistry::Register<IConsentView>("Veldane.Privacy.IConsentView").Interface();
    // `Implements` records the relation that lets a view made from a configured name be used as an
    // `IConsentView`.
    TypeRegistry::Register<PrivacyPolicyView>("Veldane.Privacy.PrivacyPolicyView").Implements<IConsentView>();
    TypeRegistry::Register<AdvertisingIdentifierConsentView>(
        "Veldane.Privacy.AdvertisingIdentifierConsentView")
        .Implements<IConsentView>();

    using namespace Privacy::Data;
    TypeRegistry::Register<IConsentStatusData>("Veldane.Privacy.Data.IConsentStatusData").Interface();
    TypeRegistry::Register<PlayerPrefsConsentStatusData>("Veldane.Privacy.Data.PlayerPrefsConsentStatusData")
        .Implements<IConsentStatusData>();
    // Can be chosen by name like the preference store, but creating it without a data service
    // throws, and the controller then goes on with no store.
    TypeRegistry::Register<DataServiceConsentStatusData>("Veldane.Privacy.Data.DataServiceConsentStatusData")
        .Implements<IConsentStatusData>();
    // The interface needs its own entry because the controller searches for implementations by it.
    TypeRegistry::Register<IAdvertisingIdentifierStatusData>(
        "Veldane.Privacy.Data.IAdvertisingIdentifierStatusData")
        .Interface();
    // The one source registered here, and so the one the controller's `front()` picks. Without it
    // the search comes back empty, a warning is logged and the advertising-identifier consent
    // stays `Unknown`. With a second one, the choice would depend on the order in which the
    // registry lists them.
    TypeRegistry::Register<AndroidAdvertisingIdentifierStatusData>(
        "Veldane.Privacy.Data.AndroidAdvertisingIdentifierStatusData")
        .Implements<IAdvertisingIdentifierStatusData>();
}

}  // namespace Veldane
