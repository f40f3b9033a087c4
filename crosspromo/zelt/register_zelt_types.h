#pragma once

namespace Veldane {

// Registers the promotion server's source, node, records and display-event target; call after
// RegisterCrossPromoTypes so the service's own targets come first among the registered ones.
void RegisterZeltTypes();

}  // namespace Veldane
