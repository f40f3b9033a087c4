/*
 * Draws render frames with OpenGL and holds the GPU copies of meshes, textures and compute
 * buffers, in maps keyed by resource id that the create, update and destroy calls maintain.
 * DrawFrame clears the surface and runs DrawCamera for each camera, which sets target, viewport
 * and clearing and then passes each kind of draw to its own method. Meshes with a program of their
 * own go through BindProgram and others through BindSurface; instanced and procedural draws need
 * such a program, while particles and polylines share the billboard program. The draw methods rely
 * on DrawFrame for the current context and on one another for GL state, so the order of calls
 * matters.
 */
#include "engine/backend/gl_render_backend.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/backend/gl_shaders.h"
#include "engine/core/debug.h"
#include "engine/core/time.h"
#include "engine/render/compute_shader.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader.h"
#include "engine/render/shader_library.h"

namespace engine::backend {

namespace {
// The numbers go to the surface program as u_Mode, so changing one changes what the shader
// receives.
enum class SurfaceMode { Lit = 0, Toon = 1, Unlit = 2 };

// Only the text is lowered, so the word must be given in lower case. The unsigned char parameter
// matters: tolower is undefined for negative values, which a plain char can hold.
bool Contains(const std::string& text, const char* word) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower.find(word) != std::string::npos;
}

// Matches parts of the name, and "unlit" is tried first: a shader called "Toon/Unlit" is Unlit. No
// material, or a name with neither word, gives Lit.
SurfaceMode ModeOf(const Material* m) {
    if (!m) return SurfaceMode::Lit;
    if (Contains(m->shaderName, "unlit")) return SurfaceMode::Unlit;
    if (Contains(m->shaderName, "toon")) return SurfaceMode::Toon;
    return SurfaceMode::Lit;
}

int Id(const char* name) {
    return Shader::PropertyToID(name);
}

// The first of `ids` any sheet has, sheets in priority order (block, material, globals), each
// sheet asked for every id before the next sheet is.
const PropertyValue* Lookup(std::initializer_list<int> ids, const PropertySheet* block,
                            const Material* material, const PropertySheet& globals) {
    // With the ids for _BaseColor and _Color, a block holding only _Color wins over a material
    // holding _BaseColor, since the block is asked for both first. A missing block or material is
    // passed over.
    for (const PropertySheet* sheet : {block, material ? &material->Properties() : nullptr, &globals}) {
        if (!sheet) continue;
        for (int id : ids)
            if (const PropertyValue* v = sheet->Find(id)) return v;
    }
    return nullptr;
}

// A missing property and one of another kind both give the fallback.
Color ColorOf(const PropertyValue* v, const Color& fallback) {
    if (v)
        if (auto* c = std::get_if<Vector4>(&v->value)) return *c;
    return fallback;
}

// Ints are accepted too, so a setting such as _Cull works whether it was stored as 2 or 2.0.
float FloatOf(const PropertyValue* v, float fallback) {
    if (!v) return fallback;
    if (auto* f = std::get_if<float>(&v->value)) return *f;
    if (auto* i = std::get_if<int>(&v->value)) return static_cast<float>(*i);
    return fallback;
}

// Reads the 32-bit word at an index counted from a byte offset: offset 20 and index 1 read bytes
// 24 to 27. A missing buffer or a word past the end gives 0, which the draws take as nothing to
// draw when it is a count.
uint32_t ReadArgument(const std::shared_ptr<ComputeBuffer>& buffer, uint32_t offsetBytes, int index) {
    if (!buffer || !buffer->IsValid()) return 0;
    uint32_t value = 0;
    size_t at = offsetBytes + static_cast<size_t>(index) * sizeof(uint32_t);
    // as_const selects the read-only Bytes(). Dispatch counts host writes to find changed buffers,
    // and a read should not look like one.
    auto bytes = std::as_const(*buffer).Bytes();
    if (at + sizeof(value) > bytes.size()) return 0;
    std::memcpy(&value, bytes.data() + at, sizeof(value));
    return value;
}

// glm indexes a matrix by column and then row, so this collects row 0. The rows of a view matrix's
// rotation are the camera's axes in world space.
Vector3 CameraRight(const FrameCamera& c) {
    return {c.view[0][0], c.view[1][0], c.view[2][0]};
}
// Row 1 of the view matrix, the camera's up axis in world space.
Vector3 CameraUp(const FrameCamera& c) {
    return {c.view[0][1], c.view[1][1], c.view[2][1]};
}

// The range test comes first because shifting a 32-bit value by a negative count or by 32 or more
// is undefined. A mask of 5 holds layers 0 and 2.
bool InMask(uint32_t mask, int layer) {
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

// The texel format a buffer sampler reads a compute buffer as; 0 for other samplers.
GLenum BufferTextureFormat(GLenum samplerType) {
    // Each format is one 32-bit component of the sampler's own kind, since an integer sampler
    // cannot read a float texture. BindProgram uses the 0 to tell ordinary texture samplers apart.
    switch (samplerType) {
        case GL_SAMPLER_BUFFER:
            return GL_R32F;
        case GL_INT_SAMPLER_BUFFER:
            return GL_R32I;
        case GL_UNSIGNED_INT_SAMPLER_BUFFER:
            return GL_R32UI;
        default:
            return 0;
    }
}

// With a buffer bound, GL takes a byte offset through a pointer parameter, and this makes that
// pointer.
const void* ByteOffset(size_t bytes) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes));
}
}  // namespace

// Uniform locations in the three built-in programs, looked up once by the constructor so that
// draws avoid searching by name. It exists only when those programs were built, which is why
// DrawFrame checks IsReady before drawing.
struct GlRenderBackend::SurfaceLocations {
    int model, viewProj, normalMatrix, cameraPos, baseColor, emission, hasTexture, mode, ambient;
    int lightCount, lightPosition, lightColor, lightSpot, fog, fogColor, fogParams;
    int skyInverse, skyTop, skyBottom;
    int billboardViewProj, billboardColor, billboardHasTexture, billboardDisc;
};

// What every draw of one camera shares.
struct GlRenderBackend::DrawContext {
    // Borrowed from the frame and set by DrawCamera, so it must not be kept beyond that call.
    const FrameCamera* camera = nullptr;
};

