#pragma once
// A GPU buffer of `count` elements of `stride` bytes, with a CPU copy.
//
// SetData and GetData copy typed spans; start indices and counts are in elements of the span's
// type, and a copy that would run past either end is refused with a logged error. Append and
// Counter buffers carry a hidden counter: kernels append through it, SetCounterValue resets it,
// and CopyCount writes it as a uint32 into another buffer (usually the instance count of an
// indirect-arguments buffer). A released buffer refuses everything until it is gone.
//
// Where the contents live. The CPU copy is the truth until a backend runs a kernel on the GPU
// (ComputeShader GLSL kernels); the backend then marks the data and/or the counter as newer on
// its device (MarkDeviceNewer), and the CPU side reads them back the first time it needs them:
// GetData, Bytes, As, CounterValue, Append, and a SetData that covers only part of the buffer
// (a whole-buffer SetData just replaces them). Every CPU write makes the CPU copy the newer
// again, to be uploaded before the next GPU use. CopyCount of a counter that lives on the device
// stays on the device. So game code reads results with the same calls on every backend, and a
// read-back costs something only where it is asked for.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/render/gpu_resource.h"

namespace engine {

enum class ComputeBufferType : uint32_t {
    Default = 0,
    Raw = 1,
    Append = 2,
    Counter = 4,
    Constant = 8,
    Structured = 16,
    IndirectArguments = 256,
};
constexpr ComputeBufferType operator|(ComputeBufferType a, ComputeBufferType b) {
    return static_cast<ComputeBufferType>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(ComputeBufferType value, ComputeBufferType flag) {
    return (static_cast<uint32_t>(value) & static_cast<uint32_t>(flag)) != 0;
}

class ComputeBuffer;

// A backend's device that may hold newer contents of a buffer than its CPU copy.
class ComputeBufferDevice {
public:
    virtual ~ComputeBufferDevice() = default;
    // Copies the device's contents of `buffer` into `out` (as many bytes as the buffer has);
    // false when the device holds no copy of it.
    virtual bool ReadData(const ComputeBuffer& buffer, std::span<std::byte> out) = 0;
    // The device's counter of an Append or Counter buffer, as the GPU left it (it may have
    // counted past the buffer's end; the buffer clamps it).
    virtual bool ReadCounter(const ComputeBuffer& buffer, uint32_t& out) = 0;
    // Writes src's device counter, clamped to src's element count, into dst at the offset, on
    // the device; false to leave it to the CPU. Called with the arguments already checked.
    virtual bool CopyCount(const ComputeBuffer& src, ComputeBuffer& dst, int dstOffsetBytes) = 0;
};

class ComputeBuffer : public GpuResource {
public:
    // Sizes above this many bytes are refused: a buffer that big is a bug in the caller's sums.
    static constexpr size_t kMaxBytes = size_t{1} << 30;

    ComputeBuffer(int count, int stride, ComputeBufferType type = ComputeBufferType::Default);

    int count() const { return elementCount; }
    int stride() const { return elementStride; }
    ComputeBufferType type() const { return bufferType; }
    size_t SizeInBytes() const { return bytes.size(); }
    bool IsValid() const { return valid; }
    void Release();

    template <typename T>
    bool SetData(std::span<const T> data) {
        return SetData(data, 0, 0, data.size());
    }
    template <typename T>
    bool SetData(const std::vector<T>& data) {
        return SetData(std::span<const T>(data));
    }
    // Copies `count` elements from data[sourceStart] to element `bufferStart` of this buffer.
    template <typename T>
    bool SetData(std::span<const T> data, size_t sourceStart, size_t bufferStart, size_t count) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (sourceStart > data.size() || count > data.size() - sourceStart || bufferStart > kMaxBytes)
            return RangeError("SetData");
        return Write(bufferStart * sizeof(T), data.data() + sourceStart, count * sizeof(T));
    }

    template <typename T>
    bool GetData(std::span<T> out) const {
        return GetData(out, 0, 0, out.size());
    }
    template <typename T>
    bool GetData(std::vector<T>& out) const {
        return GetData(std::span<T>(out));
    }
    template <typename T>
    bool GetData(std::span<T> out, size_t destinationStart, size_t bufferStart, size_t count) const {
        static_assert(std::is_trivially_copyable_v<T>);
        if (destinationStart > out.size() || count > out.size() - destinationStart || bufferStart > kMaxBytes)
            return RangeError("GetData");
        return Read(bufferStart * sizeof(T), out.data() + destinationStart, count * sizeof(T));
    }

    void SetCounterValue(uint32_t value);
    // The counter, read back from the device when a GPU kernel moved it there. A GPU counter
    // reads no higher than the element count, as the CPU's Append never counts past full.
    uint32_t CounterValue() const {
        SyncCounter();
        return counter;
    }
    // Writes src's counter as a uint32 at `dstOffsetBytes` (a multiple of 4) into dst.
    static bool CopyCount(const ComputeBuffer& src, ComputeBuffer& dst, int dstOffsetBytes);

    // For CPU kernels and backends: the contents as bytes or as elements of T (sizeof(T) must
    // divide the size), read back first if the device holds newer ones. Writing through these
    // does not mark the buffer for upload; CPU kernels run where the data lives, and
    // MarkContentChanged is there for anything else. Taking a mutable view counts as a write
    // (HostWrites): a kernel takes it in the dispatch that writes through it, and reads a
    // buffer it never writes through a const view, which leaves the GPU's copy standing.
    std::span<std::byte> Bytes() {
        SyncData();
        ++hostWrites;
        return bytes;
    }
    std::span<const std::byte> Bytes() const {
        SyncData();
        return bytes;
    }
    template <typename T>
    std::span<T> As() {
        static_assert(std::is_trivially_copyable_v<T>);
        SyncData();
        ++hostWrites;
        return {reinterpret_cast<T*>(bytes.data()), bytes.size() / sizeof(T)};
    }
    template <typename T>
    std::span<const T> As() const {
        static_assert(std::is_trivially_copyable_v<T>);
        SyncData();
        return {reinterpret_cast<const T*>(bytes.data()), bytes.size() / sizeof(T)};
    }
    void MarkContentChanged() {
        SyncData();
        Touch();
    }

    // Append buffers: stores `value` at the counter's element and advances the counter; false
    // (and nothing stored) when the buffer is full.
    template <typename T>
    bool Append(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        SyncData();
        SyncCounter();
        if (!valid || counter >= static_cast<uint32_t>(elementCount) ||
            sizeof(T) > static_cast<size_t>(elementStride))
            return false;
        std::memcpy(bytes.data() + static_cast<size_t>(counter) * elementStride, &value, sizeof(T));
        ++counter;
        ++counterVersion;
        ++hostWrites;
        return true;
    }
    // Moves on every CPU access that may change the contents in place (the mutable Bytes and
    // As views, Append) and never otherwise: a backend that runs a kernel's CPU function
    // compares it across the run to tell the buffers it wrote from those it only read.
    uint64_t HostWrites() const { return hostWrites; }

    // For backends. After running GPU work on this buffer, a backend says which of the data and
    // the counter its device now holds newer; its copies must have been current (at Version and
    // CounterVersion) when the work began.
    void MarkDeviceNewer(const std::shared_ptr<ComputeBufferDevice>& holder, bool data, bool count);
    bool DataOnDevice() const { return dataOnDevice; }
    bool CounterOnDevice() const { return counterOnDevice; }
    // Moves whenever the CPU sets the counter (SetCounterValue, Append), as Version does for
    // the data, so a backend knows when to upload it.
    uint64_t CounterVersion() const { return counterVersion; }
    // The CPU copies as they are, never read back: what a backend uploads.
    std::span<const std::byte> HostBytes() const { return bytes; }
    uint32_t HostCounter() const { return counter; }

private:
    bool Write(size_t offset, const void* source, size_t size);
    bool Read(size_t offset, void* destination, size_t size) const;
    static bool RangeError(const char* what);
    void SyncData() const {
        if (dataOnDevice) FetchData();
    }
    void SyncCounter() const {
        if (counterOnDevice) FetchCounter();
    }
    void FetchData() const;
    void FetchCounter() const;

    int elementCount = 0;
    int elementStride = 0;
    ComputeBufferType bufferType;
    bool valid = false;
    // The CPU copies are a cache of the device's while the device holds newer contents, so
    // const reads may fill them.
    mutable uint32_t counter = 0;
    uint64_t counterVersion = 1;
    uint64_t hostWrites = 0;
    // Heap storage is aligned for any fundamental type, so As<T>() views are aligned.
    mutable std::vector<std::byte> bytes;
    mutable std::weak_ptr<ComputeBufferDevice> device;
    mutable bool dataOnDevice = false;
    mutable bool counterOnDevice = false;
};

}  // namespace engine
