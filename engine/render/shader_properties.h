/*
 * Forwards typed reads and writes to one PropertySheet inside the object. A call by name turns the
 * name into an id through Shader::PropertyToID and then does what the by-id overload does, so a
 * value set one way can be read the other way.
 */
#pragma once
// The by-name and by-id property calls shared by Material and MaterialPropertyBlock.
#include <memory>
#include <span>
#include <string_view>

#include "engine/render/property_sheet.h"
#include "engine/render/shader.h"

namespace engine {

// Meant as a base class: derived classes reach the sheet directly, while other code gets the typed
// calls and the read-only view from Properties.
class ShaderProperties {
public:
    // The name costs a lock and a map search on each call. Code that sets a value often can cache
    // the id, which never changes, and use the overload below.
    void SetFloat(std::string_view name, float v) { sheet.SetFloat(Shader::PropertyToID(name), v); }
    void SetFloat(int id, float v) { sheet.SetFloat(id, v); }
    void SetInt(std::string_view name, int v) { sheet.SetInt(Shader::PropertyToID(name), v); }
    void SetInt(int id, int v) { sheet.SetInt(id, v); }
    void SetVector(std::string_view name, const Vector4& v) {
        sheet.SetVector(Shader::PropertyToID(name), v);
    }
    void SetVector(int id, const Vector4& v) { sheet.SetVector(id, v); }
    void SetColor(std::string_view name, const Color& v) { sheet.SetColor(Shader::PropertyToID(name), v); }
    void SetColor(int id, const Color& v) { sheet.SetColor(id, v); }
    void SetMatrix(std::string_view name, const Matrix4x4& v) {
        sheet.SetMatrix(Shader::PropertyToID(name), v);
    }
    void SetMatrix(int id, const Matrix4x4& v) { sheet.SetMatrix(id, v); }
    // The pointer is taken by value and moved on, so a caller that passes a temporary or moves its
    // own pointer in pays for no extra reference count.
    void SetTexture(std::string_view name, std::shared_ptr<Texture> t) {
        sheet.SetTexture(Shader::PropertyToID(name), std::move(t));
    }
    void SetTexture(int id, std::shared_ptr<Texture> t) { sheet.SetTexture(id, std::move(t)); }
    void SetBuffer(std::string_view name, std::shared_ptr<ComputeBuffer> b) {
        sheet.SetBuffer(Shader::PropertyToID(name), std::move(b));
    }
    void SetBuffer(int id, std::shared_ptr<ComputeBuffer> b) { sheet.SetBuffer(id, std::move(b)); }
    // The span carries its own length, so a vector, a std::array or a plain array can be passed
    // without a separate count.
    void SetFloatArray(std::string_view name, std::span<const float> v) {
        sheet.SetFloatArray(Shader::PropertyToID(name), v);
    }
    void SetVectorArray(std::string_view name, std::span<const Vector4> v) {
        sheet.SetVectorArray(Shader::PropertyToID(name), v);
    }

    // Reading by name also registers it: PropertyToID gives an unseen name a new id that stays for
    // the life of the process. The same holds for the other by-name getters and HasProperty.
    float GetFloat(std::string_view name) const { return sheet.GetFloat(Shader::PropertyToID(name)); }
    float GetFloat(int id) const { return sheet.GetFloat(id); }
    int GetInt(std::string_view name) const { return sheet.GetInt(Shader::PropertyToID(name)); }
    int GetInt(int id) const { return sheet.GetInt(id); }
    Vector4 GetVector(std::string_view name) const { return sheet.GetVector(Shader::PropertyToID(name)); }
    Vector4 GetVector(int id) const { return sheet.GetVector(id); }
    Color GetColor(std::string_view name) const { return sheet.GetColor(Shader::PropertyToID(name)); }
    Color GetColor(int id) const { return sheet.GetColor(id); }
    Matrix4x4 GetMatrix(std::string_view name) const { return sheet.GetMatrix(Shader::PropertyToID(name)); }
    std::shared_ptr<Texture> GetTexture(std::string_view name) const {
        return sheet.GetTexture(Shader::PropertyToID(name));
    }
    std::shared_ptr<Texture> GetTexture(int id) const { return sheet.GetTexture(id); }
    std::shared_ptr<ComputeBuffer> GetBuffer(std::string_view name) const {
        return sheet.GetBuffer(Shader::PropertyToID(name));
    }
    // The span does not own its elements, so use it at once and don't keep it across later changes
    // to this object.
    std::span<const Vector4> GetVectorArray(std::string_view name) const {
        return sheet.GetVectorArray(Shader::PropertyToID(name));
    }

    bool HasProperty(std::string_view name) const { return sheet.Has(Shader::PropertyToID(name)); }
    bool HasProperty(int id) const { return sheet.Has(id); }

    // A reference to the live sheet, not a snapshot: later Set calls show through it, and it must
    // not outlive this object.
    const PropertySheet& Properties() const { return sheet; }

protected:
    PropertySheet sheet;
};

}  // namespace engine
