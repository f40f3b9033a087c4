/*
 * Packs named byte blobs into one file and loads them back, on the calling thread or on a detached
 * worker. Both ways run ReadFile for the bytes and then Adopt, which has Parse check them and
 * enters the bundle in a registry keyed by name that shares ownership with callers. An
 * asynchronous load publishes its outcome through a CreateRequest, whose done flag is set after
 * its other fields. registryMutex guards the registry, pendingMutex the count of running loads,
 * and a bundle's own mutex its entries and loaded flag.
 */
#include "engine/core/asset_bundle.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <thread>

#include "engine/core/debug.h"

namespace engine {

namespace {

constexpr char kMagic[8] = {'M', 'W', 'B', 'U', 'N', 'D', 'L', 'E'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kReadChunk = 1u << 20;

// May be held while a bundle's own mutex is taken, as Adopt does through IsLoaded. Taking them in
// the opposite order could deadlock, so Unload releases this one before it locks the bundle.
std::mutex registryMutex;
std::mutex pendingMutex;
std::condition_variable noPending;
// Raised before a worker starts and lowered as its last step, so at zero the started loads have
// published their outcomes.
int pendingLoads = 0;
// Loaded bundles stay loaded (and held) until they are unloaded, as in the engine they stand for.
std::map<std::string, std::shared_ptr<AssetBundle>>& Registry() {
    static std::map<std::string, std::shared_ptr<AssetBundle>> registry;
    return registry;
}

// Writes the lowest byte first whatever the host's byte order: 300 becomes 2C 01 00 00.
void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}
void PutU64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A cursor over the file's bytes. A read that would pass the end returns false and leaves position
// alone, so position stays at or below bytes.size() and the subtractions here can't wrap. It keeps
// a reference, so the string must outlive it.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes(bytes) {}
    bool U32(std::uint32_t& value) {
        std::uint64_t wide = 0;
        if (!Little(4, wide)) return false;
        value = static_cast<std::uint32_t>(wide);
        return true;
    }
    bool U64(std::uint64_t& value) { return Little(8, value); }
    bool Text(std::uint64_t length, std::string& out) {
        // Compares with what is left instead of adding to position: a 64-bit length near the
        // maximum would wrap the sum and pass.
        if (length > bytes.size() - position) return false;
        out.assign(bytes, position, static_cast<std::size_t>(length));
        position += static_cast<std::size_t>(length);
        return true;
    }
    bool AtEnd() const { return position == bytes.size(); }

private:
    bool Little(int count, std::uint64_t& value) {
        if (bytes.size() - position < static_cast<std::size_t>(count)) return false;
        value = 0;
        // The cast to unsigned char matters where char is signed: a byte of FF would widen to all
        // ones and spoil the higher bytes.
        for (int i = 0; i < count; ++i)
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[position + i])) << (8 * i);
        position += static_cast<std::size_t>(count);
        return true;
    }
    const std::string& bytes;
    std::size_t position = 0;
};

// Why the bytes are not a bundle, or empty; fills name and entries.
std::string Parse(const std::string& bytes, std::string& name, std::map<std::string, std::string>& entries) {
    // On failure name and entries may be partly filled, so the caller has to discard them.
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return "it does not start with the bundle signature";
    Reader reader(bytes);
    std::string skipped;
    // Steps over the signature just compared; the size check above means it can't fail.
    reader.Text(sizeof kMagic, skipped);
    std::uint32_t version = 0, nameLength = 0, count = 0;
    if (!reader.U32(version) || version != kVersion) return "its version is not " + std::to_string(kVersion);
    // An empty bundle name is refused, while an entry's name below may be empty.
    if (!reader.U32(nameLength) || nameLength == 0 || nameLength > AssetBundle::kMaxNameLength ||
        !reader.Text(nameLength, name))
        return "its name is missing or too long";
    if (!reader.U32(count) || count > AssetBundle::kMaxEntries) return "its entry count is too large";
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t entryNameLength = 0;
        std::uint64_t size = 0;
        std::string entryName, data;
        if (!reader.U32(entryNameLength) || entryNameLength > AssetBundle::kMaxNameLength ||
            !reader.Text(entryNameLength, entryName) || !reader.U64(size) || !reader.Text(size, data))
            return "entry " + std::to_string(i) + " runs past the end of the file";
        if (!entries.emplace(std::move(entryName), std::move(data)).second)
            return "entry " + std::to_string(i) + " repeats a name";
    }
    if (!reader.AtEnd()) return "bytes follow the last entry";
    return {};
}

// The whole file, reporting the share read; nothing when it cannot be read or is too large.
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::atomic<float>* progress) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        Debug::LogError("AssetBundle: cannot read " + path.string() + ": " + ec.message());
        return std::nullopt;
    }
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (size > AssetBundle::kMaxFileBytes) {
        Debug::LogError("AssetBundle: " + path.string() + " is larger than the bundle limit");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("AssetBundle: cannot open " + path.string());
        return std::nullopt;
    }
    // An empty file skips the loop, and with it the division by the size, and returns an empty
    // string that Parse turns down.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t chunk = std::min(kReadChunk, bytes.size() - done);
        in.read(bytes.data() + done, static_cast<std::streamsize>(chunk));
        if (in.gcount() <= 0) break;
        done += static_cast<std::size_t>(in.gcount());
        // A file of 2.5 MiB read in full chunks reports 0.4, 0.8 and 1.0. Parsing comes after
        // that, so a progress of 1 does not mean the load is done.
        if (progress) progress->store(static_cast<float>(done) / static_cast<float>(bytes.size()));
    }
    if (done != bytes.size()) {
        Debug::LogError("AssetBundle: " + path.string() + " ended early");
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::lock_guard lock(mutex);
    std::vector<std::string> names;
    // Names come out in the map's sorted order, not the order they were packed in.
    for (const auto& [assetName, data] : assets) names.push_back(assetName);
    return names;
}

