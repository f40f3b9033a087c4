#pragma once
// The OpenGL renderer of the render model (a 3.3 core context at least), drawing each frame's
// snapshot into the surface's screen or into render textures.
//
// Per camera, in the frame's order: the camera's rectangle is cleared as its flags say (Skybox
// draws the sky gradient of the render settings, or of the skybox material's "_TopColor" and
// "_BottomColor"; overlay cameras only clear depth), then its meshes, queued instanced and
// procedural draws, particles and ribbons are drawn in the order the frame lists them.
//
// Materials. A material whose shader name was registered with RegisterShader, or else with the
// engine's ShaderLibrary (the variant for this context's version), is drawn with that program
// (see gl_program.h for how its uniforms are fed). Any other is drawn by the
// surface program: names containing "unlit" (any case) are unlit, names containing "toon" are
// toon-shaded, everything else is flat-lit. The surface program reads "_BaseColor" (else
// "_Color", else white), "_EmissionColor", "_MainTex" (else "_BaseMap") and "_Cull" (0 draws
// both sides, 1 culls front faces), each from the renderer's property block first, then the
// material, then the globals, so per-renderer colour overrides need no material copies.
// Queues from Transparent up are alpha-blended without depth writes.
//
// Particles are camera-facing soft discs (or quads of the material's texture) sized by their
// diameter; trails and lines are camera-facing ribbons with their widths and colours run from
// start to end. Instanced and procedural draws need a registered program: there is no
// built-in meaning for their instances; a draw without one is skipped with one logged warning
// per shader name.
//
// Compute. On a context with compute shaders (4.3, SupportsCompute) kernels that carry GLSL run
// on the GPU (gl_compute.h), counters are copied into indirect arguments on the GPU, and
// DrawMeshInstancedIndirect / DrawProceduralIndirect take their counts from the arguments'
// GPU copy (glDrawElementsIndirect, glDrawArraysIndirect) without a round trip. Elsewhere, and
// for kernels without GLSL, kernels run their CPU functions and the buffers they wrote go
// up to the GPU with the next frame or dispatch (those they only read, through const views,
// stay as the GPU has them); indirect draws then read their counts from the CPU copy and draw
// instanced. Either way the index range the arguments name is checked against
// the mesh where the CPU knows it (a draw outside it is skipped, logged once per buffer); a
// kernel that wrote the arguments is trusted. Blit runs on the CPU.
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/backend/gl_compute.h"
#include "engine/backend/gl_program.h"
#include "engine/backend/gl_resources.h"
#include "engine/backend/gl_surface.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_frame.h"

namespace engine::backend {

class GlRenderBackend : public RenderBackend {
public:
    // The surface's context must be current. IsReady tells whether the built-in programs built.
    explicit GlRenderBackend(std::shared_ptr<GlSurface> surface);
    ~GlRenderBackend() override;

    bool IsReady() const { return surfaceProgram && skyProgram && billboardProgram; }

    std::string_view Name() const override { return "OpenGL"; }
    bool SupportsInstancing() const override { return true; }
    // GLSL kernels run on the GPU (kernels without GLSL run on the CPU everywhere).
    bool SupportsCompute() const override { return surface->HasCompute(); }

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
    bool RunsOnDevice(const ComputeShader& shader, int kernel) const override;
    void Blit(const Texture* source, RenderTexture& destination, const Material* material) override;
    void DrawFrame(const RenderFrame& frame) override;

    // The program for materials whose shaderName is `shaderName`; false (logged) when it does
    // not build, leaving any earlier program of that name in place.
    bool RegisterShader(const std::string& shaderName, const std::string& vertexSource,
                        const std::string& fragmentSource);

    // The GL texture that holds a texture resource, or 0 when this backend holds none.
    unsigned TextureHandle(ResourceId id) const;
    // Copies what was drawn into a render texture into its CPU pixels, without marking them
    // for upload; false when the GPU holds no copy of it.
    bool ReadBack(RenderTexture& target) const;

