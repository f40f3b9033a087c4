// The consent service inside a started framework: status routing, the views, asking and its errors.
#include "framework/privacy/consent_service.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "engine/prefs/player_prefs.h"
#include "framework/core/core_initializer.h"
#include "framework/privacy/data/consent_status_data.h"
#include "framework/utilities/reflection_utility.h"
#include "framework/utilities/service_attributes.h"
#include "framework/utilities/type_registry.h"
#include "tests/framework/metadata/core_environment.h"

namespace Veldane::Privacy {
namespace {

using Events = std::vector<std::pair<ConsentType, ConsentStatus>>;

// A store that counts its saves.
class RecordingStatusData : public Data::IConsentStatusData {
public:
    // The values and the save count are static because the framework creates the store itself from
    // its type name, and a test has no instance to ask. They outlive each started framework, so
    // SetUp has to reset them.
    static std::map<ConsentType, ConsentStatus>& Values() {
        static std::map<ConsentType, ConsentStatus> values;
        return values;
    }
    static int& Saves() {
        static int saves = 0;
        return saves;
    }
    // Already complete, so the store adds no frames to a start.
    engine::Task<> WaitForInitialization() override { return engine::CompletedTask(); }
    // Looks the type up with find and not with [], since [] would add an entry on a mere read and
    // spoil the tests that compare the whole map.
    ConsentStatus GetConsentStatus(ConsentType type) override {
        auto it = Values().find(type);
        return it == Values().end() ? ConsentStatus::Unknown : it->second;
    }
    // Changes the map without touching the save count, which lets tests tell setting a status from
    // saving it.
    void SetConsentStatus(ConsentType type, ConsentStatus status) override { Values()[type] = status; }
    engine::Task<bool> SaveConsentStatuses() override {
        ++Saves();
        return engine::FromResult(true);
    }
};

// A view whose answer the test scripts: the given states with a fixed status, or an error.
class ScriptedView : public IConsentView {
public:
    // What the view supports, what it answers, and a record of what it was shown. A non-empty
    // error takes precedence over the answer.
    struct Script {
        ConsentType supported = ConsentType::All;
        std::optional<ConsentStatus> answer;  // empty: the states as given
        std::string error;
        std::vector<std::vector<ConsentState>> shown;
    };
    // Static for the same reason as the store's values: the service creates the view by name. A
    // test may change the script after the start, as it is read at each call.
    static Script& Current() {
        static Script script;
        return script;
    }
    ConsentType SupportedConsentTypes() const override { return Current().supported; }
    engine::Task<ConsentViewResult> Show(std::vector<ConsentState> states) override {
        // Recorded before the answer is written into the states, so the record holds what the
        // service passed in, not what the view returned. It is also recorded when the view then
        // reports an error.
        Current().shown.push_back(states);
        if (!Current().error.empty()) return engine::FromResult(ConsentViewResult(Current().error));
        if (Current().answer)
            for (auto& state : states) state = ConsentState(state.ConsentType(), *Current().answer);
        return engine::FromResult(ConsentViewResult(std::move(states)));
    }
};

// Builds the consent node. The configurations are the results of View joined by commas, and may be
// several. By default the recording store is used and no management view is named.
std::string ConsentNode(const std::string& configurations,
                        const std::string& store = "Tests.Privacy.RecordingStatusData",
                        const std::string& management = "") {
    return R"("consent": {"consentTypeViewConfigurations": [)" + configurations +
           R"(], "consentManagementViewTypeName": ")" + management + R"(", "consentStatusDataTypeName": ")" +
           store + R"("})";
}

// Builds one view entry. The types are a comma-separated list of names, as in "PrivacyPolicy,
// Analytics". Automatic asking is off unless requested, so a test's first ask is normally its own.
std::string View(const std::string& types, const std::string& view, bool automatic = false) {
    return R"({"consentType": ")" + types + R"(", "consentViewTypeName": ")" + view +
           R"(", "askForConsentAutomatically": )" + (automatic ? "true" : "false") + "}";
}

