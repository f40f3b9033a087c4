#pragma once
// How a file download ended.
#include <string_view>

namespace Veldane::Web {

enum class FileDownloaderStatusCode {
    Success = 0,
    UnknownError = 1,
    Timeout = 2,
    FileSaveFailed = 100,
    NoSpaceOnDisk = 101,
    FileAlreadyExist = 102,
    BadWebRequest = 400,
    WebRequestCanceled = 401,
    ServerError = 500,
};

// The fixed text of a code; an unknown code reads as UnknownError's.
std::string_view GetMessage(FileDownloaderStatusCode code);

}  // namespace Veldane::Web
