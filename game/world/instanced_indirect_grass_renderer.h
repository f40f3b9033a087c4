#pragma once
// The island's grass renderer. It draws every blade of the island with one indirect instanced
// draw per frame: the blades are sorted into a grid of cells (GrassCellGrid), the CPU tests the
// cells against the camera, the culling kernel tests the blades of each run of visible cells and
// appends the visible ones' ids, and the grass material draws one blade per id. Cut grass stays
// in the list; its look comes from the painted ground the material samples.
//
// Its existence is what other parts wait for: `Instance` is set while the renderer is enabled,
// so the load screen stays up until the island's grass can be drawn, the level flow waits for
// the previous island's renderer to go before it spawns the next, and the gift box is placed on
// one of its blade positions.
//
// The buffers are built on the first frame, and again after every re-enable (disabling releases
// them) or when LastCheckedNum and sizeAdjustment differ; the blade positions never change in
// play. The culling kernel is told each run's length, so a dispatch tests exactly the blades of
// its run, the last one included, and never reads past the buffer.
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/plane.h"
#include "engine/core/runtime_state.h"
#include "engine/render/camera.h"
#include "engine/render/compute_buffer.h"
#include "engine/render/compute_shader.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/world/grass_cell_grid.h"

class InstancedIndirectGrassRenderer : public engine::Component {
public:
    // The enabled renderer, or empty.
    static engine::RuntimeField<engine::Ref<InstancedIndirectGrassRenderer>> Instance;
    // The buffers are rebuilt whenever LastCheckedNum differs from this.
    static engine::RuntimeField<int> sizeAdjustment;

    // The culling kernel's thread-group size in x.
    static constexpr int kThreadGroupSize = GrassCellGrid::kThreadGroupSize;

    // Authored.
    std::vector<engine::Vector3> allGrassPos;  // the blade positions (world)
    float drawDistance = 125.f;
    std::shared_ptr<engine::Material> instanceMaterialBase;
    engine::Ref<engine::MeshRenderer> instanceMaterialRendererOverride;  // its material wins when set
    std::shared_ptr<engine::Mesh> overrideMesh;                          // else the built-in blade
    bool doBlow = true;
    std::shared_ptr<engine::ComputeShader> cullingComputeShaderBase;  // kernel 0 culls
    float cellSizeX = 50.f;
    float cellSizeZ = 50.f;
    bool shouldBatchDispatch = true;

    int LastCheckedNum = -1;

    ~InstancedIndirectGrassRenderer() override;
    void OnEnable() override;
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    // "_BladeScaleMultiplier" from the mower's adjusted blade level L: L * 2 * 0.03 + 1.25.
    void OnBladeScaleUpgraded();
    static float BladeScaleMultiplier(int adjustedBladeLevel);

    // The per-blade test of the culling kernel: in front of the camera, nearer than `maxDistance`
    // (view depth) and inside the clip volume, with a margin for the blade's height.
    static bool IsBladeVisible(const engine::Matrix4x4& viewProjection, float maxDistance,
                               const engine::Vector3& position);
    // The library's culling shader: its kernel carries the CPU function (what the null backend
    // and contexts without compute run) and the same test in GLSL. Registers the blade program
    // too (RegisterShaders).
    static std::shared_ptr<engine::ComputeShader> CullingShader();
    // The blade material's program, kBladeShaderName, in the shader library: OpenGL 4.3 reads
    // the visible ids and positions from storage buffers, 3.3 from buffer textures. It samples
    // the cut mask "_BaseColorTexture" at each blade's root, at the pixel TestGroundSampler
    // computes from "_BaseColorTexture_ST" and "_BoundSize"; a blade over painted ground (mask
    // alpha above one half) is drawn short in the mown colour. Optional material values:
    // "_BladeSize" (width and height multipliers of the blade mesh, default 3 and 4),
    // "_TopColor", "_BottomColor", "_CutColor".
    static constexpr const char* kBladeShaderName = "Grass/InstancedIndirect";
    static void RegisterShaders();
    // One triangle (-0.25, 0, 0), (0.25, 0, 0), (0, 1, 0), indices 2, 1, 0; made once.
    static std::shared_ptr<engine::Mesh> DefaultBladeMesh();

    // An authoring tool: one copy of `objectTemplate` at every skipVal-th blade position, from the
    // first, under a new child "Grass Parent".
    void SpawnGrass(int skipVal, const std::string& objectTemplate);

    const GrassCellGrid& Grid() const { return grid; }
    const std::vector<int>& VisibleCellIDList() const { return visibleCellIDList; }
    const std::vector<GrassCellGrid::Run>& LastDispatches() const { return lastDispatches; }
    const std::shared_ptr<engine::ComputeBuffer>& AllInstancesPosWSBuffer() const {
        return allInstancesPosWSBuffer;
    }
    const std::shared_ptr<engine::ComputeBuffer>& VisibleInstancesOnlyPosWSIDBuffer() const {
        return visibleInstancesOnlyPosWSIDBuffer;
    }
    const std::shared_ptr<engine::ComputeBuffer>& ArgsBuffer() const { return argsBuffer; }
    engine::Camera* Cam() const { return cam.Get(); }
    void SetCam(engine::Camera* camera) { cam = camera; }
    // The material the blades are drawn with (the override renderer's when set).
    const std::shared_ptr<engine::Material>& InstanceMaterial() const { return instanceMaterialBase; }

private:
    void UpdateAllInstanceTransformBufferIfNeeded();
    void RebuildBuffers();
    void ReleaseBuffers();
    void TakeOverrideMaterial();
    void SubscribeToBladeSize();
    void UnsubscribeFromBladeSize();

    engine::Ref<engine::Camera> cam;
    GrassCellGrid grid;
    std::vector<int> visibleCellIDList;
    std::vector<GrassCellGrid::Run> lastDispatches;
    std::array<engine::Plane, 6> cameraFrustumPlanes{};
    std::shared_ptr<engine::ComputeBuffer> allInstancesPosWSBuffer;
    std::shared_ptr<engine::ComputeBuffer> visibleInstancesOnlyPosWSIDBuffer;
    std::shared_ptr<engine::ComputeBuffer> argsBuffer;
    bool warnedEmpty = false;
    engine::Subscription bladeScaleSubscription;
    engine::Subscription bigBladeSubscription;
};
