/*
 * Runs kernels that have GLSL on the GPU and keeps their buffers' two copies in step. Dispatch
 * finds or builds the program, syncs the bound buffers, runs, then marks them as newer on the
 * device; ReadData and ReadCounter bring the results back. `pendingWrites` ties these together:
 * GPU work sets it, and the next Barrier clears it before memory is read, uploaded or used again.
 * The buffer map is the caller's, so copies made here are visible outside this class.
 */
#include "engine/backend/gl_compute.h"

#include <algorithm>

#include <epoxy/gl.h>

#include "engine/core/debug.h"
#include "engine/render/compute_shader.h"
#include "engine/render/property_sheet.h"

namespace engine::backend {

namespace {
// The counter, clamped to the source's capacity (see ComputeShader's header), into one word.
constexpr const char* kCopyCountSource = R"(#version 430
layout(local_size_x = 1) in;
layout(std430) buffer Destination { uint words[]; };
layout(std430) readonly buffer Source { uint count; };
uniform uint u_Word;
uniform uint u_Capacity;
void main() { words[u_Word] = min(count, u_Capacity); }
)";

// Every way a later command may read or update buffer memory a shader wrote.
constexpr GLbitfield kBufferBarriers = GL_SHADER_STORAGE_BARRIER_BIT | GL_ATOMIC_COUNTER_BARRIER_BIT |
                                       GL_COMMAND_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT |
                                       GL_TEXTURE_FETCH_BARRIER_BIT | GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT |
                                       GL_ELEMENT_ARRAY_BARRIER_BIT | GL_UNIFORM_BARRIER_BIT;

std::string Label(const ComputeShader& shader, int kernel) {
    return shader.name + "." + shader.KernelName(kernel);
}

bool HasCounter(const ComputeBuffer& b) {
    return HasFlag(b.type(), ComputeBufferType::Append) || HasFlag(b.type(), ComputeBufferType::Counter);
}
}  // namespace

GlCompute::GlCompute(GlSurface& surface, BufferMap& buffers) : surface(surface), buffers(buffers) {}

GlCompute::~GlCompute() = default;

// Serial 0 means the kernel has no GLSL. A source not yet built counts as runnable, so Dispatch
// can still return false after a yes here.
bool GlCompute::RunsOnDevice(const ComputeShader& shader, int kernel) const {
    if (!Available()) return false;
    uint64_t serial = shader.KernelGlslSerial(kernel);
    if (serial == 0) return false;
    auto it = programs.find(serial);
    return it == programs.end() || it->second != nullptr;
}

// The insertion fails for a pair already seen, so a kernel dispatched every frame with a missing
// buffer logs one error.
void GlCompute::LogOnce(uint64_t serial, const std::string& what, const std::string& message) {
    if (logged.emplace(serial, what).second) Debug::LogError(message);
}

// Failures are cached as null entries, so a bad source is compiled once and RunsOnDevice then
// answers no.
const GlProgram* GlCompute::ProgramFor(const ComputeShader& shader, int kernel) {
    uint64_t serial = shader.KernelGlslSerial(kernel);
    if (auto it = programs.find(serial); it != programs.end()) return it->second.get();
    std::string label = Label(shader, kernel);
    auto program = GlProgram::BuildCompute(label, shader.KernelGlsl(kernel));
    if (program) {
        glm::uvec3 size = shader.KernelThreadGroupSize(kernel);
        glm::uvec3 local(program->WorkGroupSize(0), program->WorkGroupSize(1), program->WorkGroupSize(2));
        // Dispatch sizes are counted in groups, so a mismatch would change how many threads run: 8
        // groups cover 64 threads at local size 8 but only 32 at 4.
        if (local != size) {
            Debug::LogError("ComputeShader " + label + ": the GLSL's local size (" + std::to_string(local.x) +
                            ", " + std::to_string(local.y) + ", " + std::to_string(local.z) +
                            ") is not the kernel's thread-group size (" + std::to_string(size.x) + ", " +
                            std::to_string(size.y) + ", " + std::to_string(size.z) + ")");
            program.reset();
        }
    }
    if (!program)
        Debug::LogError("ComputeShader " + label + ": its GLSL is not used; the kernel runs on the CPU");
    return (programs[serial] = std::move(program)).get();
}