// Full type names as the configuration spells them. The first is registered by this fixture; the
// other two name the framework's own views.
constexpr const char* kScripted = "Tests.Privacy.ScriptedView";
constexpr const char* kPopup = "Veldane.Privacy.PrivacyPolicyView";
constexpr const char* kPassThrough = "Veldane.Privacy.AdvertisingIdentifierConsentView";

// Starts the service with a consent node chosen by each test, and puts the scripted store and view
// where the framework would find its own.
class ConsentServiceTest : public testing::CoreEnvironment {
protected:
    void SetUp() override {
        CoreEnvironment::SetUp();
        // The service looks its store and views up by name as it starts, so both types have to be
        // registered before a test calls StartService.
        Reflection::TypeRegistry::Register<RecordingStatusData>("Tests.Privacy.RecordingStatusData")
            .Implements<Data::IConsentStatusData>();
        Reflection::TypeRegistry::Register<ScriptedView>(kScripted).Implements<IConsentView>();
        RecordingStatusData::Values().clear();
        RecordingStatusData::Saves() = 0;
        // Back to a view that supports every type, returns its states as given and has been shown
        // nothing.
        ScriptedView::Current() = {};
    }

    // Starts the framework with the given consent node, or with none when the text is empty, and
    // returns the service once its start has settled. It subscribes after that, so events holds
    // what the test itself causes. A null result is passed on for the test to check.
    std::shared_ptr<ConsentService> StartService(const std::string& consent) {
        Start(std::string(kStandardMetadata) + (consent.empty() ? "" : "," + consent));
        EXPECT_EQ(started, 1);
        auto service = std::dynamic_pointer_cast<ConsentService>(Service<IConsentService>());
        // The start's own ask (and the platform's advertising answer) settle first.
        if (!service) return service;
        // An invalid task means no automatic ask was made, and there is nothing to wait for.
        EXPECT_TRUE(
            Pump([&] { return !service->AutomaticAsk().Valid() || service->AutomaticAsk().IsDone(); }));
        subscription = service->ConsentStatusChanged().Subscribe(
            [this](ConsentType type, ConsentStatus status) { events.emplace_back(type, status); });
        return service;
    }

    // Runs an ask to its end; the scripted views answer at once, the advertising plugin at the next frames.
    ConsentViewResult Ask(ConsentService& service, ConsentType types) {
        auto task = service.AskForConsentAsync(types);
        EXPECT_TRUE(Pump([&] { return task.IsDone(); }));
        return task.Result();
    }

    Events events;
    engine::Subscription subscription;
};

// Reading needs exactly one type, because one status can't describe several.
TEST_F(ConsentServiceTest, OnlySingleTypesCanBeRead) {
    auto service = StartService(ConsentNode(View("PrivacyPolicy, Analytics", kScripted)));
    ASSERT_NE(service, nullptr);
    RecordingStatusData::Values()[ConsentType::Analytics] = ConsentStatus::Denied;
    EXPECT_EQ(service->GetConsentStatus(ConsentType::Analytics), ConsentStatus::Denied);
    const std::string warning =
        "ConsentService GetConsentStatus invalid 'consentType'. GetConsentStatus method does not support "
        "'consentType' parameter in form of bitmask.";
    // Besides real masks, None and the undeclared value 32 are refused too. The rule is therefore
    // "one known type", not just "not a combination".
    for (ConsentType mask : {ConsentType::PrivacyPolicy | ConsentType::Analytics, ConsentType::All,
                             ConsentType::None, static_cast<ConsentType>(32)}) {
        // Without this, the warning from the first mask would satisfy the check for the others.
        log.Clear();
        EXPECT_EQ(service->GetConsentStatus(mask), ConsentStatus::Unknown) << ToString(mask);
        EXPECT_TRUE(log.Contains(warning)) << ToString(mask);
    }
}

