#include "crosspromo/service/promotion_ads.h"

#include "crosspromo/service/cross_promo_service.h"
#include "engine/core/task.h"
#include "framework/logging/log.h"
#include "framework/utilities/errors.h"
#include "framework/utilities/exceptions.h"

namespace Veldane::CrossPromo {

namespace {

engine::Task<void> ClickThen(CrossPromoService* service, AdUnit unit, DisplayedAdInfo info,
                             std::shared_ptr<PromotionAd> ad, std::function<void()> after) {
    if (service) co_await service->ExecuteClickAsync(unit, info);
    (void)ad;
    after();
}

}  // namespace

PromotionAd::PromotionAd(AdUnit unit, DisplayedAdInfo info, CrossPromoService* service,
                         std::string identifier)
    : unit(unit), info(std::move(info)), service(service), identifier(std::move(identifier)) {}

bool PromotionAd::CheckUsable() {
    if (!disposed) return true;
    Exceptions::Throw(InvalidOperationException(kDisposedMessage));
    return false;
}

void PromotionAd::RecordImpression() {
    if (impressed) return;
    impressed = true;
    if (service) service->ExecuteImpression(unit, info);
}

void PromotionAd::Show() {
    if (!CheckUsable()) return;
    Log::WarningFormat("[CP] The {0} promotion cannot be shown: this build has no web-view plugin.",
                       ToString(unit));
    showFailed.Invoke();
}

void PromotionAd::Click() {
    auto self = shared_from_this();
    ClickThen(service, unit, info, self, [self] { self->clicked.Invoke(); });
}

void PromotionAd::Hide() {
    hidden.Invoke();
    Dispose();
}

void PromotionAd::Destroy() {
    Dispose();
}

void PromotionAd::Impress() {
    RecordImpression();
}

void Banner::Hide() {
    // A banner stays usable after hiding.
    hidden.Invoke();
}

void Rewarded::Hide() {
    hiddenWithResult.Invoke(false);
    hidden.Invoke();
    Dispose();
}

void Rewarded::HideWithResult(bool granted) {
    Dispose();
    grantReward = granted;
    hiddenWithResult.Invoke(granted);
    hidden.Invoke();
}

void EmbeddedSquare::Show() {
    Exceptions::Throw(NotSupportedException(
        "This method is not supported for EmbeddedSquare. Use Show with a target texture and a host object "
        "instead."));
}

void EmbeddedSquare::Click() {
    if (!CheckUsable() || clicking) return;
    clicking = true;
    auto self = std::static_pointer_cast<EmbeddedSquare>(shared_from_this());
    ClickThen(service, unit, info, self, [self] {
        self->clicking = false;
        self->clicked.Invoke();
    });
}

void EmbeddedSquare::Hide() {
    if (!CheckUsable()) return;
    hidden.Invoke();
    Dispose();
}

void EmbeddedSquare::Impress() {
    if (!CheckUsable()) return;
    if (!AutoExecuteImpression) RecordImpression();
}

}  // namespace Veldane::CrossPromo
