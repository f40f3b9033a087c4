#pragma once
// Geometry grass: on an object whose mesh holds painted grass points (ToonGrassPainter_KVR's),
// a compute kernel turns every point into up to m_AllowedBladesPerVertex curved blades of
// m_AllowedSegmentsPerBlade segments each (2 * segments - 1 triangles a blade), appends the
// triangles to a draw buffer and counts their vertices into indirect arguments; the material then
// draws them with one procedural indirect draw. Blades thin out between minFadeDistance and
// maxFadeDistance from the camera, sway with the wind and bend away from "_PositionMoving"
// (PlayerMove_KVR).
//
// The kernel "Main" carries GLSL for contexts with compute shaders and a CPU function that is
// its reference everywhere else. A draw record (DrawTriangle, 108 bytes) is the triangle's
// normal and its three vertices, each a world position, a uv (x across the blade, y up it) and
// the point's colour. The generator stays off while its painter, mesh (with vertices), compute
// shader or material is missing.
#include <cstdint>
#include <memory>

#include "engine/core/bounds.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/compute_buffer.h"
#include "engine/render/compute_shader.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

class ToonGrassPainter_KVR;

class ToonGrassOperation_KVR : public engine::Component {
public:
    static constexpr int SOURCE_VERT_STRIDE = 44;
    static constexpr int DRAW_STRIDE = 108;
    static constexpr int INDIRECT_ARGS_STRIDE = 16;
    static constexpr uint32_t argsBufferReset[4] = {0, 1, 0, 0};
    static constexpr const char* kShaderName = "Grass/ToonGrass";
    static constexpr const char* kComputeShaderName = "Grass/ToonGrassCompute";
    static constexpr const char* kKernelName = "Main";

    struct SourceVertex {
        engine::Vector3 position;
        engine::Vector3 normal;
        engine::Vector2 uv;
        engine::Vector3 color;  // red, green, blue of the vertex colour
    };
    struct DrawVertex {
        engine::Vector3 positionWS;
        engine::Vector2 uv;
        engine::Vector3 diffuseColor;
    };
    struct DrawTriangle {
        engine::Vector3 normalOS;
        DrawVertex vertices[3];
    };

    // Authored.
    std::shared_ptr<engine::Material> material;
    std::shared_ptr<engine::ComputeShader> computeShader;
    float grassHeight = 1.f;
    float grassWidth = 0.06f;
    float grassRandomHeight = 0.25f;
    float bladeRadius = 0.6f;
    float bladeForwardAmount = 0.38f;
    float bladeCurveAmount = 2.f;
    float windSpeed = 10.f;
    float windStrength = 0.05f;
    float affectRadius = 0.3f;
    float affectStrength = 5.f;
    float minFadeDistance = 40.f;
    float maxFadeDistance = 60.f;
    engine::Color topTint{1.f, 1.f, 1.f, 1.f};
    engine::Color bottomTint{0.f, 0.f, 1.f, 1.f};
    float ambientStrength = 0.1f;
    // Kept for the authored data: the renderer draws no shadows.
    engine::ShadowCastingMode castShadow = engine::ShadowCastingMode::On;
    int m_AllowedBladesPerVertex = 6;
    int m_AllowedSegmentsPerBlade = 7;

    // Does nothing: painted points are not removed one by one in play.
    void RemoveIndex(int index);

    ~ToonGrassOperation_KVR() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;

    // The library's geometry-grass compute shader with its kernel "Main" (GLSL and CPU function),
    // and the draw program of kShaderName.
    static std::shared_ptr<engine::ComputeShader> GrassComputeShader();
    static void RegisterShaders();

    bool Initialized() const { return m_Initialized; }
    int DispatchSize() const { return m_DispatchSize; }
    const engine::Bounds& LocalBounds() const { return m_LocalBounds; }
    const std::shared_ptr<engine::ComputeBuffer>& SourceVertBuffer() const { return m_SourceVertBuffer; }
    const std::shared_ptr<engine::ComputeBuffer>& DrawBuffer() const { return m_DrawBuffer; }
    const std::shared_ptr<engine::ComputeBuffer>& ArgsBuffer() const { return m_ArgsBuffer; }
    const std::shared_ptr<engine::Material>& InstantiatedMaterial() const { return m_InstantiatedMaterial; }
    const std::shared_ptr<engine::ComputeShader>& InstantiatedComputeShader() const {
        return m_InstantiatedComputeShader;
    }
    // The triangles the draw buffer can hold for `vertices` points.
    int DrawCapacity(int vertices) const;

private:
    void Release();

    engine::Ref<ToonGrassPainter_KVR> grassPainter;
    std::shared_ptr<engine::Mesh> sourceMesh;
    engine::Ref<engine::Camera> m_MainCamera;
    bool m_Initialized = false;
    std::shared_ptr<engine::ComputeBuffer> m_SourceVertBuffer;
    std::shared_ptr<engine::ComputeBuffer> m_DrawBuffer;
    std::shared_ptr<engine::ComputeBuffer> m_ArgsBuffer;
    std::shared_ptr<engine::ComputeShader> m_InstantiatedComputeShader;
    std::shared_ptr<engine::Material> m_InstantiatedMaterial;
    int m_IdGrassKernel = -1;
    int m_DispatchSize = 0;
    engine::Bounds m_LocalBounds;
};
