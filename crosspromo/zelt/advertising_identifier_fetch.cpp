/*
 * Asks the advertisements service for the identifier and turns each outcome without a usable value
 * into kDefaultIdfa, so a caller that gets a result gets a non-empty string. The checks narrow
 * step by step from no service, through no status and no platform support, to a reported error and
 * an empty value.
 */
#include "crosspromo/zelt/advertising_identifier_fetch.h"
#include "engine/core/log_text.h"

#include "engine/net/url_check.h"
#include "framework/advertisements/advertisements_service.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"

namespace Veldane::CrossPromo::Zelt {

engine::Task<std::string> AdvertisingIdentifierFetch::FetchAsync() {
    auto service = Core::GetService<Advertisements::IAdvertisementsService>();
    if (!service) {
        Log::Warning(
            "[zelt] Advertisements service is not available in the project, and the advertising identifier "
            "can't "
            "be fetched");
        co_return kDefaultIdfa;
    }
    auto status = co_await service->GetAdvertisingIdentifierStatusAsync();
    // No status: the platform did not answer within the service's own time-out; the query goes
    // without the identifier rather than never.
    if (!status) {
        Log::Warning(
            "[zelt] The advertising identifier did not arrive in time; the all-zero identifier is used.");
        co_return kDefaultIdfa;
    }
    if (!status->IsSupported()) {
        Log::Info("[zelt] This platform does not support advertising identifier.");
        co_return kDefaultIdfa;
    }
    // A reported error wins over an identifier in the same status, which is then not looked at.
    if (!status->ErrorMessage().empty()) {
        Log::Error("[zelt] There was an error fetching advertising identifier " +
                   engine::LogText::Cut(status->ErrorMessage()));
        co_return kDefaultIdfa;
    }
    // An empty identifier without an error is replaced without a log line.
    if (status->AdvertisingIdentifier().empty()) co_return kDefaultIdfa;
    co_return status->AdvertisingIdentifier();
}

}  // namespace Veldane::CrossPromo::Zelt
