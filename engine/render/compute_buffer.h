#pragma once
// A GPU buffer of `count` elements of `stride` bytes, kept on the CPU here.
//
// SetData and GetData copy typed spans; start indices and counts are in elements of the span's
// type, and a copy that would run past either end is refused with a logged error. Append and
// Counter buffers carry a hidden counter: kernels append through it, SetCounterValue resets it,
// and CopyCount writes it as a uint32 into another buffer (usually the instance count of an
// indirect-arguments buffer). A released buffer refuses everything until it is gone.
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    uint32_t CounterValue() const { return counter; }
    // Writes src's counter as a uint32 at `dstOffsetBytes` (a multiple of 4) into dst.
    static bool CopyCount(const ComputeBuffer& src, ComputeBuffer& dst, int dstOffsetBytes);

    // For CPU kernels and backends: the contents as bytes or as elements of T (sizeof(T) must
    // divide the size). Writing through these does not mark the buffer for upload; CPU kernels
    // run where the data lives, and MarkContentChanged is there for anything else.
    std::span<std::byte> Bytes() { return bytes; }
    std::span<const std::byte> Bytes() const { return bytes; }
    template <typename T>
    std::span<T> As() {
        static_assert(std::is_trivially_copyable_v<T>);
        return {reinterpret_cast<T*>(bytes.data()), bytes.size() / sizeof(T)};
    }
    template <typename T>
    std::span<const T> As() const {
        static_assert(std::is_trivially_copyable_v<T>);
        return {reinterpret_cast<const T*>(bytes.data()), bytes.size() / sizeof(T)};
    }
    void MarkContentChanged() { Touch(); }

    // Append buffers: stores `value` at the counter's element and advances the counter; false
    // (and nothing stored) when the buffer is full.
    template <typename T>
    bool Append(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (!valid || counter >= static_cast<uint32_t>(elementCount) ||
            sizeof(T) > static_cast<size_t>(elementStride))
            return false;
        std::memcpy(bytes.data() + static_cast<size_t>(counter) * elementStride, &value, sizeof(T));
        ++counter;
        return true;
    }

private:
    bool Write(size_t offset, const void* source, size_t size);
    bool Read(size_t offset, void* destination, size_t size) const;
    static bool RangeError(const char* what);

    int elementCount = 0;
    int elementStride = 0;
    ComputeBufferType bufferType;
    bool valid = false;
    uint32_t counter = 0;
    // Heap storage is aligned for any fundamental type, so As<T>() views are aligned.
    std::vector<std::byte> bytes;
};

}  // namespace engine
