#pragma once

namespace Veldane {

// Registers the framework core's types (service contract, built-in services, configuration nodes)
// and the logger's "logger" node loader. Call once at start, before `Core` is first used; safe to
// call again.
void RegisterCoreTypes();

}  // namespace Veldane
