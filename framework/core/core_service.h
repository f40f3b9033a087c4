#pragma once
// The contract every framework service fulfils, and the two bases services derive from. The start
// engine talks to services only through `ICoreServiceBase`; the bases guard against starting or
// stopping twice and, for asynchronous services, turn the completion callback into events.
//
// Interfaces derive virtually so a class may take its behaviour from a base (CoreService) and its
// identity from a service interface (e.g. IStrovelHostService) without two copies of the contract.
#include <functional>
#include <string>

#include "engine/core/event.h"

namespace Veldane {

class ICoreServiceBase {
public:
    virtual ~ICoreServiceBase() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
};

// Every registered type assignable to this is a service candidate.
class ICoreService : public virtual ICoreServiceBase {};

class IAsyncCoreService : public virtual ICoreService {
public:
    virtual engine::Event<>& WillInitialize() = 0;
    virtual engine::Event<>& InitializationSucceeded() = 0;
    virtual engine::Event<>& InitializationFailed() = 0;
    virtual engine::Event<>& WillDeinitialize() = 0;
    virtual engine::Event<>& Deinitialized() = 0;
};

class CoreService : public virtual ICoreService {
public:
    bool IsInitialized() const override { return isInitialized; }
    void Initialize() final;
    void Deinitialize() final;

protected:
    virtual void InitializeService() = 0;
    virtual void DeinitializeService() = 0;

    bool isInitialized = false;
};

class AsyncCoreService : public virtual IAsyncCoreService {
public:
    bool IsInitialized() const override { return isInitialized; }
    void Initialize() final;
    void Deinitialize() final;

    engine::Event<>& WillInitialize() override { return willInitialize; }
    engine::Event<>& InitializationSucceeded() override { return initializationSucceeded; }
    engine::Event<>& InitializationFailed() override { return initializationFailed; }
    engine::Event<>& WillDeinitialize() override { return willDeinitialize; }
    engine::Event<>& Deinitialized() override { return deinitialized; }

protected:
    virtual void InitializeService(std::function<void(bool)> callback) = 0;
    virtual void DeinitializeService(std::function<void()> callback) = 0;

    void OnInitializationFinished(bool success);
    void OnDeinitialized();

    bool isInitialized = false;

private:
    engine::Event<> willInitialize;
    engine::Event<> initializationSucceeded;
    engine::Event<> initializationFailed;
    engine::Event<> willDeinitialize;
    engine::Event<> deinitialized;
};

// Former names, kept for code written against them.
using ICoreModuleBase [[deprecated("use ICoreServiceBase")]] = ICoreServiceBase;
using ICoreModule [[deprecated("use ICoreService")]] = ICoreService;
using IAsyncCoreModule [[deprecated("use IAsyncCoreService")]] = IAsyncCoreService;
using CoreModule [[deprecated("use CoreService")]] = CoreService;
using AsyncCoreModule [[deprecated("use AsyncCoreService")]] = AsyncCoreService;

// The registered full name of a service object's dynamic type, else its C++ name.
std::string ServiceTypeName(const ICoreServiceBase& service);

}  // namespace Veldane
