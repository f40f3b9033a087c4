/*
 * Keeps a registry of components by C++ type and name, together with one parent object for the
 * objects that carry them. CreateInactive makes an object under that parent, Register records a
 * component, and Find and Remove look it up again. All of it shares one static without a lock, so
 * calls must not overlap between threads.
 */
#include "framework/utilities/native_proxy_utility.h"

#include "engine/core/runtime.h"

namespace Veldane::Native {

namespace {

struct Proxies {
    engine::Ref<engine::GameObject> parent;
    std::map<std::type_index, std::map<std::string, engine::Ref<engine::Component>, std::less<>>> byType;
};

Proxies& P() {
    static Proxies proxies;
    return proxies;
}

}  // namespace

engine::GameObject* NativeProxyUtility::Parent() {
    Proxies& p = P();
    // A parent that is gone or being destroyed is replaced by a new one, so callers should fetch
    // it again instead of keeping the pointer.
    if (engine::GameObject* parent = p.parent.Get(); parent && !parent->IsDestroying()) return parent;
    engine::GameObject* parent = engine::GameObject::Create(std::string(kParentName));
    if (!parent) return nullptr;
    parent->transform().SetPosition(engine::Vec3::zero);
    parent->transform().SetRotation(engine::Quat::identity);
    engine::DontDestroyOnLoad(parent);
    p.parent = engine::Ref<engine::GameObject>(parent);
    return parent;
}

engine::GameObject* NativeProxyUtility::CreateInactive(const std::string& name) {
    engine::GameObject* parent = Parent();
    if (!parent) return nullptr;
    engine::GameObject* object = engine::GameObject::Create(name, parent->scene());
    if (!object) return nullptr;
    object->SetActive(false);
    // The local position and rotation are set after this, because they are relative to the parent.
    object->transform().SetParent(&parent->transform(), false);
    object->transform().SetLocalPosition(engine::Vec3::zero);
    object->transform().SetLocalRotation(engine::Quat::identity);
    return object;
}

void NativeProxyUtility::Register(std::type_index type, const std::string& name, engine::Component* proxy) {
    // A second registration under the same type and name replaces the entry; the earlier component
    // is not destroyed.
    P().byType[type][name] = engine::Ref<engine::Component>(proxy);
}

engine::Component* NativeProxyUtility::Find(std::type_index type, const std::string& name) {
    auto& byType = P().byType;
    auto group = byType.find(type);
    if (group == byType.end()) return nullptr;
    auto it = group->second.find(name);
    if (it == group->second.end()) return nullptr;
    engine::Component* proxy = it->second.Get();
    // The owning object is checked too, since it may be going away before the component is marked.
    // Dead entries are dropped here on lookup, not when the component dies.
    if (!proxy || proxy->IsDestroying() || proxy->gameObject().IsDestroying()) {
        group->second.erase(it);
        return nullptr;
    }
    return proxy;
}

bool NativeProxyUtility::Remove(std::type_index type, const std::string& name) {
    engine::Component* proxy = Find(type, name);
    if (!proxy) return false;
    // The entry goes before the object, so a later Find cannot meet a component that is being
    // destroyed.
    P().byType[type].erase(name);
    // Destroys the whole object that carries the proxy, not just the component.
    engine::Destroy(&proxy->gameObject());
    return true;
}

}  // namespace Veldane::Native
