/*
 * Keeps a buffer's CPU bytes and counter in step with a device that may hold newer ones. Two
 * flags, one for the data and one for the counter, say that the device is ahead; reads and partial
 * writes fetch first, while a whole write just drops the flag. Checks come before any fetch or
 * copy, so a refused call changes nothing and costs no read-back. The device is held weakly, so
 * its loss is met at the next fetch, with a logged error and the older CPU contents.
 */
#include "engine/render/compute_buffer.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/render/render_system.h"

namespace engine {

// Bad arguments do not throw: they log and leave the buffer invalid with no bytes. `valid` is set
// last, once everything else is in place.
ComputeBuffer::ComputeBuffer(int count, int stride, ComputeBufferType type)
    : GpuResource(ResourceKind::Buffer), bufferType(type) {
    if (count <= 0 || stride <= 0) {
        Debug::LogError("ComputeBuffer: count (" + std::to_string(count) + ") and stride (" +
                        std::to_string(stride) + ") must be positive");
        return;
    }
    if (stride % 4 != 0) {
        Debug::LogError("ComputeBuffer: stride " + std::to_string(stride) + " is not a multiple of 4");
        return;
    }
    // Widened before multiplying, since count * stride can overflow an int: 65536 * 65536 is
    // already 2^32.
    size_t size = static_cast<size_t>(count) * static_cast<size_t>(stride);
    if (size > kMaxBytes) {
        Debug::LogError("ComputeBuffer: " + std::to_string(size) + " bytes is more than allowed");
        return;
    }
    if (HasFlag(type, ComputeBufferType::IndirectArguments) && size < 3 * sizeof(uint32_t)) {
        Debug::LogError("ComputeBuffer: an indirect-arguments buffer needs at least 12 bytes");
        return;
    }
    elementCount = count;
    elementStride = stride;
    bytes.assign(size, std::byte{0});
    valid = true;
}

// A second call does nothing. Clearing the device flags matters because Bytes and CounterValue do
// not check `valid` and would otherwise still try to fetch.
void ComputeBuffer::Release() {
    if (!valid) return;
    valid = false;
    bytes.clear();
    bytes.shrink_to_fit();
    counter = 0;
    device.reset();
    dataOnDevice = counterOnDevice = false;
    ReleaseBackendCopy();
}

// Returns false so that the SetData and GetData templates can log and refuse in one statement.
bool ComputeBuffer::RangeError(const char* what) {
    Debug::LogError(std::string("ComputeBuffer.") + what +
                    ": the range runs past the end of the array or the buffer");
    return false;
}

bool ComputeBuffer::Write(size_t offset, const void* source, size_t size) {
    if (!valid) {
        Debug::LogError("ComputeBuffer.SetData: the buffer is not valid (released or badly made)");
        return false;
    }
    // Subtracting avoids the wrap-around that offset + size could suffer. For 16 bytes, offset 12
    // with size 8 is refused because 8 > 4; offset 16 with size 0 passes.
    if (offset > bytes.size() || size > bytes.size() - offset) {
        Debug::LogError("ComputeBuffer.SetData: " + std::to_string(size) + " bytes at " +
                        std::to_string(offset) + " run past the buffer's " + std::to_string(bytes.size()));
        return false;
    }
    // A write over part of the buffer keeps the rest, so the rest must be current here first.
    if (dataOnDevice) {
        if (offset == 0 && size == bytes.size())
            dataOnDevice = false;
        else
            FetchData();
    }
    // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
    if (size > 0) std::memcpy(bytes.data() + offset, source, size);
    Touch();
    return true;
}

bool ComputeBuffer::Read(size_t offset, void* destination, size_t size) const {
    if (!valid) {
        Debug::LogError("ComputeBuffer.GetData: the buffer is not valid (released or badly made)");
        return false;
    }
    if (offset > bytes.size() || size > bytes.size() - offset) {
        Debug::LogError("ComputeBuffer.GetData: " + std::to_string(size) + " bytes at " +
                        std::to_string(offset) + " run past the buffer's " + std::to_string(bytes.size()));
        return false;
    }
    SyncData();
    if (size > 0) std::memcpy(destination, bytes.data() + offset, size);
    return true;
}

void ComputeBuffer::FetchData() const {
    // Cleared before the read, so a failed fetch is logged once rather than on every later access.
    dataOnDevice = false;
    auto holder = device.lock();
    if (!holder || !holder->ReadData(*this, bytes))
        Debug::LogError(
            "ComputeBuffer: the GPU copy that held its newest data is gone; the CPU copy is older");
}

void ComputeBuffer::FetchCounter() const {
    counterOnDevice = false;
    auto holder = device.lock();
    uint32_t value = 0;
    if (!holder || !holder->ReadCounter(*this, value)) {
        Debug::LogError(
            "ComputeBuffer: the GPU copy that held its counter is gone; the CPU counter is older");
        return;
    }
    // GPU appends may count past the end: 130 on a buffer of 100 elements reads as 100.
    counter = std::min(value, static_cast<uint32_t>(elementCount));
}

// The flags are only raised here; passing false leaves an earlier mark standing. They are lowered
// by a fetch, a whole write, SetCounterValue or Release.
void ComputeBuffer::MarkDeviceNewer(const std::shared_ptr<ComputeBufferDevice>& holder, bool data,
                                    bool count) {
    if (!valid || !holder) return;
    // One device at a time: contents another device held newer are read back before it lets go.
    if (auto current = device.lock(); current && current != holder) {
        SyncData();
        SyncCounter();
    }
    device = holder;
    if (data) dataOnDevice = true;
    if (count) counterOnDevice = true;
}

void ComputeBuffer::SetCounterValue(uint32_t value) {
    if (!HasFlag(bufferType, ComputeBufferType::Append) && !HasFlag(bufferType, ComputeBufferType::Counter)) {
        Debug::LogError("ComputeBuffer.SetCounterValue: only Append and Counter buffers have a counter");
        return;
    }
    // Stored without clamping; Append simply refuses once the counter reaches the element count.
    // Lowering the flag stops a later fetch from overwriting this value, and the version tells the
    // backend to upload it.
    counter = value;
    counterOnDevice = false;
    ++counterVersion;
}

bool ComputeBuffer::CopyCount(const ComputeBuffer& src, ComputeBuffer& dst, int dstOffsetBytes) {
    if (!src.valid || !dst.valid) {
        Debug::LogError("ComputeBuffer.CopyCount: a buffer is not valid");
        return false;
    }
    if (!HasFlag(src.bufferType, ComputeBufferType::Append) &&
        !HasFlag(src.bufferType, ComputeBufferType::Counter)) {
        Debug::LogError("ComputeBuffer.CopyCount: the source must be an Append or Counter buffer");
        return false;
    }
    // The negative test must come before the cast, which would turn -4 into a huge size. In a 20
    // byte destination, offset 16 is the last that fits.
    if (dstOffsetBytes < 0 || dstOffsetBytes % 4 != 0 ||
        static_cast<size_t>(dstOffsetBytes) + sizeof(uint32_t) > dst.bytes.size()) {
        Debug::LogError("ComputeBuffer.CopyCount: offset " + std::to_string(dstOffsetBytes) +
                        " is not a multiple of 4 inside the destination");
        return false;
    }
    if (src.counterOnDevice) {
        if (auto holder = src.device.lock()) {
            // The device writes into its copy of dst, which must hold what the CPU last wrote.
            if (RenderSystem* system = RenderSystem::Current()) system->UploadNow(dst);
            // If the device declines or is gone, the CPU path below takes over.
            if (holder->CopyCount(src, dst, dstOffsetBytes)) return true;
        }
    }
    // Reads the counter back if the device still holds it. Write then fetches newer device data in
    // dst before changing these four bytes, unless they are the whole buffer.
    uint32_t value = src.CounterValue();
    return dst.Write(static_cast<size_t>(dstOffsetBytes), &value, sizeof(value));
}

}  // namespace engine
