/*
 * Brings a cached or freshly downloaded file into memory and finishes the request with the result.
 * A remote load first runs an AssetFileDownloadRequest, whose success handler continues in
 * LoadResourceFromFile; that picks the loader by the request's concrete type. Textures are read
 * and decoded at once, while bundles load over several frames in a coroutine on the core's host.
 * Error and status are set before Finish, which reads them.
 */
#include "framework/assets/assets_resources_loader.h"

#include <filesystem>
#include <typeinfo>

#include "engine/core/routine.h"
#include "engine/render/image_conversion.h"
#include "framework/assets/asset_file_download_request.h"
#include "framework/assets/assets_request_status_code.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/utilities/errors.h"
#include "framework/utilities/exceptions.h"

namespace Veldane::Assets {

using Utility::FileUtility;
using Utility::TargetDirectory;

namespace {

// A picture within the texture limit compresses to far less; a larger file is not read at all.
constexpr std::uintmax_t kMaxTextureFileBytes = 64u << 20;

// Runs to the end within the call, so the finished event is raised before LoadResourceFromFile
// returns; handlers must be attached beforehand.
void LoadTexture(const std::shared_ptr<TextureRequest>& request, const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::optional<std::vector<uint8_t>> bytes;
    // The error_code overload reports a missing file without throwing. The limit is 64 * 1,048,576
    // = 67,108,864 bytes, and a file of exactly that size is still read.
    if (!ec && size <= kMaxTextureFileBytes)
        bytes = FileUtility::ReadBinaryFile(path, TargetDirectory::Global);
    auto texture = std::make_shared<engine::Texture2D>(2, 2);
    request->SetLoadedTexture(texture);
    std::string why;
    // `why` stays empty when the file was not read, so the warning appears only when the decoder
    // gave a reason.
    if (!bytes || !engine::ImageConversion::LoadImage(*texture, *bytes, &why)) {
        if (!why.empty()) Log::WarningFormat("The texture at {0} was refused: {1}", path, why);
        request->SetError("Requested texture cannot be loaded. Make sure it is encoded as jpg or png.");
        request->SetStatusCode(200);
        request->Finish(false);
        return;
    }
    Log::InfoFormat("Loaded Texture from path {0}.", path);
    request->SetStatusCode(0);
    request->Finish(true);
}

// Both parameters are taken by value because the coroutine outlives the call that starts it;
// references could dangle after the first co_await.
engine::Routine LoadBundle(std::shared_ptr<BundleRequest> request, std::string path) {
    auto load = engine::AssetBundle::LoadFromFileAsync(path);
    for (;;) {
        // Tested before the shutdown check, so a load that has completed is still delivered while
        // the core is closing down.
        if (load->IsDone()) {
            auto bundle = load->Bundle();
            request->SetBundle(bundle);
            if (!bundle) {
                request->SetError(
                    "Requested asset bundle cannot be loaded. Make sure it has not been loaded already.");
                request->SetStatusCode(200);
            } else {
                request->SetStatusCode(0);
            }
            request->Finish(request->StatusCode() == 0);
            co_return;
        }
        if (Core::IsDeinitializing()) {
            // The load finishes on its own; its bundle is let go of as soon as it exists.
            request->SetProgress(0);
            request->SetBundle(nullptr);
            request->Finish(request->StatusCode() == 0);
            auto abandoned = load;
            while (!abandoned->IsDone()) co_await engine::NextFrame{};
            // Nobody receives this bundle any more, since the request was finished above without
            // it, so it is unloaded here.
            if (auto bundle = abandoned->Bundle()) bundle->Unload(false);
            co_return;
        }
        request->SetProgress(load->Progress());
        co_await engine::NextFrame{};
    }
}

}  // namespace

void AssetsResourcesLoader::LoadResourceFromFile(const std::shared_ptr<AssetRequest>& request,
                                                 const std::string& relativePath,
                                                 TargetDirectory targetDirectory) {
    request->SetState(AssetRequestState::Loading);
    const std::string path = FileUtility::GetGlobalPathToFile(relativePath, targetDirectory);
    if (auto bundle = std::dynamic_pointer_cast<BundleRequest>(request)) {
        // The bundle coroutine needs a host to resume it frame by frame; without one the request
        // fails at once with 200 instead of staying in Loading.
        auto host = Core::StrovelHost();
        if (!host) {
            request->SetError(
                "Requested asset bundle cannot be loaded. Make sure it has not been loaded already.");
            request->SetStatusCode(200);
            request->Finish(false);
            return;
        }
        host->StartRoutine(LoadBundle(bundle, path));
        return;
    }
    if (auto texture = std::dynamic_pointer_cast<TextureRequest>(request)) {
        LoadTexture(texture, path);
        return;
    }
    // Put back to Idle so that an unsupported request is not left in Loading; this path reports
    // through the exception and does not call Finish.
    request->SetState(AssetRequestState::Idle);
    Exceptions::Throw(
        ArgumentException(std::string("Unsupported AssetRequest type: ") + typeid(*request).name() + "."));
}

void AssetsResourcesLoader::DownloadResourceFromRemoteAndLoad(const std::shared_ptr<AssetRequest>& request,
                                                              const std::string& relativeSavePath,
                                                              const std::string& url, uint32_t version,
                                                              int32_t timeout) {
    // CancelDownload on the request is accepted only in this state, so it is set before the
    // download starts.
    request->SetState(AssetRequestState::Downloading);
    auto download = std::make_shared<AssetFileDownloadRequest>(url, relativeSavePath, version, timeout);
    request->SetFileDownloadRequest(download);
    // The handlers hold the request, and the request holds the download. That cycle ends when the
    // download reports, because TakeCallback clears both stored callbacks.
    download->StartDownload(
        [request](float progress) { request->SetProgress(progress); },
        [request](std::shared_ptr<IAssetFileDownloadRequest> done) {
            // The location is asked from the download because the file may have gained an
            // extension: saved as icon, it can end up as icon.png.
            LoadResourceFromFile(request, done->DownloadedFileLocation(),
                                 TargetDirectory::PersistentDataPath);
        },
        [request](std::shared_ptr<IAssetFileDownloadRequest> failed) {
            // If this text is empty, Finish puts in its general error and replaces the status
            // below with 1.
            request->SetError(failed->Error());
            request->SetStatusCode(
                AssetsRequestStatusCodes::AnalyzeFileDownloaderStatusCode(failed->StatusCode()));
            request->SetState(AssetRequestState::Idle);
            request->Finish(false);
        });
}

}  // namespace Veldane::Assets
