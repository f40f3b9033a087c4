/*
 * Creates game objects, hands them to a scene, and keeps the effective active state in step with
 * an object's own flag and its ancestors. Ownership goes to the scene, so Create returns a
 * borrowed pointer. SetActive and OnParentChanged both end in RefreshActive, which switches
 * components through the runtime and then recurses into the children. Callbacks run in the middle
 * of these walks and may destroy the object, so the loops hold its anchor and test it before
 * touching members again.
 */
#include "engine/core/game_object.h"

#include "engine/core/debug.h"
#include "engine/core/runtime.h"

namespace engine {

GameObject::GameObject(std::string name) : Object(std::move(name)), transformData(*this) {}

// Popping from the back destroys the most recently added component first.
GameObject::~GameObject() {
    // Components go before the object so their destructors can still read it.
    while (!components.empty()) components.pop_back();
}

GameObject* GameObject::Create(std::string name, Scene* scene) {
    Runtime* r = Runtime::Current();
    if (!r) {
        Debug::LogError("GameObject::Create called with no runtime");
        return nullptr;
    }
    if (!scene) scene = r->Scenes().GetActiveScene();
    if (!scene) scene = r->Scenes().CreateScene("Untitled");
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<GameObject> object(new GameObject(std::move(name)));
    GameObject* raw = object.get();
    scene->Adopt(std::move(object));
    return raw;
}

void GameObject::SetLayer(int value) {
    // A value outside the range leaves the old layer in place.
    if (value < 0 || value > 31) {
        Debug::LogError("A game object's layer must be between 0 and 31", this);
        return;
    }
    layer = value;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // Owner and name are filled in before the runtime hears of the component, so OnComponentAdded
    // sees both.
    c->owner = this;
    if (c->GetName().empty()) c->SetName(GetName());
    components.push_back(std::move(component));
    if (Runtime* r = Runtime::Current()) r->OnComponentAdded(c);
}

void GameObject::SetActive(bool value) {
    if (activeSelf == value) return;
    activeSelf = value;
    Transform* p = transformData.Parent();
    // A root has no parent and counts as having an active one.
    RefreshActive(p ? p->gameObject().activeInHierarchy : true);
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf;
    // Children depend on this value and their own flag, so when it is unchanged the whole subtree
    // can be left alone. Setting activeSelf under an inactive parent gives false && true = false
    // and ends here.
    if (now == activeInHierarchy) return;
    activeInHierarchy = now;
    Runtime* r = Runtime::Current();
    // A callback may destroy this object at once (a duplicate singleton does): hold its anchor
    // and stop as soon as it is gone.
    auto self = GetAnchor();
    // Indexing and re-reading the size keep the loop valid when a callback adds a component and
    // the vector reallocates.
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (!r || c->IsDestroying()) continue;
        if (now)
            r->Activate(c);
        else
            r->Deactivate(c);
        if (!self->object) return;
    }
    // Children may be re-parented or destroyed by the callbacks above; walk handles to them.
    std::vector<Ref<GameObject>> children;
    for (Transform* child : transformData.Children()) children.emplace_back(&child->gameObject());
    for (auto& child : children) {
        if (!self->object) return;
        // Passes the member, not `now`, because a callback may have switched this object again in
        // the meantime.
        if (child && child->transform().Parent() == &transformData) child->RefreshActive(activeInHierarchy);
    }
}

void GameObject::OnParentChanged() {
    Transform* p = transformData.Parent();
    if (p) {
        Scene* target = p->gameObject().owningScene;
        if (target && target != owningScene) {
            // A child lives in its parent's scene.
            std::vector<GameObject*> subtree;
            // Passing true brings inactive descendants along. The list is complete before the
            // first object changes scene.
            VisitImpl(true, [&](const GameObject& g) {
                subtree.push_back(const_cast<GameObject*>(&g));
                return true;
            });
            for (GameObject* g : subtree) target->Adopt(g->owningScene->Release(g));
        }
    }
    RefreshActive(p ? p->gameObject().activeInHierarchy : true);
}

// False means stop the whole walk; an inactive object returns true, which skips its subtree but
// lets its siblings be visited.
bool GameObject::VisitImpl(bool includeInactive, const std::function<bool(const GameObject&)>& f) const {
    if (!includeInactive && !activeInHierarchy) return true;
    if (!f(*this)) return false;
    for (Transform* child : transformData.Children())  // a hole: a later sibling destroyed by f
        if (child && !child->gameObject().VisitImpl(includeInactive, f)) return false;
    return true;
}

bool GameObject::SendMessage(std::string_view method, const std::string& argument) {
    bool any = false;
    // A handler may destroy this object at once: hold its handle and stop when it is gone.
    auto self = GetAnchor();
    for (size_t i = 0; self->object && i < components.size(); ++i) {
        Component* c = components[i].get();
        if (c->IsDestroying()) continue;
        // `|=` does not short-circuit, so later components still get the message after one has
        // handled it.
        any |= c->HandleMessage(method, argument);
    }
    return any;
}

GameObject* GameObject::Find(std::string_view name) {
    Runtime* r = Runtime::Current();
    if (!r) return nullptr;
    for (Scene* s : r->Scenes().AllScenes())
        for (auto& go : s->Objects())
            if (go->activeInHierarchy && !go->IsDestroying() && go->GetName() == name) return go.get();
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    Runtime* r = Runtime::Current();
    if (!r) return nullptr;
    for (Scene* s : r->Scenes().AllScenes())
        for (auto& go : s->Objects())
            if (go->activeInHierarchy && !go->IsDestroying() && go->tag == tag) return go.get();
    return nullptr;
}

}  // namespace engine
