/*
 * Serves the store identifier and the legal addresses from what `InitializeService` caches, so
 * that has to run before the getters give anything but empty text. Both address getters go through
 * `Localized`, passing member pointers that select the default field and its per-language
 * counterpart, so the two follow the same matching rule.
 */
#include "framework/metadata/application_metadata_service.h"

#include <cctype>

#include "engine/core/application.h"
#include "framework/core/core.h"
#include "framework/metadata/system_locale_provider.h"

namespace Veldane::Metadata {

namespace {

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    // The loop indexes both strings by the length of `a`, so it relies on equal sizes.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string DeviceLanguage() {
    std::string code = SystemLocaleProvider::CultureInfo().TwoLetterISOLanguageName();
    // The cast to `unsigned char` matters: `std::tolower` is undefined for negative values other
    // than EOF, which a plain `char` can hold.
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return code;
}

// The entry's address for the device language (also when empty), else the node's default.
std::string Localized(const ApplicationMetadataConfigNode& node,
                      std::string ApplicationMetadataConfigNode::*fallback,
                      std::string LocalizedPrivacyPolicyUrls::*localized) {
    // Without language entries the device language is not even asked for.
    if (node.localizedUrls.empty()) return node.*fallback;
    const std::string language = DeviceLanguage();
    // The first matching entry wins; a later duplicate of the same language is not reached.
    for (const auto& entry : node.localizedUrls)
        if (EqualsIgnoringCase(entry.isoLanguageCode, language)) return entry.*localized;
    return node.*fallback;
}

}  // namespace

void ApplicationMetadataService::InitializeService() {
    orvinApplicationIdentifier = engine::Application::Identifier();
    auto config = Core::Config();
    if (config)
        configNode = config->GetDeserializedPropertyTree<ApplicationMetadataConfigNode>(
            ApplicationMetadataConfigNode::kKey);
    // Covers both a missing configuration and a missing node. The default node has empty addresses
    // and no languages, so the getters then return empty text.
    if (!configNode) configNode = std::make_shared<ApplicationMetadataConfigNode>();
}

std::string ApplicationMetadataService::GetPrivacyPolicyUrl() {
    // Null until `InitializeService` has run.
    if (!configNode) return {};
    return Localized(*configNode, &ApplicationMetadataConfigNode::privacyPolicyUrl,
                     &LocalizedPrivacyPolicyUrls::privacyPolicyUrl);
}

std::string ApplicationMetadataService::GetTermsOfServiceUrl() {
    if (!configNode) return {};
    return Localized(*configNode, &ApplicationMetadataConfigNode::termsOfServiceUrl,
                     &LocalizedPrivacyPolicyUrls::termsOfServiceUrl);
}

}  // namespace Veldane::Metadata
