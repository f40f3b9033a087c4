#include "crosspromo/service/cross_promo_service.h"

#include <algorithm>
#include <exception>

#include "crosspromo/service/local_ad_filter.h"
#include "crosspromo/service/unit_controllers.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/utilities/errors.h"
#include "framework/utilities/reflection_utility.h"

namespace Veldane::CrossPromo {

using Utility::ReflectionUtility;

namespace {

[[noreturn]] void OutOfRange(AdUnit adUnit) {
    throw ArgumentOutOfRangeException(
        "adUnit",
        "Specified argument was out of the range of valid values. (Parameter 'adUnit')\nActual value was " +
            std::to_string(static_cast<int32_t>(adUnit)) + ".");
}

template <typename I>
std::vector<std::shared_ptr<I>> CreateAll() {
    std::vector<std::shared_ptr<I>> list;
    for (const auto* type : ReflectionUtility::GetInheritingTypes<I>(false, false)) {
        auto instance = ReflectionUtility::CreateInstance(*type).template As<I>();
        if (!instance) continue;
        instance->Initialize();
        list.push_back(std::move(instance));
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a->Priority() > b->Priority(); });
    return list;
}

}  // namespace

AdUnit ICrossPromoService::ConvertTypeToAdUnit(std::type_index type) {
    if (type == typeid(Banner)) return AdUnit::Banner;
    if (type == typeid(EmbeddedSquare)) return AdUnit::EmbeddedSquare;
    if (type == typeid(Interstitial)) return AdUnit::Interstitial;
    if (type == typeid(Rewarded)) return AdUnit::Rewarded;
    const auto* info = Reflection::TypeRegistry::Find(type);
    throw ArgumentException(std::string("Unsupported ad type: ") + (info ? info->FullName() : type.name()));
}

CrossPromoService::CrossPromoService()
    : embeddedSquareController(std::make_unique<EmbeddedSquareController>(this)),
      interstitialController(std::make_unique<InterstitialController>(this)),
      bannerController(std::make_unique<BannerController>(this)),
      rewardedController(std::make_unique<RewardedController>(this)),
      adFilter(std::make_shared<LocalAdFilter>()) {}

CrossPromoService::~CrossPromoService() = default;

const CrossPromoConfigNode& CrossPromoService::Node() const {
    return configNode ? *configNode : defaults;
}

void CrossPromoService::InitializeService() {
    if (auto config = Core::Config())
        configNode = config->GetDeserializedPropertyTree<CrossPromoConfigNode>("CrossPromo");
    if (!configNode) configNode = std::make_shared<CrossPromoConfigNode>();
    assetsDownloadManager.SetMaximumActiveDownloads(configNode->maximumConcurrentDownloads);
    if (configNode->waterfallsSource.empty()) {
        Log::Error("Could not initialize Cross Promo service. The waterfall source is not set!");
        return;
    }
    waterfallsSource = ReflectionUtility::CreateInstanceAs<IWaterfallsSource>(configNode->waterfallsSource);
    if (!waterfallsSource) {
        Log::Error(
            "Could not initialize Cross Promo service. The waterfall source instance type is not assignable "
            "to "
            "IWaterfallsSource!");
        return;
    }
    initialized = true;
    impressionTargets = CreateAll<IImpressionTarget>();
    clickTargets = CreateAll<IClickTarget>();
    if (adFilter) adFilter->Initialize();
    for (auto* controller : {embeddedSquareController.get(), bannerController.get(),
                             interstitialController.get(), rewardedController.get()})
        controller->Initialize();
    waterfallsSource->Initialize([this](AdUnit unit) -> IAdUnitController* {
        try {
            return &GetAdUnitController(unit);
        } catch (const std::exception&) {
            return nullptr;
        }
    });
}

