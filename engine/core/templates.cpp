/*
 * Looks up a factory by name and runs it on a fresh root object. Both Instantiate overloads end in
 * Build, which brackets the factory call with BeginBuild and EndBuild on the current runtime.
 * InstantiateAsync queues a closure that later calls Instantiate and records the result in the
 * instance list, which ReleaseInstance and LiveInstances then read. The factory map and that list
 * are both fetched through RuntimeState at each use.
 */
#include "engine/core/templates.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/runtime_state.h"

namespace engine {

namespace {
struct TemplateRegistry {
    std::map<std::string, Templates::Factory> factories;
};
struct AddressableInstances {
    std::vector<Ref<GameObject>> instances;
};
std::map<std::string, Templates::Factory>& Registry() {
    return RuntimeState<TemplateRegistry>().factories;
}
std::vector<Ref<GameObject>>& Instances() {
    return RuntimeState<AddressableInstances>().instances;
}
}  // namespace

void Templates::Register(const std::string& name, Factory factory) {
    // A name registered twice keeps the later factory.
    Registry()[name] = std::move(factory);
}
bool Templates::Has(const std::string& name) {
    return Registry().count(name) > 0;
}
void Templates::Clear() {
    Registry().clear();
}

namespace {
GameObject* Build(const std::string& name, Transform* parent, const Vector3* position,
                  const Quaternion* rotation) {
    auto it = Registry().find(name);
    Runtime* r = Runtime::Current();
    if (it == Registry().end() || !r) {
        Debug::LogError("Unknown template: " + name);
        return nullptr;
    }
    // Copied out of the map, so a factory that registers or clears templates while it runs does
    // not destroy the function being executed.
    auto factory = it->second;
    r->BeginBuild();
    GameObject* root = GameObject::Create(name, parent ? parent->gameObject().scene() : nullptr);
    // Passing false keeps the local values, so the new root sits relative to its parent.
    if (parent) root->transform().SetParent(parent, false);
    // Must follow SetParent: these are world values, and they are converted through the parent in
    // place at that moment.
    if (position) root->transform().SetPositionAndRotation(*position, *rotation);
    // The build must be closed whatever the factory throws, or nothing made later would wake.
    try {
        factory(*root);
    } catch (const std::exception& e) {
        Debug::LogError("Template " + name + " failed to build: " + e.what());
    } catch (...) {
        Debug::LogError("Template " + name + " failed to build with an unknown error");
    }
    r->EndBuild();
    return root;
}
}  // namespace

GameObject* Templates::Instantiate(const std::string& name, Transform* parent) {
    return Build(name, parent, nullptr, nullptr);
}

GameObject* Templates::Instantiate(const std::string& name, const Vector3& position,
                                   const Quaternion& rotation, Transform* parent) {
    return Build(name, parent, &position, &rotation);
}

InstantiateHandle Addressables::InstantiateAsync(const std::string& name, Transform* parent) {
    auto op = std::make_shared<InstantiateOperation>();
    op->Name = name;
    Runtime* r = Runtime::Current();
    if (!r || !Templates::Has(name)) {
        Debug::LogError("Unknown addressable: " + name);
        op->Finish("unknown addressable " + name);
        return op;
    }
    Ref<GameObject> parentRef = parent ? Ref<GameObject>(&parent->gameObject()) : Ref<GameObject>();
    // Tells "no parent was asked for" from "the parent died while the request waited", since an
    // empty reference looks the same in both cases.
    bool hadParent = parent != nullptr;
    r->Queue().Add([op, name, parentRef, hadParent] {
        if (hadParent && !parentRef) {
            op->Finish("the parent was destroyed");
            return;
        }
        GameObject* go = Templates::Instantiate(name, parentRef ? &parentRef->transform() : nullptr);
        op->Result = Ref<GameObject>(go);
        if (go) Instances().push_back(op->Result);
        op->Finish(go ? "" : "instantiation failed");
    });
    return op;
}

void Addressables::Release(const InstantiateHandle& handle) {
    if (handle && handle->Result) ReleaseInstance(handle->Result.Get());
}

bool Addressables::ReleaseInstance(GameObject* instance) {
    auto& list = Instances();
    auto it = std::find_if(list.begin(), list.end(), [&](auto& ref) { return ref.Get() == instance; });
    // A null instance is refused even if the search matched an entry.
    if (it == list.end() || !instance) return false;
    // Erased before Destroy, so releasing the same instance again returns false.
    list.erase(it);
    Destroy(instance);
    return true;
}

int Addressables::LiveInstances() {
    auto& list = Instances();
    // Objects destroyed by other means leave dead entries, which are dropped here before counting.
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& r) { return !r; }), list.end());
    return static_cast<int>(list.size());
}

}  // namespace engine
