#pragma once

namespace Veldane {

// Registers the privacy module's types: the consent service and its contract, the consent views,
// the status stores and the advertising-identifier source, the "consent" and
// "core.default_pp_screen" nodes and the consent enumerations. Call after `RegisterCoreTypes` and
// `RegisterMetadataTypes`, before `Core` starts; safe to call again.
void RegisterPrivacyTypes();

}  // namespace Veldane