// The context is made current before anything else because all the later steps create GL objects.
// If a built-in program fails, the constructor stops before the locations and vertex arrays exist.
GlRenderBackend::GlRenderBackend(std::shared_ptr<GlSurface> s) : surface(std::move(s)) {
    surface->MakeCurrent();
    compute = std::make_shared<GlCompute>(*surface, buffers);
    auto build = [](const char* name, shaders::Source source) {
        return GlProgram::Build(name, source.vertex, source.fragment);
    };
    surfaceProgram = build("Surface", shaders::Surface());
    skyProgram = build("Sky", shaders::Sky());
    billboardProgram = build("Billboard", shaders::Billboard());
    if (!IsReady()) {
        Debug::LogError("OpenGL renderer: a built-in program failed to build; nothing will be drawn");
        return;
    }
    locations = std::make_unique<SurfaceLocations>();
    SurfaceLocations& l = *locations;
    const GlProgram& p = *surfaceProgram;
    l.model = p.Location("u_Model");
    l.viewProj = p.Location("u_ViewProj");
    l.normalMatrix = p.Location("u_NormalMatrix");
    l.cameraPos = p.Location("u_CameraPos");
    l.baseColor = p.Location("u_BaseColor");
    l.emission = p.Location("u_Emission");
    l.hasTexture = p.Location("u_HasTexture");
    l.mode = p.Location("u_Mode");
    l.ambient = p.Location("u_Ambient");
    l.lightCount = p.Location("u_LightCount");
    l.lightPosition = p.Location("u_LightPosition");
    l.lightColor = p.Location("u_LightColor");
    l.lightSpot = p.Location("u_LightSpot");
    l.fog = p.Location("u_Fog");
    l.fogColor = p.Location("u_FogColor");
    l.fogParams = p.Location("u_FogParams");
    l.skyInverse = skyProgram->Location("u_InverseViewProj");
    l.skyTop = skyProgram->Location("u_SkyTop");
    l.skyBottom = skyProgram->Location("u_SkyBottom");
    l.billboardViewProj = billboardProgram->Location("u_ViewProj");
    l.billboardColor = billboardProgram->Location("u_BaseColor");
    l.billboardHasTexture = billboardProgram->Location("u_HasTexture");
    l.billboardDisc = billboardProgram->Location("u_Disc");

    // A core profile context refuses to draw without a vertex array, even when the shader reads no
    // attributes. This empty one serves the sky and procedural draws.
    glGenVertexArrays(1, &emptyVertexArray);
    glGenVertexArrays(1, &streamVertexArray);
    glGenBuffers(3, streamBuffers);
    glBindVertexArray(streamVertexArray);
    // Positions, uvs and colours go to the shared stream locations 0, 2 and 3. Location 1, the
    // normal, stays disabled because streamed draws carry none.
    const GLuint streamLocations[3] = {0, 2, 3};
    const GLint components[3] = {3, 2, 4};
    for (int i = 0; i < 3; ++i) {
        glBindBuffer(GL_ARRAY_BUFFER, streamBuffers[i]);
        glEnableVertexAttribArray(streamLocations[i]);
        // This call records the buffer bound at that moment in the vertex array. DrawStreamed can
        // therefore refill the same three buffers later without describing the layout again. A
        // stride of 0 means tightly packed values.
        glVertexAttribPointer(streamLocations[i], components[i], GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    glBindVertexArray(0);
}

// The objects held here delete GL names when destroyed, so they are released explicitly while the
// context is current. Left to the members' own destruction, the order would depend on their
// declaration. The compute part was built over the buffer map and is let go before it.
GlRenderBackend::~GlRenderBackend() {
    surface->MakeCurrent();
    compute.reset();
    meshes.clear();
    textures.clear();
    buffers.clear();
    customPrograms.clear();
    libraryPrograms.clear();
    surfaceProgram.reset();
    skyProgram.reset();
    billboardProgram.reset();
    if (emptyVertexArray) glDeleteVertexArrays(1, &emptyVertexArray);
    if (streamVertexArray) glDeleteVertexArrays(1, &streamVertexArray);
    glDeleteBuffers(3, streamBuffers);
}

void GlRenderBackend::CreateMesh(const Mesh& mesh) {
    UpdateMesh(mesh);
}

// Serves creation as well: an id not yet in the map gets a new entry, so an update may come first.
void GlRenderBackend::UpdateMesh(const Mesh& mesh) {
    surface->MakeCurrent();
    auto& slot = meshes[mesh.Id()];
    if (!slot) slot = std::make_unique<GlMesh>();
    slot->Upload(mesh);
}

// Erasing the entry destroys the GL mesh, which needs the current context. An unknown id does
// nothing.
void GlRenderBackend::DestroyMesh(ResourceId id) {
    surface->MakeCurrent();
    meshes.erase(id);
}

void GlRenderBackend::CreateTexture(const Texture& texture) {
    UpdateTexture(texture);
}

// Uploads when there is no GL texture yet or when the stored version differs from the texture's,
// so repeated calls with unchanged contents cost no transfer. The counter goes up for real uploads
// only.
void GlRenderBackend::UpdateTexture(const Texture& texture) {
    surface->MakeCurrent();
    auto& slot = textures[texture.Id()];
    if (!slot) slot = std::make_unique<GlTexture>();
    // A render texture the GPU drew into keeps that until its CPU copy is written again.
    if (slot->Handle() == 0 || slot->Version() != texture.Version()) {
        slot->Upload(texture);
        ++textureUploads;
    }
}

void GlRenderBackend::DestroyTexture(ResourceId id) {
    surface->MakeCurrent();
    textures.erase(id);
}

void GlRenderBackend::CreateBuffer(const ComputeBuffer& buffer) {
    UpdateBuffer(buffer);
}

void GlRenderBackend::UpdateBuffer(const ComputeBuffer& buffer) {
    surface->MakeCurrent();
    // Only what the CPU changed goes up: contents a GPU kernel wrote stay.
    compute->Sync(buffer);
}

void GlRenderBackend::DestroyBuffer(ResourceId id) {
    surface->MakeCurrent();
    buffers.erase(id);
}

bool GlRenderBackend::RunsOnDevice(const ComputeShader& shader, int kernel) const {
    return compute->RunsOnDevice(shader, kernel);
}

// Tries the device first; a true result means the kernel ran there and nothing is left to do.
// Otherwise the kernel runs on the CPU and the buffers it changed are marked.
void GlRenderBackend::Dispatch(ComputeShader& shader, int kernel, glm::uvec3 groups) {
    if (compute->Dispatch(shader, kernel, groups)) return;
    // What the kernel wrote lives on the CPU; the GPU copies follow with the next frame. Only
    // buffers it wrote go: one it only read (through a const view) is as the GPU holds it, and
    // the blade positions of a whole island are too big to send again every frame for nothing.
    std::vector<std::pair<std::shared_ptr<ComputeBuffer>, uint64_t>> bound;
    // Notes each bound buffer's write count before the kernel runs. The shared pointers also keep
    // the buffers alive should the kernel change the bindings.
    for (const auto& [id, value] : shader.Bindings(kernel).Entries())
        if (auto* b = std::get_if<std::shared_ptr<ComputeBuffer>>(&value.value); b && *b && (*b)->IsValid())
            bound.emplace_back(*b, (*b)->HostWrites());
    shader.RunOnCpu(kernel, groups);
    // A count that went from 7 to 9 marks the buffer as changed, and one still at 7 does not.
    // Validity is tested again because the kernel may have released the buffer.
    for (const auto& [buffer, before] : bound)
        if (buffer->IsValid() && buffer->HostWrites() != before) buffer->MarkContentChanged();
}

void GlRenderBackend::Blit(const Texture* source, RenderTexture& destination, const Material* material) {
    NullRenderBackend::CpuBlit(source, destination, material);
}

// The new program is built before the old one is touched, so a source that fails to compile leaves
// the earlier program in use. A registered name wins over the shader library in CustomProgram.
// Success also clears the name's warning mark, so a later warning would be shown again.
bool GlRenderBackend::RegisterShader(const std::string& shaderName, const std::string& vertexSource,
                                     const std::string& fragmentSource) {
    surface->MakeCurrent();
    auto program = GlProgram::Build(shaderName, vertexSource, fragmentSource);
    if (!program) return false;
    customPrograms[shaderName] = std::move(program);
    warnedShaders.erase(shaderName);
    return true;
}

// 0 stands for no texture. Binding it clears the unit, and the draws turn it into a false
// u_HasTexture.
unsigned GlRenderBackend::TextureHandle(ResourceId id) const {
    auto it = textures.find(id);
    return it == textures.end() ? 0u : it->second->Handle();
}

int64_t GlRenderBackend::BufferUploads(ResourceId id) const {
    auto it = buffers.find(id);
    return it == buffers.end() ? 0 : it->second->DataUploads();
}

// Copies what the GPU drew into the texture's CPU pixels, and returns false, leaving them alone,
// when the texture is unknown or has no framebuffer. glReadPixels waits for pending drawing, so a
// call stalls the CPU.
bool GlRenderBackend::ReadBack(RenderTexture& target) const {
    auto it = textures.find(target.Id());
    if (it == textures.end() || it->second->Framebuffer() == 0) return false;
    surface->MakeCurrent();
    std::vector<Color>& pixels = target.MutablePixels();
    // Sized before the read because GL writes width times height pixels of four floats without
    // knowing the vector's length: 256 by 128 needs 32768 entries, or 524288 bytes.
    pixels.resize(static_cast<size_t>(target.width()) * target.height());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, it->second->Framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, target.width(), target.height(), GL_RGBA, GL_FLOAT, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return true;
}

// Looks among the registered programs first and then in the shader library, building a library
// program at its first use. Null means there is none: DrawMesh then falls back to the surface
// program, and instanced and procedural draws are skipped.
const GlProgram* GlRenderBackend::CustomProgram(const Material* material) {
    if (!material) return nullptr;
    if (auto it = customPrograms.find(material->shaderName); it != customPrograms.end())
        return it->second.get();
    auto source = ShaderLibrary::Find(material->shaderName);
    if (!source) return nullptr;
    LibraryProgram& slot = libraryPrograms[material->shaderName];
    // The serial is stored before the build, so a failed build is remembered as a null program.
    // Without that, a broken shader would be compiled and logged again at every draw; a source
    // with a new serial gets another try.
    if (slot.serial != source->serial) {
        slot.serial = source->serial;
        slot.program.reset();
        // The variant is chosen for the context's version, held as ten times the major number plus
        // the minor: 33 prints as 3.3 in the message.
        if (const ShaderVariant* variant = source->Pick(surface->GlVersion()))
            slot.program = GlProgram::Build(material->shaderName, variant->vertex, variant->fragment);
        else
            Debug::LogError("OpenGL renderer: shader '" + material->shaderName +
                            "' has no program for OpenGL " + std::to_string(surface->GlVersion() / 10) + "." +
                            std::to_string(surface->GlVersion() % 10));
    }
    return slot.program.get();
}

// Sets the state the cameras depend on, draws them in list order and puts the state back. The draw
// counter starts again here, so it covers one frame.
void GlRenderBackend::DrawFrame(const RenderFrame& frame) {
    ++framesDrawn;
    drawCalls = 0;
    surface->MakeCurrent();
    glm::ivec2 screen = surface->Size();
    glBindFramebuffer(GL_FRAMEBUFFER, surface->Framebuffer());
    glViewport(0, 0, screen.x, screen.y);
    // glClear obeys the scissor box and the write masks. Leftover state would keep parts of the
    // last frame, so these are reset before clearing.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // What no camera covers shows black, not the last frame.
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Comes after the clear, so a renderer whose programs failed shows black. Going on would use
    // locations that were never created.
    if (!IsReady()) return;
    // Draws read what the frame's earlier dispatches wrote.
    compute->Barrier();

    glFrontFace(GL_CW);  // clockwise front faces, as the render model winds them
    // Equal depths pass, so a later draw of the same surface replaces the earlier one, and
    // geometry exactly at the cleared depth of 1 still shows.
    glDepthFunc(GL_LEQUAL);
    for (const FrameCamera& camera : frame.cameras) DrawCamera(frame, camera);

    // Leaves neutral state and the surface's framebuffer bound, whichever texture the last camera
    // drew into.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, surface->Framebuffer());
    // Each call returns and clears one error flag, so the loop runs until none is left. It keeps
    // draining after logging has stopped; otherwise an old error would turn up in a later frame.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        // A driver that keeps failing would flood the log; the first few say enough.
        if (errorsLogged < 8) {
            ++errorsLogged;
            Debug::LogError("OpenGL renderer: GL error " + std::to_string(error) + " in frame " +
                            std::to_string(frame.frameCount));
        }
    }
}

// Picks the framebuffer, limits drawing to the camera's rectangle, clears as the camera asks and
// then issues its draws. A camera whose target texture has no framebuffer yet is skipped, as is
// one whose rectangle has no pixels inside the target.
void GlRenderBackend::DrawCamera(const RenderFrame& frame, const FrameCamera& camera) {
    GLuint target = surface->Framebuffer();
    glm::ivec2 full = surface->Size();
    if (camera.target) {
        auto it = textures.find(camera.target->Id());
        if (it == textures.end() || !it->second->Framebuffer()) return;
        target = it->second->Framebuffer();
        full = {it->second->Width(), it->second->Height()};
    }
    // The rectangle's origin is a fraction of the target: 0.5 on a width of 1920 gives pixel 960.
    int x = static_cast<int>(std::lround(camera.rect.x * static_cast<float>(full.x)));
    int y = static_cast<int>(std::lround(camera.rect.y * static_cast<float>(full.y)));
    // Only the scissor box is cut to the target. At x 960 of 1920, a camera 1000 pixels wide gets
    // a box of 960 but keeps a viewport of 1000, so its picture is cropped at the edge and not
    // squeezed.
    int w = std::min(camera.pixelWidth, full.x - std::max(x, 0));
    int h = std::min(camera.pixelHeight, full.y - std::max(y, 0));
    if (w <= 0 || h <= 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(x, y, camera.pixelWidth, camera.pixelHeight);
    // The viewport does not limit glClear, but the scissor box does. It has to be on before the
    // clears below, or one camera's clear would wipe its neighbours' pictures.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    // A transparent draw of the previous camera may have left depth writes off, and the depth
    // clear would then do nothing.
    glDepthMask(GL_TRUE);

    if (camera.overlay) {
        // An overlay draws over its base's picture and only starts its own depth.
        if (camera.clearFlags != CameraClearFlags::Nothing) glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        switch (camera.clearFlags) {
            case CameraClearFlags::Skybox:
                // Colour is not cleared here because the sky that follows is drawn across the
                // camera's rectangle.
                glClear(GL_DEPTH_BUFFER_BIT);
                DrawSky(frame, camera);
                break;
            case CameraClearFlags::SolidColor:
                glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b,
                             camera.backgroundColor.a);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Depth:
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Nothing:
                break;
        }
    }

    // DrawSky turns the depth test off, so it is turned on again after the clearing step.
    glEnable(GL_DEPTH_TEST);
    DrawContext context{&camera};
    // The camera holds indices into the frame's lists, and each list is drawn in the order given.
    // Particles and polylines come last: they blend without writing depth, so the meshes they
    // cover or stand behind must already be in the picture.
    for (uint32_t i : camera.meshDraws) DrawMesh(frame, context, frame.meshDraws[i]);
    for (uint32_t i : camera.instancedDraws) DrawInstanced(frame, context, frame.instancedDraws[i]);
    for (uint32_t i : camera.proceduralDraws) DrawProcedural(frame, context, frame.proceduralDraws[i]);
    for (uint32_t i : camera.particleDraws) DrawParticles(frame, context, frame.particleDraws[i]);
    for (uint32_t i : camera.polylineDraws) DrawPolyline(frame, context, frame.polylineDraws[i]);
    glDisable(GL_SCISSOR_TEST);
}

// The colours start from the environment, and a skybox material replaces either one it has a
// property for. Called after the depth clear, it leaves depth untouched.
void GlRenderBackend::DrawSky(const RenderFrame& frame, const FrameCamera& camera) {
    Color top = frame.environment.skyTopColor, bottom = frame.environment.skyBottomColor;
    if (const Material* sky = frame.environment.skybox.get()) {
        top = ColorOf(sky->Properties().Find(Id("_TopColor")), top);
        bottom = ColorOf(sky->Properties().Find(Id("_BottomColor")), bottom);
    }
    skyProgram->Use();
    Matrix4x4 inverse = glm::inverse(camera.viewProjection);
    glUniformMatrix4fv(locations->skyInverse, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform4fv(locations->skyTop, 1, glm::value_ptr(top));
    glUniform4fv(locations->skyBottom, 1, glm::value_ptr(bottom));
    // The sky has to cover the rectangle whatever state the last draw left, so testing, blending
    // and culling are switched off. The depth mask keeps it from hiding the scene drawn after it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVertexArray);
    // The bound vertex array has no attributes, so the shader has nothing but gl_VertexID to build
    // this single triangle from.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls;
    glDepthMask(GL_TRUE);
}

// Both branches set the full state because the previous draw may have used the other. Transparent
// surfaces still test depth but do not write it, so another one drawn later behind them is not
// lost.
void GlRenderBackend::SetBlend(const Material* material) {
    bool transparent = material && material->renderQueue >= RenderQueue::Transparent;
    if (transparent) {
        glEnable(GL_BLEND);
        // Colour mixes by source alpha, while alpha itself adds up with a factor of one. Alpha
        // 0.25 over 0.5 gives 0.25 + 0.75 * 0.5 = 0.625; using the colour factors would give
        // 0.4375 and make the target more transparent than before.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

// _Cull is 0 for no culling, 1 for front and 2 for back, with back as the default. The limits at
// 0.5 and 1.5 spare exact comparison of floats. Which side is the front follows from the clockwise
// winding set in DrawFrame.
void GlRenderBackend::SetCull(const PropertySheet* block, const Material* material,
                              const PropertySheet& globals) {
    static const int cull = Id("_Cull");
    float mode = FloatOf(Lookup({cull}, block, material, globals), 2.f);
    if (mode < 0.5f) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(mode < 1.5f ? GL_FRONT : GL_BACK);
}

// Gives 0 for a missing property, a value that is not a texture, an empty pointer or a texture
// never uploaded, so callers need a single test.
unsigned GlRenderBackend::TextureFor(const PropertyValue* value) const {
    if (!value) return 0;
    auto* t = std::get_if<std::shared_ptr<Texture>>(&value->value);
    if (!t || !*t) return 0;
    return TextureHandle((*t)->Id());
}

// Fills the built-in surface program for one mesh. Uniforms stay in the program between draws, so
// defaults are sent as well: a material without a colour must get white, not the colour of the
// mesh before it.
void GlRenderBackend::BindSurface(const RenderFrame& frame, const DrawContext& context,
                                  const MeshDraw& draw) {
    static const int baseColor = Id("_BaseColor"), color = Id("_Color"), emission = Id("_EmissionColor");
    static const int mainTex = Id("_MainTex"), baseMap = Id("_BaseMap");
    const SurfaceLocations& l = *locations;
    const Material* material = draw.material.get();
    const PropertySheet* block = draw.block;
    const FrameCamera& camera = *context.camera;
    surfaceProgram->Use();

    glUniformMatrix4fv(l.model, 1, GL_FALSE, glm::value_ptr(draw.localToWorld));
    glUniformMatrix4fv(l.viewProj, 1, GL_FALSE, glm::value_ptr(camera.viewProjection));
    // Normals need the inverse transpose to stay at right angles to a surface scaled unevenly: a
    // scale of 2 along x halves the normal's x. For a pure rotation the result is the rotation
    // itself.
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(draw.localToWorld)));
    glUniformMatrix3fv(l.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform3fv(l.cameraPos, 1, glm::value_ptr(camera.position));

    Color base = ColorOf(Lookup({baseColor, color}, block, material, frame.globals), Colors::white);
    glUniform4fv(l.baseColor, 1, glm::value_ptr(base));
    Color glow = ColorOf(Lookup({emission}, block, material, frame.globals), Colors::black);
    glUniform3f(l.emission, glow.r, glow.g, glow.b);
    unsigned texture = TextureFor(Lookup({mainTex, baseMap}, block, material, frame.globals));
    // Reflect numbers samplers from 0, so unit 0 belongs to the program's first sampler. Binding 0
    // when there is no texture removes the one left by an earlier draw.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(l.hasTexture, texture != 0);
    glUniform1i(l.mode, static_cast<int>(ModeOf(material)));

    const RenderSettingsValues& env = frame.environment;
    glUniform3f(l.ambient, env.ambientLight.r * env.ambientIntensity,
                env.ambientLight.g * env.ambientIntensity, env.ambientLight.b * env.ambientIntensity);
    Vector4 positions[shaders::kMaxLights], colors[shaders::kMaxLights], spots[shaders::kMaxLights];
    int count = 0;
    // Takes the first lights whose mask includes the mesh's layer, in frame order, until the
    // arrays are full. An excluded light uses up no slot.
    for (const FrameLight& light : frame.lights) {
        if (count == shaders::kMaxLights) break;
        if (!InMask(light.cullingMask, draw.layer)) continue;
        bool directional = light.type == LightType::Directional;
        // The fourth component tells the two kinds apart: 0 marks a direction, 1 a position.
        positions[count] = directional ? Vector4(light.direction, 0.f) : Vector4(light.position, 1.f);
        colors[count] = Vector4(Vector3(light.color) * light.intensity, light.range);
        // The spot angle is the full cone in degrees, so 60 becomes a half angle of 30 and a
        // cosine of about 0.866. The clamp keeps the half angle below 90 degrees and the cosine
        // above 0.
        float halfAngle = Mathf::Clamp(light.spotAngle, 1.f, 179.f) * 0.5f * Mathf::Deg2Rad;
        // No cosine is below -1, so the -2 given to other lights is a limit that every direction
        // passes.
        spots[count] = light.type == LightType::Spot ? Vector4(light.direction, std::cos(halfAngle))
                                                     : Vector4(0.f, 0.f, 1.f, -2.f);
        ++count;
    }
    glUniform1i(l.lightCount, count);
    // With no lights the arrays keep old values, and the count of 0 sent above says that none of
    // them is valid.
    if (count > 0) {
        glUniform4fv(l.lightPosition, count, glm::value_ptr(positions[0]));
        glUniform4fv(l.lightColor, count, glm::value_ptr(colors[0]));
        glUniform4fv(l.lightSpot, count, glm::value_ptr(spots[0]));
    }
    int fog = 0;
    // Sends 0 for no fog, 1 for linear, 2 for exponential and 3 for any other mode.
    if (env.fog) fog = env.fogMode == FogMode::Linear ? 1 : env.fogMode == FogMode::Exponential ? 2 : 3;
    glUniform1i(l.fog, fog);
    glUniform3f(l.fogColor, env.fogColor.r, env.fogColor.g, env.fogColor.b);
    glUniform3f(l.fogParams, env.fogDensity, env.fogStartDistance, env.fogEndDistance);
}

// Fills a material's own program from the lists Reflect made, so a new property needs no code
// here. Uniforms with property id 0 are matched by name against the renderer's values, and an
// unknown "u_" name is left alone. The program stays in use for the draw that follows.
void GlRenderBackend::BindProgram(const GlProgram& program, const RenderFrame& frame,
                                  const DrawContext& context, const Matrix4x4& model,
                                  const PropertySheet* block, const Material* material) {
    const FrameCamera& camera = *context.camera;
    program.Use();
    for (const GlProgram::Uniform& u : program.Uniforms()) {
        if (u.propertyId == 0) {
            // The renderer's own names.
            if (u.name == "u_Model") {
                glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(model));
            } else if (u.name == "u_ViewProj") {
                glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(camera.viewProjection));
            } else if (u.name == "u_View") {
                glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(camera.view));
            } else if (u.name == "u_Proj") {
                glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(camera.projection));
            } else if (u.name == "u_NormalMatrix") {
                glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(model)));
                glUniformMatrix3fv(u.location, 1, GL_FALSE, glm::value_ptr(n));
            } else if (u.name == "u_CameraPos") {
                glUniform3fv(u.location, 1, glm::value_ptr(camera.position));
            } else if (u.name == "u_Time") {
                glUniform1f(u.location, static_cast<float>(Time::GameTime()));
            } else if (u.name == "u_Ambient") {
                const RenderSettingsValues& env = frame.environment;
                Vector3 a = Vector3(env.ambientLight) * env.ambientIntensity;
                glUniform3fv(u.location, 1, glm::value_ptr(a));
            }
            continue;
        }
        const PropertyValue* v = ResolveProperty(u.propertyId, block, material, frame.globals);
        // The unit is bound even when nothing was found, with 0, so a texture from an earlier draw
        // cannot show through. Buffer textures have a binding target of their own, hence the two
        // calls.
        if (u.unit >= 0) {
            GLenum bufferFormat = BufferTextureFormat(u.type);
            unsigned buffer = bufferFormat ? BufferTextureFor(v, bufferFormat) : 0;
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
            if (bufferFormat)
                glBindTexture(GL_TEXTURE_BUFFER, buffer);
            else
                glBindTexture(GL_TEXTURE_2D, TextureFor(v));
            continue;
        }
        // A property found in no sheet sends nothing, and the uniform keeps the value it has.
        if (v) GlProgram::Apply(u, *v);
    }
    for (const GlProgram::StorageBlock& b : program.StorageBlocks()) {
        const PropertyValue* v = ResolveProperty(b.propertyId, block, material, frame.globals);
        unsigned handle = 0;
        if (v)
            if (auto* buffer = std::get_if<std::shared_ptr<ComputeBuffer>>(&v->value); buffer && *buffer) {
                auto it = buffers.find((*buffer)->Id());
                if (it != buffers.end()) handle = it->second->Buffer();
            }
        // Binding points belong to the context, not to the program. A block without a buffer is
        // given 0, which removes whatever the last program left there.
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, b.binding, handle);
    }
}

