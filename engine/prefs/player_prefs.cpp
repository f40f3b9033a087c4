/*
 * Forwards static calls to one shared store held behind a mutex. Each call fetches its own
 * reference through Current(), lets go of the mutex and then works on the store, so a slow write
 * does not hold up callers that want the pointer. Open and Close swap the pointer, and the
 * replaced store is destroyed when its last reference goes. A Batch keeps its reference for life,
 * so its begin and end reach the same store even if Open runs between them.
 */
#include "engine/prefs/player_prefs.h"

#include <memory>
#include <mutex>
#include <utility>

#include "engine/core/debug.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs_store.h"

namespace engine {
namespace {

// Callers hold a reference while they use the store, so Close or Open on another thread never
// destroys it under them, and no lock of ours is held while the store works or logs.
struct Facade {
    std::mutex mutex;
    std::shared_ptr<PrefsStore> store;
};

Facade& GetFacade() {
    static Facade facade;
    return facade;
}

std::shared_ptr<PrefsStore> Current() {
    Facade& facade = GetFacade();
    bool unopened = false;
    std::shared_ptr<PrefsStore> store;
    {
        std::lock_guard lock(facade.mutex);
        // The check and the creation share one lock, so threads racing here get the same fallback
        // store and one of them logs.
        if (!facade.store) {
            facade.store = std::make_shared<PrefsStore>();
            unopened = true;
        }
        store = facade.store;
    }
    if (unopened)
        Debug::LogError("PlayerPrefs used before PlayerPrefs::Open; values are kept in memory only");
    return store;
}

}  // namespace

void PlayerPrefs::Open(const std::filesystem::path& directory) {
    auto opened = std::make_shared<PrefsStore>(directory);
    // Declared before the lock, so it is destroyed after the unlock and an old database is not
    // closed with the mutex held.
    std::shared_ptr<PrefsStore> previous;
    Facade& facade = GetFacade();
    std::lock_guard lock(facade.mutex);
    previous = std::exchange(facade.store, std::move(opened));
}

void PlayerPrefs::Close() {
    std::shared_ptr<PrefsStore> previous;
    Facade& facade = GetFacade();
    std::lock_guard lock(facade.mutex);
    previous = std::exchange(facade.store, nullptr);
}

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    return Current()->GetInt(key, defaultValue);
}
void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) {
    Current()->SetInt(key, value);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return Current()->GetFloat(key, defaultValue);
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Current()->SetFloat(key, value);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Current()->GetString(key, defaultValue);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Current()->SetString(key, value);
}
bool PlayerPrefs::HasKey(std::string_view key) {
    return Current()->HasKey(key);
}
void PlayerPrefs::DeleteKey(std::string_view key) {
    Current()->DeleteKey(key);
}
void PlayerPrefs::DeleteAll() {
    Current()->DeleteAll();
}
void PlayerPrefs::Save() {
    Current()->Save();
}

PlayerPrefs::Batch::Batch() : store(Current()), frame(Time::FrameCount()) {
    store->BeginBatch();
}

PlayerPrefs::Batch::~Batch() {
    store->EndBatch();
    // The check comes after EndBatch, so a batch begun in frame 10 and ended in frame 12 is ended
    // first and then logged.
    if (Time::FrameCount() != frame)
        Debug::LogError("PlayerPrefs: a batch stayed open from frame " + std::to_string(frame) +
                        " to frame " + std::to_string(Time::FrameCount()) +
                        "; a batch must not span a co_await");
}

}  // namespace engine
