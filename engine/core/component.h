#pragma once
// A component is the unit of behaviour on a game object. The frame loop calls the callbacks
// below on every component whose object is active in the hierarchy and which is enabled:
// Awake once when its object first becomes active, OnEnable/OnDisable on each change,
// Start once before its first FixedUpdate or Update, then the per-frame callbacks.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/component_type.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
public:
    Component();
    ~Component() override;

    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const;

    // Life cycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Per frame; a component that does not override one is never called for it again (so an
    // override must not call these base versions).
    virtual void FixedUpdate() { unused |= kFixedUpdate; }
    virtual void Update() { unused |= kUpdate; }
    virtual void LateUpdate() { unused |= kLateUpdate; }

    // Contacts, sent to the components of both objects of a pair.
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}

    // Application events.
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationQuit() {}

    // Routines: they run until they end, are stopped, or this component's object is destroyed
    // or deactivated. Starting one on an inactive object logs an error and returns an empty handle.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    // Named handlers for messages by name (native answers, animation events).
    using MessageHandler = std::function<void(const std::string&)>;
    void AddMessageHandler(std::string method, MessageHandler handler);
    bool HandleMessage(std::string_view method, const std::string& argument);

    template <typename T>
    T* GetComponent() const;

    // The class this component was made as (AddComponent<T>), and casts through its id.
    ComponentType::Id TypeId() const { return madeAs; }
    template <typename T>
    bool IsExactType() const {
        return madeAs != ComponentType::kUnknown ? madeAs == ComponentType::Of<T>()
                                                 : typeid(*this) == typeid(T);
    }
    template <typename T>
    T* As() {
        return ComponentType::Cast<T>(this, madeAs);
    }
    template <typename T>
    const T* As() const {
        return ComponentType::Cast<T>(const_cast<Component*>(this), madeAs);
    }

    enum : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };
    bool Uses(uint8_t callback) const { return (unused & callback) == 0; }

private:
    friend class GameObject;
    friend class Runtime;

    GameObject* owner = nullptr;
    ComponentType::Id madeAs = ComponentType::kUnknown;
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool enabledCalled = false;  // OnEnable ran and OnDisable has not
    uint8_t unused = 0;
    int listSlots[4] = {-1, -1, -1, -1};  // positions in the frame loop's lists
    std::map<std::string, MessageHandler, std::less<>> messageHandlers;
};

}  // namespace engine

#include "engine/core/game_object.h"