TEST_F(ConsentServiceTest, SettingAMaskSetsEachTypeWithoutEventsOrSaving) {
    auto service = StartService(ConsentNode(View("PrivacyPolicy, Analytics", kScripted)));
    ASSERT_NE(service, nullptr);
    // Reaches the store directly, without a view: Profiling is set although no view is configured
    // for it. The identifier is in the mask too, but goes to the platform's source, which just
    // warns.
    service->SetConsentStatus(
        ConsentType::PrivacyPolicy | ConsentType::Profiling | ConsentType::AdvertisingIdentifier,
        ConsentStatus::Granted);
    // Comparing the whole map also proves that the identifier didn't end up in the user's store.
    EXPECT_EQ(RecordingStatusData::Values(),
              (std::map<ConsentType, ConsentStatus>{{ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                                                    {ConsentType::Profiling, ConsentStatus::Granted}}));
    // The platform decides the advertising identifier.
    EXPECT_TRUE(log.Contains(
        "You can't set advertising identifier consent status on Android. This action will have no effect!"));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(RecordingStatusData::Saves(), 0);
}

TEST_F(ConsentServiceTest, AskingAppliesOnlyChangedStatesRaisesThemAndSavesOnce) {
    auto service = StartService(ConsentNode(View("PrivacyPolicy, Analytics, Profiling", kScripted)));
    ASSERT_NE(service, nullptr);
    // Already Granted before the ask, so the view's Granted answer changes two of the three types,
    // not three.
    RecordingStatusData::Values()[ConsentType::Analytics] = ConsentStatus::Granted;
    ScriptedView::Current().answer = ConsentStatus::Granted;

    ConsentViewResult result = Ask(*service, ConsentType::Profiling);
    ASSERT_TRUE(result.IsSuccess());
    // The view is shown with every type configured for it, not only the asked one.
    ASSERT_EQ(ScriptedView::Current().shown.size(), 1u);
    EXPECT_EQ(ScriptedView::Current().shown[0],
              (std::vector<ConsentState>{{ConsentType::PrivacyPolicy, ConsentStatus::Unknown},
                                         {ConsentType::Analytics, ConsentStatus::Granted},
                                         {ConsentType::Profiling, ConsentStatus::Unknown}}));
    // Analytics is missing because its status was the same before and after.
    EXPECT_EQ(events, (Events{{ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                              {ConsentType::Profiling, ConsentStatus::Granted}}));
    // One save covers the whole ask, although two types changed.
    EXPECT_EQ(RecordingStatusData::Saves(), 1);
    EXPECT_TRUE(
        log.Contains("ConsentService ApplyConsentStatusChange consent type 'Profiling' status changed from "
                     "'Unknown' to 'Granted'."));

    // The same answer again changes nothing and saves nothing.
    events.clear();
    // The view is shown and answers again, but each status equals the stored one, so there is no
    // event and the save count stays 1.
    ASSERT_TRUE(Ask(*service, ConsentType::Profiling).IsSuccess());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(RecordingStatusData::Saves(), 1);
}

// The ask covers two views, and an error from one becomes the result of the whole ask. There are
// no states in it, so callers have to look at IsSuccess or Error before using them.
TEST_F(ConsentServiceTest, AViewErrorIsReturnedAndNothingIsApplied) {
    auto service =
        StartService(ConsentNode(View("PrivacyPolicy", kScripted) + "," + View("Analytics", kPassThrough)));
    ASSERT_NE(service, nullptr);
    ScriptedView::Current().error = "The player left";
    ConsentViewResult result = Ask(*service, ConsentType::PrivacyPolicy | ConsentType::Analytics);
    EXPECT_EQ(result.Error(), "The player left");
    EXPECT_FALSE(result.ConsentsStates());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(RecordingStatusData::Saves(), 0);
    EXPECT_TRUE(
        log.Contains("ConsentService AskForConsentAsync for type PrivacyPolicy using view ScriptedView. "
                     "Result is an error: 'The "
                     "player left'."));
}

// One type without a view fails the whole ask, even though Analytics, asked for together with it,
// has one.
TEST_F(ConsentServiceTest, AskingForATypeWithoutAViewShowsNothing) {
    auto service =
        StartService(ConsentNode(View("PrivacyPolicy, Analytics, Profiling, Over16YearsOld", kPopup)));
    ASSERT_NE(service, nullptr);
    auto task = service->AskForConsentAsync(ConsentType::AdvertisingIdentifier | ConsentType::Analytics);
    // The ask is refused before any view is involved, so the task is complete without a single
    // frame.
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Result().Error(), "Unable to ask for consent. Unsupported consent type.");
    EXPECT_TRUE(
        log.Contains("ConsentService AskForConsentAsync unable to ask for consent of type "
                     "'AdvertisingIdentifier'. Supported "
                     "consent types are 'PrivacyPolicy, Analytics, Profiling, Over16YearsOld'. Configure "
                     "consent views for missing "
                     "types in 'ConsentConfigNode'."));
    // Lets a few frames pass, so a popup that was opened late would still be noticed.
    Frames(3);
    EXPECT_TRUE(popup->Shown().empty());
}

// The popup doesn't decide the advertising identifier, yet it is configured for it here. Asking
// for PrivacyPolicy alone still fails, because a view is checked against the full set of types
// configured for it.
TEST_F(ConsentServiceTest, AViewConfiguredForTypesItCannotDecideFailsTheAsk) {
    auto service = StartService(ConsentNode(View("PrivacyPolicy, AdvertisingIdentifier", kPopup)));
    ASSERT_NE(service, nullptr);
    ConsentViewResult result = Ask(*service, ConsentType::PrivacyPolicy);
    EXPECT_EQ(result.Error(), "Configuration error. Invalid consent type for view.");
    EXPECT_TRUE(
        log.Contains("ConsentService AskForConsentAsync 'PrivacyPolicyView' does not support consent types "
                     "'None'. Asking for "
                     "consent type 'PrivacyPolicy' failed. Fix configuration in 'ConsentConfigNode'."));
    EXPECT_TRUE(popup->Shown().empty());
}

TEST_F(ConsentServiceTest, ViewsAreMergedByClassAndOrderedByTheFirstTypeInPriority) {
    // The advertising identifier comes last in priority, after Over16YearsOld.
    auto service = StartService(ConsentNode(
        View("AdvertisingIdentifier", kPassThrough) + "," + View("Over16YearsOld", kScripted) + "," +
        View("Profiling", kPassThrough) + "," + View("", "Tests.Nowhere") + "," + View("Analytics", "")));
    ASSERT_NE(service, nullptr);
    // Five entries leave two views. The two pass-through entries become one with both types, the
    // entry with the unknown class is logged and dropped, and the Analytics entry without a view
    // name is dropped as well.
    const auto& infos = service->ConsentViewsInfo();
    ASSERT_EQ(infos.size(), 2u);
    // The merged view comes first because of Profiling: that type stands before Over16YearsOld in
    // priority, and a view is placed by its best type, even though its other type comes last.
    EXPECT_EQ(infos[0].consentViewType->FullName(), kPassThrough);
    EXPECT_EQ(infos[0].consentType, ConsentType::AdvertisingIdentifier | ConsentType::Profiling);
    EXPECT_EQ(infos[1].consentViewType->FullName(), kScripted);
    EXPECT_EQ(service->SupportedConsentTypes(),
              ConsentType::AdvertisingIdentifier | ConsentType::Profiling | ConsentType::Over16YearsOld);
    EXPECT_TRUE(log.Contains(
        "ConsentService consent view type 'Tests.Nowhere' not found. Check 'ConsentConfigNode'."));

    // A mask takes the lowest index among its types. Over16YearsOld has 3 and the identifier a
    // later one, so the result is 3.
    EXPECT_EQ(ConsentService::PriorityIndex(ConsentType::AdvertisingIdentifier | ConsentType::Over16YearsOld),
              3);
    // None has no type to take an index from, so it gets the largest value and sorts behind every
    // real type.
    EXPECT_EQ(ConsentService::PriorityIndex(ConsentType::None), std::numeric_limits<int32_t>::max());
}

// Runs two launches: one without a management view, where opening it returns an error, and one
// that uses the scripted view for it.
TEST_F(ConsentServiceTest, TheManagementViewShowsEveryTypeOrIsReportedMissing) {
    auto without = StartService(ConsentNode(View("PrivacyPolicy", kScripted)));
    ASSERT_NE(without, nullptr);
    auto missing = without->OpenConsentManagementAsync();
    ASSERT_TRUE(Pump([&] { return missing.IsDone(); }));
    EXPECT_EQ(missing.Result().Error(), "Configuration consent view is not configured.");

    // Lets go of the first launch's service before that launch is replaced.
    subscription.Reset();
    Relaunch(std::string(kStandardMetadata) + "," +
             ConsentNode(View("PrivacyPolicy", kScripted), "Tests.Privacy.RecordingStatusData", kScripted));
    auto service = std::dynamic_pointer_cast<ConsentService>(Service<IConsentService>());
    ASSERT_NE(service, nullptr);
    // The scripted view now serves as management view, so this answer applies to everything it is
    // shown.
    ScriptedView::Current().answer = ConsentStatus::Denied;
    auto task = service->OpenConsentManagementAsync();
    ASSERT_TRUE(Pump([&] { return task.IsDone(); }));
    ASSERT_TRUE(task.Result().IsSuccess());
    ASSERT_EQ(ScriptedView::Current().shown.size(), 1u);
    // All five types are shown, although PrivacyPolicy is the one type with a configured ask view.
    // Managing consent doesn't depend on those entries.
    EXPECT_EQ(ScriptedView::Current().shown[0].size(), 5u);
    // The answer isn't just returned but also written to the store, for a type that has no ask
    // view.
    EXPECT_EQ(RecordingStatusData::Values()[ConsentType::Over16YearsOld], ConsentStatus::Denied);
}

// A store name that can't be found doesn't stop the service from starting or asking.
TEST_F(ConsentServiceTest, AMissingStoreLeavesTheUserTypesUnknown) {
    auto service = StartService(ConsentNode(View("PrivacyPolicy", kScripted), "Tests.Privacy.NoSuchStore"));
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(
        log.Contains("ConsentStatusController could not create instance of 'Tests.Privacy.NoSuchStore'. "
                     "Consent statuses won't be "
                     "saved. Check 'ConsentConfigNode'"));
    ScriptedView::Current().answer = ConsentStatus::Granted;
    // The ask itself succeeds, because the view did answer. With no store to keep the answer, the
    // next read is Unknown again.
    ASSERT_TRUE(Ask(*service, ConsentType::PrivacyPolicy).IsSuccess());
    EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Unknown);
}

