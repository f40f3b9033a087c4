#pragma once
// Node "consent": which view decides which consent types, which of them are asked for at start,
// the management view and the status store.
#include <string>
#include <vector>

#include "framework/core/config/config_node.h"
#include "framework/privacy/consent_type.h"

namespace Veldane::Privacy {

struct ConsentTypeViewConfiguration {
    ConsentType consentType = ConsentType::None;  // may be a mask
    std::string consentViewTypeName;              // full type name of an IConsentView class
    bool askForConsentAutomatically = false;
};

class ConsentConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* kKey = "consent";
    static constexpr const char* kAssetName = "Consent Config Node";
    std::string Key() const override { return kKey; }

    std::vector<ConsentTypeViewConfiguration> consentTypeViewConfigurations;
    std::string consentManagementViewTypeName;
    std::string consentStatusDataTypeName;
    // For the engine's editor; the running system does not read them.
    bool maskAdvertisingIdentifierValueWhenNotRequired = true;
    ConsentStatus editorAdvertisingIdentifierConsentStatus = ConsentStatus::Granted;
};

}  // namespace Veldane::Privacy
