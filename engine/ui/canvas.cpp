/*
 * Answers where a canvas sits in the hierarchy and what it draws. Root lookups climb the parents
 * on each call and nothing is cached, so reparenting or disabling a canvas shows in the next
 * answer. Canvases register with the UiSystem when enabled and leave it when disabled, and the
 * list of roots is filtered and sorted from that register.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

namespace {

// Starts at the parent, so a canvas never finds itself. A disabled canvas is passed over and the
// climb goes on above it.
const Canvas* ParentCanvas(const Canvas& canvas) {
    for (Transform* t = canvas.gameObject().transform().Parent(); t; t = t->Parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->Enabled()) return c;
    return nullptr;
}

// Walks depth first, adding an object's graphics before its children's, which gives the
// back-to-front order. An inactive object cuts off its whole subtree. The canvas test is skipped
// for the starting object.
void Collect(const GameObject& object, bool root, std::vector<Graphic*>& out) {
    if (!object.ActiveInHierarchy() || object.IsDestroying()) return;
    if (!root)
        if (auto* c = object.GetComponent<Canvas>(); c && !c->Enabled()) return;
    for (Graphic* g : object.GetComponents<Graphic>())
        if (g->IsActiveAndEnabled()) out.push_back(g);
    for (Transform* child : object.transform().Children()) Collect(child->gameObject(), false, out);
}

}  // namespace

bool Canvas::IsRootCanvas() const {
    return ParentCanvas(*this) == nullptr;
}

Canvas& Canvas::RootCanvas() {
    const Canvas* c = this;
    while (const Canvas* up = ParentCanvas(*c)) c = up;
    return const_cast<Canvas&>(*c);
}

// The root decides, so a factor set on a nested canvas has no effect here.
float Canvas::ScaleFactor() const {
    const Canvas* root = this;
    while (const Canvas* up = ParentCanvas(*root)) root = up;
    if (auto* scaler = root->GetComponent<CanvasScaler>(); scaler && scaler->Enabled())
        return scaler->ComputeScaleFactor(static_cast<float>(Screen::Width()),
                                          static_cast<float>(Screen::Height()));
    return root->scaleFactor;
}

void Canvas::SetScaleFactor(float value) {
    // Written as !(value > 0) so that NaN is refused too; the old factor is kept.
    if (!(value > 0.f) || !std::isfinite(value)) {
        Debug::LogError("Canvas: the scale factor must be positive", this);
        return;
    }
    scaleFactor = value;
}

RectTransform& Canvas::rectTransform() {
    return RectTransform::Of(gameObject());
}

std::vector<Graphic*> Canvas::GraphicsInDrawOrder() const {
    std::vector<Graphic*> out;
    Collect(gameObject(), true, out);
    return out;
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
    std::vector<Canvas*> roots;
    UiSystem* system = UiSystem::Find();
    if (!system) return roots;
    for (Canvas* c : system->Canvases())
        if (c->IsActiveAndEnabled() && !c->IsDestroying() && c->IsRootCanvas()) roots.push_back(c);
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->GetInstanceID() < b->GetInstanceID();
    });
    return roots;
}

void Canvas::ForceUpdateCanvases() {
    if (UiSystem* system = UiSystem::Find()) system->RebuildLayouts();
}

void Canvas::Awake() {
    RectTransform::Of(gameObject());
}

void Canvas::OnEnable() {
    if (UiSystem* system = UiSystem::Get()) system->AddCanvas(this);
}

void Canvas::OnDisable() {
    if (UiSystem* system = UiSystem::Find()) system->RemoveCanvas(this);
}

}  // namespace engine::ui
