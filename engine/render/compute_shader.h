#pragma once
// Compute shaders. A shader is a named set of kernels with values and buffer bindings; on the
// null backend each kernel is a CPU function registered under the kernel's name, so the game's
// GPU work (culling grass into an append buffer) runs and is testable without a GPU.
//
// A registered function is called once per thread of a dispatch with the values set on the
// shader, the buffers bound to that kernel, and the thread's ids, in group order then thread
// order (x fastest). Shaders live in a process library by name (Find) so that the code that
// registers the CPU kernels and the game code that dispatches them meet on the same object,
// whichever runs first.
//
// A kernel may also carry GLSL compute source (SetKernelGlsl). A backend with compute shaders
// (OpenGL 4.3) runs that instead of the function; everywhere else, and when the source does not
// build, the function runs, so it stays the reference the GLSL must agree with. How the GLSL
// meets the shader's values and buffers:
//   - `#version 430` or later, and `layout(local_size_x = X, local_size_y = Y, local_size_z = Z)
//     in;` equal to the kernel's thread-group size (a mismatch is refused and the CPU runs).
//   - Each buffer is a shader storage block named as the buffer is bound (SetBuffer's name):
//     `layout(std430) buffer _Points { vec4 points[]; };`. std430 gives vec3 arrays a 16-byte
//     stride, so a buffer of three-float elements is read as `float[]`, three per element.
//   - Values are uniforms of the property names: float, int, uint and bool (SetInt, SetFloat),
//     vec2/vec3/vec4 (SetVector), mat4 (SetMatrix), float[] and vec4[] (SetFloats,
//     SetVectorArray). A value never set reads 0.
//   - The counter of an Append or Counter buffer bound as `_Name` is an atomic counter named
//     `_Name_Counter` at offset 0 of its own binding:
//         layout(binding = 0) uniform atomic_uint _Visible_Counter;
//         uint slot = atomicCounterIncrement(_Visible_Counter);
//         if (slot < uint(visible.length())) visible[slot] = id;
//     The GPU counts past a full buffer where the CPU's Append stops; reads of the counter
//     (CounterValue, CopyCount) are clamped to the element count, so both agree.
//   - Textures (SetTexture) are for CPU functions only; a GLSL kernel has no samplers bound.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/property_sheet.h"

namespace engine {

class ComputeBuffer;
class Texture;

struct ComputeThreadId {
    glm::uvec3 dispatchThreadId{0u};
    glm::uvec3 groupId{0u};
    glm::uvec3 groupThreadId{0u};
    uint32_t groupIndex = 0;  // the flattened groupThreadId
};

// What a kernel sees during one dispatch.
class ComputeKernelContext {
public:
    ComputeKernelContext(const PropertySheet& values, const PropertySheet& bindings, glm::uvec3 groups,
                         glm::uvec3 groupSize)
        : values(&values), bindings(&bindings), groups(groups), groupSize(groupSize) {}

    ComputeBuffer* GetBuffer(int id) const;
    ComputeBuffer* GetBuffer(std::string_view name) const;
    Texture* GetTexture(std::string_view name) const;
    float GetFloat(int id) const { return values->GetFloat(id); }
    float GetFloat(std::string_view name) const;
    int GetInt(int id) const { return values->GetInt(id); }
    int GetInt(std::string_view name) const;
    Vector4 GetVector(int id) const { return values->GetVector(id); }
    Vector4 GetVector(std::string_view name) const;
    Matrix4x4 GetMatrix(std::string_view name) const;
    std::span<const Vector4> GetVectorArray(std::string_view name) const;
    std::span<const float> GetFloatArray(std::string_view name) const;

