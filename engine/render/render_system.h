#pragma once
// The render system steps the render model and hands each frame to the backend.
//
//   Update      particle systems simulate (after game code's Update)
//   LateUpdate  virtual cameras take their poses, then camera brains move their cameras,
//               then trails sample their objects (after game code's LateUpdate)
//   Render      builds a RenderFrame: cameras in stack order with their matrices; every
//               enabled renderer, particle system and queued draw tested against each
//               camera's culling mask and frustum; lights, the environment and the shader
//               globals; brings the backend's resources up to date; and draws it
//
// One system per runtime, made on demand by the first camera, renderer, light, particle
// system or Graphics call (with the null backend), or added by the program with its backend.
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_frame.h"

namespace engine {

struct RenderStats {
    int64_t frame = 0;
    int cameras = 0;
    int drawCalls = 0;
    int visible = 0;  // drawables that passed a camera's frustum, counted per camera
    int culled = 0;   // drawables a camera's frustum rejected, counted per camera
    int instancedDraws = 0;
    int particles = 0;  // live particles in the frame
};

class RenderSystem : public RuntimeSystem {
public:
    // Without a backend, the null backend.
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend = nullptr);
    ~RenderSystem() override;

    // The current runtime's render system, added if missing; null without a runtime. Adding a
    // system from inside another system's step is unsafe for the frame loop, so a program that
    // may first create render components from physics callbacks should add the system at boot.
    static RenderSystem* Ensure();
    // The current runtime's render system, or null.
    static RenderSystem* Current();
    // The current system's backend, or a process-wide null backend when there is no system.
    static RenderBackend& ActiveBackend();

    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& Backend() { return *backend; }

    int Order() const override { return 100; }
    void Update() override;
    void LateUpdate() override;
    void Render() override;

    // "Draw nothing": no frame is collected or handed to the backend (a headless run that shows
    // nothing to anyone); queued draws are dropped and released resources still leave the backend.
    // Components that prepare drawing work (grass culling) ask DrawsNothing and skip it too.
    void SetDrawNothing(bool value) { drawNothing = value; }
    bool DrawsNothing() const { return drawNothing; }
    // Whether the current runtime's render system draws nothing (false without one).
    static bool CurrentDrawsNothing();

    // The frame last handed to the backend (its pointers are only good until game code runs).
    const RenderFrame& LastFrame() const { return frame; }
    const RenderStats& LastStats() const { return stats; }
    // The camera the screen's 3D picture was seen through in the last frame: the main camera's,
    // else the last base camera drawn to the screen (the one on top); null when none was.
    // World-space canvases are drawn and hit through it.
    const FrameCamera* PictureCamera() const;

    // Brings the backend's copy of one resource up to date now rather than at the next Render:
    // for GPU work that runs outside the frame (a compute dispatch, a counter copy) and reads it.
    void UploadNow(GpuResource& resource) { SyncResource(&resource); }

    // Graphics' queued draws, for the next Render.
    void Queue(InstancedDraw draw) { pendingInstanced.push_back(std::move(draw)); }
    void Queue(ProceduralDraw draw) { pendingProcedural.push_back(std::move(draw)); }

private:
    void BuildCameras();
    void CollectDrawables();
    void SyncResources();
    void SyncResource(GpuResource* resource);
    void SyncSheet(const PropertySheet& sheet);

    std::unique_ptr<RenderBackend> backend;
    RenderFrame frame;
    RenderStats stats;
    std::vector<InstancedDraw> pendingInstanced;
    std::vector<ProceduralDraw> pendingProcedural;
    std::unordered_set<ResourceId> known;  // ids the backend holds a copy of
    bool drawNothing = false;
};

}  // namespace engine
