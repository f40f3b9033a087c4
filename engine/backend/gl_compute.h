#pragma once
// Compute on the GPU for the OpenGL renderer, on contexts with compute shaders (4.3).
//
// A kernel with GLSL (ComputeShader::SetKernelGlsl) is compiled the first time it is dispatched
// and kept by its source's serial; a source that does not build, or whose local size is not the
// kernel's thread-group size, is logged once and its kernel runs on the CPU from then on. A
// dispatch binds the kernel's buffers to the storage blocks of their names and the counters of
// Append and Counter buffers to the atomic counters named "<buffer>_Counter", sets the shader's
// values as uniforms, runs, and marks what it had bound as newer on the GPU (ComputeBuffer
// reads it back on demand). CopyCount of a GPU counter runs as a one-thread kernel that writes
// the counter, clamped to the buffer's element count, into the destination, so an indirect
// draw's instance count never leaves the GPU.
//
// Ordering. The GPU work is not ordered with later reads of the same memory by itself: the
// first command after GPU writes that reads or updates buffers (a dispatch, a draw, a
// read-back, an upload) issues one memory barrier for every kind of buffer access (storage,
// atomic counter, indirect command, buffer update, buffer texture fetch). Barrier() is that
// step, and costs nothing when no GPU write is pending.
//
// This object is the buffers' ComputeBufferDevice: it is shared with them by weak pointer, so
// a buffer that outlives the renderer reads as its older CPU copy (logged) instead of dangling.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/backend/gl_program.h"
#include "engine/backend/gl_resources.h"
#include "engine/backend/gl_surface.h"
#include "engine/render/compute_buffer.h"
#include "engine/render/gpu_resource.h"

namespace engine {
class ComputeShader;
}

namespace engine::backend {

class GlCompute : public ComputeBufferDevice, public std::enable_shared_from_this<GlCompute> {
public:
    using BufferMap = std::unordered_map<ResourceId, std::unique_ptr<GlBuffer>>;

    // The renderer's surface and its map of buffer copies, both outliving this object.
    GlCompute(GlSurface& surface, BufferMap& buffers);
    ~GlCompute() override;
    GlCompute(const GlCompute&) = delete;
    GlCompute& operator=(const GlCompute&) = delete;

    bool Available() const { return surface.HasCompute(); }
    // Whether Dispatch would run the kernel on the GPU: compute is there, the kernel has GLSL,
    // and that source did not already fail to build.
    bool RunsOnDevice(const ComputeShader& shader, int kernel) const;
    // Runs the kernel on the GPU; false when it must run on the CPU instead (see RunsOnDevice,
    // or its source failed to build just now). A dispatch that cannot bind what its program
    // asks for is refused (logged once per kernel source) and counts as run.
    bool Dispatch(ComputeShader& shader, int kernel, glm::uvec3 groups);

    void Barrier();
    // The GL copy of a valid buffer, made or brought up to date now (after the barrier its
    // GPU-written contents need).
    GlBuffer* Sync(const ComputeBuffer& buffer);

    bool ReadData(const ComputeBuffer& buffer, std::span<std::byte> out) override;
    bool ReadCounter(const ComputeBuffer& buffer, uint32_t& out) override;
    bool CopyCount(const ComputeBuffer& src, ComputeBuffer& dst, int dstOffsetBytes) override;

    // GPU dispatches run, and kernel programs built (failed ones included), for tests and stats.
    int64_t DeviceDispatches() const { return deviceDispatches; }
    size_t ProgramCount() const { return programs.size(); }
    // Buffer data sent to the GPU since the start, every buffer's (counters not included).
    int64_t BufferUploads() const { return bufferUploads; }

private:
    const GlProgram* ProgramFor(const ComputeShader& shader, int kernel);
    // Logs `message` once per (source serial, what) pair.
    void LogOnce(uint64_t serial, const std::string& what, const std::string& message);

    GlSurface& surface;
    BufferMap& buffers;
    std::unordered_map<uint64_t, std::unique_ptr<GlProgram>> programs;  // null: did not build
    std::unique_ptr<GlProgram> copyCountProgram;
    bool copyCountFailed = false;
    bool pendingWrites = false;
    int64_t deviceDispatches = 0;
    int64_t bufferUploads = 0;
    std::set<std::pair<uint64_t, std::string>> logged;
};

}  // namespace engine::backend
