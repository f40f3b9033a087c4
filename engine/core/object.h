#pragma once
// The base of everything that lives in a scene, and `Ref<T>`, the weak handle that game code
// keeps to it. A Ref reads empty as soon as its object has been destroyed, so a stale handle is
// caught instead of read; destroying is deferred to the end of the frame (see Runtime).
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object;

namespace detail {
struct Anchor {
    Object* object;  // null once the object is destroyed
};
}  // namespace detail

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& GetName() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    uint64_t GetInstanceID() const { return instanceId; }

    // True once Destroy has been asked for (the object still answers until the frame ends).
    bool IsDestroying() const { return destroying; }

    const std::shared_ptr<detail::Anchor>& GetAnchor() const { return anchor; }

protected:
    explicit Object(std::string name = {});
    void MarkDestroying() { destroying = true; }
    // Cuts every Ref; called by owners right before the object goes.
    void Detach() { anchor->object = nullptr; }

    friend class Runtime;
    friend class Scene;
    friend class GameObject;

private:
    std::string name;
    uint64_t instanceId;
    bool destroying = false;
    bool tearingDown = false;  // its OnDisable/OnDestroy are running: asking again does nothing
    std::shared_ptr<detail::Anchor> anchor;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) {
            anchor = object->GetAnchor();
            ptr = object;
        }
    }
    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return anchor && anchor->object ? ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    void Reset() {
        anchor.reset();
        ptr = nullptr;
    }

    // Two refs are equal when they name the same object, or are both empty.
    template <typename U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(Get()) == static_cast<const void*>(other.Get());
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    std::shared_ptr<detail::Anchor> anchor;
    T* ptr = nullptr;
};

// A ref to the same object as a ref of a base type, or empty when it is not a T.
template <typename T, typename U>
Ref<T> RefCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.Get()));
}

}  // namespace engine
