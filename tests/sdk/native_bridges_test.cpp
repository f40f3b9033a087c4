// The thin bridges to the native plugins and the SDK's small utilities.
#include "tests/sdk/sdk_test_support.h"

#include "engine/core/resources.h"
#include "sdk/device_region_mechanism.h"
#include "sdk/firebase_binding.h"
#include "sdk/property_list.h"
#include "sdk/string_extensions.h"
#include "sdk/utils_log.h"

namespace {

using namespace sdk_testing;
using platform::analytics::AnalyticsPlugin;
using Quorvel::HyperCasual::AndroidUtils;
using Quorvel::HyperCasual::DeviceRegionMechanism;
using Quorvel::HyperCasual::Parameters;
using Quorvel::HyperCasual::PropertyList;
using Quorvel::HyperCasual::TQSDK;

using NativeBridgesTest = SdkTest;

// Calls the static bridges as game code would and checks what reaches the simulated device,
// analytics and remote-configuration plugins, which record their calls. Settings that are read
// once, such as the property list or the device's answer, are put in place before the first use or
// the start of the facade; one test changes the answer afterwards to show that it is cached.
// Identifiers from the analytics plugin arrive only after frames have run. The plain TEST cases
// towards the end cover text helpers, property lists and the shipped configuration, without the
// SDK fixture.
TEST_F(NativeBridgesTest, AnEventLoggedOnceIsSentOncePerDevice) {
    FirebaseBinding::LogEventOnce("tutorial_done");
    FirebaseBinding::LogEventOnce("tutorial_done");
    EXPECT_EQ(EventCount("tutorial_done"), 1);
    // The flag's key is built as event_ plus the name plus _tracked. It lives in the preferences,
    // so it holds across launches until they are erased.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("event_tutorial_done_tracked"), 1);
    // A reinstall empties the store: the event goes once more.
    engine::PlayerPrefs::DeleteAll();
    FirebaseBinding::LogEventOnce("tutorial_done");
    FirebaseBinding::LogEventOnce("tutorial_done");
    EXPECT_EQ(EventCount("tutorial_done"), 2);
}

TEST_F(NativeBridgesTest, ADeviceForcedWithoutTheStoresServicesSendsNothingButStillStoresOnceFlags) {
    WritePropertyList(Entry("FORCE_HMS", "TRUE"));
    StartFrameworkGranted();
    TQSDK::StartTQSDK();
    FirebaseBinding::LogEvent("level_start");
    FirebaseBinding::LogEvent("ad", {{"ad_type", std::string("rewarded")}});
    FirebaseBinding::SetProperty("campaign", "x");
    FirebaseBinding::SetConsent(true);
    FirebaseBinding::LogEventOnce("no_tablet_again");
    RunFor(1.0);
    EXPECT_TRUE(AndroidUtils::IsHmsOnly());
    for (const char* call : {"logEvent", "setUserProperty", "setConsent"})
        EXPECT_EQ(AnalyticsPlugin::Calls().Count(call), 0) << call;
    // The identifier request is not skipped.
    EXPECT_EQ(AnalyticsPlugin::Calls().Count("getAppInstanceId"), 1);
    // The flag is written although nothing was sent, so LogEventOnce will not send this event
    // later either while the flag stays.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("event_no_tablet_again_tracked"), 1);
    EXPECT_EQ(platform::remoteconfig::RemoteConfigPlugin::Calls().Calls().size(), 0u);
}

TEST_F(NativeBridgesTest, TheNativeAnswerAboutTheStoresServicesIsCachedForTheProcess) {
    platform::device::DevicePlugin::Configure([](auto& s) { s.hmsOnly = true; });
    EXPECT_TRUE(AndroidUtils::IsHmsOnly());
    platform::device::DevicePlugin::Configure([](auto& s) { s.hmsOnly = false; });
    EXPECT_TRUE(AndroidUtils::IsHmsOnly());
    // One plugin call for two questions: the later change to false goes unseen.
    EXPECT_EQ(platform::device::DevicePlugin::Calls().Count("IsHmsOnly"), 1);
}

TEST_F(NativeBridgesTest, AMissingDeviceUtilityCountsAsADeviceWithTheStoresServices) {
    platform::device::DevicePlugin::Uninstall();
    StartFrameworkGranted();
    // With no plugin to ask, the bridge logs and answers false; GetProp gives an empty text, the
    // same as for an unknown property.
    EXPECT_FALSE(AndroidUtils::IsHmsOnly());
    EXPECT_TRUE(log.ContainsSubstring("AndroidUtils: the device utility cannot tell"));
    EXPECT_EQ(AndroidUtils::GetProp("ro.build"), "");
}

TEST_F(NativeBridgesTest, SystemPropertiesComeFromTheDeviceUtility) {
    platform::device::DevicePlugin::Configure([](auto& s) { s.systemProperties = {{"ro.brand", "desk"}}; });
    EXPECT_EQ(AndroidUtils::GetProp("ro.brand"), "desk");
    EXPECT_EQ(AndroidUtils::GetProp("ro.other"), "");
}

TEST_F(NativeBridgesTest, TheStorefrontFollowsTheExactIdentifierSuffix) {
    // The suffix includes its dot and is matched by case, so HUAWEI and a bare huawei both give
    // the default store. The identifier is read anew on each call: the first row's answer does not
    // stick.
    for (auto [identifier, storefront] : std::vector<std::pair<std::string, AndroidUtils::Storefront>>{
             {"com.veldane.mower.huawei", AndroidUtils::Storefront::HuaweiAppGallery},
             {"com.veldane.mower.HUAWEI", AndroidUtils::Storefront::GooglePlayStore},
             {"com.veldane.mower", AndroidUtils::Storefront::GooglePlayStore},
             {"huawei", AndroidUtils::Storefront::GooglePlayStore}}) {
        engine::Application::SetIdentity(identifier, "1.0.0");
        EXPECT_EQ(AndroidUtils::GetCurrentStorefront(), storefront) << identifier;
    }
}

TEST_F(NativeBridgesTest, ABundleHoldsEveryPresentValueByItsKind) {
    // The C++ type picks the Java kind, hence the explicit int32_t and int64_t. The long is 2 to
    // the power 40, too big for 32 bits, so a value cut to an int would show. Of seven entries the
    // monostate one is dropped, which leaves six.
    const Parameters parameters = {{"text", std::string("t")},  {"flag", true},  {"int", int32_t{7}},
                                   {"long", int64_t{1} << 40},  {"float", 1.5f}, {"double", 2.25},
                                   {"absent", std::monostate{}}};
    auto bundle = AndroidUtils::CreateAndroidBundleFromDictionary(parameters);
    EXPECT_EQ(bundle.Call("size").AsInt(), 6);
    EXPECT_FALSE(bundle.Call("containsKey", {"absent"}).AsBool());
    EXPECT_EQ(bundle.Call("getString", {"text"}).AsString(), "t");
    EXPECT_TRUE(bundle.Call("getBoolean", {"flag"}).AsBool());
    EXPECT_EQ(bundle.Call("getInt", {"int"}).AsInt(), 7);
    EXPECT_EQ(bundle.Call("getLong", {"long"}).AsLong(), int64_t{1} << 40);
    EXPECT_EQ(bundle.Call("getFloat", {"float"}).AsFloat(), 1.5f);
    EXPECT_EQ(bundle.Call("getDouble", {"double"}).AsDouble(), 2.25);
    // The long is a long, not an int.
    EXPECT_EQ(bundle.Call("getInt", {"long"}).AsInt(), 0);

    auto map = AndroidUtils::CreateJavaMapFromDictionary(parameters);
    EXPECT_EQ(map.Call("size").AsInt(), 6);
    EXPECT_EQ(map.Call("get", {"long"}).AsLong(), int64_t{1} << 40);
    EXPECT_TRUE(map.Call("get", {"absent"}).IsNull());
}

TEST_F(NativeBridgesTest, EventParametersTravelAsABundle) {
    FirebaseBinding::LogEvent("ad", {{"ad_type", std::string("interstitial")}, {"value", 0.25}});
    EXPECT_EQ(EventParameter("ad", "ad_type"), "interstitial");
    auto call = AnalyticsPlugin::Calls().CallsTo("logEvent").back();
    EXPECT_EQ(call.args[1].AsObject().Call("getDouble", {"value"}).AsDouble(), 0.25);
}

TEST_F(NativeBridgesTest, TheAnalyticsManagerStoresTheIdentifiersItIsSent) {
    StartFrameworkGranted();
    TQSDK::StartTQSDK();
    std::vector<std::string> tokens;
    auto watch = Quorvel::HyperCasual::FirebaseManager::FirebaseAuthTokenReceived.Subscribe(
        [&](const std::string& token) { tokens.push_back(token); });
    // No frame has run since the start, so the plugin's answer is not in yet and the id reads as
    // empty.
    EXPECT_EQ(FirebaseBinding::GetAppInstanceId(), "");
    Quorvel::HyperCasual::FirebaseManager::RequestFirebaseAuthToken();
    RunFor(0.5);
    EXPECT_EQ(FirebaseBinding::GetAppInstanceId(), "desktop-app-instance-id");
    EXPECT_EQ(Quorvel::HyperCasual::FirebaseManager::FirebaseInstallationAuthToken,
              "desktop-installation-auth-token");
    EXPECT_EQ(tokens, (std::vector<std::string>{"desktop-installation-auth-token"}));
}

TEST_F(NativeBridgesTest, ThreeLetterCountryCodesBecomeTwoLetterOnes) {
    // The lookup ignores case. Whatever is not in the table gives AFG, which has three letters, so
    // callers cannot count on a result of two; US is not passed through either, though it is
    // already a two-letter code.
    for (auto [alpha3, alpha2] : std::vector<std::pair<const char*, const char*>>{{"USA", "US"},
                                                                                  {"usa", "US"},
                                                                                  {"GbR", "GB"},
                                                                                  {"DEU", "DE"},
                                                                                  {"ZWE", "ZW"},
                                                                                  {"AFG", "AF"},
                                                                                  {"SCG", "CS"},
                                                                                  {"TAJ", "TJ"},
                                                                                  {"TJK", "AFG"},
                                                                                  {"XYZ", "AFG"},
                                                                                  {"", "AFG"},
                                                                                  {"US", "AFG"}})
        EXPECT_EQ(DeviceRegionMechanism::ConvertISO3ToISO2(alpha3), alpha2) << alpha3;
}

TEST_F(NativeBridgesTest, InstalledAppsAreFoundThroughThePackageManager) {
    activity->SetSettings({{"com.example.game", "com.socialnetwork.lite"}, 0.f, 0.f, {}});
    StartFrameworkGranted();
    TQSDK::StartTQSDK();
    auto* whitelist = Quorvel::HyperCasual::WhitelistMechanism::Instance();
    ASSERT_NE(whitelist, nullptr);
    EXPECT_TRUE(whitelist->HasApp("com.example.game"));
    EXPECT_FALSE(whitelist->HasApp("com.example.other"));
    EXPECT_TRUE(whitelist->IsFbInstalled());
    platform::java::PlayerActivity::Uninstall();
    // With no activity there is no package manager to ask. The answer is then false, even for an
    // app found a moment ago, so results are not cached.
    EXPECT_FALSE(whitelist->HasApp("com.example.game"));
}

TEST_F(NativeBridgesTest, TheGameAnalyticsStartRunsOncePerProcess) {
    using Quorvel::HyperCasual::SDKIntegration;
    int starts = 0;
    SDKIntegration::SetGameAnalyticsStart([&] { ++starts; });
    auto* first = engine::GameObject::Create("SDKIntegration")->AddComponent<SDKIntegration>();
    // A duplicate is gone by the end of the Step, so second must not be used afterwards; first
    // stays as the instance and moves to the persistent scene.
    auto* second = engine::GameObject::Create("SDKIntegration")->AddComponent<SDKIntegration>();
    Step();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(SDKIntegration::Instance(), first);
    EXPECT_EQ(first->gameObject().scene(), &runtime->Scenes().PersistentScene());
    (void)second;
    EXPECT_EQ(engine::FindObjectsOfType<SDKIntegration>().size(), 1u);
    // The start function is kept statically and refers to the local starts, so it has to be
    // cleared before the test returns.
    SDKIntegration::SetGameAnalyticsStart({});
}

TEST(StringExtensions, SplitsAsTheirCallersExpect) {
    using Quorvel::HyperCasual::TQExtension::StringExtensions;
    using V = std::vector<std::string>;
    EXPECT_EQ(StringExtensions::SplitWithoutEmpty(";a;;b;", ';'), (V{"a", "b"}));
    EXPECT_EQ(StringExtensions::SplitWithoutEmpty("", ';'), V{});
    // Split keeps empty pieces, here the one after the last separator, where SplitWithoutEmpty
    // drops them.
    EXPECT_EQ(StringExtensions::Split("a::b::", "::"), (V{"a", "b", ""}));
    EXPECT_EQ(StringExtensions::Split("abc", ""), (V{"abc"}));
    // The limit is the largest number of pieces, and the last one takes the rest unsplit: 2 gives
    // a and b,c,d. A limit above the number of pieces changes nothing, and 0 gives no piece at
    // all.
    EXPECT_EQ(StringExtensions::Split("a,b,c,d", ',', 2), (V{"a", "b,c,d"}));
    EXPECT_EQ(StringExtensions::Split("a,b", ',', 5), (V{"a", "b"}));
    EXPECT_EQ(StringExtensions::Split("a,b", ',', 0), V{});
}

TEST(UtilsLog, FormatsPlaceholdersAndWritesInformationOnly) {
    using Quorvel::HyperCasual::Utils::Log;
    EXPECT_EQ(Log::Format("{0} and {1}, {0}", {"a", "b"}), "a and b, a");
    // A number without an argument, a name in braces and an unclosed brace are copied as they are,
    // with no error.
    EXPECT_EQ(Log::Format("{2} {x} {", {"a"}), "{2} {x} {");
    engine::LogCapture capture;
    Log::ErrorFormat("broken {0}", {"thing"});
    Log::Warning("careful");
    EXPECT_TRUE(capture.Contains("broken thing"));
    // Log's errors and warnings are written as information, so counting engine errors does not
    // catch them.
    EXPECT_EQ(capture.Count(engine::LogType::Error), 0);
    EXPECT_EQ(capture.Count(engine::LogType::Warning), 0);
}

struct PlistCase {
    const char* name;
    const char* body;  // inside <dict>
    std::map<std::string, std::string> expected;
};

class PropertyListValues : public ::testing::TestWithParam<PlistCase> {};

TEST_P(PropertyListValues, AreKeptInTheirTextForm) {
    engine::LogCapture capture;
    const std::string xml = std::string(R"(<?xml version="1.0"?><plist version="1.0"><dict>)") +
                            GetParam().body + "</dict></plist>";
    auto dictionary = PropertyList::ReadDictionary(xml, "test");
    ASSERT_TRUE(dictionary.has_value());
    EXPECT_EQ(*dictionary, GetParam().expected);
}

// Booleans come out as True and False with a capital. Numbers lose the spaces around them, while
// strings keep theirs. A nested dictionary or array is skipped with its key, and its inner x does
// not leak into the result; a key followed directly by another key is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyListValues,
    ::testing::Values(
        PlistCase{"Texts",
                  "<key>a</key><string> spaced </string><key>b</key><string/>",
                  {{"a", " spaced "}, {"b", ""}}},
        PlistCase{"Booleans", "<key>t</key><true/><key>f</key><false/>", {{"t", "True"}, {"f", "False"}}},
        PlistCase{"Numbers",
                  "<key>i</key><integer> 6 </integer><key>r</key><real>2.5</real>",
                  {{"i", "6"}, {"r", "2.5"}}},
        PlistCase{"RepeatedKeyKeepsTheLast",
                  "<key>k</key><string>1</string><key>k</key><string>2</string>",
                  {{"k", "2"}}},
        PlistCase{"NestedValuesAreLeftOut",
                  "<key>d</key><dict><key>x</key><string>1</string></dict><key>a</key><array/>"
                  "<key>s</key><string>kept</string>",
                  {{"s", "kept"}}},
        PlistCase{"AKeyWithoutValue", "<key>lonely</key><key>s</key><string>v</string>", {{"s", "v"}}}),
    [](const auto& info) { return info.param.name; });

