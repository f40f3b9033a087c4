#pragma once
// The key of a property-tree entry: 16 bytes, with keys of up to 15 bytes in place and longer ones
// in one allocation of their own size. A parsed document holds one per member, and most keys are
// short, so a key costs half of a `std::string` and no allocation.
//
// It reads as text wherever a `std::string_view` or a `std::string` is taken, compares with any
// text and joins texts with `+`.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace Veldane {

class PropertyKey {
public:
    PropertyKey() noexcept { bytes[kInline] = 0; }
    explicit PropertyKey(std::string_view text);
    explicit PropertyKey(const std::string& text) : PropertyKey(std::string_view(text)) {}
    explicit PropertyKey(const char* text) : PropertyKey(std::string_view(text)) {}
    PropertyKey(const PropertyKey& other) : PropertyKey(other.View()) {}
    PropertyKey& operator=(const PropertyKey& other);
    PropertyKey(PropertyKey&& other) noexcept;
    PropertyKey& operator=(PropertyKey&& other) noexcept;
    ~PropertyKey() {
        if (OnHeap()) Free();
    }

    std::string_view View() const {
        if (!OnHeap()) return {bytes, static_cast<unsigned char>(bytes[kInline])};
        return HeapView();
    }
    size_t size() const { return View().size(); }
    bool empty() const { return View().empty(); }

    operator std::string_view() const { return View(); }          // NOLINT: reads as its text
    operator std::string() const { return std::string(View()); }  // NOLINT: reads as its text

    friend bool operator==(const PropertyKey& key, std::string_view text) { return key.View() == text; }
    friend std::string operator+(const PropertyKey& key, std::string_view text);
    friend std::string operator+(std::string_view text, const PropertyKey& key);
    friend std::ostream& operator<<(std::ostream& out, const PropertyKey& key);

private:
    static constexpr size_t kInline = 15;
    static constexpr char kHeap = static_cast<char>(0xFF);
    bool OnHeap() const { return bytes[kInline] == kHeap; }
    std::string_view HeapView() const;
    void Free();

    // In place: the text, then its length in the last byte; on the heap: pointer, length, marker.
    alignas(8) char bytes[kInline + 1];
};

}  // namespace Veldane