bool AssetBundle::Contains(const std::string& assetName) const {
    std::lock_guard lock(mutex);
    return assets.count(assetName) > 0;
}

std::optional<std::string> AssetBundle::LoadAsset(const std::string& assetName) const {
    std::lock_guard lock(mutex);
    auto found = assets.find(assetName);
    if (found == assets.end()) return std::nullopt;
    // Returns a copy, which stays valid after Unload clears the entries.
    return found->second;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    {
        std::lock_guard lock(registryMutex);
        auto found = Registry().find(name);
        // Compares the pointer as well as the name, so unloading an old bundle again leaves a
        // newer one of that name registered. The erase drops the registry's reference, so the
        // caller must hold its own during the call.
        if (found != Registry().end() && found->second.get() == this) Registry().erase(found);
    }
    std::lock_guard lock(mutex);
    loaded = false;
    if (unloadAllLoadedObjects) assets.clear();
}

bool AssetBundle::IsLoaded() const {
    std::lock_guard lock(mutex);
    return loaded;
}

// Bundle "ui" with one entry "a" holding "xyz" takes 38 bytes: 8 + 4 + 4 + 2 + 4 for the header,
// then 4 + 1 + 8 + 3. Limits are not tested here; the caller keeps names unique and within them,
// as Parse refuses the rest.
std::string AssetBundle::Pack(const std::string& bundleName,
                              const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out(kMagic, sizeof kMagic);
    PutU32(out, kVersion);
    PutU32(out, static_cast<std::uint32_t>(bundleName.size()));
    out += bundleName;
    PutU32(out, static_cast<std::uint32_t>(entries.size()));
    for (const auto& [entryName, data] : entries) {
        PutU32(out, static_cast<std::uint32_t>(entryName.size()));
        out += entryName;
        PutU64(out, data.size());
        out += data;
    }
    return out;
}

std::shared_ptr<AssetBundle> AssetBundle::Adopt(const std::string& bytes, const std::string& origin) {
    auto bundle = std::make_shared<AssetBundle>();
    const std::string why = Parse(bytes, bundle->name, bundle->assets);
    if (!why.empty()) {
        Debug::LogError("AssetBundle: " + origin + " is not a bundle: " + why);
        return nullptr;
    }
    // Held from the lookup to the store, so of two threads loading the same name only one can
    // register it.
    std::lock_guard lock(registryMutex);
    auto& slot = Registry()[bundle->name];
    if (slot && slot->IsLoaded()) {
        Debug::LogError("AssetBundle: " + origin + " can't be loaded because another bundle named '" +
                        bundle->name + "' is already loaded");
        return nullptr;
    }
    // Set without the bundle's mutex, as no other thread can reach the bundle until it is in the
    // slot.
    bundle->loaded = true;
    slot = bundle;
    return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& path) {
    auto bytes = ReadFile(path, nullptr);
    if (!bytes) return nullptr;
    return Adopt(*bytes, path.string());
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
    std::lock_guard lock(registryMutex);
    std::vector<std::shared_ptr<AssetBundle>> list;
    for (const auto& [bundleName, bundle] : Registry())
        if (bundle) list.push_back(bundle);
    return list;
}

std::shared_ptr<AssetBundle> AssetBundle::FindLoaded(const std::string& bundleName) {
    std::lock_guard lock(registryMutex);
    auto found = Registry().find(bundleName);
    return found == Registry().end() ? nullptr : found->second;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    // Works on a copied list: Unload takes registryMutex itself, and the copies keep the bundles
    // alive while the registry lets go of them.
    for (auto& bundle : GetAllLoadedAssetBundles()) bundle->Unload(unloadAllObjects);
    std::lock_guard lock(registryMutex);
    Registry().clear();
}

std::shared_ptr<AssetBundle> AssetBundle::CreateRequest::Bundle() const {
    std::lock_guard lock(mutex);
    return bundle;
}

bool AssetBundle::WaitForPendingLoads(std::chrono::milliseconds limit) {
    std::unique_lock lock(pendingMutex);
    // Returns at once when nothing is pending. When the limit passes first it returns false and
    // the workers carry on.
    return noPending.wait_for(lock, limit, [] { return pendingLoads == 0; });
}

std::shared_ptr<AssetBundle::CreateRequest> AssetBundle::LoadFromFileAsync(std::filesystem::path path) {
    auto request = std::make_shared<CreateRequest>();
    {
        // Counted before the thread exists, so a wait that follows this call can't miss the load.
        std::lock_guard lock(pendingMutex);
        ++pendingLoads;
    }
    // The worker owns a share of the request, so the caller may drop its own before the load ends.
    std::thread([request, path = std::move(path)] {
        auto bytes = ReadFile(path, &request->progress);
        std::shared_ptr<AssetBundle> bundle;
        if (bytes) bundle = Adopt(*bytes, path.string());
        {
            std::lock_guard lock(request->mutex);
            request->bundle = std::move(bundle);
        }
        request->progress.store(1.0f);
        // The release store pairs with the acquire in IsDone: whoever sees true also sees the
        // bundle stored above. A failed load gets here too, with a null bundle.
        request->done.store(true, std::memory_order_release);
        std::lock_guard lock(pendingMutex);
        // Lowered under the mutex, so a waiter can't miss the change between testing the count and
        // going to sleep.
        if (--pendingLoads == 0) noPending.notify_all();
    }).detach();
    return request;
}

}  // namespace engine
