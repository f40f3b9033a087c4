#pragma once
// The framework's push-messaging service, found with
// `Core::GetService<Veldane::Native::IFirebaseMessagingService>()`; its implementation over the
// native push plugin is a module of its own. Main thread only.
#include <map>
#include <string>

#include "engine/core/event.h"
#include "framework/core/core_service.h"

namespace Veldane::Native {

class IFirebaseMessagingService : public virtual ICoreService {
public:
    virtual engine::Event<>& MessageReceived() = 0;
    virtual engine::Event<const std::string&>& TokenReceived() = 0;
    virtual bool HasData() const = 0;
    // Empty until the plugin has delivered one.
    virtual std::string PushToken() const = 0;
    virtual std::map<std::string, std::string> GetData() const = 0;
    virtual void ClearNotifications() = 0;
    virtual void Fetch() = 0;
};

}  // namespace Veldane::Native
