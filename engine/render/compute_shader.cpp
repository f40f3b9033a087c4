/*
 * Keeps named compute shaders and runs their kernels. Code finds a shader in the library,
 * registers kernels on it, sets values and bindings, then calls Dispatch, which checks the
 * request, uploads bound buffers when the kernel will run on the device, and hands over to the
 * active backend. RunOnCpu is the CPU path: it builds a ComputeKernelContext over the same values
 * and bindings and calls the registered functions. Numeric values belong to the shader and are
 * shared by its kernels, while buffers and textures belong to one kernel, so a buffer that two
 * kernels use has to be set on both.
 */
#include "engine/render/compute_shader.h"

#include <atomic>
#include <map>

#include "engine/core/debug.h"
#include "engine/render/compute_buffer.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_system.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine {

ComputeBuffer* ComputeKernelContext::GetBuffer(int id) const {
    return bindings->GetBuffer(id).get();
}
// Looks the name up on every call. A function that runs once per thread can resolve the id
// beforehand and use the int overload instead.
ComputeBuffer* ComputeKernelContext::GetBuffer(std::string_view name) const {
    return GetBuffer(Shader::PropertyToID(name));
}
Texture* ComputeKernelContext::GetTexture(std::string_view name) const {
    return bindings->GetTexture(Shader::PropertyToID(name)).get();
}
float ComputeKernelContext::GetFloat(std::string_view name) const {
    return GetFloat(Shader::PropertyToID(name));
}
int ComputeKernelContext::GetInt(std::string_view name) const {
    return GetInt(Shader::PropertyToID(name));
}
Vector4 ComputeKernelContext::GetVector(std::string_view name) const {
    return GetVector(Shader::PropertyToID(name));
}
Matrix4x4 ComputeKernelContext::GetMatrix(std::string_view name) const {
    return values->GetMatrix(Shader::PropertyToID(name));
}
std::span<const Vector4> ComputeKernelContext::GetVectorArray(std::string_view name) const {
    return values->GetVectorArray(Shader::PropertyToID(name));
}
std::span<const float> ComputeKernelContext::GetFloatArray(std::string_view name) const {
    return values->GetFloatArray(Shader::PropertyToID(name));
}

ComputeShader::ComputeShader(std::string name) : name(std::move(name)) {}

std::shared_ptr<ComputeShader> ComputeShader::Find(std::string_view shaderName) {
    // The transparent std::less<> lets find compare a string_view directly, so a std::string is
    // built only when a shader is added. The map holds a reference, so a shader stays in the
    // library after its callers drop theirs.
    static std::map<std::string, std::shared_ptr<ComputeShader>, std::less<>> library;
    auto it = library.find(shaderName);
    if (it != library.end()) return it->second;
    auto shader = std::make_shared<ComputeShader>(std::string(shaderName));
    library.emplace(std::string(shaderName), shader);
    return shader;
}

int ComputeShader::RegisterKernel(std::string kernelName, glm::uvec3 size, ComputeKernelFunction function) {
    // Multiplied in 64 bits so that a size such as 65536 x 65536 x 1 gives 4294967296 and is
    // refused, where 32 bits would wrap it to 0. A zero in one dimension makes the product 0,
    // which is refused too.
    uint64_t threads = uint64_t{size.x} * size.y * size.z;
    if (threads == 0 || threads > kMaxThreadsPerGroup || !function) {
        Debug::LogError("ComputeShader " + name + ": kernel " + kernelName + " needs a function and 1 to " +
                        std::to_string(kMaxThreadsPerGroup) + " threads per group");
        return -1;
    }
    // A known name is replaced in place, so indices callers already hold stay good and the
    // kernel's bindings survive. This also keeps names unique within a shader, which the name
    // searches rely on when they stop at the first match.
    for (size_t i = 0; i < kernels.size(); ++i) {
        if (kernels[i].name == kernelName) {
            kernels[i].groupSize = size;
            kernels[i].function = std::move(function);
            kernels[i].dispatchFunction = nullptr;  // it stood for the function replaced
            return static_cast<int>(i);
        }
    }
    kernels.push_back({std::move(kernelName), size, std::move(function), {}, {}, {}, 0});
    return static_cast<int>(kernels.size()) - 1;
}

int ComputeShader::RegisterKernel(std::string kernelName, glm::uvec3 size, ComputeKernelFunction function,
                                  std::string glslSource) {
    int kernel = RegisterKernel(std::move(kernelName), size, std::move(function));
    // A refused registration gives -1, and the source is then dropped without a second error from
    // SetKernelGlsl.
    if (kernel >= 0) SetKernelGlsl(kernel, std::move(glslSource));
    return kernel;
}

