#pragma once
// Finding and calling event handlers on game objects. Calls go to a snapshot of the handlers,
// each checked again before its call, so a handler may destroy, disable or deactivate others.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace engine::ui {

class ExecuteEvents {
public:
    template <typename Handler>
    static bool CanHandle(const GameObject& object) {
        for (auto& c : object.Components())
            if (!c->IsDestroying() && c->IsActiveAndEnabled() && c->template As<Handler>()) return true;
        return false;
    }

    // `object` or its nearest ancestor that can handle the event, or null.
    template <typename Handler>
    static GameObject* GetEventHandler(GameObject* object) {
        for (Transform* t = object ? &object->transform() : nullptr; t; t = t->Parent())
            if (CanHandle<Handler>(t->gameObject())) return &t->gameObject();
        return nullptr;
    }

    // Calls `call(handler)` on every handler on `target`; returns whether there was one.
    template <typename Handler, typename Call>
    static bool Execute(GameObject* target, Call&& call) {
        if (!target || target->IsDestroying()) return false;
        std::vector<Ref<Component>> handlers;
        for (auto& c : target->Components())
            if (c->template As<Handler>()) handlers.emplace_back(c.get());
        bool any = false;
        for (auto& ref : handlers) {
            Component* c = ref.Get();
            if (!c || c->IsDestroying() || !c->IsActiveAndEnabled()) continue;
            any = true;
            call(*c->template As<Handler>());
        }
        return any;
    }

    // Sends the event to GetEventHandler(object) and returns that object.
    template <typename Handler, typename Call>
    static GameObject* ExecuteHierarchy(GameObject* object, Call&& call) {
        GameObject* target = GetEventHandler<Handler>(object);
        Execute<Handler>(target, call);
        return target;
    }
};

}  // namespace engine::ui
