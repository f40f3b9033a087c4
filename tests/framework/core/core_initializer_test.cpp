/*
 * Drives the Core service start-up and shut-down against small test services and checks the start
 * order, the log text and the outcome. Test services append their names to one shared list when
 * they start, so a test compares that list with the order it expects. The fixture gives each test
 * a fresh temporary directory, runtime and configuration file, then registers the test types. A
 * test usually writes its services into that file, starts Core, and reads the result that the
 * callback left behind. Later tests step the runtime by hand to observe the host object's frame
 * work, delayed calls and routines.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/event_system.h"
#include "framework/core/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/core/core_initializer.h"
#include "framework/core/plugins_remote_config_handler.h"
#include "framework/core/register_core_types.h"
#include "framework/threading/thread_utility.h"
#include "framework/utilities/service_attributes.h"
#include "framework/utilities/type_registry.h"

namespace {

namespace fs = std::filesystem;
using namespace Veldane;
using Reflection::TypeRegistry;

// The list outlives a single test, so SetUp clears it. A test that starts Core twice has to clear
// it in between as well.
std::vector<std::string>& Started() {
    static std::vector<std::string> started;
    return started;
}

// A synchronous test service that records its start under `Name`.
template <typename Interface, const char* Name>
class Recording : public CoreService, public virtual Interface {
protected:
    // Name is a template argument, so it has to point to a character array with static storage.
    // That is why the names are namespace-level constants and not string literals written at the
    // point of use.
    void InitializeService() override { Started().push_back(Name); }
    void DeinitializeService() override {}
};

// Each interface is an empty, distinct type. Only its identity matters, because the registry
// attaches configuration keys and requirements to it.
#define TEST_INTERFACE(I) \
    class I : public virtual ICoreService {};
TEST_INTERFACE(IOrderA)
TEST_INTERFACE(IOrderB)
TEST_INTERFACE(IOrderC)
TEST_INTERFACE(IOrderD)
TEST_INTERFACE(INeedy)
TEST_INTERFACE(IMissingDep)
TEST_INTERFACE(ICycleA)
TEST_INTERFACE(ICycleB)
TEST_INTERFACE(IDefaulted)
TEST_INTERFACE(IMissingDefault)
TEST_INTERFACE(ILazy)
TEST_INTERFACE(IPending)
TEST_INTERFACE(IAfterPending)
TEST_INTERFACE(IRedundantNeedy)
TEST_INTERFACE(IShared)
#undef TEST_INTERFACE

constexpr char kA[] = "A", kB[] = "B", kC[] = "C", kD[] = "D", kNeedy[] = "Needy", kCycleA[] = "CycleA",
               kCycleB[] = "CycleB", kDefaulted[] = "Defaulted", kAfterPending[] = "AfterPending";
class OrderA : public Recording<IOrderA, kA> {};
class OrderB : public Recording<IOrderB, kB> {};
class OrderC : public Recording<IOrderC, kC> {};
class OrderD : public Recording<IOrderD, kD> {};
class Needy : public Recording<INeedy, kNeedy> {};
class CycleA : public Recording<ICycleA, kCycleA> {};
class CycleB : public Recording<ICycleB, kCycleB> {};
class Defaulted : public Recording<IDefaulted, kDefaulted> {};
class AfterPending : public Recording<IAfterPending, kAfterPending> {};

constexpr char kRedundantNeedy[] = "RedundantNeedy";
class RedundantNeedy : public Recording<IRedundantNeedy, kRedundantNeedy> {};

// Unkeyed services identified by IShared; they start in every test, so they record nothing.
class UnkeyedOne : public CoreService, public virtual IShared {
protected:
    void InitializeService() override {}
    void DeinitializeService() override {}
};
// Inherits IShared through UnkeyedOne, so both classes satisfy a request for IShared. The
// redundancy test and the first-match lookup test depend on this.
class UnkeyedTwo : public UnkeyedOne {};

// Implements the contract directly and never reports itself started.
class Lazy : public virtual ILazy {
public:
    // Stays false even after Initialize has run, which is how a synchronous service looks when its
    // start did not succeed.
    bool IsInitialized() const override { return false; }
    void Initialize() override { Started().push_back("Lazy"); }
    void Deinitialize() override {}
};

// Reports back only when the test says so.
class Pending : public AsyncCoreService, public virtual IPending {
public:
    // Holds the completion callback of the latest Pending start. It is static so that a test can
    // reach it without the service instance, and SetUp empties it so that no callback from an
    // earlier test remains.
    static std::function<void(bool)>& Report() {
        static std::function<void(bool)> report;
        return report;
    }

protected:
    void InitializeService(std::function<void(bool)> callback) override {
        Started().push_back("Pending");
        // Keeping the callback without calling it leaves Core in the initializing state until the
        // test invokes Report() with true or false.
        Report() = std::move(callback);
    }
    void DeinitializeService(std::function<void()> callback) override { callback(); }
};

// Registers an interface whose implementation is picked by a configuration entry. For key "orderA"
// the path is "servicesFacade/servicesConfig/orderA", and the value there is a registered type
// name such as "Test.OrderA". defaultType names the fallback, and fatal marks whether a failed
// start of this service fails the whole start.
template <typename I>
void Keyed(const std::string& name, const std::string& key, const std::string& defaultType = "",
           bool fatal = true) {
    TypeRegistry::Register<I>(name)
        .Interface()
        .template Implements<ICoreService>()
        .Attribute(ServiceTypeKeyAttribute{"servicesFacade/servicesConfig/" + key, defaultType})
        .Attribute(ServiceInitializationConfigurationAttribute{fatal});
}

template <typename T, typename Base, typename I>
Reflection::TypeBuilder<T> Service(const std::string& name) {
    auto builder = TypeRegistry::Register<T>(name);
    // Lazy has no base class to register and passes void. The compile-time branch keeps Base<void>
    // from being instantiated.
    if constexpr (!std::is_same_v<Base, void>) builder.template Base<Base>();
    builder.template Implements<I>();
    return builder;
}

// The order of the Keyed calls is part of the expected results, because independent keyed services
// start in interface registration order. Moving a line here can change the sequences that tests
// compare with Started().
void RegisterTestTypes() {
    RegisterCoreTypes();
    // Registered ahead of A, B and C on purpose: D has no dependencies, so it shows that a service
    // without constraints keeps its registration place.
    Keyed<IOrderD>("Test.IOrderD", "orderD");
    Keyed<IOrderA>("Test.IOrderA", "orderA");
    Keyed<IOrderB>("Test.IOrderB", "orderB");
    Keyed<IOrderC>("Test.IOrderC", "orderC");
    Keyed<INeedy>("Test.INeedy", "needy");
    Keyed<IMissingDep>("Test.IMissingDep", "missingDep");
    Keyed<ICycleA>("Test.ICycleA", "cycleA");
    Keyed<ICycleB>("Test.ICycleB", "cycleB");
    // The default must match the name under which the class is registered below. Because of it,
    // "Defaulted" shows up in the start list of tests that never mention the "defaulted" key.
    Keyed<IDefaulted>("Test.IDefaulted", "defaulted", "Test.Defaulted");
    // No class is registered as Test.NotBuilt, so looking up this default fails in each start and
    // logs an error without failing that start.
    Keyed<IMissingDefault>("Test.IMissingDefault", "missingDefault", "Test.NotBuilt");
    Keyed<ILazy>("Test.ILazy", "lazy");
    Keyed<IPending>("Test.IPending", "pending");
    Keyed<IAfterPending>("Test.IAfterPending", "afterPending");
    Keyed<IRedundantNeedy>("Test.IRedundantNeedy", "redundantNeedy");
    // Has no configuration key. The identifying attribute marks it as the interface by which its
    // implementations are known, and those start without being listed in the configuration.
    TypeRegistry::Register<IShared>("Test.IShared")
        .Interface()
        .Implements<ICoreService>()
        .Attribute(ServiceIdentifyingTypeAttribute{});
    Service<UnkeyedOne, CoreService, IShared>("Test.UnkeyedOne");
    TypeRegistry::Register<UnkeyedTwo>("Test.UnkeyedTwo").Base<UnkeyedOne>();
    Service<RedundantNeedy, CoreService, IRedundantNeedy>("Test.RedundantNeedy")
        .Attribute(RequiredServicesAttribute(TypesOf<IShared>()));

    // Combines both kinds of ordering. IOrderB is required, so its absence would fail the start,
    // while the two names in the second list only affect order when such a service is present.
    Service<OrderA, CoreService, IOrderA>("Test.OrderA")
        .Attribute(RequiredServicesAttribute(TypesOf<IOrderB>()))
        .Attribute(InitializeAfterServicesAttribute(std::vector<std::string>{"Test.IOrderC", "Test.INeedy"}));
    Service<OrderB, CoreService, IOrderB>("Test.OrderB");
    Service<OrderC, CoreService, IOrderC>("Test.OrderC");
    Service<OrderD, CoreService, IOrderD>("Test.OrderD");
    // No class implements IMissingDep, so configuring this service makes the start fail at the
    // requirement check.
    Service<Needy, CoreService, INeedy>("Test.Needy")
        .Attribute(RequiredServicesAttribute(TypesOf<IMissingDep>()));
    // CycleA and CycleB require each other, so no valid order exists once both are configured.
    Service<CycleA, CoreService, ICycleA>("Test.CycleA")
        .Attribute(RequiredServicesAttribute(TypesOf<ICycleB>()));
    Service<CycleB, CoreService, ICycleB>("Test.CycleB")
        .Attribute(RequiredServicesAttribute(TypesOf<ICycleA>()));
    Service<Defaulted, CoreService, IDefaulted>("Test.Defaulted");
    Service<Lazy, void, ILazy>("Test.Lazy");
    Service<Pending, AsyncCoreService, IPending>("Test.Pending");
    Service<AfterPending, CoreService, IAfterPending>("Test.AfterPending")
        .Attribute(InitializeAfterServicesAttribute(TypesOf<IPending>()));
}

// Spliced into the JSON unquoted, so a replacement must be a complete array, such as
// ["Test.Lazy"].
constexpr const char* kIgnoreNone = "[]";
// The start's informational lines are asserted, and a release build's default filter keeps
// only warnings and errors.
constexpr const char* kLoggerShowingInfo = R"("logger":{"releaseBuildFilterSettings":{"typeFilter":7}})";

// A device of its own per test: the built-in configuration names the services to start.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetEchoToStderr(false);
        // One root per process: the file layer keeps the data root it first saw.
        root = fs::temp_directory_path() / ("core_initializer_test_" + std::to_string(::getpid()));
        fs::remove_all(root);
        // Saved before WriteBuiltIn redirects the content path, so that TearDown can put it back.
        previousContent = engine::Application::ContentPath();
        engine::Application::SetDataRoot(root / "data");
        fs::create_directories(engine::Application::PersistentDataPath());
        engine::PlayerPrefs::Open(root / "prefs");
        runtime = std::make_unique<engine::Runtime>();
        Started().clear();
        Pending::Report() = {};
        // Automatic start is off here. Otherwise the first touch of Core would start it before the
        // test has written its own services.
        WriteBuiltIn("", false);
        RegisterTestTypes();
    }
    void TearDown() override {
        // The runtime goes first, while the configuration, preferences and files it may still use
        // are in place. The directory is removed only after the preferences are closed and the
        // content path points elsewhere.
        runtime.reset();
        Config::ConfigTools::ResetConfigCache();
        engine::PlayerPrefs::Close();
        engine::Application::SetContentPath(previousContent);
        fs::remove_all(root);
        engine::Debug::SetEchoToStderr(true);
    }

    // `services` is the inside of "servicesConfig".
    void WriteBuiltIn(const std::string& services, bool automatic, const std::string& ignored = kIgnoreNone,
                      bool eventSystem = false) {
        // Builds the JSON by joining text, so services must be complete members separated by
        // commas, without a trailing one. With "orderB":"Test.OrderB" and automatic false, the
        // facade part reads
        // "initializeCoreAutomatically":false,"servicesConfig":{"orderB":"Test.OrderB"}. An empty
        // services string gives an empty object, which is valid too.
        const std::string text =
            std::string(R"({"servicesFacade":{"initializeCoreAutomatically":)") +
            (automatic ? "true" : "false") + R"(,"servicesConfig":{)" + services +
            R"(},"ignoredInitializationFailureTypes":)" + ignored +
            R"(},"diagnostics":{"throwExceptions":true},"inputConfig":{"createEventSystem":)" +
            (eventSystem ? "true" : "false") + "}," + kLoggerShowingInfo + "}";
        const fs::path file = root / "content" / "resources" / "Core" / "config.json";
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before anything can read the file.
        std::ofstream(file, std::ios::binary) << text;
        engine::Application::SetContentPath(root / "content");
        // Drops configuration cached from an earlier file; without this a second call within one
        // test could go unnoticed.
        Config::ConfigTools::ResetConfigCache();
    }

    // Starts with the given services and records the outcome.
    void Start(const std::string& services, const std::string& ignored = kIgnoreNone) {
        WriteBuiltIn(services, false, ignored);
        Core::Create();
        // With synchronous services the callback runs before Initialize returns, so result is
        // already 0 or 1 when Start ends. It is still -1 if a service has yet to report.
        Core::Initialize([this](bool success) { result = success ? 1 : 0; });
    }

    fs::path root;
    fs::path previousContent;
    // Held by pointer so that a test can destroy the runtime and build another one, which stands
    // for a process restart.
    std::unique_ptr<engine::Runtime> runtime;
    engine::LogCapture log;
    int result = -1;  // -1: the callback has not run
};

// Registration order gives D, A, B, C. D goes first; A then pulls in B, which it requires, and C,
// which it follows, so A lands after both. Defaulted comes last through its default type, although
// the configuration does not list it.
TEST_F(CoreTest, ServicesStartAfterWhatTheyRequireOrFollowAndOtherwiseKeepTheirPlace) {
    Start(R"("orderA":"Test.OrderA","orderB":"Test.OrderB","orderC":"Test.OrderC","orderD":"Test.OrderD")");
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(Core::IsInitialized());
    // "after" INeedy is absent and imposes nothing.
    EXPECT_EQ(Started(), (std::vector<std::string>{"D", "B", "C", "A", "Defaulted"}));
    EXPECT_TRUE(log.Contains("Will initialize service synchronously: Test.OrderA"));
    EXPECT_TRUE(log.Contains("Initialize service of type 'Test.OrderA'"));
    EXPECT_TRUE(log.Contains("'Core' initialization finished with success."));
    // The built-in services take their slots.
    EXPECT_NE(Core::StrovelHost(), nullptr);
    EXPECT_NE(Core::LoggerConfigurator(), nullptr);
    EXPECT_NE(Core::Input(), nullptr);
    EXPECT_NE(Core::Activity(), nullptr);
    EXPECT_EQ(Core::Assets(), nullptr);
    EXPECT_TRUE(
        log.Contains("Will initialize service asynchronously: "
                     "Veldane.FilteredLoggerConfigurator.LoggerConfiguratorService"));
}

TEST_F(CoreTest, MissingRequiredServiceFailsTheStartWithTheCombinedMessage) {
    bool failedRaised = false;
    // Subscribed before Start because the failure is raised while Start is still running.
    auto subscription = Core::InitializationFailed.Subscribe([&] { failedRaised = true; });
    Start(R"("needy":"Test.Needy","orderB":"Test.OrderB")");
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(failedRaised);
    EXPECT_FALSE(Core::IsInitializing());
    EXPECT_FALSE(Core::IsInitialized());
    // Even OrderB, which needs nothing and is registered earlier, has not started: requirements
    // are checked before the first of these services is initialized.
    EXPECT_TRUE(Started().empty());
    EXPECT_TRUE(log.Contains(
        "Cannot Initialize Core. Services required by 'Test.Needy' are not set up correctly.\n"
        "Missing required services: 'Test.IMissingDep'\n"
        "Redundant implementations found of required service types:\n"
        "Check Service Facade Config Node, install missing services or remove redundant implementations of "
        "services."));
    EXPECT_TRUE(log.Contains("'Core' initialization finished with failure."));
}

// Nothing in the configuration lists an IShared implementation. UnkeyedOne and UnkeyedTwo are
// present anyway, so the single requirement finds two candidates. The missing list in the message
// stays empty, but its heading is still printed.
TEST_F(CoreTest, RequirementMetByTwoServicesIsRedundant) {
    Start(R"("redundantNeedy":"Test.RedundantNeedy")");
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(log.Contains(
        "Cannot Initialize Core. Services required by 'Test.RedundantNeedy' are not set up correctly.\n"
        "Missing required services: \n"
        "Redundant implementations found of required service types: 'Test.IShared': 'Test.UnkeyedOne', "
        "'Test.UnkeyedTwo'\n"
        "Check Service Facade Config Node, install missing services or remove redundant implementations of "
        "services."));
}

TEST_F(CoreTest, UnkeyedServicesComeFirstAndAreFoundByTheirIdentifyingInterface) {
    Start(R"("orderB":"Test.OrderB")");
    ASSERT_EQ(result, 1);
    auto order = Core::Initializer().StartOrder();
    // Stops the test before the two index accesses below if the order is too short.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "Test.UnkeyedOne");
    EXPECT_EQ(order[1], "Test.UnkeyedTwo");
    // The first registered implementation assignable to the asked type.
    auto shared = Core::GetService<IShared>();
    ASSERT_NE(shared, nullptr);
    // Compares the exact dynamic type. A cast to UnkeyedOne would also succeed for an UnkeyedTwo,
    // so it could not tell which of the two was returned.
    EXPECT_EQ(typeid(*shared), typeid(UnkeyedOne));
    EXPECT_NE(std::dynamic_pointer_cast<UnkeyedTwo>(Core::GetService<UnkeyedTwo>()), nullptr);
}

TEST_F(CoreTest, CyclicRequirementEndsTheStartAsFailedWithoutRaising) {
    // The configuration sets throwExceptions to true, yet the cycle has to reach the caller as a
    // false result and a log entry, not as an exception.
    EXPECT_NO_THROW(Start(R"("cycleA":"Test.CycleA","cycleB":"Test.CycleB")"));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(Core::IsInitializing());
    EXPECT_FALSE(Core::IsInitialized());
    EXPECT_TRUE(Started().empty());
    EXPECT_TRUE(log.Contains(
        "Core initialization failed. Cyclic dependency between services found. Details can be found in inner "
        "exception:\n'Cyclic dependency found on item 'Test.CycleA''"));
    // A later attempt is allowed and fails the same way.
    result = -1;
    Core::Initialize([this](bool success) { result = success ? 1 : 0; });
    EXPECT_EQ(result, 0);
}

TEST_F(CoreTest, EmptyKeyUsesTheDefaultTypeAndAnUnknownDefaultIsDroppedWithAnError) {
    Start(R"("defaulted":"","orderB":"Test.OrderB")");
    EXPECT_EQ(result, 1);
    auto defaulted = Core::GetService<IDefaulted>();
    ASSERT_NE(defaulted, nullptr);
    EXPECT_TRUE(defaulted->IsInitialized());
    // The interface was registered as fatal, but a default type that cannot be found leaves no
    // service to start, so result is still 1.
    EXPECT_EQ(Core::GetService<IMissingDefault>(), nullptr);
    EXPECT_TRUE(
        log.Contains("The reflected type Test.NotBuilt was not found in Assembly. This might have happened "
                     "because of namespace "
                     "change. Please verify your 'Services Facade Config'"));
    EXPECT_EQ(Started(), (std::vector<std::string>{"B", "Defaulted"}));
}

// OrderB is registered and valid for its own key, but it does not implement IOrderA. The final
// message names the configured type, Test.OrderB, and not the interface that was left without an
// instance.
TEST_F(CoreTest, ConfiguredTypeThatDoesNotImplementTheKeyIsLeftOut) {
    Start(R"("orderA":"Test.OrderB","orderB":"Test.OrderB")");
    EXPECT_TRUE(log.Contains(
        "'Test.OrderB' is not an implementation of 'Test.IOrderA'. Invalid 'Services Facade Config'."));
    // IOrderA is fatal, so its missing instance fails the start.
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(
        log.Contains("Core initialization failed. Service that failed to initialize is 'Test.OrderB'"));
}

// One row of the parameterized test: the JSON array of type names whose failure is tolerated, and
// the expected callback result, 1 for success and 0 for failure.
struct LazyCase {
    const char* ignored;
    int expected;
};

// CoreTest already derives from the plain test class, so the parameter support is mixed in through
// the interface instead of TestWithParam.
class LazyServiceTest : public CoreTest, public ::testing::WithParamInterface<LazyCase> {};

// Lazy records its start and then still reports itself uninitialized, which Core treats as a
// failure. With an empty ignore list the start ends there with 0; with Test.Lazy ignored it goes
// on to AfterPending and ends with 1. AfterPending does not wait here, since IPending is not
// configured.
TEST_P(LazyServiceTest, SynchronousServiceThatStaysUninitializedCountsAsFailed) {
    Start(R"("lazy":"Test.Lazy","orderB":"Test.OrderB","afterPending":"Test.AfterPending")",
          GetParam().ignored);
    EXPECT_EQ(result, GetParam().expected);
    EXPECT_FALSE(Core::IsInitializing());
    const bool fatal = GetParam().expected == 0;
    EXPECT_EQ(log.Contains("Core initialization failed. Service that failed to initialize is 'Test.Lazy'"),
              fatal);
    // Keyed services come in interface registration order; a fatal failure stops the rest.
    std::vector<std::string> expected{"B", "Defaulted", "Lazy"};
    if (!fatal) expected.push_back("AfterPending");
    EXPECT_EQ(Started(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LazyServiceTest,
                         ::testing::Values(LazyCase{kIgnoreNone, 0}, LazyCase{R"(["Test.Lazy"])", 1}));

TEST_F(CoreTest, AsyncServiceIsAwaitedAndServicesAreReachableBeforeTheyStart) {
    Start(R"("pending":"Test.Pending","afterPending":"Test.AfterPending")");
    // Start has returned, but Pending has not reported, so neither success nor failure has been
    // delivered and AfterPending is held back.
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(Core::IsInitializing());
    EXPECT_EQ(Started(), (std::vector<std::string>{"Defaulted", "Pending"}));
    // The instance exists before its turn to start. The same pointer is checked again after the
    // report to see the state change.
    auto after = Core::GetService<IAfterPending>();
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(after->IsInitialized());
    EXPECT_TRUE(log.Contains("Will initialize service asynchronously: Test.Pending"));

    // A second start request while starting is refused and never calls back.
    Core::Initialize([](bool) { ADD_FAILURE() << "refused start called back"; });

    // Calling an empty std::function would throw, so the test first makes sure that Pending
    // received its callback.
    ASSERT_TRUE(Pending::Report());
    // The report resumes the start on this call stack. AfterPending is started and the final
    // callback has run by the time this line returns, without stepping the runtime.
    Pending::Report()(true);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(after->IsInitialized());
    EXPECT_EQ(Started(), (std::vector<std::string>{"Defaulted", "Pending", "AfterPending"}));
    EXPECT_TRUE(Core::GetService<IPending>()->IsInitialized());
}

// A false report takes the same path as a synchronous failure: the fatal setting ends the start
// with 0, and AfterPending, which is next in line, is never started.
TEST_F(CoreTest, AsyncFailureOfFatalServiceFailsTheStart) {
    Start(R"("pending":"Test.Pending","afterPending":"Test.AfterPending")");
    ASSERT_TRUE(Pending::Report());
    Pending::Report()(false);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(Core::IsInitializing());
    EXPECT_EQ(Started(), (std::vector<std::string>{"Defaulted", "Pending"}));
}

TEST_F(CoreTest, AutomaticStartFollowsTheFacadeSetting) {
    WriteBuiltIn(R"("orderB":"Test.OrderB")", false);
    Core::Create();
    EXPECT_FALSE(Core::IsInitialized());
    EXPECT_FALSE(Core::IsInitializing());
    EXPECT_TRUE(Started().empty());
    // Called without a callback, so the outcome is read from Core's state. The services are
    // synchronous, so it is final at once.
    Core::Initialize();
    EXPECT_TRUE(Core::IsInitialized());

    runtime.reset();  // a new process: the framework not yet created
    runtime = std::make_unique<engine::Runtime>();
    Started().clear();
    // Written after the new runtime exists but before Core is touched, since the first touch is
    // what reads the automatic setting.
    WriteBuiltIn(R"("orderB":"Test.OrderB")", true);
    EXPECT_TRUE(Core::IsInitialized());  // the first touch creates and starts
    EXPECT_EQ(Started(), (std::vector<std::string>{"B", "Defaulted"}));
}

TEST_F(CoreTest, StopRunsInReverseAndEmptiesTheSlots) {
    Start(R"("orderB":"Test.OrderB")");
    ASSERT_EQ(result, 1);
    bool stopped = false;
    Core::Deinitialize([&] { stopped = true; });
    // None of the running services delays its stop, so the completion callback has run before
    // Deinitialize returns.
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(Core::IsInitialized());
    EXPECT_EQ(Core::StrovelHost(), nullptr);
    EXPECT_EQ(Core::GetService<IOrderB>(), nullptr);
    EXPECT_TRUE(log.Contains("Deinitialize service of type 'Test.OrderB'"));
    // A second stop finds Core not initialized. It is refused with a log message instead of
    // running the shutdown again.
    Core::Deinitialize();
    EXPECT_TRUE(log.Contains("Cannot start deinitialization process until Core is initialized."));
}

TEST_F(CoreTest, InputServiceCreatesThePersistentEventSystemWhenAsked) {
    // The Start helper cannot be used here because it rewrites the file with createEventSystem set
    // to false.
    WriteBuiltIn("", false, kIgnoreNone, true);
    Core::Initialize();
    ASSERT_TRUE(Core::IsInitialized());
    auto* object = engine::GameObject::Find("Event System");
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->GetComponent<engine::ui::EventSystem>(), nullptr);
}

TEST_F(CoreTest, HostDrainsWorkerCallbacksOnItsFirstFrame) {
    // Has to run on the test's own thread before the worker posts, so that the worker's call is
    // recognized as coming from another thread and queued.
    Utility::ThreadUtility::SetMainThreadId();
    Start("");
    ASSERT_EQ(result, 1);
    ASSERT_NE(engine::GameObject::Find("StrovelHost"), nullptr);
    int ran = 0;
    std::thread worker([&] { Utility::ThreadUtility::ExecuteOnMainThread([&] { ++ran; }); });
    // Joining first guarantees that the callback is queued before the frame runs. The counter
    // still at 0 then proves it did not run on the worker.
    worker.join();
    EXPECT_EQ(ran, 0);
    // -1 means that no update has happened, which keeps a missing update distinct from an update
    // that saw ran at 0.
    int updates = 0, ranAtFirstUpdate = -1;
    auto subscription = Core::StrovelHost()->AddUpdate([&] {
        if (updates++ == 0) ranAtFirstUpdate = ran;
    });
    // In this frame the update event comes first and sees ran at 0, then the queue drains and ran
    // becomes 1. The second step finds the queue empty, so ran stays at 1 while updates reaches 2.
    runtime->Step(0.02f);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(ranAtFirstUpdate, 0) << "the queue drains after the update event";
    runtime->Step(0.02f);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(updates, 2);
}

TEST_F(CoreTest, DelayedCallsFollowGameTimeExceptAZeroWait) {
    Start("");
    ASSERT_EQ(result, 1);
    auto host = Core::StrovelHost();
    // Freezes game time so that the three waits below can be told apart by the clock they follow.
    engine::Time::SetTimeScale(0.f);
    int zero = 0, timed = 0, real = 0;
    host->InvokeAfter(0.f, [&] { ++zero; });
    host->InvokeAfter(0.01f, [&] { ++timed; });
    host->InvokeAfterRealtime(0.01f, [&] { ++real; });
    // Even a zero wait is deferred: it runs in the next frame and not inside InvokeAfter.
    EXPECT_EQ(zero, 0);
    runtime->Step(0.02f);
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(real, 1);
    // Five more steps add 0.1 seconds of unscaled time, ten times the wait, but at scale 0 none of
    // it counts as game time.
    for (int i = 0; i < 5; ++i) runtime->Step(0.02f);
    EXPECT_EQ(timed, 0) << "game time stands still";
    engine::Time::SetTimeScale(1.f);
    // At scale 1 this single step adds 0.02 seconds of game time, which passes the 0.01 wait. The
    // zero-wait call stays at 1 because each delayed call runs once.
    runtime->Step(0.02f);
    EXPECT_EQ(timed, 1);
    EXPECT_EQ(zero, 1);
}

TEST_F(CoreTest, CancelledDelayedCallNeverRunsAndUnknownCancelWarns) {
    Start("");
    auto host = Core::StrovelHost();
    ASSERT_NE(host, nullptr);
    int ran = 0;
    auto id = host->InvokeAfter(0.f, [&] { ++ran; });
    // Cancelled before any frame has run, so the id is still known and no warning is logged.
    host->CancelInvokeAfter(id);
    runtime->Step(0.02f);
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(log.Contains("Could not find delegate. Impossible to cancel invokation."));
    // The id was removed by the first cancel, so repeating it is treated like an unknown id: it
    // warns and otherwise does nothing.
    host->CancelInvokeAfter(id);
    EXPECT_TRUE(log.Contains("Could not find delegate. Impossible to cancel invokation."));
}

TEST_F(CoreTest, RoutineCompletionCallbackRunsAfterTheRoutineEnds) {
    Start("");
    auto host = Core::StrovelHost();
    ASSERT_NE(host, nullptr);
    int steps = 0;
    bool done = false;
    // The counter is passed as a parameter and not captured. A coroutine keeps its parameters in
    // its own frame, whereas captures live in the lambda object and would have to outlive the
    // suspended routine.
    auto routine = [](int& counter) -> engine::Routine {
        ++counter;
        co_await engine::NextFrame{};
        ++counter;
    };
    host->StartRoutine(routine(steps), [&] {
        // Checked inside the callback to show that the part after the suspension has finished: one
        // increment before the wait and one after make 2.
        EXPECT_EQ(steps, 2);
        done = true;
    });
    EXPECT_FALSE(done);
    runtime->Step(0.02f);
    EXPECT_TRUE(done);
}

}  // namespace

namespace {

// The test installs no handler of its own, so the one found here is what Core created. The cast
// gives null for a handler of another type, which the assertion catches before the handler is
// used.
TEST_F(CoreTest, TheDefaultRemoteConfigHandlerIsCreatedBeforeTheServicesAndListensForTheStart) {
    Start("");
    EXPECT_EQ(result, 1);
    auto handler =
        std::dynamic_pointer_cast<Initialization::PluginsRemoteConfigHandler>(Core::RemoteConfigHandler());
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->CoreDiffKey(), "CORE_CONFIG_DIFF");
    EXPECT_TRUE(handler->IsListening());
}

}  // namespace
