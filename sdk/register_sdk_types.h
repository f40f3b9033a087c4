#pragma once

namespace Quorvel::HyperCasual {

// Registers the framework service contracts the SDK looks up (crash reports, push messages), so
// that their implementations can be found once a module provides them. Call after
// `Veldane::RegisterCoreTypes`, before `Core` starts; safe to call again.
void RegisterSdkTypes();

}  // namespace Quorvel::HyperCasual