// Clearing the flag makes repeated calls free until the next GPU write.
void GlCompute::Barrier() {
    if (!pendingWrites) return;
    glMemoryBarrier(kBufferBarriers);
    pendingWrites = false;
}

GlBuffer* GlCompute::Sync(const ComputeBuffer& buffer) {
    // Tested before the map is touched, so an invalid buffer gets no entry.
    if (!buffer.IsValid()) return nullptr;
    auto& slot = buffers[buffer.Id()];
    if (!slot) slot = std::make_unique<GlBuffer>();
    // An upload over memory a shader may still be writing waits for it only after a barrier.
    Barrier();
    // The slot's count is cumulative, so only the difference is added to the total: going from 3
    // to 4 adds 1.
    const int64_t before = slot->DataUploads();
    slot->Sync(buffer);
    bufferUploads += slot->DataUploads() - before;
    return slot.get();
}

// False asks the caller to run the kernel on the CPU. A missing binding returns true instead, so
// the skipped dispatch is not run there either.
bool GlCompute::Dispatch(ComputeShader& shader, int kernel, glm::uvec3 groups) {
    if (!RunsOnDevice(shader, kernel)) return false;
    surface.MakeCurrent();
    // The first dispatch of a source compiles here, which is why null is tested again after
    // RunsOnDevice.
    const GlProgram* program = ProgramFor(shader, kernel);
    if (!program) return false;
    const uint64_t serial = shader.KernelGlslSerial(kernel);
    const PropertySheet& bindings = shader.Bindings(kernel);

    // Everything is looked up before any GL state changes, so a refused dispatch leaves none.
    struct Bound {
        // `buffer` keeps the engine's buffer alive until it is marked below. `copy` is owned by
        // the map through a unique_ptr, so its address holds when later syncs add entries.
        unsigned binding;
        std::shared_ptr<ComputeBuffer> buffer;
        GlBuffer* copy;
    };
    std::vector<Bound> storage, counters;
    for (const GlProgram::StorageBlock& block : program->StorageBlocks()) {
        std::shared_ptr<ComputeBuffer> buffer = bindings.GetBuffer(block.propertyId);
        GlBuffer* copy = buffer ? Sync(*buffer) : nullptr;
        if (!copy) {
            LogOnce(serial, block.name,
                    "ComputeShader " + Label(shader, kernel) +
                        ": no valid buffer is bound to its storage block " + block.name +
                        "; the dispatch is skipped");
            return true;
        }
        storage.push_back({block.binding, std::move(buffer), copy});
    }
    for (const GlProgram::AtomicCounter& counter : program->AtomicCounters()) {
        std::shared_ptr<ComputeBuffer> buffer =
            counter.propertyId ? bindings.GetBuffer(counter.propertyId) : nullptr;
        // The buffer must be of a type with a counter, and the offset must be 0 because that is
        // where its counter word lies, as ReadCounter also assumes.
        GlBuffer* copy = buffer && HasCounter(*buffer) && counter.offset == 0 ? Sync(*buffer) : nullptr;
        if (!copy) {
            LogOnce(serial, counter.name,
                    "ComputeShader " + Label(shader, kernel) + ": atomic counter " + counter.name +
                        " must be the counter of an Append or Counter buffer bound to the kernel, named "
                        "\"<buffer>_Counter\" at offset 0; the dispatch is skipped");
            return true;
        }
        counters.push_back({counter.binding, std::move(buffer), copy});
    }

    // Syncing a buffer has already done this; a kernel with no buffers gets here with earlier
    // writes still pending.
    Barrier();
    program->Use();
    for (const GlProgram::Uniform& u : program->Uniforms()) {
        // Uniforms without a property id, or with a unit, are passed over. One whose property has
        // no value is not written either, so it keeps what an earlier dispatch left in the
        // program.
        if (u.propertyId == 0 || u.unit >= 0) continue;
        if (const PropertyValue* v = shader.Values().Find(u.propertyId)) GlProgram::Apply(u, *v);
    }
    for (const Bound& b : storage) glBindBufferBase(GL_SHADER_STORAGE_BUFFER, b.binding, b.copy->Buffer());
    for (const Bound& b : counters) glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, b.binding, b.copy->Counter());
    glDispatchCompute(groups.x, groups.y, groups.z);
    glUseProgram(0);
    pendingWrites = true;
    ++deviceDispatches;

    // Nothing tells a read-only block from a written one, so every bound buffer counts as written.
    auto self = shared_from_this();
    // Data and counter are marked separately: storage blocks set the first flag, atomic counters
    // the second. An Append buffer bound both ways gets both marks.
    for (const Bound& b : storage) {
        b.copy->kernelWrote = true;
        b.buffer->MarkDeviceNewer(self, true, false);
    }
    for (const Bound& b : counters) b.buffer->MarkDeviceNewer(self, false, true);
    return true;
}

