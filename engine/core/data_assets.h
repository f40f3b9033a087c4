#pragma once
// Data assets: tuning records (an upgrade, a power-up description) made once per runtime from
// content and shared by reference, so every holder sees the same record and its changes.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

#include "engine/core/debug.h"
#include "engine/core/runtime_state.h"

namespace engine {

class DataAssets {
public:
    template <typename T>
    static void Register(const std::string& name, std::function<std::shared_ptr<T>()> loader) {
        Loaders()[{std::type_index(typeid(T)), name}] = [loader]() -> std::any { return loader(); };
        Cache().erase({std::type_index(typeid(T)), name});
    }

    // The one shared record; nothing (and a logged error) for an unknown name.
    template <typename T>
    static std::shared_ptr<T> Get(const std::string& name) {
        Key key{std::type_index(typeid(T)), name};
        auto& cache = Cache();
        if (auto it = cache.find(key); it != cache.end())
            return std::any_cast<std::shared_ptr<T>>(it->second);
        auto& loaders = Loaders();
        auto it = loaders.find(key);
        if (it == loaders.end()) {
            Debug::LogError("Unknown data asset: " + name);
            return nullptr;
        }
        std::shared_ptr<T> value = std::any_cast<std::shared_ptr<T>>(it->second());
        if (!value) {
            Debug::LogError("Data asset could not be loaded: " + name);
            return nullptr;
        }
        cache[key] = value;
        return value;
    }

    static void Clear() {
        Loaders().clear();
        Cache().clear();
    }

private:
    using Key = std::pair<std::type_index, std::string>;
    struct Tables {
        std::map<Key, std::function<std::any()>> loaders;
        std::map<Key, std::any> cache;
    };
    static std::map<Key, std::function<std::any()>>& Loaders() { return RuntimeState<Tables>().loaders; }
    static std::map<Key, std::any>& Cache() { return RuntimeState<Tables>().cache; }
};

}  // namespace engine
