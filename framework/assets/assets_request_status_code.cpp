/*
 * Gives status codes their fixed texts and maps the file downloader's codes onto the asset codes.
 */
#include "framework/assets/assets_request_status_code.h"

namespace Veldane::Assets {

// The enum has a fixed underlying type, so casting an arbitrary int is well defined; a value such
// as 7 matches no case and gives nullopt. The returned views point at string literals and never
// expire.
std::optional<std::string_view> AssetsRequestStatusCodes::GetMessage(int code) {
    switch (static_cast<AssetsRequestStatusCode>(code)) {
        case AssetsRequestStatusCode::Success:
            return "Loading the resource has loaded successfully.";
        case AssetsRequestStatusCode::UnknownError:
            return "Unknown assets request error.";
        case AssetsRequestStatusCode::ResourceSaveFailed:
            return "Unknown error while saving the resource on disk.";
        case AssetsRequestStatusCode::NoSpaceOnDisk:
            return "Not enough space on disk to save the resource.";
        case AssetsRequestStatusCode::ResourceLoadFailed:
            return "Unknown error while loading the resource to memory.";
        case AssetsRequestStatusCode::BadWebRequest:
            return "Invalid web request. Check settings of the resource variant in the config.";
        case AssetsRequestStatusCode::WebRequestCanceled:
            return "Web request has been cancelled.";
        case AssetsRequestStatusCode::AlreadyDownloading:
            return "Already downloading the assets resource by another request.";
        case AssetsRequestStatusCode::ClientClosedRequest:
            return "Client closed the request.";
        case AssetsRequestStatusCode::ServerError:
            return "Unknown server error.";
    }
    return std::nullopt;
}

// Mapping a result again leaves it unchanged: 102 becomes 100, and 100 stays 100. Callers may
// therefore pass on a code that has already been mapped. A code missing from the list, such as
// 404, becomes 1.
int AssetsRequestStatusCodes::AnalyzeFileDownloaderStatusCode(int code) {
    switch (code) {
        case 0:
        case 1:
        case 100:
        case 101:
        case 400:
        case 401:
        case 500:
            return code;
        case 102:
            return 100;
        default:
            return 1;
    }
}

}  // namespace Veldane::Assets
