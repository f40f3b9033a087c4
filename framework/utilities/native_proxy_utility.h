#pragma once
// Named proxy objects that native plugins address their answers to (engine messages are delivered
// to a game object by name). Every proxy lives under the persistent object "NativeProxyParent",
// created on first use at the origin, so proxies survive scene changes.
//
// `GetOrAddNativeProxy<T>(name)` returns the registered component of type T under `name`; otherwise
// it creates an inactive object named `name`, adds a T, places it under the parent at the local
// origin, registers it, runs `setup` on the new component (before its Awake, since the object is
// still inactive) and activates it. Main thread only.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace Veldane::Native {

class NativeProxyUtility {
public:
    static constexpr std::string_view kParentName = "NativeProxyParent";

    template <typename T>
    static T* GetOrAddNativeProxy(const std::string& name, const std::function<void(T&)>& setup = {}) {
        static_assert(std::is_base_of_v<engine::Component, T>, "a native proxy is a component");
        if (T* existing = GetNativeProxy<T>(name)) return existing;
        engine::GameObject* object = CreateInactive(name);
        if (!object) return nullptr;
        T* proxy = object->AddComponent<T>();
        Register(typeid(T), name, proxy);
        if (setup) setup(*proxy);
        object->SetActive(true);
        return proxy;
    }

    // The registered proxy, or nothing (also once its object has been destroyed).
    template <typename T>
    static T* GetNativeProxy(const std::string& name) {
        return dynamic_cast<T*>(Find(typeid(T), name));
    }

    // Unregisters the proxy and destroys its object; false when there was none.
    template <typename T>
    static bool RemoveNativeProxy(const std::string& name) {
        return Remove(typeid(T), name);
    }

    // The parent object, created on first use.
    static engine::GameObject* Parent();

private:
    static engine::GameObject* CreateInactive(const std::string& name);
    static void Register(std::type_index type, const std::string& name, engine::Component* proxy);
    static engine::Component* Find(std::type_index type, const std::string& name);
    static bool Remove(std::type_index type, const std::string& name);
};

}  // namespace Veldane::Native
