#pragma once
// Where remote patches come from; the framework start initializes one handler.
#include <functional>

namespace Veldane::Config {

class IRemoteConfigHandler {
public:
    virtual ~IRemoteConfigHandler() = default;
    virtual void Initialize(std::function<void()> callback) = 0;
    virtual void Deinitialize(std::function<void()> callback) = 0;
};

}  // namespace Veldane::Config
