#include "engine/ui/ui_system.h"

#include <algorithm>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_controller.h"

namespace engine::ui {

namespace {

// Passes in one rebuild: a child fitter that resizes under a parent group needs a second one;
// deeper chains settle over the following frames.
constexpr int kMaxLayoutPasses = 4;

int Depth(const GameObject& object) {
    int depth = 0;
    for (const Transform* t = object.transform().Parent(); t; t = t->Parent()) ++depth;
    return depth;
}

template <typename T>
void AddOnce(std::vector<Ref<T>>& list, T* item) {
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
    for (auto& r : list)
        if (r.Get() == item) return;
    list.emplace_back(item);
}

template <typename T>
void RemoveItem(std::vector<Ref<T>>& list, T* item) {
    std::erase_if(list, [item](const Ref<T>& r) { return !r || r.Get() == item; });
}

}  // namespace

UiSystem* UiSystem::Get() {
    Runtime* runtime = Runtime::Current();
    if (!runtime) return nullptr;
    if (auto* system = runtime->GetSystem<UiSystem>()) return system;
    return &runtime->AddSystem<UiSystem>();
}

UiSystem* UiSystem::Find() {
    Runtime* runtime = Runtime::Current();
    return runtime ? runtime->GetSystem<UiSystem>() : nullptr;
}

void UiSystem::AddCanvas(Canvas* canvas) {
    AddOnce(canvases, canvas);
}
void UiSystem::RemoveCanvas(Canvas* canvas) {
    RemoveItem(canvases, canvas);
}

std::vector<Canvas*> UiSystem::Canvases() {
    std::vector<Canvas*> out;
    for (auto& r : canvases)
        if (Canvas* c = r.Get()) out.push_back(c);
    return out;
}

void UiSystem::AddLayoutController(LayoutController* controller) {
    AddOnce(controllers, controller);
}
void UiSystem::RemoveLayoutController(LayoutController* controller) {
    RemoveItem(controllers, controller);
}

void UiSystem::RebuildLayouts() {
    for (int pass = 0; pass < kMaxLayoutPasses; ++pass) {
        std::vector<std::pair<int, Ref<LayoutController>>> order;
        for (auto& r : controllers) {
            LayoutController* c = r.Get();
            if (c && c->IsActiveAndEnabled() && !c->IsDestroying())
                order.emplace_back(Depth(c->gameObject()), r);
        }
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first < b.first;
            return a.second->LayoutPhase() < b.second->LayoutPhase();
        });
        bool changed = false;
        for (auto& [depth, ref] : order)
            if (LayoutController* c = ref.Get()) changed = c->ApplyLayout() || changed;
        if (!changed) return;
    }
}

std::vector<RaycastResult> UiSystem::RaycastAll(Vector2 screenPoint) {
    RebuildLayouts();
    std::vector<RaycastResult> hits;
    auto roots = Canvas::RootCanvasesInDrawOrder();
    for (auto canvas = roots.rbegin(); canvas != roots.rend(); ++canvas) {
        // Their rectangles are in world units, not screen pixels.
        if ((*canvas)->GetRenderMode() == RenderMode::WorldSpace) continue;
        std::vector<Graphic*> graphics = (*canvas)->GraphicsInDrawOrder();
        for (int i = static_cast<int>(graphics.size()) - 1; i >= 0; --i) {
            Graphic* g = graphics[i];
            if (!g->RaycastTarget() || !CanvasGroup::Resolve(g->gameObject()).blocksRaycasts) continue;
            if (!g->Raycast(screenPoint)) continue;
            RaycastResult hit;
            hit.gameObject = &g->gameObject();
            hit.graphic = g;
            hit.sortingOrder = (*canvas)->SortingOrder();
            hit.depth = i;
            hit.screenPosition = screenPoint;
            hits.push_back(hit);
        }
    }
    return hits;
}

}  // namespace engine::ui
