/*
 * Turns the consent configuration into a sorted list of views, asks through them and stores what
 * they answer. InitializeService builds the status controller, then the view list, and starts the
 * automatic ask last, because that ask needs both. Asks and the management view pass through
 * Serialized, which chains them on lastAsk. A flow takes a snapshot of the statuses, shows its
 * views and hands their states to ApplyConsentStatusChange, which writes and raises only those
 * that differ from the snapshot.
 */
#include "framework/privacy/consent_service.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <map>

#include "engine/core/debug.h"
#include "engine/prefs/player_prefs.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/utilities/reflection_utility.h"

namespace Veldane::Privacy {

using Utility::ReflectionUtility;

namespace {

constexpr const char* kService = "ConsentService";
constexpr const char* kNode = "ConsentConfigNode";

std::string ShortName(const Reflection::TypeInfo* type) {
    return type ? std::string(type->Name()) : std::string();
}

}  // namespace

ConsentService::ConsentService()
    : consentTypeValues(kSingleConsentTypes.begin(), kSingleConsentTypes.end()) {}

ConsentService::~ConsentService() = default;

// Tests the priority order from the front, so the first match decides. Profiling with
// AdvertisingIdentifier (4 + 8 = 12) gives 2, the place of Profiling; a mask with none of the five
// types gives the largest int32_t and sorts last.
int32_t ConsentService::PriorityIndex(ConsentType mask) {
    for (size_t i = 0; i < ConsentPriority.size(); ++i)
        if (HasAny(mask, ConsentPriority[i])) return static_cast<int32_t>(i);
    return std::numeric_limits<int32_t>::max();
}

void ConsentService::InitializeService() {
    auto config = Core::Config();
    if (!config || !config->ContainsPropertyTreeKey(ConsentConfigNode::kKey)) {
        Log::ErrorFormat("'{0}' is not set up. This is required for {1} to work.", kNode, kService);
        return;
    }
    configNode = config->GetDeserializedPropertyTree<ConsentConfigNode>(ConsentConfigNode::kKey);
    if (!configNode) configNode = std::make_shared<ConsentConfigNode>();
    // Remembers whether the list is present at all: without it the automatic ask considers every
    // undecided type, while a present but empty list makes it ask for nothing.
    if (auto tree = config->GetPropertyTree(ConsentConfigNode::kKey))
        hasViewConfigurationList = tree->ContainsPropertyTreeKey("consentTypeViewConfigurations");

    consentStatusController =
        std::make_shared<Data::ConsentStatusController>(configNode->consentStatusDataTypeName);
    // The callback holds a bare this, so the subscription must not outlive the service;
    // DeinitializeService drops it.
    controllerSubscription = consentStatusController->ConsentStatusChanged().Subscribe(
        [this](ConsentType type, ConsentStatus status) { consentStatusChanged.Invoke(type, status); });

    CreateViewsInfos();
    automaticAsk = AskForConsentAutomatically();
}

// With the supported types cleared, AskForConsentAsync refuses further asks for any type. The
// status controller is kept, so statuses can still be read.
void ConsentService::DeinitializeService() {
    consentViewsInfo.clear();
    supportedConsentTypes = ConsentType::None;
    controllerSubscription.Reset();
}

// Gathers the entries by view name, so a view named twice is shown once per ask, for the union of
// its types. Entries with PrivacyPolicy (1) and Analytics (2) for the same view make one info with
// mask 3.
void ConsentService::CreateViewsInfos() {
    // Infos in the order of their first appearance; the map finds one by name.
    std::vector<std::string> order;
    std::map<std::string, ConsentViewInfo> byName;
    const Reflection::TypeInfo* viewBase = Reflection::TypeRegistry::Find<IConsentView>();
    auto getOrCreate = [&](const std::string& name) -> ConsentViewInfo* {
        if (name.empty()) return nullptr;
        if (auto it = byName.find(name); it != byName.end()) return &it->second;
        const Reflection::TypeInfo* type = ReflectionUtility::GetTypeIncludingFormerNames(name);
        // A name from the configuration may only ever make a consent view.
        if (!type || !viewBase || !viewBase->IsAssignableFrom(*type) || !type->CanCreate()) {
            Log::ErrorFormat("{0} consent view type '{1}' not found. Check '{2}'.", kService, name, kNode);
            return nullptr;
        }
        order.push_back(name);
        return &(byName[name] = ConsentViewInfo{type, ConsentType::None});
    };

    for (const auto& configuration : configNode->consentTypeViewConfigurations) {
        ConsentViewInfo* info = getOrCreate(configuration.consentViewTypeName);
        if (!info) continue;
        info->consentType |= configuration.consentType;
        // Counted only after the view type was found, so a type whose only view is missing stays
        // unsupported.
        supportedConsentTypes |= configuration.consentType;
    }
    // Filled before the management view is looked up, so a view named only for management does not
    // join the ordinary asks.
    consentViewsInfo.clear();
    for (const auto& name : order) consentViewsInfo.push_back(byName[name]);
    // Stable, so views with the same index keep their configured order. A view for mask 24 (8 +
    // 16) has index 3 through Over16YearsOld and comes before one for AdvertisingIdentifier alone,
    // index 4.
    std::stable_sort(consentViewsInfo.begin(), consentViewsInfo.end(),
                     [](const ConsentViewInfo& a, const ConsentViewInfo& b) {
                         return PriorityIndex(a.consentType) < PriorityIndex(b.consentType);
                     });
    consentConfigurationView.reset();
    if (!configNode->consentManagementViewTypeName.empty())
        if (ConsentViewInfo* info = getOrCreate(configNode->consentManagementViewTypeName))
            consentConfigurationView = *info;
}

// Answers for exactly one type: None, All and combinations such as 3 are not in consentTypeValues,
// so they log a warning and give Unknown.
ConsentStatus ConsentService::GetConsentStatus(ConsentType consentType) {
    if (std::find(consentTypeValues.begin(), consentTypeValues.end(), consentType) ==
        consentTypeValues.end()) {
        Log::WarningFormat(
            "{0} {1} invalid '{2}'. {1} method does not support '{2}' parameter in form of bitmask.",
            kService, "GetConsentStatus", "consentType");
        return ConsentStatus::Unknown;
    }
    return consentStatusController ? consentStatusController->GetConsentStatus(consentType)
                                   : ConsentStatus::Unknown;
}

// Splits the mask into one controller call per type: mask 5 sets types 1 and 4. Bits outside the
// five types are ignored.
void ConsentService::SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) {
    if (!consentStatusController) return;
    // One answer for several types is stored whole or not at all.
    engine::PlayerPrefs::Batch answer;
    for (ConsentType single : consentTypeValues)
        if (HasAny(consentType, single)) consentStatusController->SetConsentStatus(single, consentStatus);
}

