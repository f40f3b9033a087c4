#pragma once
// Service interfaces whose implementations live in other modules (or are not part of this build).
// They are declared here because `Core` keeps a typed slot for each; a module that implements one
// derives from it and registers its class with `.Implements<...>()`.
#include "framework/core/core_service.h"
#include "framework/core/i_assets_service.h"

namespace Veldane::Localization {
class ILocalizationService : public virtual ICoreService {};
}  // namespace Veldane::Localization

// Interfaces of services this build does not ship; their slots stay empty.
namespace Veldane::Data {
class IDataService : public virtual ICoreService {};
}  // namespace Veldane::Data
namespace Veldane::States {
class IStateService : public virtual ICoreService {};
}  // namespace Veldane::States
namespace Veldane::Advertisements {
class IAdvertsService : public virtual ICoreService {};
}  // namespace Veldane::Advertisements
namespace Veldane::Audio {
class IAudioService : public virtual ICoreService {};
}  // namespace Veldane::Audio
namespace Veldane::Plugins {
class IPluginsService : public virtual ICoreService {};
}  // namespace Veldane::Plugins
namespace Veldane::Store {
class IStoreService : public virtual ICoreService {};
}  // namespace Veldane::Store
namespace Veldane::UI {
class IUIService : public virtual ICoreService {};
}  // namespace Veldane::UI
namespace Veldane::DateTime {
class IDateTimeProviderService : public virtual ICoreService {};
}  // namespace Veldane::DateTime