bool ComputeShader::SetKernelDispatchFunction(int kernel, ComputeDispatchFunction function) {
    if (!CheckKernel(kernel, "SetKernelDispatchFunction")) return false;
    kernels[kernel].dispatchFunction = std::move(function);
    return true;
}

bool ComputeShader::SetKernelGlsl(int kernel, std::string glslSource) {
    // One counter serves the kernels of all shaders, so two shaders cannot hand a backend the same
    // serial. It starts at 1 because 0 means no source.
    static std::atomic<uint64_t> nextSerial{1};
    if (!CheckKernel(kernel, "SetKernelGlsl")) return false;
    Kernel& k = kernels[kernel];
    k.glsl = std::move(glslSource);
    // Setting the same text again still takes a new serial, so a backend keyed by serial sees it
    // as a new source.
    k.glslSerial = k.glsl.empty() ? 0 : nextSerial.fetch_add(1);
    return true;
}

const std::string& ComputeShader::KernelGlsl(int kernel) const {
    // Static because the function returns a reference, which must stay valid after the call for an
    // unknown kernel too.
    static const std::string none;
    return kernel >= 0 && kernel < KernelCount() ? kernels[kernel].glsl : none;
}

uint64_t ComputeShader::KernelGlslSerial(int kernel) const {
    return kernel >= 0 && kernel < KernelCount() ? kernels[kernel].glslSerial : 0;
}

const std::string& ComputeShader::KernelName(int kernel) const {
    static const std::string none;
    return kernel >= 0 && kernel < KernelCount() ? kernels[kernel].name : none;
}

glm::uvec3 ComputeShader::KernelThreadGroupSize(int kernel) const {
    return kernel >= 0 && kernel < KernelCount() ? kernels[kernel].groupSize : glm::uvec3(0u);
}

// The quiet counterpart of FindKernel, for callers to whom a missing kernel is not an error.
bool ComputeShader::HasKernel(std::string_view kernelName) const {
    for (const Kernel& k : kernels)
        if (k.name == kernelName) return true;
    return false;
}

int ComputeShader::FindKernel(std::string_view kernelName) const {
    for (size_t i = 0; i < kernels.size(); ++i)
        if (kernels[i].name == kernelName) return static_cast<int>(i);
    Debug::LogError("FindKernel failed: compute shader " + name + " has no kernel named " +
                    std::string(kernelName));
    return -1;
}

bool ComputeShader::CheckKernel(int kernel, const char* what) const {
    if (kernel >= 0 && kernel < KernelCount()) return true;
    Debug::LogError(std::string("ComputeShader.") + what + ": kernel index " + std::to_string(kernel) +
                    " is not valid for compute shader " + name);
    return false;
}

bool ComputeShader::GetKernelThreadGroupSizes(int kernel, uint32_t& x, uint32_t& y, uint32_t& z) const {
    if (!CheckKernel(kernel, "GetKernelThreadGroupSizes")) return false;
    x = kernels[kernel].groupSize.x;
    y = kernels[kernel].groupSize.y;
    z = kernels[kernel].groupSize.z;
    return true;
}

void ComputeShader::SetBuffer(int kernel, std::string_view bufferName,
                              std::shared_ptr<ComputeBuffer> buffer) {
    SetBuffer(kernel, Shader::PropertyToID(bufferName), std::move(buffer));
}

void ComputeShader::SetBuffer(int kernel, int id, std::shared_ptr<ComputeBuffer> buffer) {
    if (!CheckKernel(kernel, "SetBuffer")) return;
    kernels[kernel].bindings.SetBuffer(id, std::move(buffer));
}

void ComputeShader::SetTexture(int kernel, std::string_view textureName, std::shared_ptr<Texture> texture) {
    if (!CheckKernel(kernel, "SetTexture")) return;
    kernels[kernel].bindings.SetTexture(Shader::PropertyToID(textureName), std::move(texture));
}

void ComputeShader::SetFloat(std::string_view n, float v) {
    values.SetFloat(Shader::PropertyToID(n), v);
}
void ComputeShader::SetInt(std::string_view n, int v) {
    values.SetInt(Shader::PropertyToID(n), v);
}
void ComputeShader::SetVector(std::string_view n, const Vector4& v) {
    values.SetVector(Shader::PropertyToID(n), v);
}
void ComputeShader::SetMatrix(std::string_view n, const Matrix4x4& v) {
    values.SetMatrix(Shader::PropertyToID(n), v);
}
void ComputeShader::SetVectorArray(std::string_view n, std::span<const Vector4> v) {
    values.SetVectorArray(Shader::PropertyToID(n), v);
}
void ComputeShader::SetFloats(std::string_view n, std::span<const float> v) {
    values.SetFloatArray(Shader::PropertyToID(n), v);
}

