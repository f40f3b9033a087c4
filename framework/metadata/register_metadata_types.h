#pragma once

namespace Veldane {

// Registers the metadata module's types: the application metadata service and its contract and
// the "core_applicationMetadata" node. Call after `RegisterCoreTypes`, before `Core` starts; safe
// to call again. The locale's load hook is installed separately
// (`Metadata::SystemLocaleProvider::InstallLoadHook`).
void RegisterMetadataTypes();

}  // namespace Veldane
