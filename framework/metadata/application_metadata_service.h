#pragma once
// The application's store identifier (the package name the engine reports) and the addresses of
// the privacy policy and the terms of service from node "core_applicationMetadata", the entry for
// the device language when the node lists languages. Main thread only.
#include <memory>
#include <string>

#include "framework/core/core_service.h"
#include "framework/metadata/application_metadata_config_node.h"

namespace Veldane::Metadata {

class IApplicationMetadataService : public virtual ICoreService {
public:
    virtual std::string StoreApplicationIdentifier() const = 0;
    virtual std::string GetPrivacyPolicyUrl() = 0;
    virtual std::string GetTermsOfServiceUrl() = 0;
};

class ApplicationMetadataService : public CoreService, public virtual IApplicationMetadataService {
public:
    std::string StoreApplicationIdentifier() const override { return orvinApplicationIdentifier; }
    std::string GetPrivacyPolicyUrl() override;
    std::string GetTermsOfServiceUrl() override;

protected:
    void InitializeService() override;
    void DeinitializeService() override {}

private:
    std::string orvinApplicationIdentifier;
    std::shared_ptr<ApplicationMetadataConfigNode> configNode;
};

}  // namespace Veldane::Metadata