    GlSurface& Surface() { return *surface; }
    int64_t FramesDrawn() const { return framesDrawn; }
    // Meshes, textures and buffers this backend holds a GPU copy of.
    size_t HeldResources() const { return meshes.size() + textures.size() + buffers.size(); }
    // Texture contents sent to the GPU since the start (a texture goes up again only after its
    // CPU copy changed).
    int64_t TextureUploads() const { return textureUploads; }
    // Buffer data sent to the GPU since the start, of every buffer or of one this backend holds
    // (0 for any other). A buffer goes up again only after its CPU copy changed: SetData, or a
    // CPU kernel run that wrote it.
    int64_t BufferUploads() const { return compute->BufferUploads(); }
    int64_t BufferUploads(ResourceId id) const;
    // GL draw calls issued by the last frame.
    int LastDrawCalls() const { return drawCalls; }
    const GlCompute& Compute() const { return *compute; }

private:
    struct SurfaceLocations;
    struct DrawContext;

    void DrawCamera(const RenderFrame& frame, const FrameCamera& camera);
    void DrawSky(const RenderFrame& frame, const FrameCamera& camera);
    void DrawMesh(const RenderFrame& frame, const DrawContext& context, const MeshDraw& draw);
    void DrawInstanced(const RenderFrame& frame, const DrawContext& context, const InstancedDraw& draw);
    void DrawProcedural(const RenderFrame& frame, const DrawContext& context, const ProceduralDraw& draw);
    void DrawParticles(const RenderFrame& frame, const DrawContext& context, const ParticleDraw& draw);
    void DrawPolyline(const RenderFrame& frame, const DrawContext& context, const PolylineDraw& draw);
    // Binds a registered program's uniforms and buffers for one draw.
    void BindProgram(const GlProgram& program, const RenderFrame& frame, const DrawContext& context,
                     const Matrix4x4& model, const PropertySheet* block, const Material* material);
    void BindSurface(const RenderFrame& frame, const DrawContext& context, const MeshDraw& draw);
    void SetBlend(const Material* material);
    void SetCull(const PropertySheet* block, const Material* material, const PropertySheet& globals);
    unsigned TextureFor(const PropertyValue* value) const;
    // A buffer texture over a compute buffer's GPU copy, or 0.
    unsigned BufferTextureFor(const PropertyValue* value, unsigned internalFormat);
    // False (logged once per arguments buffer) when the index range the arguments name, as far
    // as the CPU knows them, is not inside the mesh.
    bool IndexRangeFits(const InstancedDraw& draw, const GlMesh& mesh, bool gpuCopy);
    // Streams world-space vertices (position, uv, colour) and draws them as triangles.
    void DrawStreamed(const std::vector<Vector3>& positions, const std::vector<Vector2>& uvs,
                      const std::vector<Color>& colors);
    const GlProgram* CustomProgram(const Material* material);

    std::shared_ptr<GlSurface> surface;
    std::unique_ptr<GlProgram> surfaceProgram, skyProgram, billboardProgram;
    std::unique_ptr<SurfaceLocations> locations;
    std::unordered_map<std::string, std::unique_ptr<GlProgram>> customPrograms;
    struct LibraryProgram {
        uint64_t serial = 0;
        std::unique_ptr<GlProgram> program;  // null: did not build
    };
    std::unordered_map<std::string, LibraryProgram> libraryPrograms;
    std::set<ResourceId> warnedArguments;
    std::set<std::string> warnedShaders;
    std::unordered_map<ResourceId, std::unique_ptr<GlMesh>> meshes;
    std::unordered_map<ResourceId, std::unique_ptr<GlTexture>> textures;
    std::unordered_map<ResourceId, std::unique_ptr<GlBuffer>> buffers;
    // After the maps it refers to, so it goes first.
    std::shared_ptr<GlCompute> compute;
    unsigned emptyVertexArray = 0;
    unsigned streamVertexArray = 0;
    unsigned streamBuffers[3] = {0, 0, 0};
    int64_t framesDrawn = 0;
    int64_t textureUploads = 0;
    int drawCalls = 0;
    int errorsLogged = 0;
};

}  // namespace engine::backend
