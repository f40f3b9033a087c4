#pragma once
// The consent service: five consent types, each `Unknown` until decided, asked for through
// configured views (node "consent"). At start it asks, without being called, for the types its
// configuration marks as automatic and that are still `Unknown` (after the platform has answered
// the advertising-identifier query), in the order privacy policy, analytics, profiling, over 16,
// advertising identifier. Statuses persist through the configured store, so a decided type is not
// asked again on the next launch.
//
// Asks (automatic, `AskForConsentAsync`, `OpenConsentManagementAsync`) run one at a time: a later
// one waits for the earlier to end, so two popups never share one native proxy object.
// Main thread only, except subscribing to `ConsentStatusChanged`.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "framework/core/core_service.h"
#include "framework/privacy/consent_config_node.h"
#include "framework/privacy/consent_type.h"
#include "framework/privacy/data/consent_status_controller.h"
#include "framework/privacy/i_consent_service.h"
#include "framework/privacy/i_consent_view.h"
#include "framework/utilities/type_info.h"

namespace Veldane::Privacy {

class ConsentService : public CoreService,
                       public virtual IConsentService,
                       public std::enable_shared_from_this<ConsentService> {
public:
    struct ConsentViewInfo {
        const Reflection::TypeInfo* consentViewType = nullptr;
        ConsentType consentType = ConsentType::None;  // the union of the types configured for it
    };

    static constexpr std::array<ConsentType, 5> ConsentPriority = {
        ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
        ConsentType::Over16YearsOld, ConsentType::AdvertisingIdentifier};

    ConsentService();
    ~ConsentService() override;

    StatusChangedEvent& ConsentStatusChanged() override { return consentStatusChanged; }
    ConsentStatus GetConsentStatus(ConsentType consentType) override;
    void SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) override;
    engine::Task<ConsentViewResult> AskForConsentAsync(ConsentType consentType) override;
    engine::Task<ConsentViewResult> OpenConsentManagementAsync() override;

    // Every single type with its status.
    std::map<ConsentType, ConsentStatus> GetConsentStatuses();
    // The single types of `mask`, ascending, with their statuses.
    std::vector<ConsentState> GetConsentStatuses(ConsentType mask);

    ConsentType SupportedConsentTypes() const { return supportedConsentTypes; }
    const std::vector<ConsentViewInfo>& ConsentViewsInfo() const { return consentViewsInfo; }
    // The automatic ask begun by the start; empty before it.
    const engine::Task<>& AutomaticAsk() const { return automaticAsk; }
    Data::ConsentStatusController* StatusController() const { return consentStatusController.get(); }

    // The priority index of a mask: the position of its first type in `ConsentPriority`.
    static int32_t PriorityIndex(ConsentType mask);

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    void CreateViewsInfos();
    engine::Task<> AskForConsentAutomatically();
    // Waits for the asks before it, then runs `flow`.
    engine::Task<ConsentViewResult> Serialized(std::function<engine::Task<ConsentViewResult>()> flow);
    engine::Task<ConsentViewResult> AskThroughViews(ConsentType consentType);
    engine::Task<ConsentViewResult> OpenConsentManagement();
    void ApplyConsentStatusChange(const std::map<ConsentType, ConsentStatus>& snapshot,
                                  const std::vector<ConsentState>& states);
    std::shared_ptr<IConsentView> CreateView(const ConsentViewInfo& info) const;

    std::vector<ConsentType> consentTypeValues;
    std::shared_ptr<ConsentConfigNode> configNode;
    bool hasViewConfigurationList = false;
    std::shared_ptr<Data::ConsentStatusController> consentStatusController;
    engine::Subscription controllerSubscription;
    std::vector<ConsentViewInfo> consentViewsInfo;
    ConsentType supportedConsentTypes = ConsentType::None;
    std::optional<ConsentViewInfo> consentConfigurationView;
    StatusChangedEvent consentStatusChanged;
    engine::Task<> automaticAsk;
    engine::Task<> lastAsk;
};

}  // namespace Veldane::Privacy