TEST_F(ConsentServiceTest, TheDataServiceStoreNeedsADataModuleThisBuildLacks) {
    auto service = StartService(
        ConsentNode(View("PrivacyPolicy", kScripted), "Veldane.Privacy.Data.DataServiceConsentStatusData"));
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(
        log.Contains("DataServiceConsentStatusData requires Data module that is not installed. Either "
                     "install Data module or "
                     "change '$consentStatusDataTypeName' in '$ConsentConfigNode'."));
    // The controller holds no store at all in this case, so anyone using this pointer must allow
    // for null. Reading a status does, and answers Unknown.
    EXPECT_EQ(service->StatusController()->ConsentStatusData(), nullptr);
    EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Unknown);
}

// Without the node there are no views and no store. The service still exists, so its callers get
// defined answers instead of a null service.
TEST_F(ConsentServiceTest, WithoutItsNodeTheServiceAnswersUnknownAndAsksNothing) {
    auto service = StartService("");
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(
        log.Contains("'ConsentConfigNode' is not set up. This is required for ConsentService to work."));
    EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Unknown);
    auto task = service->AskForConsentAsync(ConsentType::PrivacyPolicy);
    // Refused at once, in the same way as a type without a view.
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Result().Error(), "Unable to ask for consent. Unsupported consent type.");
    // Neither the start nor the calls above asked the platform for its advertising settings.
    EXPECT_EQ(advertisements->Queries(), 0);
}

