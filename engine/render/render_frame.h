#pragma once
// One frame as the backend sees it: a snapshot the render system builds in Render() from the
// scene (cameras, visible renderers, queued draws, particles, trails, lines, lights, the
// environment and the shader globals). The backend reads it during DrawFrame only; the
// pointers to components and materials are valid for that call.
//
// Each camera lists what it sees, as indices into the frame's shared lists, in draw order:
// mesh draws sorted by render queue then sorting order (stable, so otherwise in enable order),
// then the queued instanced and procedural draws in the order they were asked for, then
// particles, trails and lines. A property's value for a draw is its block's, else its
// material's, else the global one (ResolveProperty).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/bounds.h"
#include "engine/render/camera.h"
#include "engine/render/compute_buffer.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/property_sheet.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"

namespace engine {

class ParticleSystem;

struct FrameCamera {
    const Camera* camera = nullptr;
    std::string name;
    Matrix4x4 view{1.f};
    Matrix4x4 projection{1.f};
    Matrix4x4 viewProjection{1.f};
    Vector3 position{0.f};
    Vector3 forward{Vec3::forward};
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor = Colors::black;
    uint32_t cullingMask = 0xFFFFFFFFu;
    bool overlay = false;
    ViewportRect rect;
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::shared_ptr<RenderTexture> target;  // null: the screen

    std::vector<uint32_t> meshDraws;
    std::vector<uint32_t> instancedDraws;
    std::vector<uint32_t> proceduralDraws;
    std::vector<uint32_t> particleDraws;
    std::vector<uint32_t> polylineDraws;
};

struct MeshDraw {
    const Renderer* renderer = nullptr;
    std::shared_ptr<Mesh> mesh;
    int submesh = 0;
    std::shared_ptr<Material> material;
    const PropertySheet* block = nullptr;
    Matrix4x4 localToWorld{1.f};
    Bounds bounds;
    int layer = 0;
    int sortingOrder = 0;
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
};

// Graphics::DrawMeshInstancedIndirect. The instance count is read from the arguments buffer
// when the frame is drawn, as a GPU does, so a CopyCount after the call still counts.
struct InstancedDraw {
    std::shared_ptr<Mesh> mesh;
    int submesh = 0;
    std::shared_ptr<Material> material;
    Bounds bounds;
    std::shared_ptr<ComputeBuffer> arguments;
    uint32_t argumentsOffset = 0;  // bytes
    PropertySheet block;
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    int layer = 0;
    const Camera* onlyCamera = nullptr;  // null: every camera
};

// Graphics::DrawProcedural (counts given) and DrawProceduralIndirect (counts in `arguments`).
struct ProceduralDraw {
    std::shared_ptr<Material> material;
    Bounds bounds;
    MeshTopology topology = MeshTopology::Triangles;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 1;
    std::shared_ptr<ComputeBuffer> arguments;
    uint32_t argumentsOffset = 0;
    PropertySheet block;
    int layer = 0;
    const Camera* onlyCamera = nullptr;
};

struct ParticleDraw {
    const ParticleSystem* system = nullptr;
    std::shared_ptr<Material> material;
    std::vector<Vector3> positions;  // world space
    std::vector<Color> colors;
    std::vector<float> sizes;
    Bounds bounds;
    int layer = 0;
};

enum class PolylineKind { Trail, Line };

struct PolylineDraw {
    PolylineKind kind = PolylineKind::Line;
    const Renderer* renderer = nullptr;
    std::shared_ptr<Material> material;
    const PropertySheet* block = nullptr;
    std::vector<Vector3> points;  // world space
    float startWidth = 1.f;
    float endWidth = 1.f;
    Color startColor = Colors::white;
    Color endColor = Colors::white;
    bool loop = false;
    Bounds bounds;
    int layer = 0;
};

struct FrameLight {
    LightType type = LightType::Directional;
    Color color = Colors::white;
    float intensity = 1.f;
    float range = 10.f;
    float spotAngle = 30.f;
    LightShadows shadows = LightShadows::None;
    uint32_t cullingMask = 0xFFFFFFFFu;
    Vector3 position{0.f};
    Vector3 direction{Vec3::forward};
};

struct RenderFrame {
    int64_t frameCount = 0;
    std::vector<FrameCamera> cameras;
    std::vector<MeshDraw> meshDraws;
    std::vector<InstancedDraw> instancedDraws;
    std::vector<ProceduralDraw> proceduralDraws;
    std::vector<ParticleDraw> particleDraws;
    std::vector<PolylineDraw> polylineDraws;
    std::vector<FrameLight> lights;
    RenderSettingsValues environment;
    PropertySheet globals;

    void Clear();
};

// The value a draw gives property `id`: its block's, else its material's, else the global one.
const PropertyValue* ResolveProperty(int id, const PropertySheet* block, const Material* material,
                                     const PropertySheet& globals);

}  // namespace engine