std::map<ConsentType, ConsentStatus> ConsentService::GetConsentStatuses() {
    std::map<ConsentType, ConsentStatus> statuses;
    for (ConsentType single : consentTypeValues)
        statuses[single] = consentStatusController ? consentStatusController->GetConsentStatus(single)
                                                   : ConsentStatus::Unknown;
    return statuses;
}

std::vector<ConsentState> ConsentService::GetConsentStatuses(ConsentType mask) {
    std::vector<ConsentState> states;
    for (ConsentType single : consentTypeValues)
        if (HasAny(mask, single))
            states.emplace_back(single, consentStatusController
                                            ? consentStatusController->GetConsentStatus(single)
                                            : ConsentStatus::Unknown);
    return states;
}

// Asks in one call for the types that are both automatic and still Unknown. With automatic mask 3
// and PrivacyPolicy already Granted, only Analytics (2) is asked for.
engine::Task<> ConsentService::AskForConsentAutomatically() {
    // Keeps the service alive while the coroutine is suspended; this needs a service owned by a
    // shared_ptr.
    auto self = shared_from_this();
    Log::InfoFormat("{0} {1}", kService, "AskForConsentAutomatically");
    std::optional<ConsentType> mask;
    if (hasViewConfigurationList) {
        ConsentType automatic = ConsentType::None;
        for (const auto& configuration : configNode->consentTypeViewConfigurations)
            if (configuration.askForConsentAutomatically && !configuration.consentViewTypeName.empty())
                automatic |= configuration.consentType;
        mask = automatic;
    }
    try {
        auto controller = consentStatusController;
        // The advertising identifier may read as Unknown until the platform has answered, so
        // checking earlier could ask for a type that is about to be decided.
        co_await controller->WaitForInitialization();
        ConsentType toAsk = ConsentType::None;
        for (ConsentType single : consentTypeValues)
            if (controller->GetConsentStatus(single) == ConsentStatus::Unknown &&
                (!mask || HasAny(*mask, single)))
                toAsk |= single;
        if (toAsk != ConsentType::None) co_await AskForConsentAsync(toAsk);
    } catch (const std::exception& error) {
        engine::Debug::LogError(
            std::string("Unhandled error in ConsentService.AskForConsentAutomatically: ") + error.what());
    }
}