TEST_F(ConsentServiceTest, ABadStoredStatusIsLoggedOnceHoweverOftenItIsRead) {
    // Written before the start, so the bad number is there from the service's first read. 77 is
    // not the number of any status.
    engine::PlayerPrefs::SetInt("consent_status_Analytics", 77);
    auto service = StartService(ConsentNode(View("PrivacyPolicy, Analytics", kScripted),
                                            "Veldane.Privacy.Data.PlayerPrefsConsentStatusData"));
    ASSERT_NE(service, nullptr);
    // Many reads in a row, as from code that checks a status every frame. Each answers Unknown,
    // but the report must not be repeated each time.
    for (int i = 0; i < 89; ++i)
        EXPECT_EQ(service->GetConsentStatus(ConsentType::Analytics), ConsentStatus::Unknown);
    int reports = 0;
    // The comparison with npos gives 0 or 1, so the sum counts the messages that contain the text.
    for (const auto& message : log.Messages())
        reports += message.text.find(
                       "The stored consent status '77' under 'consent_status_Analytics' is not a "
                       "status. Reading it as Unknown.") != std::string::npos;
    EXPECT_EQ(reports, 1);
    // Answered for several types at once: stored in one batch, every type of it.
    service->SetConsentStatus(ConsentType::PrivacyPolicy | ConsentType::Analytics, ConsentStatus::Granted);
    // A valid status replaces the bad number, and reads work normally again.
    EXPECT_EQ(service->GetConsentStatus(ConsentType::Analytics), ConsentStatus::Granted);
    EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Granted);
}

