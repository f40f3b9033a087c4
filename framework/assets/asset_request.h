/*
 * Holds the state of a load and lets callers follow it through events. AssetRequest keeps the
 * shared part (state, result, error, progress and the download), while the texture and bundle
 * requests add the loaded resource and their own typed events. Loading code drives a request
 * through the setters and then Finish; callers read the getters or subscribe.
 */
#pragma once
// Requests that bring a cached (or downloaded) resource into memory: a texture or a bundle. A
// request goes Idle -> Downloading (when a download is needed) -> Loading -> Idle, done. Main
// thread only; handlers of the finished and progress events receive the request itself.
#include <memory>
#include <string>

#include "engine/core/asset_bundle.h"
#include "engine/core/event.h"
#include "engine/render/texture.h"

namespace Veldane::Assets {

// A forward declaration is enough for the shared_ptr uses here; code that calls into the download
// includes its header.
class IAssetFileDownloadRequest;

enum class AssetRequestState : int { Idle = 0, Downloading = 1, Loading = 2 };

// Inherited virtually throughout, so a TextureRequest or BundleRequest contains one IAssetRequest,
// and the overrides in AssetRequest also satisfy the pure methods reached through ITextureRequest
// or IBundleRequest. With plain inheritance those classes would stay abstract.
class IAssetRequest {
public:
    virtual ~IAssetRequest() = default;
    virtual std::shared_ptr<IAssetFileDownloadRequest> FileDownloadRequest() const = 0;
    virtual AssetRequestState State() const = 0;
    virtual bool IsDone() const = 0;
    virtual bool IsSuccessful() const = 0;
    virtual std::string Error() const = 0;
    virtual void SetError(std::string error) = 0;
    virtual int StatusCode() const = 0;
    virtual void SetStatusCode(int code) = 0;
    virtual float Progress() const = 0;
    virtual void SetProgress(float progress) = 0;
    virtual void Finish(bool success) = 0;
    virtual void CancelDownload() = 0;
};

class AssetRequest : public virtual IAssetRequest, public std::enable_shared_from_this<AssetRequest> {
public:
    std::shared_ptr<IAssetFileDownloadRequest> FileDownloadRequest() const override {
        return fileDownloadRequest;
    }
    // To be set before the download starts, since CancelDownload passes the cancel on through this
    // pointer.
    void SetFileDownloadRequest(std::shared_ptr<IAssetFileDownloadRequest> request) {
        fileDownloadRequest = std::move(request);
    }
    AssetRequestState State() const override { return state; }
    // Not part of IAssetRequest: changing the state needs the concrete class. It raises no event.
    void SetState(AssetRequestState value) { state = value; }
    bool IsDone() const override { return isDone; }
    bool IsSuccessful() const override { return isSuccessful; }
    std::string Error() const override { return error; }
    void SetError(std::string value) override { error = std::move(value); }
    int StatusCode() const override { return statusCode; }
    void SetStatusCode(int code) override { statusCode = code; }
    float Progress() const override { return progress; }
    // Only stores the value. The derived overrides call this first and then raise their event, so
    // handlers read the new progress.
    void SetProgress(float value) override { progress = value; }
    void Finish(bool success) override;
    void CancelDownload() override;

protected:
    // Raised by the texture and bundle requests at the end of Finish and of a cancel.
    virtual void RaiseFinished() {}

private:
    // Null until SetFileDownloadRequest is called; a request served from a local file can finish
    // without one.
    std::shared_ptr<IAssetFileDownloadRequest> fileDownloadRequest;
    // Idle both before the start and after the end; isDone tells the two apart.
    AssetRequestState state = AssetRequestState::Idle;
    bool isDone = false;
    bool isSuccessful = false;
    std::string error;
    // 0 is also the value of a request that has not finished, so read it together with isDone.
    int statusCode = 0;
    float progress = 0;
};

class ITextureRequest : public virtual IAssetRequest {
public:
    using Event = engine::Event<std::shared_ptr<ITextureRequest>>;
    virtual std::shared_ptr<engine::Texture2D> LoadedTexture() const = 0;
    // The loader sets the texture before decoding into it, so a texture that is not null does not
    // prove success; check IsSuccessful.
    virtual void SetLoadedTexture(std::shared_ptr<engine::Texture2D> texture) = 0;
    virtual Event& ProgressUpdated() = 0;
    virtual Event& Finished() = 0;
};

class TextureRequest : public AssetRequest, public virtual ITextureRequest {
public:
    std::shared_ptr<engine::Texture2D> LoadedTexture() const override { return loadedTexture; }
    void SetLoadedTexture(std::shared_ptr<engine::Texture2D> texture) override {
        loadedTexture = std::move(texture);
    }
    Event& ProgressUpdated() override { return ProgressUpdatedInternal; }
    Event& Finished() override { return FinishedInternal; }
    void SetProgress(float value) override;

    // Public, so code holding the concrete class can reach the events directly; the accessors
    // above return these same objects.
    Event FinishedInternal;
    Event ProgressUpdatedInternal;

protected:
    void RaiseFinished() override;

private:
    std::shared_ptr<engine::Texture2D> loadedTexture;
};

class IBundleRequest : public virtual IAssetRequest {
public:
    using Event = engine::Event<std::shared_ptr<IBundleRequest>>;
    // Null before the load ends and after a failed one.
    virtual std::shared_ptr<engine::AssetBundle> Bundle() const = 0;
    virtual void SetBundle(std::shared_ptr<engine::AssetBundle> bundle) = 0;
    virtual Event& ProgressUpdated() = 0;
    virtual Event& Finished() = 0;
};

class BundleRequest : public AssetRequest, public virtual IBundleRequest {
public:
    std::shared_ptr<engine::AssetBundle> Bundle() const override { return bundle; }
    void SetBundle(std::shared_ptr<engine::AssetBundle> value) override { bundle = std::move(value); }
    Event& ProgressUpdated() override { return progressUpdated; }
    Event& Finished() override { return finished; }
    void SetProgress(float value) override;

protected:
    void RaiseFinished() override;

private:
    // Shared ownership: the bundle object lives at least as long as this request, or until
    // SetBundle replaces it.
    std::shared_ptr<engine::AssetBundle> bundle;
    Event progressUpdated;
    Event finished;
};

}  // namespace Veldane::Assets