const PropertySheet& ComputeShader::Bindings(int kernel) const {
    static const PropertySheet none;
    return kernel >= 0 && kernel < KernelCount() ? kernels[kernel].bindings : none;
}

void ComputeShader::Dispatch(int kernel, int x, int y, int z) {
    if (!CheckKernel(kernel, "Dispatch")) return;
    if (x < 0 || y < 0 || z < 0 || x > kMaxThreadGroups || y > kMaxThreadGroups || z > kMaxThreadGroups) {
        Debug::LogError("ComputeShader.Dispatch: thread groups (" + std::to_string(x) + ", " +
                        std::to_string(y) + ", " + std::to_string(z) + ") must each be 0 to " +
                        std::to_string(kMaxThreadGroups));
        return;
    }
    // Checks what is bound, not what the kernel reads: a buffer the kernel needs but nobody set is
    // not noticed here. One invalid binding refuses the whole dispatch before it is counted or
    // anything is uploaded.
    for (const auto& [id, value] : kernels[kernel].bindings.Entries()) {
        if (value.type != PropertyType::Buffer) continue;
        const auto& buffer = std::get<std::shared_ptr<ComputeBuffer>>(value.value);
        if (!buffer || !buffer->IsValid()) {
            Debug::LogError("ComputeShader.Dispatch: " + name + "." + kernels[kernel].name + " has buffer " +
                            Shader::PropertyName(id) + " bound, but it is not valid");
            return;
        }
    }
    // Counts accepted dispatches, including those with zero groups, which return on the next line
    // without an upload or a backend call.
    ++dispatches;
    if (x == 0 || y == 0 || z == 0) return;
    RenderBackend& backend = RenderSystem::ActiveBackend();
    // A GPU kernel reads the GPU's copies, so what the CPU wrote since goes up first.
    if (RenderSystem* system = RenderSystem::Current(); system && backend.RunsOnDevice(*this, kernel)) {
        // The dereference below has no null check of its own; it relies on the earlier loop having
        // returned for a null buffer.
        for (const auto& [id, value] : kernels[kernel].bindings.Entries())
            if (auto* buffer = std::get_if<std::shared_ptr<ComputeBuffer>>(&value.value))
                system->UploadNow(**buffer);
    }
    backend.Dispatch(*this, kernel, glm::uvec3(x, y, z));
}

// Runs the kernel on the calling thread and returns when all groups are done. An unknown index
// returns without a log, unlike in Dispatch. The functions must not register new kernels on this
// shader: growing the vector would invalidate k and the bindings the context points to.
void ComputeShader::RunOnCpu(int kernel, glm::uvec3 groups) const {
    if (kernel < 0 || kernel >= KernelCount()) return;
    const Kernel& k = kernels[kernel];
    ComputeKernelContext context(values, k.bindings, groups, k.groupSize);
    ComputeThreadId id;
    try {
        // A whole-dispatch function replaces the loops below entirely and gets no thread ids; it
        // reads the group count and group size from the context.
        if (k.dispatchFunction) {
            k.dispatchFunction(context);
            return;
        }
        for (uint32_t gz = 0; gz < groups.z; ++gz)
            for (uint32_t gy = 0; gy < groups.y; ++gy)
                for (uint32_t gx = 0; gx < groups.x; ++gx) {
                    id.groupId = {gx, gy, gz};
                    // Restarts for each group, so the index runs from 0 to the group's thread
                    // count minus one.
                    uint32_t index = 0;
                    for (uint32_t tz = 0; tz < k.groupSize.z; ++tz)
                        for (uint32_t ty = 0; ty < k.groupSize.y; ++ty)
                            for (uint32_t tx = 0; tx < k.groupSize.x; ++tx) {
                                id.groupThreadId = {tx, ty, tz};
                                // With groups of (8, 8, 1), thread (3, 5, 0) of group (2, 0, 0)
                                // gets (2*8+3, 5, 0) = (19, 5, 0). Its groupIndex is 5*8+3 = 43,
                                // since x varies fastest.
                                id.dispatchThreadId = id.groupId * k.groupSize + id.groupThreadId;
                                id.groupIndex = index++;
                                k.function(context, id);
                            }
                }
    } catch (const std::exception& e) {
        // An exception ends the whole dispatch: later threads do not run, and what earlier ones
        // wrote stays. Only types derived from std::exception are caught; others pass to the
        // caller.
        Debug::LogError("ComputeShader " + name + "." + k.name + " failed: " + e.what());
    }
}

}  // namespace engine