TEST_F(ConsentServiceTest, TheServiceStartsAfterTheMetadataService) {
    StartService(ConsentNode(View("PrivacyPolicy", kScripted)));
    const auto order = Core::Initializer().StartOrder();
    // Gives the place of a name in the start order. A name that isn't there gives order.size(),
    // which is greater than any real place.
    auto position = [&](const std::string& name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    EXPECT_LT(position("Veldane.Metadata.ApplicationMetadataService"),
              position("Veldane.Privacy.ConsentService"));
}

TEST_F(ConsentServiceTest,
       UnkeyedServiceInterfacesAreMarkedSoAnOrderNamingThemHoldsAndTheHostFollowsTheLogger) {
    // "Initialize after" an interface matches only an interface that identifies its service.
    for (const char* name :
         {"Veldane.Metadata.IApplicationMetadataService", "Veldane.Advertisements.IAdvertisementsService",
          "Veldane.Privacy.IConsentService"}) {
        // Looked up by name, as the ordering rules name their interfaces, so a missing
        // registration is caught here as well as a missing mark.
        const Reflection::TypeInfo* type = Utility::ReflectionUtility::GetType(name);
        ASSERT_NE(type, nullptr) << name;
        EXPECT_TRUE(type->HasAttribute<ServiceIdentifyingTypeAttribute>()) << name;
    }
    StartService(ConsentNode(View("PrivacyPolicy", kScripted)));
    const auto order = Core::Initializer().StartOrder();
    auto position = [&](const std::string& name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    const auto logger = position("Veldane.FilteredLoggerConfigurator.LoggerConfiguratorService");
    // A logger missing from the order would have the position order.size(). This stops the test in
    // that case, so the comparison below is made with a service that really started.
    ASSERT_LT(logger, static_cast<std::ptrdiff_t>(order.size()));
    EXPECT_LT(logger, position("Veldane.Orvin.StrovelHostService"));
    // The consent service is found by its interface.
    EXPECT_NE(Core::GetService<IConsentService>(), nullptr);
}

}  // namespace
}  // namespace Veldane::Privacy
