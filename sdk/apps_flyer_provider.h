#pragma once
// Attribution: starts the attribution service's SDK on the facade's child "AppsFlyerProvider",
// turns its conversion data into the analytics user properties "ad_network" and "campaign",
// tells the ad start when the data has come, failed or timed out (10 s of real time), and
// registers the push token for uninstall tracking. The SDK's callbacks arrive as engine messages
// to this object. Main thread only.
#include <map>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Quorvel::HyperCasual {

class AppsFlyerProvider : public engine::Component {
public:
    static constexpr const char* kObjectName = "AppsFlyerProvider";
    static constexpr const char* kAdSourceKey = "TQSDK_ad_source";
    static constexpr float kConversionTimeoutSeconds = 10.f;

    AppsFlyerProvider();

    void Initialize(const std::string& appId, const std::string& devKey);
    // The start cannot happen (its ids are missing): the conversion data counts as failed at
    // once, so that nothing waits for it.
    void GiveUp(const std::string& reason);

    bool HasConversionData() const { return hasConversionData; }
    // Raised each time the conversion data settles (data, failure or time-out).
    engine::Event<> ReceivedConversionData;

    void SetConsent(bool consent) { hasGdprConsent = consent; }
    void ChangeConsent(bool consent) { hasGdprConsent = consent; }
    bool HasGdprConsent() const { return hasGdprConsent; }

    void AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                               const std::map<std::string, std::string>& parameters);
    void SetUninstallToken(const std::string& token);

    // The SDK's callbacks.
    void onConversionDataSuccess(const std::string& conversionData);
    void onConversionDataFail(const std::string& error);
    void onAppOpenAttribution(const std::string& attributionData);
    void onAppOpenAttributionFailure(const std::string& error);
    void onInviteLinkGenerated(const std::string& link);
    void onInviteLinkGeneratedFailure(const std::string& error);
    void onOpenStoreLinkGenerated(const std::string& link);

protected:
    virtual void OnReceivedConversionData();

private:
    engine::Routine ConversionTimeout();
    void RegisterUninstallTracking();

    bool hasConversionData = false;
    bool hasGdprConsent = false;
    engine::Subscription tokenSubscription;
};

}  // namespace Quorvel::HyperCasual
