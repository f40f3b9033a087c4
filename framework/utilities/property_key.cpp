/*
 * Keeps a key's text in a small buffer whose last byte is either the in-place length or the heap
 * marker; that byte alone decides how the text is read and released. Pointer and length go in and
 * out by memcpy because the buffer is a plain char array. Copies own a block of their own, while
 * moves take the bytes over and leave the source empty.
 */
#include "framework/utilities/property_key.h"

#include <cstring>
#include <ostream>
#include <stdexcept>

namespace Veldane {

PropertyKey::PropertyKey(std::string_view text) {
    if (text.size() <= kInline) {
        std::memcpy(bytes, text.data(), text.size());
        bytes[kInline] = static_cast<char>(text.size());
        return;
    }
    if (text.size() > UINT32_MAX) throw std::length_error("property key too long");
    char* data = new char[text.size()];
    std::memcpy(data, text.data(), text.size());
    const auto size = static_cast<uint32_t>(text.size());
    std::memcpy(bytes, &data, sizeof data);
    std::memcpy(bytes + sizeof data, &size, sizeof size);
    // In-place lengths run from 0 to 15, so the marker cannot be taken for one.
    bytes[kInline] = kHeap;
}

PropertyKey& PropertyKey::operator=(const PropertyKey& other) {
    // The copy is made first, so a failed allocation leaves the old key as it was.
    if (this != &other) *this = PropertyKey(other);
    return *this;
}

PropertyKey::PropertyKey(PropertyKey&& other) noexcept {
    std::memcpy(bytes, other.bytes, sizeof bytes);
    other.bytes[kInline] = 0;  // empty, in place: the heap text is ours now
}

PropertyKey& PropertyKey::operator=(PropertyKey&& other) noexcept {
    if (this != &other) {
        Free();
        std::memcpy(bytes, other.bytes, sizeof bytes);
        other.bytes[kInline] = 0;
    }
    return *this;
}

std::string_view PropertyKey::HeapView() const {
    const char* data;
    uint32_t size;
    std::memcpy(&data, bytes, sizeof data);
    std::memcpy(&size, bytes + sizeof data, sizeof size);
    return {data, size};
}

void PropertyKey::Free() {
    if (!OnHeap()) return;
    char* data;
    std::memcpy(&data, bytes, sizeof data);
    delete[] data;
    bytes[kInline] = 0;
}

std::string operator+(const PropertyKey& key, std::string_view text) {
    std::string out(key.View());
    out += text;
    return out;
}

std::string operator+(std::string_view text, const PropertyKey& key) {
    std::string out(text);
    out += key.View();
    return out;
}

std::ostream& operator<<(std::ostream& out, const PropertyKey& key) {
    return out << key.View();
}

}  // namespace Veldane