// False means no GL copy exists to read. If `out` is larger than the copy, its tail is left
// untouched.
bool GlCompute::ReadData(const ComputeBuffer& buffer, std::span<std::byte> out) {
    auto it = buffers.find(buffer.Id());
    if (it == buffers.end() || !it->second->Buffer()) return false;
    surface.MakeCurrent();
    Barrier();
    size_t size = std::min(out.size(), it->second->Size());
    glBindBuffer(GL_COPY_READ_BUFFER, it->second->Buffer());
    // This waits for the GPU to finish writing the buffer, so a read-back can stall the frame.
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(size), out.data());
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return true;
}

// Gives the raw counter, without the clamp to capacity that CopyCount applies.
bool GlCompute::ReadCounter(const ComputeBuffer& buffer, uint32_t& out) {
    auto it = buffers.find(buffer.Id());
    if (it == buffers.end() || !it->second->Counter()) return false;
    surface.MakeCurrent();
    Barrier();
    glBindBuffer(GL_COPY_READ_BUFFER, it->second->Counter());
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, sizeof out, &out);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return true;
}

// False means the count was not copied on the GPU, for instance when the source has no counter
// there.
bool GlCompute::CopyCount(const ComputeBuffer& src, ComputeBuffer& dst, int dstOffsetBytes) {
    if (!Available()) return false;
    auto source = buffers.find(src.Id());
    if (source == buffers.end() || !source->second->Counter()) return false;
    surface.MakeCurrent();
    // Built on first use; the failure flag stops a source that does not build from being compiled
    // on each call.
    if (!copyCountProgram && !copyCountFailed) {
        copyCountProgram = GlProgram::BuildCompute("CopyCount", kCopyCountSource);
        copyCountFailed = copyCountProgram == nullptr;
    }
    if (!copyCountProgram) return false;
    GlBuffer* destination = Sync(dst);
    if (!destination) return false;

    const GlProgram& p = *copyCountProgram;
    Barrier();
    p.Use();
    // The shader addresses whole 32-bit words, so byte offset 4, the instance count of an indirect
    // draw, becomes word 1.
    const auto word = static_cast<uint32_t>(dstOffsetBytes / 4);
    glUniform1ui(p.Location("u_Word"), word);
    // With room for 100 elements, a counter of 150 is written as 100.
    glUniform1ui(p.Location("u_Capacity"), static_cast<GLuint>(src.count()));
    // The shader names no binding points, so the blocks are told apart by name. The counter's
    // buffer can be bound as storage because GL buffers have no fixed type.
    for (const GlProgram::StorageBlock& b : p.StorageBlocks())
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, b.binding,
                         b.name == "Source" ? source->second->Counter() : destination->Buffer());
    glDispatchCompute(1, 1, 1);
    glUseProgram(0);
    pendingWrites = true;

    auto& words = destination->copiedWords;
    // Each word is listed once, so a copy repeated every frame does not grow the list.
    if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
    // Only the destination's data is marked; its own counter, if it has one, is unchanged.
    dst.MarkDeviceNewer(shared_from_this(), true, false);
    return true;
}

}  // namespace engine::backend
