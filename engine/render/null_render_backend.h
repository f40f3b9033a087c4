#pragma once
// The backend for headless runs and tests: no GPU, everything stays on the CPU. It keeps track
// of which resources it holds and how often each kind was created, uploaded and destroyed; runs
// compute kernels through their CPU functions; blits on the CPU (nearest texel, tinted by the
// material's colour); clears camera target textures with a solid background; and records every
// draw of the last frame.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/property_sheet.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_frame.h"

namespace engine {

enum class DrawKind { Mesh, InstancedIndirect, Procedural, ProceduralIndirect, Particles, Trail, Line };

struct DrawRecord {
    int camera = 0;  // index in the frame's cameras
    DrawKind kind = DrawKind::Mesh;
    std::string objectName;  // the drawing component's object, empty for queued draws
    ResourceId mesh = 0;
    int submesh = 0;
    std::shared_ptr<Material> material;
    PropertySheet block;
    uint32_t indexCount = 0;   // per instance, for mesh draws
    uint32_t vertexCount = 0;  // per instance: procedural vertices, particles, polyline points
    uint32_t instanceCount = 1;
};

struct NullBackendCounters {
    int meshesCreated = 0, meshUploads = 0, meshesDestroyed = 0;
    int texturesCreated = 0, textureUploads = 0, texturesDestroyed = 0;
    int buffersCreated = 0, bufferUploads = 0, buffersDestroyed = 0;
    int dispatches = 0;
    int blits = 0;
    int64_t frames = 0;
};

class NullRenderBackend : public RenderBackend {
public:
    std::string_view Name() const override { return "Null"; }
    bool SupportsInstancing() const override { return true; }
    bool SupportsCompute() const override { return true; }

    void CreateMesh(const Mesh& mesh) override;
    void UpdateMesh(const Mesh& mesh) override;
    void DestroyMesh(ResourceId id) override;
    void CreateTexture(const Texture& texture) override;
    void UpdateTexture(const Texture& texture) override;
    void DestroyTexture(ResourceId id) override;
    void CreateBuffer(const ComputeBuffer& buffer) override;
    void UpdateBuffer(const ComputeBuffer& buffer) override;
    void DestroyBuffer(ResourceId id) override;

    void Dispatch(ComputeShader& shader, int kernel, glm::uvec3 groups) override;
    void Blit(const Texture* source, RenderTexture& destination, const Material* material) override;
    void DrawFrame(const RenderFrame& frame) override;

    const std::vector<DrawRecord>& Draws() const { return draws; }
    const NullBackendCounters& Counters() const { return counters; }
    // Whether the backend holds a copy of the resource, and at which version.
    bool Holds(ResourceId id) const { return held.count(id) != 0; }
    uint64_t HeldVersion(ResourceId id) const;
    size_t HeldCount() const { return held.size(); }

    // The CPU blit every backend without a GPU path can share.
    static void CpuBlit(const Texture* source, RenderTexture& destination, const Material* material);

private:
    std::vector<DrawRecord> draws;
    NullBackendCounters counters;
    std::unordered_map<ResourceId, uint64_t> held;
};

}  // namespace engine
