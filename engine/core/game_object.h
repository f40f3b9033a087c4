#pragma once
// A scene object: name, tag, layer, active flag, its transform and its components.
// Objects are owned by their scene; keep `Ref<GameObject>` to refer to one.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Component;
class Scene;

class GameObject : public Object {
public:
    // Creates an active object at the origin in `scene` (default: the active scene).
    static GameObject* Create(std::string name = "GameObject", Scene* scene = nullptr);
    ~GameObject() override;

    Transform& transform() { return transformData; }
    const Transform& transform() const { return transformData; }
    Scene* scene() const { return owningScene; }

    const std::string& Tag() const { return tag; }
    void SetTag(std::string value) { tag = std::move(value); }
    bool CompareTag(std::string_view value) const { return tag == value; }
    int Layer() const { return layer; }
    void SetLayer(int value);

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        component->madeAs = ComponentType::Of<T>();
        Attach(std::move(component));
        return raw;
    }

    template <typename T>
    T* GetComponent() const {
        for (auto& c : components)
            if (!c->IsDestroying())
                if (T* t = c->template As<T>()) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components)
            if (!c->IsDestroying())
                if (T* t = c->template As<T>()) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth-first.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitHierarchy(includeInactive, [&](const GameObject& go) {
            found = go.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitHierarchy(includeInactive, [&](const GameObject& go) {
            for (T* t : go.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    // This object first, then its ancestors.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const Transform* t = &transformData; t; t = t->Parent()) {
            const GameObject& go = t->gameObject();
            if (!includeInactive && !go.activeInHierarchy) continue;
            if (T* c = go.GetComponent<T>()) return c;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    // Calls the named handler on every component of this object that has one; returns whether any did.
    bool SendMessage(std::string_view method, const std::string& argument = {});

    // The first active object with this name in any loaded scene.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);

private:
    friend class Scene;
    friend class SceneManager;
    friend class Runtime;
    friend class Transform;
    friend class Component;

    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> component);
    void OnParentChanged();
    void RefreshActive(bool parentActive);
    template <typename F>
    void VisitHierarchy(bool includeInactive, F&& f) const {
        VisitImpl(includeInactive, [&](const GameObject& g) { return f(g); });
    }
    bool VisitImpl(bool includeInactive, const std::function<bool(const GameObject&)>& f) const;

    Transform transformData;
    std::string tag = "Untagged";
    int layer = 0;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    Scene* owningScene = nullptr;
    size_t sceneIndex = 0;
    std::vector<std::unique_ptr<Component>> components;
};

template <typename T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}

}  // namespace engine
