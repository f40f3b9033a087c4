#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_controller.h"
#include "engine/ui/rect.h"
#include "engine/ui/rect_transform.h"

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

bool InCullingMask(uint32_t mask, int layer) {
    return layer >= 0 && layer < 32 && ((mask >> static_cast<unsigned>(layer)) & 1u) != 0;
}

// A screen point's ray through the picture's camera, met with world-space canvases' planes the
// way the drawer projects them (in doubles: a far, small label is a few hundredths of a unit).
class PlaneRay {
public:
    PlaneRay(const FrameCamera& camera, Vector2 screenPoint) : viewProjection(camera.viewProjection) {
        const Vector2 screen(static_cast<float>(std::max(1, Screen::Width())),
                             static_cast<float>(std::max(1, Screen::Height())));
        const glm::dvec2 viewportMin(camera.rect.x * screen.x, camera.rect.y * screen.y);
        const glm::dvec2 viewportSize(camera.pixelWidth, camera.pixelHeight);
        if (viewportSize.x < 1.0 || viewportSize.y < 1.0) return;
        const glm::dvec2 ndc = (glm::dvec2(screenPoint) - viewportMin) / viewportSize * 2.0 - 1.0;
        // The drawer clips world-space canvases to the camera's viewport.
        if (!(std::abs(ndc.x) <= 1.0 && std::abs(ndc.y) <= 1.0)) return;
        const glm::dmat4 clipToWorld = glm::inverse(glm::dmat4(camera.viewProjection));
        auto unproject = [&](double z) {
            glm::dvec4 p = clipToWorld * glm::dvec4(ndc, z, 1.0);
            return glm::dvec3(p) / p.w;
        };
        nearPoint = unproject(-1.0);
        farPoint = unproject(1.0);
        const glm::dvec3 along = farPoint - nearPoint;
        valid = std::isfinite(along.x) && std::isfinite(along.y) && std::isfinite(along.z) &&
                glm::length(along) > 0.0;
    }

    // Where the ray meets the plane's local x-y plane, in its local units; none when it runs
    // along the plane or meets it outside the camera's depth range (behind it included).
    std::optional<Vector2> Hit(const Transform& plane) {
        if (!valid) return std::nullopt;
        const Matrix4x4 localToWorld = plane.LocalToWorldMatrix();
        planeToClip = viewProjection * localToWorld;
        const glm::dmat4 m(localToWorld);
        const glm::dvec3 origin(m[3]), ex(m[0]), ey(m[1]);
        const glm::dvec3 normal = glm::cross(ex, ey), along = farPoint - nearPoint;
        const double normalLength = glm::length(normal);
        if (!(normalLength > 0.0)) return std::nullopt;
        const double facing = glm::dot(along, normal);
        // Edge-on (within about a hundredth of a degree): the canvas is drawn as a line.
        if (!(std::abs(facing) > 1e-4 * normalLength * glm::length(along))) return std::nullopt;
        const double t = glm::dot(origin - nearPoint, normal) / facing;
        if (!(t >= 0.0 && t <= 1.0)) return std::nullopt;
        // The hit in the plane's axes, which a scale may have stretched or skewed.
        const glm::dvec3 r = nearPoint + along * t - origin;
        const double xx = glm::dot(ex, ex), xy = glm::dot(ex, ey), yy = glm::dot(ey, ey);
        const double det = xx * yy - xy * xy;
        if (!(det > 0.0)) return std::nullopt;
        const double rx = glm::dot(r, ex), ry = glm::dot(r, ey);
        return Vector2(static_cast<float>((rx * yy - ry * xy) / det),
                       static_cast<float>((ry * xx - rx * xy) / det));
    }

    // Whether the drawer draws a rectangle of the plane last hit: it skips one with a corner
    // outside the depth range.
    bool Drawn(const Rect& r) const {
        const Vector2 corners[4] = {r.Min(), {r.x, r.YMax()}, r.Max(), {r.XMax(), r.y}};
        for (const Vector2& c : corners) {
            Vector4 clip = planeToClip * Vector4(c.x, c.y, 0.f, 1.f);
            if (!(clip.w > 1e-6f) || clip.z < -clip.w || clip.z > clip.w) return false;
        }
        return true;
    }

private:
    Matrix4x4 viewProjection;
    Matrix4x4 planeToClip{1.f};
    glm::dvec3 nearPoint{0.0};
    glm::dvec3 farPoint{0.0};
    bool valid = false;
};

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
    // `point` is in the canvas's own space: screen pixels for an overlay, plane units for a
    // world-space canvas, whose graphics must also be drawn at all.
    auto hitCanvas = [&](Canvas& canvas, Vector2 point, const PlaneRay* ray) {
        std::vector<Graphic*> graphics = canvas.GraphicsInDrawOrder();
        for (int i = static_cast<int>(graphics.size()) - 1; i >= 0; --i) {
            Graphic* g = graphics[i];
            if (!g->RaycastTarget() || !CanvasGroup::Resolve(g->gameObject()).blocksRaycasts) continue;
            if (!g->Raycast(point)) continue;
            if (ray && !ray->Drawn(g->rectTransform().GetWorldRect())) continue;
            RaycastResult hit;
            hit.gameObject = &g->gameObject();
            hit.graphic = g;
            hit.sortingOrder = canvas.SortingOrder();
            hit.depth = i;
            hit.screenPosition = screenPoint;
            hits.push_back(hit);
        }
    };

    auto roots = Canvas::RootCanvasesInDrawOrder();
    // Overlays are drawn over every world-space canvas.
    for (auto canvas = roots.rbegin(); canvas != roots.rend(); ++canvas)
        if ((*canvas)->GetRenderMode() != RenderMode::WorldSpace) hitCanvas(**canvas, screenPoint, nullptr);

    const RenderSystem* render = RenderSystem::Current();
    const FrameCamera* camera = render ? render->PictureCamera() : nullptr;
    if (!camera) return hits;
    // The drawer's order, farthest first with ties in the canvases' own order, walked back.
    std::vector<std::pair<float, Canvas*>> labels;
    for (Canvas* canvas : roots)
        if (canvas->GetRenderMode() == RenderMode::WorldSpace &&
            InCullingMask(camera->cullingMask, canvas->gameObject().Layer()))
            labels.emplace_back(Distance(canvas->transform().Position(), camera->position), canvas);
    std::stable_sort(labels.begin(), labels.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    PlaneRay ray(*camera, screenPoint);
    for (auto label = labels.rbegin(); label != labels.rend(); ++label)
        if (std::optional<Vector2> point = ray.Hit(label->second->transform()))
            hitCanvas(*label->second, *point, &ray);
    return hits;
}

}  // namespace engine::ui
