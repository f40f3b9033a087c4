#pragma once

namespace Veldane {

// Registers the advertisements module's types: the service and its contract, the status record,
// the platform's status provider and the "ads" node. Call after `RegisterCoreTypes`, before
// `Core` starts; safe to call again.
void RegisterAdvertisementsTypes();

}  // namespace Veldane
