/*
 * Gives each download status one fixed English sentence, of which FileDownloadRequest uses the
 * timeout text. The returned views point to string literals, so they stay valid for the whole run
 * and nothing has to be freed.
 */
#include "framework/native/file_downloader_status_code.h"

namespace Veldane::Web {

std::string_view GetMessage(FileDownloaderStatusCode code) {
    switch (code) {
        case FileDownloaderStatusCode::Success:
            return "File has been successfully downloaded.";
        case FileDownloaderStatusCode::Timeout:
            return "Request timed out.";
        case FileDownloaderStatusCode::FileSaveFailed:
            return "Unknown error while saving file on disk.";
        case FileDownloaderStatusCode::NoSpaceOnDisk:
            return "Not enough space on disk to save file.";
        case FileDownloaderStatusCode::FileAlreadyExist:
            return "Destination target file exists. Set OverwriteIfExists to true, if you want to enable "
                   "file "
                   "overwrites";
        case FileDownloaderStatusCode::BadWebRequest:
            return "Invalid web request.";
        case FileDownloaderStatusCode::WebRequestCanceled:
            return "Web request has been cancelled.";
        case FileDownloaderStatusCode::ServerError:
            return "Unknown server error.";
        // Leaves the switch so that a number outside the enum, such as 7 cast to the type, gets
        // the same text as UnknownError.
        case FileDownloaderStatusCode::UnknownError:
            break;
    }
    return "Unknown file downloading error.";
}

}  // namespace Veldane::Web
