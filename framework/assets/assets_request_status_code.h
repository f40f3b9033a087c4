#pragma once
// Status codes of asset requests and downloads into the cache, with their fixed texts.
#include <optional>
#include <string_view>

namespace Veldane::Assets {

enum class AssetsRequestStatusCode : int {
    Success = 0,
    UnknownError = 1,
    ResourceSaveFailed = 100,
    NoSpaceOnDisk = 101,
    ResourceLoadFailed = 200,
    BadWebRequest = 400,
    WebRequestCanceled = 401,
    AlreadyDownloading = 402,
    ClientClosedRequest = 499,
    ServerError = 500,
};

class AssetsRequestStatusCodes {
public:
    // The text of a code; nothing for a value outside the set.
    static std::optional<std::string_view> GetMessage(int code);
    // A file download's status (FileDownloaderStatusCode) in this set: the shared codes stay,
    // "file already exists" is a save failure, a time-out and anything else are unknown errors.
    static int AnalyzeFileDownloaderStatusCode(int fileDownloaderStatusCode);
};

}  // namespace Veldane::Assets
