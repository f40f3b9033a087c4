#pragma once
// An ad object: single-use; once disposed, operations that check usability raise (through
// Exceptions::Throw) and do nothing more.
#include "engine/core/event.h"

namespace Veldane::CrossPromo {

class IAd {
public:
    static constexpr const char* kDisposedMessage =
        "This ad is disposed and should no longer be used. Request new ad through the service.";

    virtual ~IAd() = default;
    virtual engine::Event<>& Shown() = 0;
    virtual engine::Event<>& Hidden() = 0;
    virtual engine::Event<>& ShowFailed() = 0;
    virtual engine::Event<>& Clicked() = 0;
    virtual void Show() = 0;
    virtual void Click() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    virtual void Impress() = 0;
};

}  // namespace Veldane::CrossPromo