// A mesh that was never uploaded is skipped before any state changes. Otherwise blending and
// culling are set, one of the two bind methods puts its program in use, and the submesh is drawn.
void GlRenderBackend::DrawMesh(const RenderFrame& frame, const DrawContext& context, const MeshDraw& draw) {
    auto it = meshes.find(draw.mesh->Id());
    if (it == meshes.end()) return;
    const Material* material = draw.material.get();
    SetBlend(material);
    SetCull(draw.block, material, frame.globals);
    if (const GlProgram* custom = CustomProgram(material))
        BindProgram(*custom, frame, context, draw.localToWorld, draw.block, material);
    else
        BindSurface(frame, context, draw);
    it->second->Draw(draw.submesh);
    ++drawCalls;
}

// Gives the buffer's texture view in the asked format, or 0 when the value is no compute buffer or
// the buffer has no GPU copy.
unsigned GlRenderBackend::BufferTextureFor(const PropertyValue* value, unsigned internalFormat) {
    if (!value) return 0;
    auto* b = std::get_if<std::shared_ptr<ComputeBuffer>>(&value->value);
    if (!b || !*b) return 0;
    auto it = buffers.find((*b)->Id());
    return it == buffers.end() ? 0u : it->second->TextureView(internalFormat);
}

// Checks indirect arguments against the mesh, because GL does not define what happens when a draw
// reads past the index buffer. The words are index count, instance count, first index and base
// vertex. A word the CPU cannot know is left unchecked, so true means that no known word is wrong.
bool GlRenderBackend::IndexRangeFits(const InstancedDraw& draw, const GlMesh& mesh, bool gpuCopy) {
    const ComputeBuffer& arguments = *draw.arguments;
    std::span<const std::byte> bytes;
    const std::vector<uint32_t>* gpuWords = nullptr;
    if (gpuCopy) {
        auto it = buffers.find(arguments.Id());
        if (it == buffers.end()) return false;
        // A kernel that wrote the arguments decides them; the CPU cannot check what it never saw.
        if (it->second->kernelWrote) return true;
        bytes = arguments.HostBytes();
        gpuWords = &it->second->copiedWords;
    } else {
        bytes = arguments.Bytes();
    }
    // Fetches one word if the CPU's copy of it counts. It reports false for a word that was copied
    // on the GPU, where the CPU value is out of date, and for one past the end. With offset 20,
    // index 2 is byte 28, which is word 7.
    auto known = [&](int index, uint32_t& out) {
        size_t at = draw.argumentsOffset + static_cast<size_t>(index) * sizeof(uint32_t);
        auto word = static_cast<uint32_t>(at / sizeof(uint32_t));
        if (gpuWords && std::find(gpuWords->begin(), gpuWords->end(), word) != gpuWords->end()) return false;
        if (at + sizeof(uint32_t) > bytes.size()) return false;
        std::memcpy(&out, bytes.data() + at, sizeof(uint32_t));
        return true;
    };
    uint32_t count = 0, start = 0, baseVertex = 0;
    bool fits = true;
    // Written as a subtraction because a sum could wrap. For a mesh of 36 indices, start 30 and
    // count 12 fail since 12 is more than 6; start 30 and count 4294967290 would add up to 24 and
    // seem to fit. Testing the start first keeps the subtraction from wrapping.
    if (known(0, count) && known(2, start))
        fits = start <= mesh.IndexCount() && count <= mesh.IndexCount() - start;
    // Every submesh indexes the one vertex list from its start (Mesh::GetBaseVertex).
    if (known(3, baseVertex)) fits = fits && baseVertex == 0;
    // The insert succeeds once per buffer id, so a bad buffer is logged once although it is
    // checked at each draw. Words that were not known appear as 0 in the message.
    if (!fits && warnedArguments.insert(arguments.Id()).second)
        Debug::LogError("OpenGL renderer: indirect arguments (" + std::to_string(count) + " indices from " +
                        std::to_string(start) + ", base vertex " + std::to_string(baseVertex) +
                        ") fall outside mesh '" + draw.mesh->name + "' (" +
                        std::to_string(mesh.IndexCount()) + " indices); the draw is skipped");
    return fits;
}

