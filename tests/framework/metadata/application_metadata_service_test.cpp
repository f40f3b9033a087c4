// The store identifier and the legal addresses, localized by the device language.
#include "framework/metadata/application_metadata_service.h"

#include "tests/framework/metadata/core_environment.h"

namespace Veldane::Metadata {
namespace {

class ApplicationMetadataServiceTest : public testing::CoreEnvironment {
protected:
    // The language has to be set before Start, which initializes the locale provider, and the
    // provider reads the device locale only once. The country is empty, so the culture is the
    // language alone. The check on started right after Start also requires that initialization
    // finishes within that call.
    std::shared_ptr<IApplicationMetadataService> StartWith(const std::string& node, const char* language) {
        locale->SetDefault(language, "");
        Start(node);
        EXPECT_EQ(started, 1);
        return Service<IApplicationMetadataService>();
    }
};

// The first entry spells its code "EN" while the test's device reports "en", so a match proves
// that case is ignored. The "de" entry has an empty terms address, which tells an entry's own
// empty value apart from a fallback to the default.
constexpr const char* kLocalized = R"("core_applicationMetadata": {
    "privacyPolicyUrl": "https://p.example/privacy", "termsOfServiceUrl": "https://p.example/terms",
    "localizedUrls": [
      {"isoLanguageCode": "EN", "privacyPolicyUrl": "https://p.example/en/privacy", "termsOfServiceUrl": "https://p.example/en/terms"},
      {"isoLanguageCode": "de", "privacyPolicyUrl": "https://p.example/de/privacy", "termsOfServiceUrl": ""}
    ]})";

TEST_F(ApplicationMetadataServiceTest, AddressesFollowTheDeviceLanguageIgnoringCase) {
    struct Case {
        const char* language;
        const char* privacy;
        const char* terms;
    };
    const Case cases[] = {
        {"en", "https://p.example/en/privacy", "https://p.example/en/terms"},
        // A matching entry answers its own address, also an empty one.
        {"de", "https://p.example/de/privacy", ""},
        // No entry for the language: the defaults.
        {"fr", "https://p.example/privacy", "https://p.example/terms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The language read in the previous case would otherwise stay in force. NewRuntime carries
        // the old device language over, and StartWith then replaces it.
        NewRuntime();
        auto service = StartWith(kLocalized, c.language);
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->GetPrivacyPolicyUrl(), c.privacy);
        EXPECT_EQ(service->GetTermsOfServiceUrl(), c.terms);
    }
}

TEST_F(ApplicationMetadataServiceTest, WithoutLocalizedEntriesTheDefaultsServeEveryLanguage) {
    // The store identifier is expected to be this application identity and not a value from the
    // configuration node.
    engine::Application::SetIdentity("com.example.mower", "1.0");
    // The standard node has no localizedUrls at all, so "de" must end at the same defaults as any
    // other language.
    auto service = StartWith(kStandardMetadata, "de");
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->GetPrivacyPolicyUrl(), "https://publisher.example/privacy");
    EXPECT_EQ(service->GetTermsOfServiceUrl(), "https://publisher.example/terms");
    EXPECT_EQ(service->StoreApplicationIdentifier(), "com.example.mower");
}

// With an empty string WriteConfig adds no metadata member. StartWith still expects a successful
// start, so the missing node may cost only the addresses and a log line, even though the
// configuration turns throwExceptions on.
TEST_F(ApplicationMetadataServiceTest, AMissingNodeGivesEmptyAddresses) {
    auto service = StartWith("", "en");
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->GetPrivacyPolicyUrl(), "");
    EXPECT_EQ(service->GetTermsOfServiceUrl(), "");
    EXPECT_TRUE(
        log.Contains("Could not find property tree data under core_applicationMetadata. Defaulting values!"));
}

// The return value tells whether the node was changed. The first call swaps the former default for
// the current one and gives true; the second finds nothing to replace and gives false. An endpoint
// that is neither of the two is left as it is.
TEST(ApplicationMetadataConfigNodeTest, TheUpgradeReplacesOnlyTheFormerDefaultEndpoint) {
    ApplicationMetadataConfigNode node;
    node.advertisingAttributionReportEndpoint =
        ApplicationMetadataConfigNode::kFormerAttributionReportEndpoint;
    EXPECT_TRUE(node.TryUpgradeVersion());
    EXPECT_EQ(node.advertisingAttributionReportEndpoint,
              ApplicationMetadataConfigNode::kDefaultAttributionReportEndpoint);
    EXPECT_FALSE(node.TryUpgradeVersion());
    node.advertisingAttributionReportEndpoint = "https://other.example/report";
    EXPECT_FALSE(node.TryUpgradeVersion());
    EXPECT_EQ(node.advertisingAttributionReportEndpoint, "https://other.example/report");
}

}  // namespace
}  // namespace Veldane::Metadata
