#pragma once
// Bundles: one file that packs named resources (the bytes of textures, sounds, data), loaded
// asynchronously with progress and kept by name while loaded. A bundle whose name is already
// loaded is refused, as two copies of one bundle would hold two copies of every resource.
//
// File layout (little-endian): "MWBUNDLE", u32 version (1), u32 name length, name, u32 entry
// count, then per entry u32 name length, name, u64 size, bytes. Files come from servers and
// caches, so every length is checked against the file and against the limits below; a file that
// fails a check loads as no bundle, with a logged error.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class AssetBundle {
public:
    static constexpr std::uint64_t kMaxFileBytes = 512ull << 20;
    static constexpr std::uint32_t kMaxEntries = 65536;
    static constexpr std::uint32_t kMaxNameLength = 1024;

    const std::string& Name() const { return name; }
    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(const std::string& assetName) const;
    // The bytes of one resource; nothing when the bundle has none of that name or is unloaded.
    std::optional<std::string> LoadAsset(const std::string& assetName) const;

    // Forgets the bundle's name so it can be loaded again; with `unloadAllLoadedObjects` the
    // resources' bytes go too, otherwise copies taken with LoadAsset are all that stays.
    void Unload(bool unloadAllLoadedObjects);
    bool IsLoaded() const;

    // The bytes of a bundle file holding `entries`, in this order.
    static std::string Pack(const std::string& bundleName,
                            const std::vector<std::pair<std::string, std::string>>& entries);
    // Reads a bundle file; nothing (logged) when it cannot be read, does not parse, or a bundle of
    // its name is already loaded.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& path);
    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
    static std::shared_ptr<AssetBundle> FindLoaded(const std::string& bundleName);
    // Unloads every bundle; for tests.
    static void UnloadAllAssetBundles(bool unloadAllObjects);

    class CreateRequest;
    // Starts reading on a worker thread; poll the request (once per frame) until IsDone.
    static std::shared_ptr<CreateRequest> LoadFromFileAsync(std::filesystem::path path);
    // Blocks until every asynchronous load has finished reading, or `limit` has passed; true when
    // none is left. Lets a stepped frame loop (tests, headless runs) see loads land in a fixed frame.
    static bool WaitForPendingLoads(std::chrono::milliseconds limit);

private:
    // Parses a whole file and registers it; the result or nothing (logged).
    static std::shared_ptr<AssetBundle> Adopt(const std::string& bytes, const std::string& origin);

    std::string name;
    mutable std::mutex mutex;
    std::map<std::string, std::string> assets;
    bool loaded = false;
};

class AssetBundle::CreateRequest {
public:
    bool IsDone() const { return done.load(std::memory_order_acquire); }
    float Progress() const { return progress.load(std::memory_order_relaxed); }
    // Once done: the bundle, or nothing when it could not be loaded.
    std::shared_ptr<AssetBundle> Bundle() const;

private:
    friend class AssetBundle;
    std::atomic<bool> done{false};
    std::atomic<float> progress{0};
    mutable std::mutex mutex;
    std::shared_ptr<AssetBundle> bundle;
};

}  // namespace engine