// Checks the mask before the ask is queued, so a refusal does not wait for a running popup. One
// unsupported type refuses the whole mask: with 3 supported, asking for 6 leaves 4 over and no
// view is shown.
engine::Task<ConsentViewResult> ConsentService::AskForConsentAsync(ConsentType consentType) {
    const ConsentType unsupported = consentType & ~supportedConsentTypes;
    if (unsupported != ConsentType::None) {
        Log::ErrorFormat(
            "{0} {1} unable to ask for consent of type '{2}'. Supported consent types are '{3}'. Configure "
            "consent "
            "views for missing types in '{4}'.",
            kService, "AskForConsentAsync", ToString(unsupported), ToString(supportedConsentTypes), kNode);
        return engine::FromResult(
            ConsentViewResult(std::string("Unable to ask for consent. Unsupported consent type.")));
    }
    auto self = shared_from_this();
    return Serialized([self, consentType] { return self->AskThroughViews(consentType); });
}

engine::Task<ConsentViewResult> ConsentService::OpenConsentManagementAsync() {
    auto self = shared_from_this();
    return Serialized([self] { return self->OpenConsentManagement(); });
}

// Queues a flow behind the one before it: of three calls A, B and C, B awaits the end of A, and C
// that of B. A flow must not await another ask of this service, because each would then wait for
// the other. Taking flow by value keeps its captures in the coroutine frame.
engine::Task<ConsentViewResult> ConsentService::Serialized(
    std::function<engine::Task<ConsentViewResult>()> flow) {
    auto self = shared_from_this();
    engine::TaskCompletionSource<> done;
    // Swapped before the first suspension, so the next caller already finds this ask in lastAsk.
    // The first ask finds an invalid task and runs without waiting.
    engine::Task<> previous = std::exchange(lastAsk, done.GetTask());
    // `previous` only ever completes with success.
    if (previous.Valid()) co_await previous;
    std::optional<ConsentViewResult> result;
    // Kept until done is set: a flow that throws must still release the asks queued behind it.
    std::exception_ptr error;
    try {
        result = co_await flow();
    } catch (...) {
        error = std::current_exception();
    }
    done.TrySetResult();
    if (error) std::rethrow_exception(error);
    co_return std::move(*result);
}