// Draws many copies of a submesh with counts taken from an argument buffer. Where compute is
// available GL reads the counts itself; elsewhere they are read on the CPU. The surface program is
// no fallback here, as BindSurface gives it one model matrix for the whole draw.
void GlRenderBackend::DrawInstanced(const RenderFrame& frame, const DrawContext& context,
                                    const InstancedDraw& draw) {
    const GlProgram* program = CustomProgram(draw.material.get());
    if (!program) {
        if (warnedShaders.insert(draw.material->shaderName).second)
            Debug::LogWarning("OpenGL renderer: no program for instanced draws of shader '" +
                              draw.material->shaderName + "'; they are skipped");
        return;
    }
    auto mesh = meshes.find(draw.mesh->Id());
    auto arguments = buffers.find(draw.arguments->Id());
    if (mesh == meshes.end() || arguments == buffers.end()) return;
    // The part supplies the primitive mode, and its absence shows that the submesh does not exist.
    // The index range comes from the arguments.
    const GlMesh::Part* part = mesh->second->GetPart(draw.submesh);
    if (!part) return;
    const bool onGpu = compute->Available();
    if (!IndexRangeFits(draw, *mesh->second, onGpu)) return;
    // These stay 0 on the GPU path. A kernel may have written the counts, and reading them back
    // would make the CPU wait.
    uint32_t count = 0, instances = 0, start = 0;
    if (!onGpu) {
        // No compute: the count was made on the CPU, so it is read there.
        count = ReadArgument(draw.arguments, draw.argumentsOffset, 0);
        instances = ReadArgument(draw.arguments, draw.argumentsOffset, 1);
        start = ReadArgument(draw.arguments, draw.argumentsOffset, 2);
        if (count == 0 || instances == 0) return;
    }
    SetBlend(draw.material.get());
    SetCull(&draw.block, draw.material.get(), frame.globals);
    // The model matrix is the identity: the program places its instances from its own data, by
    // gl_InstanceID.
    BindProgram(*program, frame, context, Matrix4x4(1.f), &draw.block, draw.material.get());
    glBindVertexArray(mesh->second->VertexArray());
    if (onGpu) {
        // While a buffer is bound here, the last argument of the indirect call is a byte offset
        // into it. It is unbound again afterwards.
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, arguments->second->Buffer());
        glDrawElementsIndirect(part->mode, GL_UNSIGNED_INT, ByteOffset(draw.argumentsOffset));
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    } else {
        // The first index becomes a byte offset, so 12 turns into 48. This call has no base
        // vertex, which works because IndexRangeFits accepts no other value than 0.
        glDrawElementsInstanced(part->mode, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                                ByteOffset(static_cast<size_t>(start) * sizeof(uint32_t)),
                                static_cast<GLsizei>(instances));
    }
    ++drawCalls;
}

