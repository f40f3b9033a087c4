/*
 * Keeps four engine paths as strings in one mutex-guarded cache. `CacheRuntimeValues` fills them,
 * from the load hook or a direct call, and until then the path getters return empty strings. The
 * batch flag shares the mutex but not the refresh: it is false until `SetBatchMode` changes it.
 */
#include "framework/utilities/application.h"

#include <mutex>

#include "engine/core/application.h"

namespace Veldane::Orvin {

namespace {

struct Cache {
    std::mutex mutex;
    std::string dataPath, persistentDataPath, temporaryCachePath, streamingAssetsPath;
    bool batchMode = false;
};

Cache& C() {
    static Cache cache;
    return cache;
}

// The member pointer lets the four path getters share one locked read. The string is copied before
// the lock is released, so no caller holds a reference into the cache.
std::string Read(std::string Cache::*field) {
    std::lock_guard lock(C().mutex);
    return C().*field;
}

}  // namespace

void Application::CacheRuntimeValues() {
    // Held across all four assignments, so a reader waits instead of meeting a half-written
    // string.
    std::lock_guard lock(C().mutex);
    C().dataPath = engine::Application::DataPath().generic_string();
    C().persistentDataPath = engine::Application::PersistentDataPath().generic_string();
    C().temporaryCachePath = engine::Application::TemporaryCachePath().generic_string();
    C().streamingAssetsPath = engine::Application::StreamingAssetsPath().generic_string();
}

void Application::InstallLoadHook() {
    engine::Application::AddLoadHook(engine::LoadHook::BeforeSceneLoad, &Application::CacheRuntimeValues);
}

std::string Application::DataPath() {
    return Read(&Cache::dataPath);
}
std::string Application::PersistentDataPath() {
    return Read(&Cache::persistentDataPath);
}
std::string Application::TemporaryCachePath() {
    return Read(&Cache::temporaryCachePath);
}
std::string Application::StreamingAssetsPath() {
    return Read(&Cache::streamingAssetsPath);
}

bool Application::IsBatchMode() {
    std::lock_guard lock(C().mutex);
    return C().batchMode;
}

void Application::SetBatchMode(bool value) {
    std::lock_guard lock(C().mutex);
    C().batchMode = value;
}

}  // namespace Veldane::Orvin
