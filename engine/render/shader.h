#pragma once
// Shader property ids and the global shader values every draw sees under its material's and its
// renderer's own. Ids are process-wide, start at 1 and never change for a name, so code may
// cache them in statics. The shader programs themselves are the backend's business: materials
// name their shader and the null backend accepts any name.
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/property_sheet.h"

namespace engine {

class Shader {
public:
    static int PropertyToID(std::string_view name);
    // Empty for an id no name was given.
    static std::string PropertyName(int id);

    static void SetGlobalFloat(std::string_view name, float v) { SetGlobalFloat(PropertyToID(name), v); }
    static void SetGlobalFloat(int id, float v);
    static void SetGlobalInt(std::string_view name, int v) { SetGlobalInt(PropertyToID(name), v); }
    static void SetGlobalInt(int id, int v);
    static void SetGlobalVector(std::string_view name, const Vector4& v) {
        SetGlobalVector(PropertyToID(name), v);
    }
    static void SetGlobalVector(int id, const Vector4& v);
    static void SetGlobalColor(std::string_view name, const Color& v) {
        SetGlobalColor(PropertyToID(name), v);
    }
    static void SetGlobalColor(int id, const Color& v);
    static void SetGlobalMatrix(std::string_view name, const Matrix4x4& v) {
        SetGlobalMatrix(PropertyToID(name), v);
    }
    static void SetGlobalMatrix(int id, const Matrix4x4& v);
    static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> t) {
        SetGlobalTexture(PropertyToID(name), std::move(t));
    }
    static void SetGlobalTexture(int id, std::shared_ptr<Texture> t);
    static void SetGlobalBuffer(std::string_view name, std::shared_ptr<ComputeBuffer> b) {
        SetGlobalBuffer(PropertyToID(name), std::move(b));
    }
    static void SetGlobalBuffer(int id, std::shared_ptr<ComputeBuffer> b);

    static float GetGlobalFloat(std::string_view name) { return Globals().GetFloat(PropertyToID(name)); }
    static Vector4 GetGlobalVector(std::string_view name) { return Globals().GetVector(PropertyToID(name)); }
    static Color GetGlobalColor(std::string_view name) { return Globals().GetColor(PropertyToID(name)); }
    static std::shared_ptr<Texture> GetGlobalTexture(std::string_view name) {
        return Globals().GetTexture(PropertyToID(name));
    }

    static const PropertySheet& Globals();
    // Drops every global value (ids stay); for tests and scene resets.
    static void ClearGlobals();
};

}  // namespace engine