engine::Task<ConsentViewResult> ConsentService::AskThroughViews(ConsentType consentType) {
    auto self = shared_from_this();
    auto controller = consentStatusController;
    if (controller) co_await controller->WaitForInitialization();
    const auto snapshot = GetConsentStatuses();
    std::vector<ConsentState> collected;
    // A copy, because DeinitializeService may clear the member while a view is being awaited.
    const auto views = consentViewsInfo;
    for (const auto& info : views) {
        if (!HasAny(info.consentType, consentType)) continue;
        const std::string viewName = ShortName(info.consentViewType);
        Log::InfoFormat("{0} {1} for type {2} using view {3}.", kService, "AskForConsentAsync",
                        ToString(info.consentType), viewName);
        std::shared_ptr<IConsentView> view = CreateView(info);
        if (!view)
            co_return ConsentViewResult(std::string("Configuration error. Invalid consent type for view."));
        const ConsentType supported = view->SupportedConsentTypes();
        // Compares the full configured mask with what the view supports, even if fewer types were
        // asked for: configured 3 and supported 1 leave 2 and end the ask.
        if ((info.consentType & ~supported) != ConsentType::None) {
            Log::ErrorFormat(
                "{0} {1} '{2}' does not support consent types '{3}'. Asking for consent type '{4}' failed. "
                "Fix "
                "configuration in '{5}'.",
                kService, "AskForConsentAsync", viewName, ToString(consentType & ~supported),
                ToString(consentType), kNode);
            co_return ConsentViewResult(std::string("Configuration error. Invalid consent type for view."));
        }
        // The view gets all types configured for it, also those not asked for: an ask for
        // Analytics (2) through a view with mask 3 passes two states.
        ConsentViewResult result = co_await view->Show(GetConsentStatuses(info.consentType));
        Log::Info([&] {
            std::string text = std::string(kService) + " " + "AskForConsentAsync" + " for type " +
                               ToString(info.consentType) + " using view " + viewName + ". Result is ";
            if (result.IsSuccess()) {
                if (result.ConsentsStates())
                    for (const auto& state : *result.ConsentsStates())
                        text +=
                            "\n" + ToString(state.ConsentType()) + " : " + ToString(state.ConsentStatus());
            } else {
                text += "an error: '" + result.Error() + "'.";
            }
            return text;
        });
        // Leaves before anything is applied, so the answers of earlier views in this ask are
        // dropped too.
        if (!result.IsSuccess()) co_return result;
        if (result.ConsentsStates())
            collected.insert(collected.end(), result.ConsentsStates()->begin(),
                             result.ConsentsStates()->end());
    }
    ApplyConsentStatusChange(snapshot, collected);
    co_return ConsentViewResult(std::move(collected));
}

// Passes the view all five types, whatever the supported types are. A failed result stores nothing
// and goes back to the caller with its error.
engine::Task<ConsentViewResult> ConsentService::OpenConsentManagement() {
    auto self = shared_from_this();
    if (!consentConfigurationView || !consentConfigurationView->consentViewType)
        co_return ConsentViewResult(std::string("Configuration consent view is not configured."));
    const auto snapshot = GetConsentStatuses();
    std::shared_ptr<IConsentView> view = CreateView(*consentConfigurationView);
    if (!view) co_return ConsentViewResult(std::string("Configuration consent view is not configured."));
    ConsentViewResult result = co_await view->Show(GetConsentStatuses(ConsentType::All));
    if (result.IsSuccess() && result.ConsentsStates())
        ApplyConsentStatusChange(snapshot, *result.ConsentsStates());
    co_return result;
}

// An answer equal to the snapshot is skipped even if the status was set elsewhere while the view
// was open, so that newer status stays.
void ConsentService::ApplyConsentStatusChange(const std::map<ConsentType, ConsentStatus>& snapshot,
                                              const std::vector<ConsentState>& states) {
    engine::PlayerPrefs::Batch answers;
    bool changed = false;
    for (const auto& state : states) {
        auto before = snapshot.find(state.ConsentType());
        const ConsentStatus old = before == snapshot.end() ? ConsentStatus::Unknown : before->second;
        // Compared with the snapshot, not with earlier entries: if Analytics was Unknown and is
        // listed as Granted and then Denied, both are applied and Denied remains.
        if (state.ConsentStatus() == old) continue;
        Log::InfoFormat("{0} {1} consent type '{2}' status changed from '{3}' to '{4}'.", kService,
                        "ApplyConsentStatusChange", ToString(state.ConsentType()), ToString(old),
                        ToString(state.ConsentStatus()));
        if (consentStatusController)
            consentStatusController->SetConsentStatus(state.ConsentType(), state.ConsentStatus());
        consentStatusChanged.Invoke(state.ConsentType(), state.ConsentStatus());
        changed = true;
    }
    if (changed && consentStatusController) consentStatusController->SaveConsentStatuses();
}

// Gives null for an info without a view type, so callers must check before using the view.
std::shared_ptr<IConsentView> ConsentService::CreateView(const ConsentViewInfo& info) const {
    if (!info.consentViewType) return nullptr;
    return ReflectionUtility::CreateInstance(*info.consentViewType).As<IConsentView>();
}

}  // namespace Veldane::Privacy
