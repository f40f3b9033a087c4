/*
 * Builds one RenderFrame per Render call and hands it to the backend. Cameras go in first, then
 * drawables are tested against them; a draw is stored once in the frame's shared lists, and the
 * cameras that see it hold its index. The resources the frame refers to are then brought up to
 * date, with the `known` ids deciding between create and update, before the frame is drawn. The
 * camera list must not change once culling starts, because frustums are matched to cameras by
 * position. Queued instanced and procedural draws last for one Render.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <array>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/camera_brain.h"
#include "engine/render/geometry_utility.h"
#include "engine/render/instance_list.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/particle_system.h"
#include "engine/render/shader.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/virtual_camera.h"

namespace engine {

namespace {
// The range check comes before the shift because shifting a 32-bit value by a negative count or by
// 32 or more is undefined. With mask 5 (bits 0 and 2), layer 2 passes and layers 1 and 40 do not.
bool InMask(uint32_t mask, int layer) {
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

// Takes a snapshot of the camera, so later changes to its transform or settings do not alter the
// frame. The `camera` pointer is kept as an identity: culling compares it with a draw's
// onlyCamera, and PictureCamera compares it with the main camera.
FrameCamera MakeFrameCamera(const Camera& c, bool overlay) {
    FrameCamera f;
    f.camera = &c;
    f.name = c.gameObject().GetName();
    f.view = c.worldToCameraMatrix();
    f.projection = c.projectionMatrix();
    // The product applies the view first and the projection second, so it takes world positions
    // straight to clip space; the culling frustum is derived from it.
    f.viewProjection = f.projection * f.view;
    f.position = c.transform().Position();
    f.forward = c.transform().Forward();
    f.clearFlags = c.clearFlags;
    f.backgroundColor = c.backgroundColor;
    f.cullingMask = c.cullingMask;
    f.overlay = overlay;
    f.rect = c.rect;
    f.pixelWidth = c.pixelWidth();
    f.pixelHeight = c.pixelHeight();
    f.target = c.targetTexture;
    return f;
}

// Something that may be drawn by several cameras: its bounds, layer, and where its draws go in
// the frame once a camera sees it.
struct Drawable {
    Bounds bounds;
    int layer = 0;
    // Stays -1 until the first camera sees the drawable. After that it holds an index into the
    // frame list for its kind of draw, which later cameras reuse.
    int firstDraw = -1;
};
}  // namespace

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> b) : backend(std::move(b)) {
    if (!backend) backend = std::make_unique<NullRenderBackend>();
}

// References are dropped before the released list is taken, so resources whose last owner was the
// frame or a queue are already on it. Taking the list empties it, and the ids are discarded.
RenderSystem::~RenderSystem() {
    frame.Clear();
    pendingInstanced.clear();
    pendingProcedural.clear();
    // The backend goes with this system, so what it held needs no destroy calls.
    TakeReleasedResources();
}

RenderSystem* RenderSystem::Current() {
    Runtime* r = Runtime::Current();
    return r ? r->GetSystem<RenderSystem>() : nullptr;
}

// Looks for an existing system before adding one, so repeated calls return the same object. A
// system added here is built without a backend argument and therefore starts with the null
// backend.
RenderSystem* RenderSystem::Ensure() {
    Runtime* r = Runtime::Current();
    if (!r) return nullptr;
    if (RenderSystem* s = r->GetSystem<RenderSystem>()) return s;
    return &r->AddSystem<RenderSystem>();
}

// The reference is only good until SetBackend replaces the system's backend. The fallback is a
// function-local static, shared by callers that have no current system.
RenderBackend& RenderSystem::ActiveBackend() {
    if (RenderSystem* s = Current()) return *s->backend;
    static NullRenderBackend fallback;
    return fallback;
}

// Forgetting the known ids makes the new backend receive a create call for each resource the next
// time it is synchronised, even one that is not dirty. Clearing the frame leaves LastFrame empty
// until the next Render. A null argument selects the null backend, so `backend` is never left
// null.
void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> b) {
    frame.Clear();
    backend = b ? std::move(b) : std::make_unique<NullRenderBackend>();
    known.clear();
}

void RenderSystem::Update() {
    for (ParticleSystem* p : ParticleSystem::All())
        p->Simulate(p->main.useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

// The order matters: brains run after the virtual cameras have their poses for this frame, and
// trails sample last, so a trail on an object moved by a brain records where it ended up.
void RenderSystem::LateUpdate() {
    float dt = Time::DeltaTime();
    for (VirtualCamera* v : VirtualCamera::All()) v->UpdatePose(dt);
    // Brains raise CameraActivated, whose handlers may enable or destroy anything: walk handles.
    std::vector<Ref<CameraBrain>> brains(CameraBrain::All().begin(), CameraBrain::All().end());
    // A brain may have been destroyed or disabled by a handler run for an earlier one, so both are
    // checked just before its turn. A brain enabled during the walk is not in the copied list and
    // waits for the next frame.
    for (const Ref<CameraBrain>& brain : brains)
        if (brain && brain->IsActiveAndEnabled())
            brain->ManualUpdate(brain->ignoreTimeScale ? Time::UnscaledDeltaTime() : Time::DeltaTime());
    double now = Time::GameTime();
    for (TrailRenderer* t : TrailRenderer::All()) t->Sample(now);
}

// Only base cameras start an entry; an overlay gets in through the stack of a base that lists it,
// directly after that base. An overlay listed by two bases is added twice, once with each base's
// target and rectangle.
void RenderSystem::BuildCameras() {
    std::vector<Camera*> bases;
    for (Camera* c : Camera::AllCameras())
        if (c->renderType == CameraRenderType::Base) bases.push_back(c);
    // Cameras with a target texture come first, so a screen camera can show a texture filled in
    // the same frame. Within each group lower depth draws earlier, and equal depths keep their
    // list order. For example, screen depth 0, texture depth 5 and screen depth -1 become texture
    // 5, screen -1, screen 0.
    std::stable_sort(bases.begin(), bases.end(), [](const Camera* a, const Camera* b) {
        bool aTexture = a->targetTexture != nullptr, bTexture = b->targetTexture != nullptr;
        if (aTexture != bTexture) return aTexture;
        return a->depth < b->depth;
    });
    const auto& enabled = Camera::AllCameras();
    for (Camera* base : bases) {
        frame.cameras.push_back(MakeFrameCamera(*base, false));
        for (const Ref<Camera>& overlay : base->cameraStack) {
            Camera* o = overlay.Get();
            if (!o || o == base || o->renderType != CameraRenderType::Overlay) continue;
            // A stack can still refer to a camera that is absent from the camera list, so its
            // presence is checked before it is drawn.
            if (std::find(enabled.begin(), enabled.end(), o) == enabled.end()) continue;
            FrameCamera f = MakeFrameCamera(*o, true);
            // An overlay draws over its base: same target and rectangle.
            f.target = base->targetTexture;
            f.rect = base->rect;
            f.pixelWidth = base->pixelWidth();
            f.pixelHeight = base->pixelHeight();
            frame.cameras.push_back(std::move(f));
        }
    }
}

void RenderSystem::CollectDrawables() {
    std::vector<std::array<Plane, 6>> frustums;
    for (const FrameCamera& c : frame.cameras)
        frustums.push_back(GeometryUtility::CalculateFrustumPlanes(c.viewProjection));

    // Tests one drawable against every camera; `emit` adds its draws to the frame (once) and
    // returns their first index, `list` picks the camera's list they go to.
    auto cull = [&](Drawable& d, const Camera* onlyCamera, auto&& emit, auto list) {
        bool seen = false;
        // A layer outside the mask counts as neither visible nor culled. If three cameras accept
        // the layer and two have the bounds in view, visible grows by 2 and culled by 1, but emit
        // runs once and both cameras get the same index.
        for (size_t ci = 0; ci < frame.cameras.size(); ++ci) {
            FrameCamera& cam = frame.cameras[ci];
            if (onlyCamera && cam.camera != onlyCamera) continue;
            if (!InMask(cam.cullingMask, d.layer)) continue;
            if (!GeometryUtility::TestPlanesAABB(frustums[ci], d.bounds)) {
                ++stats.culled;
                continue;
            }
            ++stats.visible;
            seen = true;
            if (d.firstDraw < 0) d.firstDraw = emit();
            list(cam, static_cast<uint32_t>(d.firstDraw));
        }
        return seen;
    };

    // The visible flag is reset before the early exits, so a renderer with no mesh, no material or
    // too few points reads as not visible rather than keeping last frame's answer.
    for (Renderer* r : InstanceList<Renderer>::Items()) {
        r->visible = false;
        if (auto* mr = r->As<MeshRenderer>()) {
            std::shared_ptr<Mesh> mesh = mr->DrawnMesh();
            const auto& slots = mr->sharedMaterials();
            bool anyMaterial =
                std::any_of(slots.begin(), slots.end(), [](const auto& m) { return m != nullptr; });
            if (!mesh || !anyMaterial || mesh->subMeshCount() == 0) continue;
            Drawable d{mr->bounds(), mr->gameObject().Layer()};
            // Set by emit when the first camera sees the mesh, then reused by `list` for that
            // camera and later ones. Null slots are skipped, so it can be lower than the slot
            // count; the draws are contiguous from the first index.
            int drawCount = 0;
            auto emit = [&] {
                int first = static_cast<int>(frame.meshDraws.size());
                int submeshes = mesh->subMeshCount();
                // Slot i draws submesh i; slots past the last submesh draw it again (extra
                // passes), submeshes past the last slot are not drawn.
                Matrix4x4 world = mr->transform().LocalToWorldMatrix();
                for (size_t i = 0; i < slots.size(); ++i) {
                    const auto& m = slots[i];
                    if (!m) continue;
                    MeshDraw md;
                    md.renderer = mr;
                    md.mesh = mesh;
                    // With two submeshes and three filled slots this gives submeshes 0, 1 and 1.
                    md.submesh = std::min(static_cast<int>(i), submeshes - 1);
                    md.material = m;
                    md.block = mr->PropertyBlock();
                    md.localToWorld = world;
                    md.bounds = d.bounds;
                    md.layer = d.layer;
                    md.sortingOrder = mr->sortingOrder;
                    md.shadowCastingMode = mr->shadowCastingMode;
                    md.receiveShadows = mr->receiveShadows;
                    frame.meshDraws.push_back(std::move(md));
                }
                drawCount = static_cast<int>(frame.meshDraws.size()) - first;
                return first;
            };
            auto list = [&](FrameCamera& cam, uint32_t first) {
                for (int i = 0; i < drawCount; ++i) cam.meshDraws.push_back(first + static_cast<uint32_t>(i));
            };
            r->visible = cull(d, nullptr, emit, list);
            continue;
        }
        // Shared by trails and lines. The points are moved into the draw, which works because emit
        // runs at most once per drawable; the bounds and layer are read beforehand and serve the
        // test as well as the draw.
        auto polyline = [&](PolylineKind kind, std::vector<Vector3> points, float w0, float w1, Color c0,
                            Color c1, bool loop) {
            if (points.size() < 2) return;
            Drawable d{r->bounds(), r->gameObject().Layer()};
            auto emit = [&] {
                PolylineDraw p;
                p.kind = kind;
                p.renderer = r;
                p.material = r->sharedMaterial();
                p.block = r->PropertyBlock();
                p.points = std::move(points);
                p.startWidth = w0;
                p.endWidth = w1;
                p.startColor = c0;
                p.endColor = c1;
                p.loop = loop;
                p.bounds = d.bounds;
                p.layer = d.layer;
                frame.polylineDraws.push_back(std::move(p));
                return static_cast<int>(frame.polylineDraws.size()) - 1;
            };
            auto list = [](FrameCamera& cam, uint32_t i) { cam.polylineDraws.push_back(i); };
            r->visible = cull(d, nullptr, emit, list);
        };
        if (auto* t = r->As<TrailRenderer>()) {
            std::vector<Vector3> points;
            points.reserve(t->Points().size());
            // Newest first, so the start width and colour sit at the object.
            for (auto it = t->Points().rbegin(); it != t->Points().rend(); ++it)
                points.push_back(it->position);
            polyline(PolylineKind::Trail, std::move(points), t->startWidth, t->endWidth, t->startColor,
                     t->endColor, false);
        } else if (auto* l = r->As<LineRenderer>()) {
            polyline(PolylineKind::Line, l->WorldPositions(), l->startWidth * l->widthMultiplier,
                     l->endWidth * l->widthMultiplier, l->startColor, l->endColor, l->loop);
        }
    }

    // Bounds, layer and onlyCamera are copied out before the test because emit moves q into the
    // frame. A draw that no camera sees is dropped when the queue is cleared.
    for (InstancedDraw& q : pendingInstanced) {
        Drawable d{q.bounds, q.layer};
        auto emit = [&] {
            frame.instancedDraws.push_back(std::move(q));
            return static_cast<int>(frame.instancedDraws.size()) - 1;
        };
        auto list = [](FrameCamera& cam, uint32_t i) { cam.instancedDraws.push_back(i); };
        const Camera* only = q.onlyCamera;
        cull(d, only, emit, list);
    }
    pendingInstanced.clear();

    for (ProceduralDraw& q : pendingProcedural) {
        Drawable d{q.bounds, q.layer};
        auto emit = [&] {
            frame.proceduralDraws.push_back(std::move(q));
            return static_cast<int>(frame.proceduralDraws.size()) - 1;
        };
        auto list = [](FrameCamera& cam, uint32_t i) { cam.proceduralDraws.push_back(i); };
        const Camera* only = q.onlyCamera;
        cull(d, only, emit, list);
    }
    pendingProcedural.clear();

    // Particles are copied out in world space, and only for a system some camera sees. The
    // particle count is added in emit, so a system of 100 particles seen by two cameras adds 100,
    // not 200.
    for (ParticleSystem* ps : ParticleSystem::All()) {
        if (ps->ParticleCount() == 0) continue;
        Drawable d{ps->bounds(), ps->gameObject().Layer()};
        auto emit = [&] {
            ParticleDraw p;
            p.system = ps;
            p.material = ps->material;
            p.bounds = d.bounds;
            p.layer = d.layer;
            for (const Particle& particle : ps->Particles()) {
                p.positions.push_back(ps->ToWorld(particle.position));
                p.colors.push_back(particle.color);
                p.sizes.push_back(particle.size);
            }
            stats.particles += ps->ParticleCount();
            frame.particleDraws.push_back(std::move(p));
            return static_cast<int>(frame.particleDraws.size()) - 1;
        };
        auto list = [](FrameCamera& cam, uint32_t i) { cam.particleDraws.push_back(i); };
        cull(d, nullptr, emit, list);
    }

    for (FrameCamera& cam : frame.cameras) {
        // Only the index list is sorted, so indices held by other cameras stay valid. Queue
        // decides first and sorting order breaks ties: queue 2000 with order 5 draws before queue
        // 3000 with order 0. Full ties keep collection order. Null slots were skipped earlier, so
        // each draw has a material.
        std::stable_sort(cam.meshDraws.begin(), cam.meshDraws.end(), [this](uint32_t a, uint32_t b) {
            const MeshDraw& x = frame.meshDraws[a];
            const MeshDraw& y = frame.meshDraws[b];
            if (x.material->renderQueue != y.material->renderQueue)
                return x.material->renderQueue < y.material->renderQueue;
            return x.sortingOrder < y.sortingOrder;
        });
        // Counted per camera: one mesh draw seen by two cameras is two draw calls.
        stats.drawCalls +=
            static_cast<int>(cam.meshDraws.size() + cam.instancedDraws.size() + cam.proceduralDraws.size() +
                             cam.particleDraws.size() + cam.polylineDraws.size());
        stats.instancedDraws += static_cast<int>(cam.instancedDraws.size());
    }
}

// Creates the resource on its first visit, updates it when dirty and otherwise does nothing, so it
// can be called for each reference in the frame. Null and invalid buffers are skipped before their
// ids are recorded.
void RenderSystem::SyncResource(GpuResource* r) {
    if (!r) return;
    if (auto* buffer = dynamic_cast<ComputeBuffer*>(r); buffer && !buffer->IsValid()) return;
    // Comes before the dirty check because creating allocates the pixels and marks the texture
    // changed. For one already created it returns at once.
    if (auto* target = dynamic_cast<RenderTexture*>(r)) target->Create();
    bool isNew = known.insert(r->Id()).second;
    if (!isNew && !r->IsDirty()) return;
    switch (r->Kind()) {
        case ResourceKind::Mesh:
            isNew ? backend->CreateMesh(static_cast<const Mesh&>(*r))
                  : backend->UpdateMesh(static_cast<const Mesh&>(*r));
            break;
        case ResourceKind::Texture:
            isNew ? backend->CreateTexture(static_cast<const Texture&>(*r))
                  : backend->UpdateTexture(static_cast<const Texture&>(*r));
            break;
        case ResourceKind::Buffer:
            isNew ? backend->CreateBuffer(static_cast<const ComputeBuffer&>(*r))
                  : backend->UpdateBuffer(static_cast<const ComputeBuffer&>(*r));
            break;
    }
    r->MarkUploaded();
}

// Textures and buffers are the only entries followed; other value types need no copy of their own
// in the backend.
void RenderSystem::SyncSheet(const PropertySheet& sheet) {
    for (const auto& [id, value] : sheet.Entries()) {
        if (auto* t = std::get_if<std::shared_ptr<Texture>>(&value.value)) SyncResource(t->get());
        if (auto* b = std::get_if<std::shared_ptr<ComputeBuffer>>(&value.value)) SyncResource(b->get());
    }
}

void RenderSystem::SyncResources() {
    // Releases go first. An id missing from `known` has no copy in this backend, such as a mesh
    // that was never drawn or one held by a replaced backend, so no destroy call is made for it.
    for (const auto& [kind, id] : TakeReleasedResources()) {
        if (known.erase(id) == 0) continue;
        switch (kind) {
            case ResourceKind::Mesh:
                backend->DestroyMesh(id);
                break;
            case ResourceKind::Texture:
                backend->DestroyTexture(id);
                break;
            case ResourceKind::Buffer:
                backend->DestroyBuffer(id);
                break;
        }
    }
    auto material = [this](const std::shared_ptr<Material>& m) {
        if (m) SyncSheet(m->Properties());
    };
    for (const FrameCamera& c : frame.cameras) SyncResource(c.target.get());
    for (const MeshDraw& d : frame.meshDraws) {
        SyncResource(d.mesh.get());
        material(d.material);
        if (d.block) SyncSheet(*d.block);
    }
    for (const InstancedDraw& d : frame.instancedDraws) {
        SyncResource(d.mesh.get());
        SyncResource(d.arguments.get());
        material(d.material);
        SyncSheet(d.block);
    }
    for (const ProceduralDraw& d : frame.proceduralDraws) {
        SyncResource(d.arguments.get());
        material(d.material);
        SyncSheet(d.block);
    }
    for (const ParticleDraw& d : frame.particleDraws) material(d.material);
    for (const PolylineDraw& d : frame.polylineDraws) {
        material(d.material);
        if (d.block) SyncSheet(*d.block);
    }
    material(frame.environment.skybox);
    SyncSheet(frame.globals);
}

bool RenderSystem::CurrentDrawsNothing() {
    const RenderSystem* system = Current();
    return system && system->drawNothing;
}

// Cameras are in draw order, so the last candidate is the one on top. With screen cameras at
// depths 0 and 1, the main camera wins if it is either of them; otherwise depth 1 is returned.
const FrameCamera* RenderSystem::PictureCamera() const {
    const Camera* main = Camera::Main();
    const FrameCamera* chosen = nullptr;
    for (const FrameCamera& c : frame.cameras) {
        if (c.overlay || c.target) continue;
        if (main && c.camera == main) return &c;
        chosen = &c;
    }
    return chosen;
}

void RenderSystem::Render() {
    // Dropping last frame's references first lets resources that went away be destroyed below.
    frame.Clear();
    stats = {};
    frame.frameCount = Time::FrameCount();
    stats.frame = frame.frameCount;
    if (drawNothing) {
        pendingInstanced.clear();
        pendingProcedural.clear();
        SyncResources();  // the frame is empty: this only drops released copies
        return;
    }

    BuildCameras();
    CollectDrawables();
    // Lights are not culled here: each goes into the frame with its own mask and range.
    for (Light* l : Light::All()) {
        FrameLight f;
        f.type = l->type;
        f.color = l->color;
        f.intensity = l->intensity;
        f.range = l->range;
        f.spotAngle = l->spotAngle;
        f.shadows = l->shadows;
        f.cullingMask = l->cullingMask;
        f.position = l->transform().Position();
        f.direction = l->transform().Forward();
        frame.lights.push_back(f);
    }
    frame.environment = RenderSettings::values.Value();
    frame.globals = Shader::Globals();
    stats.cameras = static_cast<int>(frame.cameras.size());

    SyncResources();
    // A std::exception from the backend costs only this frame's picture: it is logged and the game
    // loop goes on.
    try {
        backend->DrawFrame(frame);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("The render backend failed to draw a frame: ") + e.what());
    }
}

}  // namespace engine
