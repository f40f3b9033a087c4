#pragma once
// Named shader values by property id (see Shader::PropertyToID): what a material, a per-renderer
// property block, the shader globals and a compute dispatch each hold. Getters convert where a
// shader would (an int read as a float, a colour read as a vector) and give the fallback for a
// missing or mismatched property, so a lookup never fails.
#include <algorithm>
#include <memory>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace engine {

class Texture;
class ComputeBuffer;

enum class PropertyType { Float, Int, Vector, Color, Matrix, Texture, Buffer, FloatArray, VectorArray };

struct PropertyValue {
    PropertyType type = PropertyType::Float;
    std::variant<float, int, Vector4, Matrix4x4, std::shared_ptr<Texture>, std::shared_ptr<ComputeBuffer>,
                 std::vector<float>, std::vector<Vector4>>
        value;
};

class PropertySheet {
public:
    void SetFloat(int id, float v) { Set(id, PropertyType::Float, v); }
    void SetInt(int id, int v) { Set(id, PropertyType::Int, v); }
    void SetVector(int id, const Vector4& v) { Set(id, PropertyType::Vector, v); }
    void SetColor(int id, const Color& v) { Set(id, PropertyType::Color, Vector4(v)); }
    void SetMatrix(int id, const Matrix4x4& v) { Set(id, PropertyType::Matrix, v); }
    void SetTexture(int id, std::shared_ptr<Texture> v) { Set(id, PropertyType::Texture, std::move(v)); }
    void SetBuffer(int id, std::shared_ptr<ComputeBuffer> v) { Set(id, PropertyType::Buffer, std::move(v)); }
    void SetFloatArray(int id, std::span<const float> v) {
        Set(id, PropertyType::FloatArray, std::vector<float>(v.begin(), v.end()));
    }
    void SetVectorArray(int id, std::span<const Vector4> v) {
        Set(id, PropertyType::VectorArray, std::vector<Vector4>(v.begin(), v.end()));
    }

    float GetFloat(int id, float fallback = 0.f) const;
    int GetInt(int id, int fallback = 0) const;
    Vector4 GetVector(int id, const Vector4& fallback = Vector4(0.f)) const;
    Color GetColor(int id, const Color& fallback = Colors::clear) const { return GetVector(id, fallback); }
    Matrix4x4 GetMatrix(int id, const Matrix4x4& fallback = Matrix4x4(1.f)) const;
    std::shared_ptr<Texture> GetTexture(int id) const;
    std::shared_ptr<ComputeBuffer> GetBuffer(int id) const;
    std::span<const float> GetFloatArray(int id) const;
    std::span<const Vector4> GetVectorArray(int id) const;

    const PropertyValue* Find(int id) const;
    bool Has(int id) const { return Find(id) != nullptr; }
    void Remove(int id);
    void Clear() { entries.clear(); }
    bool Empty() const { return entries.empty(); }
    size_t Size() const { return entries.size(); }
    // Sorted by id.
    const std::vector<std::pair<int, PropertyValue>>& Entries() const { return entries; }

private:
    template <typename V>
    void Set(int id, PropertyType type, V&& v);

    std::vector<std::pair<int, PropertyValue>> entries;
};

template <typename V>
void PropertySheet::Set(int id, PropertyType type, V&& v) {
    auto it = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const auto& e, int key) { return e.first < key; });
    if (it == entries.end() || it->first != id) it = entries.insert(it, {id, PropertyValue{}});
    it->second.type = type;
    it->second.value = std::forward<V>(v);
}

}  // namespace engine
