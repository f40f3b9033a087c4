/*
 * Ends asset requests, by completion or by cancel, and announces progress and the end through the
 * texture and bundle events. Both endings store the result first, then raise progress 1, then set
 * isDone and Idle, and raise the finished event last.
 */
#include "framework/assets/asset_request.h"

#include "framework/assets/asset_file_download_request.h"
#include "framework/logging/log.h"

namespace Veldane::Assets {

void AssetRequest::Finish(bool success) {
    if (success) {
        isSuccessful = true;
        Log::Info("Asset request has been completed.");
    } else {
        isSuccessful = false;
        // Callers set the error before Finish(false). An empty error gets a general text, and the
        // status becomes 1 whatever it was before.
        if (error.empty()) {
            error = "Unknown texture request error.";
            statusCode = 1;
            Log::Error("Asset request finished with an unknown error.");
        } else {
            Log::ErrorFormat("Asset request finished with an error: \"{0}\".", error);
        }
    }
    // Progress handlers run inside this call and still see isDone as false.
    SetProgress(1);
    isDone = true;
    state = AssetRequestState::Idle;
    RaiseFinished();
}

void AssetRequest::CancelDownload() {
    if (state != AssetRequestState::Downloading) {
        Log::Warning("Cannot cancel request which is currently not downloading file.");
        return;
    }
    if (fileDownloadRequest) fileDownloadRequest->CancelDownload();
    isSuccessful = false;
    error = "Client closed the request.";
    statusCode = 499;
    SetProgress(1);
    isDone = true;
    state = AssetRequestState::Idle;
    RaiseFinished();
}

void TextureRequest::SetProgress(float value) {
    AssetRequest::SetProgress(value);
    // shared_from_this yields an AssetRequest pointer, which is no relative of ITextureRequest by
    // static type, hence the dynamic cast. The request must be owned by a shared_ptr.
    ProgressUpdatedInternal.Invoke(std::dynamic_pointer_cast<ITextureRequest>(shared_from_this()));
}

void TextureRequest::RaiseFinished() {
    FinishedInternal.Invoke(std::dynamic_pointer_cast<ITextureRequest>(shared_from_this()));
}

void BundleRequest::SetProgress(float value) {
    AssetRequest::SetProgress(value);
    progressUpdated.Invoke(std::dynamic_pointer_cast<IBundleRequest>(shared_from_this()));
}

void BundleRequest::RaiseFinished() {
    finished.Invoke(std::dynamic_pointer_cast<IBundleRequest>(shared_from_this()));
}

}  // namespace Veldane::Assets