// Draws vertices that come from no mesh. Counts come from the draw itself, from arguments read on
// the CPU, or from arguments GL reads on its own when compute is available.
void GlRenderBackend::DrawProcedural(const RenderFrame& frame, const DrawContext& context,
                                     const ProceduralDraw& draw) {
    const GlProgram* program = CustomProgram(draw.material.get());
    if (!program) {
        if (warnedShaders.insert(draw.material->shaderName).second)
            Debug::LogWarning("OpenGL renderer: no program for procedural draws of shader '" +
                              draw.material->shaderName + "'; they are skipped");
        return;
    }
    const bool indirect = draw.arguments != nullptr;
    const bool onGpu = indirect && compute->Available();
    // Without arguments the iterator is just the end marker. It is used only on the GPU path,
    // which requires arguments that were found.
    auto arguments = indirect ? buffers.find(draw.arguments->Id()) : buffers.end();
    if (indirect && arguments == buffers.end()) return;
    uint32_t vertices = draw.vertexCount, instances = draw.instanceCount, first = 0;
    if (indirect && !onGpu) {
        vertices = ReadArgument(draw.arguments, draw.argumentsOffset, 0);
        instances = ReadArgument(draw.arguments, draw.argumentsOffset, 1);
        first = ReadArgument(draw.arguments, draw.argumentsOffset, 2);
    }
    // On the GPU path the counts are not known here, so an empty draw is left to GL, which draws
    // nothing for it.
    if (!onGpu && (vertices == 0 || instances == 0)) return;
    SetBlend(draw.material.get());
    SetCull(&draw.block, draw.material.get(), frame.globals);
    BindProgram(*program, frame, context, Matrix4x4(1.f), &draw.block, draw.material.get());
    // No attributes are supplied, so the program has to find its data by gl_VertexID and
    // gl_InstanceID.
    glBindVertexArray(emptyVertexArray);
    if (onGpu) {
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, arguments->second->Buffer());
        glDrawArraysIndirect(GlPrimitive(draw.topology), ByteOffset(draw.argumentsOffset));
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    } else {
        glDrawArraysInstanced(GlPrimitive(draw.topology), static_cast<GLint>(first),
                              static_cast<GLsizei>(vertices), static_cast<GLsizei>(instances));
    }
    ++drawCalls;
}

