#pragma once
// The consent service's contract, found with `Core::GetService<Veldane::Privacy::IConsentService>()`.
//
// Statuses are read and written on the main thread. `ConsentStatusChanged` is raised on the main
// thread, once per single type whose status changed; subscribing and unsubscribing are safe from
// any thread. `AskForConsentAsync` shows the configured views for the asked types (a mask) and
// completes once they have answered; asks are served one after another, so a second ask made
// while a popup is on screen waits for it.
#include "engine/core/event.h"
#include "engine/core/task.h"
#include "framework/core/core_service.h"
#include "framework/privacy/consent_type.h"
#include "framework/privacy/consent_view_result.h"

namespace Veldane::Privacy {

class IConsentService : public virtual ICoreService {
public:
    using StatusChangedEvent = engine::LockedEvent<ConsentType, ConsentStatus>;

    // Handlers receive one single type and its new status.
    virtual StatusChangedEvent& ConsentStatusChanged() = 0;
    // `Unknown`, with a warning, for anything but one single type.
    virtual ConsentStatus GetConsentStatus(ConsentType consentType) = 0;
    // Sets each single type of the mask; raises no event and saves nothing.
    virtual void SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) = 0;
    virtual engine::Task<ConsentViewResult> AskForConsentAsync(ConsentType consentType) = 0;
    virtual engine::Task<ConsentViewResult> OpenConsentManagementAsync() = 0;
};

}  // namespace Veldane::Privacy
