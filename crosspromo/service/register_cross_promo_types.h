#pragma once

namespace Veldane {

// Registers the cross-promotion service, its node, contracts, targets and sources; safe to call
// more than once. The targets are listed in registration order, which the service keeps among
// equal priorities.
void RegisterCrossPromoTypes();

}  // namespace Veldane