    glm::uvec3 ThreadGroups() const { return groups; }
    glm::uvec3 ThreadGroupSize() const { return groupSize; }

private:
    const PropertySheet* values;
    const PropertySheet* bindings;
    glm::uvec3 groups;
    glm::uvec3 groupSize;
};

using ComputeKernelFunction = std::function<void(const ComputeKernelContext&, const ComputeThreadId&)>;
// A whole dispatch on the CPU in one call: what running the kernel's function for every thread,
// in order, does, but free to walk its data in one loop (ThreadGroups gives the dispatch size).
using ComputeDispatchFunction = std::function<void(const ComputeKernelContext&)>;

class ComputeShader {
public:
    static constexpr uint32_t kMaxThreadsPerGroup = 1024;
    static constexpr int kMaxThreadGroups = 65535;

    explicit ComputeShader(std::string name);
    // The library's shader of this name, made (without kernels) on first use.
    static std::shared_ptr<ComputeShader> Find(std::string_view name);

    std::string name;

    // Adds or replaces a kernel; returns its index, or -1 (logged) for a bad group size. A kernel
    // replaced keeps its GLSL; the second form sets both.
    int RegisterKernel(std::string kernelName, glm::uvec3 threadGroupSize, ComputeKernelFunction function);
    int RegisterKernel(std::string kernelName, glm::uvec3 threadGroupSize, ComputeKernelFunction function,
                       std::string glslSource);
    // Gives a registered kernel a CPU function for whole dispatches, used in place of the
    // per-thread one (which stays the reference); empty removes it. False (logged) for an
    // unknown kernel index.
    bool SetKernelDispatchFunction(int kernel, ComputeDispatchFunction function);
    // Gives a registered kernel GLSL compute source (empty removes it); false (logged) for an
    // unknown kernel index.
    bool SetKernelGlsl(int kernel, std::string glslSource);
    // Empty for no source or an unknown kernel.
    const std::string& KernelGlsl(int kernel) const;
    // Unique in the process to each source given; 0 for none. Backends key their compiled
    // programs by it, so a new source is compiled anew.
    uint64_t KernelGlslSerial(int kernel) const;
    const std::string& KernelName(int kernel) const;
    // The kernel's index; an unknown name logs an error and gives -1.
    int FindKernel(std::string_view kernelName) const;
    bool HasKernel(std::string_view kernelName) const;
    int KernelCount() const { return static_cast<int>(kernels.size()); }
    // False (logged, sizes left alone) for an unknown kernel index.
    bool GetKernelThreadGroupSizes(int kernel, uint32_t& x, uint32_t& y, uint32_t& z) const;
    glm::uvec3 KernelThreadGroupSize(int kernel) const;

    void SetBuffer(int kernel, std::string_view name, std::shared_ptr<ComputeBuffer> buffer);
    void SetBuffer(int kernel, int id, std::shared_ptr<ComputeBuffer> buffer);
    void SetTexture(int kernel, std::string_view name, std::shared_ptr<Texture> texture);
    void SetFloat(std::string_view name, float v);
    void SetInt(std::string_view name, int v);
    void SetBool(std::string_view name, bool v) { SetInt(name, v ? 1 : 0); }
    void SetVector(std::string_view name, const Vector4& v);
    void SetMatrix(std::string_view name, const Matrix4x4& v);
    void SetVectorArray(std::string_view name, std::span<const Vector4> v);
    void SetFloats(std::string_view name, std::span<const float> v);

    // Runs thread groups x*y*z through the active backend. Refused (logged) for an unknown
    // kernel, a negative or too large group count, or a bound buffer that is not valid.
    void Dispatch(int kernel, int x, int y, int z);

    // The null backend's dispatch: every thread of every group through the CPU function.
    void RunOnCpu(int kernel, glm::uvec3 groups) const;

    const PropertySheet& Values() const { return values; }
    const PropertySheet& Bindings(int kernel) const;
    int DispatchCount() const { return dispatches; }

private:
    struct Kernel {
        std::string name;
        glm::uvec3 groupSize;
        ComputeKernelFunction function;
        ComputeDispatchFunction dispatchFunction;
        PropertySheet bindings;
        std::string glsl;
        uint64_t glslSerial = 0;
    };
    bool CheckKernel(int kernel, const char* what) const;

    std::vector<Kernel> kernels;
    PropertySheet values;
    int dispatches = 0;
};

}  // namespace engine