// Uploads three arrays and draws them as triangles with the program and state the caller has set.
// The arrays must be equally long, since GL reads as many uvs and colours as there are positions.
void GlRenderBackend::DrawStreamed(const std::vector<Vector3>& positions, const std::vector<Vector2>& uvs,
                                   const std::vector<Color>& colors) {
    if (positions.empty()) return;
    glBindVertexArray(streamVertexArray);
    auto stream = [](GLuint buffer, const void* data, size_t bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // glBufferData replaces the whole storage, so the driver can supply fresh memory while an
        // earlier draw still reads the old contents. Several streamed draws in a frame can share
        // the buffers this way.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
    };
    stream(streamBuffers[0], positions.data(), positions.size() * sizeof(Vector3));
    stream(streamBuffers[1], uvs.data(), uvs.size() * sizeof(Vector2));
    stream(streamBuffers[2], colors.data(), colors.size() * sizeof(Color));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(positions.size()));
    ++drawCalls;
}

// Builds a camera-facing square for each particle on the CPU and sends them all in one draw; 100
// particles make 600 vertices.
void GlRenderBackend::DrawParticles(const RenderFrame& frame, const DrawContext& context,
                                    const ParticleDraw& draw) {
    static const int baseColor = Id("_BaseColor"), color = Id("_Color"), mainTex = Id("_MainTex");
    const FrameCamera& camera = *context.camera;
    const Material* material = draw.material.get();
    // The shortest array sets the count, so the loop never reads past one that has fewer entries.
    const size_t n = std::min({draw.positions.size(), draw.colors.size(), draw.sizes.size()});
    if (n == 0) return;
    Vector3 right = CameraRight(camera), up = CameraUp(camera);
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    positions.reserve(n * 6);
    uvs.reserve(n * 6);
    colors.reserve(n * 6);
    // Two triangles that share the diagonal from (0, 0) to (1, 1). The same values serve as uvs.
    const Vector2 corners[6] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (size_t i = 0; i < n; ++i) {
        float half = draw.sizes[i] * 0.5f;
        for (const Vector2& c : corners) {
            // Corner values of 0 and 1 become -1 and 1 and are scaled by half the size. For size
            // 2, corner (1, 0) lies 1 to the right of the centre and 1 below it.
            positions.push_back(draw.positions[i] + right * ((c.x * 2.f - 1.f) * half) +
                                up * ((c.y * 2.f - 1.f) * half));
            uvs.push_back(c);
            colors.push_back(draw.colors[i]);
        }
    }
    billboardProgram->Use();
    const SurfaceLocations& l = *locations;
    glUniformMatrix4fv(l.billboardViewProj, 1, GL_FALSE, glm::value_ptr(camera.viewProjection));
    // No block is passed, so the tint comes from the material, then the globals, then white.
    Color tint = ColorOf(Lookup({baseColor, color}, nullptr, material, frame.globals), Colors::white);
    glUniform4fv(l.billboardColor, 1, glm::value_ptr(tint));
    unsigned texture = TextureFor(Lookup({mainTex}, nullptr, material, frame.globals));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(l.billboardHasTexture, texture != 0);
    // DrawPolyline shares this program and sends 0, so both must set the value before drawing.
    glUniform1i(l.billboardDisc, 1);
    // Set directly and not through SetBlend, so particles blend whatever render queue their
    // material has.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    DrawStreamed(positions, uvs, colors);
    glDepthMask(GL_TRUE);
}

