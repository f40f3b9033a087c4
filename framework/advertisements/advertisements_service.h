#pragma once
// The advertisements service: the device's advertising identifier, fetched on request from the
// platform through the first registered `AdvertisingIdentifierStatusProvider`. Found with
// `Core::GetService<Veldane::Advertisements::IAdvertisementsService>()`. Main thread only.
#include <memory>

#include "engine/core/task.h"
#include "framework/advertisements/advertising_identifier_status.h"
#include "framework/advertisements/advertising_identifier_status_provider.h"
#include "framework/core/core_service.h"

namespace Veldane::Advertisements {

class IAdvertisementsService : public virtual ICoreService {
public:
    // Completes on the main thread; empty when there is no provider or the platform did not answer
    // in time.
    virtual engine::Task<std::shared_ptr<IAdvertisingIdentifierStatus>>
    GetAdvertisingIdentifierStatusAsync() = 0;
};

class AdvertisementsService : public CoreService, public virtual IAdvertisementsService {
public:
    // Creates the provider.
    AdvertisementsService();

    engine::Task<std::shared_ptr<IAdvertisingIdentifierStatus>> GetAdvertisingIdentifierStatusAsync()
        override;

    const std::shared_ptr<AdvertisingIdentifierStatusProvider>& Provider() const {
        return advertisingIdentifierStatusProvider;
    }

protected:
    void InitializeService() override {}
    void DeinitializeService() override {}

private:
    std::shared_ptr<AdvertisingIdentifierStatusProvider> advertisingIdentifierStatusProvider;
};

}  // namespace Veldane::Advertisements