TEST(PropertyList, SomethingOtherThanADictionaryIsRefusedWithAnError) {
    engine::LogCapture capture;
    EXPECT_FALSE(PropertyList::ReadDictionary("<plist><array/></plist>", "p").has_value());
    EXPECT_FALSE(PropertyList::ReadDictionary("<plist><dict>", "p").has_value());
    EXPECT_FALSE(PropertyList::ReadDictionary("", "p").has_value());
    // One error for each of the three refusals: a root that holds an array, XML that is cut off,
    // and no text at all.
    EXPECT_EQ(capture.Count(engine::LogType::Error), 3);
}

TEST(ShippedContent, TheLocalConfigurationHasEveryRequiredKeyAndTheRemoteValuesReadAsTexts) {
    // This test has no fixture, so it turns the echo off itself and on again at the end.
    engine::Debug::SetEchoToStderr(false);
    engine::LogCapture capture;
    const auto text = engine::Resources::LoadText(TQSDK::kConfigurationPath);
    ASSERT_TRUE(text.has_value());
    auto dictionary = PropertyList::ReadDictionary(*text, TQSDK::kConfigurationPath);
    ASSERT_TRUE(dictionary.has_value());
    // The index operator adds an empty text for a missing key, so a missing key fails the check in
    // the same way as an empty one.
    for (const char* key : {"Facebook_appId", "AppsFlyer_appId", "AppsFlyer_devKey", "appId", "AppLovin_id",
                            "applovin_video_id", "applovin_interstitial_id", "applovin_banner_id"})
        EXPECT_FALSE((*dictionary)[key].empty()) << key;

    auto values =
        platform::remoteconfig::LoadRemoteValues(engine::Application::ContentPath() / "remote_config.json");
    std::map<std::string, std::string> map(values.begin(), values.end());
    // Values stay texts whatever they look like: the flag compares as the word true, and
    // review_mode as the text 0.
    EXPECT_EQ(map["saving_enabled"], "true");
    EXPECT_EQ(map["interstitials_active"], "true");
    EXPECT_EQ(map["banners_active"], "true");
    EXPECT_EQ(map["review_mode"], "0");
    EXPECT_EQ(capture.Count(engine::LogType::Error), 0);
    engine::Debug::SetEchoToStderr(true);
}

}  // namespace
