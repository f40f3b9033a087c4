#pragma once

namespace Veldane {

// Registers the asset service, its node and records; safe to call more than once.
void RegisterAssetsTypes();

}  // namespace Veldane