// Turns a line into a flat ribbon facing the camera: it measures the line, finds a left and a
// right edge point at each vertex and joins neighbours with quads. Width, colour and the u
// coordinate follow the distance along the line, so unevenly spaced points do not distort them.
void GlRenderBackend::DrawPolyline(const RenderFrame& frame, const DrawContext& context,
                                   const PolylineDraw& draw) {
    static const int baseColor = Id("_BaseColor"), color = Id("_Color"), mainTex = Id("_MainTex");
    const FrameCamera& camera = *context.camera;
    // Copied because closing a loop appends the first point: 4 points become 5 and give 4
    // segments. With 2 points a closing segment would only run back over the first.
    std::vector<Vector3> points = draw.points;
    if (draw.loop && points.size() > 2) points.push_back(points.front());
    const size_t n = points.size();
    if (n < 2) return;
    std::vector<float> along(n, 0.f);
    // Adds up the distance to each point. Segments of 3 and 1 give 0, 3 and 4, and so the
    // fractions 0, 0.75 and 1.
    for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + Distance(points[i - 1], points[i]);
    // If the points all coincide the length is 0; dividing by 1 instead leaves the fractions at 0.
    float total = along.back() > 0.f ? along.back() : 1.f;
    std::vector<Vector3> left(n), right(n);
    std::vector<Color> shade(n);
    std::vector<float> fraction(n);
    for (size_t i = 0; i < n; ++i) {
        // The direction runs from the previous point to the next, so both segments at a bend share
        // one edge. Clamped indices make the first and last points use their single segment.
        Vector3 tangent = Normalized(points[std::min(i + 1, n - 1)] - points[i > 0 ? i - 1 : 0]);
        // Under an orthographic camera the view direction is the same everywhere; otherwise it is
        // taken from the point to the camera's position.
        Vector3 toCamera = camera.camera && camera.camera->orthographic
                               ? -camera.forward
                               : Normalized(camera.position - points[i]);
        // At right angles to both the line and the view, so the ribbon shows its full width. Where
        // the line points at the camera there is no such direction, and the camera's up axis
        // stands in to keep the ribbon from collapsing.
        Vector3 side = Normalized(glm::cross(tangent, toCamera));
        if (side == Vec3::zero) side = CameraUp(camera);
        float t = along[i] / total;
        float width = Mathf::Lerp(draw.startWidth, draw.endWidth, t);
        left[i] = points[i] - side * (width * 0.5f);
        right[i] = points[i] + side * (width * 0.5f);
        shade[i] = LerpColor(draw.startColor, draw.endColor, t);
        fraction[i] = t;
    }
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    // Each quad ends on the edge points the next one starts from, so there are no gaps. Five
    // points give 4 quads, or 24 vertices.
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vector3 quad[6] = {left[i], left[i + 1], right[i + 1], left[i], right[i + 1], right[i]};
        // u runs along the line by distance and v goes from 0 on the left edge to 1 on the right.
        const Vector2 quadUv[6] = {{fraction[i], 0}, {fraction[i + 1], 0}, {fraction[i + 1], 1},
                                   {fraction[i], 0}, {fraction[i + 1], 1}, {fraction[i], 1}};
        const Color quadColor[6] = {shade[i], shade[i + 1], shade[i + 1], shade[i], shade[i + 1], shade[i]};
        positions.insert(positions.end(), std::begin(quad), std::end(quad));
        uvs.insert(uvs.end(), std::begin(quadUv), std::end(quadUv));
        colors.insert(colors.end(), std::begin(quadColor), std::end(quadColor));
    }
    billboardProgram->Use();
    const SurfaceLocations& l = *locations;
    const Material* material = draw.material.get();
    glUniformMatrix4fv(l.billboardViewProj, 1, GL_FALSE, glm::value_ptr(camera.viewProjection));
    // Polylines carry a property block, so it is asked before the material and the globals. The
    // point colours are streamed separately.
    Color tint = ColorOf(Lookup({baseColor, color}, draw.block, material, frame.globals), Colors::white);
    glUniform4fv(l.billboardColor, 1, glm::value_ptr(tint));
    unsigned texture = TextureFor(Lookup({mainTex}, draw.block, material, frame.globals));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(l.billboardHasTexture, texture != 0);
    glUniform1i(l.billboardDisc, 0);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    DrawStreamed(positions, uvs, colors);
    // Depth writes are turned on again so that this draw does not change the state for what
    // follows.
    glDepthMask(GL_TRUE);
}

}  // namespace engine::backend