void CrossPromoService::DeinitializeService() {
    if (waterfallsSource) waterfallsSource->Deinitialize();
    if (!initialized) return;
    for (auto& target : impressionTargets) target->Deinitialize();
    impressionTargets.clear();
    for (auto& target : clickTargets) target->Deinitialize();
    clickTargets.clear();
    for (auto* controller : {embeddedSquareController.get(), bannerController.get(),
                             interstitialController.get(), rewardedController.get()})
        controller->Deinitialize();
    if (adFilter) adFilter->Deinitialize();
    assetsDownloadManager.StopAllDownloads();
    configNode.reset();
    initialized = false;
}

std::shared_ptr<IAd> CrossPromoService::GetAd(AdUnit adUnit) {
    return GetAd(adUnit, GetAdUnitConfiguration(adUnit).defaultPlacementIdentifier);
}

std::shared_ptr<IAd> CrossPromoService::GetAd(AdUnit adUnit, const std::string& placement) {
    if (!configNode) return nullptr;
    return GetAdUnitController(adUnit).GetAdForPlacement(placement);
}

bool CrossPromoService::IsAdAvailable(AdUnit adUnit) {
    return IsAdAvailable(adUnit, GetAdUnitConfiguration(adUnit).defaultPlacementIdentifier);
}

bool CrossPromoService::IsAdAvailable(AdUnit adUnit, const std::string& placement) {
    if (placement.empty() || !configNode) return false;
    return GetAdUnitController(adUnit).IsAdAvailableForPlacement(placement);
}

void CrossPromoService::ExecuteImpression(AdUnit adUnit, DisplayedAdInfo info) {
    ProcessImpression(adUnit, std::move(info));
}

engine::Task<void> CrossPromoService::ProcessImpression(AdUnit adUnit, DisplayedAdInfo info) {
    try {
        GetAdUnitController(adUnit).AdvanceQueue(info.placementIdentifier);
        const auto targets = impressionTargets;
        for (const auto& target : targets) {
            bool handled = false;
            try {
                handled = co_await target->ExecuteImpression(adUnit, info);
            } catch (const std::exception& error) {
                Log::WarningFormat("[cp] Error when processing impression.\n{0}", error.what());
                continue;
            }
            if (handled) co_return;
        }
        Log::Warning("[cp] Could not find suitable target for impression!");
    } catch (const std::exception& error) {
        Log::ErrorFormat("[cp] Unexpected error while processing impression.\n {0}.", error.what());
    }
}

engine::Task<void> CrossPromoService::ExecuteClickAsync(AdUnit adUnit, DisplayedAdInfo info) {
    try {
        const auto targets = clickTargets;
        for (const auto& target : targets) {
            bool handled = false;
            try {
                handled = co_await target->ExecuteClick(adUnit, info);
            } catch (const std::exception& error) {
                Log::WarningFormat("[cp] Error when processing click.\n{0}", error.what());
                continue;
            }
            if (handled) co_return;
        }
        Log::Warning("[cp] Could not find suitable target for invoking click!");
    } catch (const std::exception& error) {
        Log::ErrorFormat("[cp] Unexpected error while processing click.\n {0}.", error.what());
    }
}

bool CrossPromoService::CanShowAd(const AdFilterArgs& args) {
    return adFilter ? adFilter->CanShowAd(args) : false;
}

IAdUnitController& CrossPromoService::GetAdUnitController(AdUnit adUnit) {
    switch (adUnit) {
        case AdUnit::EmbeddedSquare:
            return *embeddedSquareController;
        case AdUnit::Banner:
            return *bannerController;
        case AdUnit::Interstitial:
            return *interstitialController;
        case AdUnit::Rewarded:
            return *rewardedController;
    }
    OutOfRange(adUnit);
}

const AdUnitConfiguration& CrossPromoService::GetAdUnitConfiguration(AdUnit adUnit) {
    const CrossPromoConfigNode& node = Node();
    switch (adUnit) {
        case AdUnit::EmbeddedSquare:
            return node.embeddedSquareConfiguration;
        case AdUnit::Banner:
            return node.bannerConfiguration;
        case AdUnit::Interstitial:
            return node.interstitialConfiguration;
        case AdUnit::Rewarded:
            return node.rewardedConfiguration;
    }
    OutOfRange(adUnit);
}

}  // namespace Veldane::CrossPromo
