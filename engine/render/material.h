#pragma once
// A material names its shader, its render queue and the values it gives the shader's
// properties. Materials are shared (std::shared_ptr): editing one changes every renderer that
// uses it, which is why Renderer::material() clones on first use and property blocks exist.
// HasProperty answers for values set on this material; there is no shader reflection here.
#include <set>
#include <string>

#include "engine/render/shader_properties.h"

namespace engine {

namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

class Material : public ShaderProperties {
public:
    explicit Material(std::string shaderName = "Standard");
    // A copy with every value, named "<name> (Instance)" as a component engine names clones.
    static std::shared_ptr<Material> Instantiate(const Material& source);

    std::string name;
    std::string shaderName;
    int renderQueue = RenderQueue::Geometry;
    bool enableInstancing = false;

    // "_Color" and "_MainTex".
    Color color() const { return GetColor(ColorId()); }
    void SetColor(const Color& c) { ShaderProperties::SetColor(ColorId(), c); }
    using ShaderProperties::SetColor;
    std::shared_ptr<Texture> mainTexture() const { return GetTexture(MainTexId()); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture(MainTexId(), std::move(t)); }

    void EnableKeyword(const std::string& keyword) { keywords.insert(keyword); }
    void DisableKeyword(const std::string& keyword) { keywords.erase(keyword); }
    bool IsKeywordEnabled(const std::string& keyword) const { return keywords.count(keyword) != 0; }
    const std::set<std::string>& Keywords() const { return keywords; }

    void CopyPropertiesFromMaterial(const Material& other);

    static int ColorId();
    static int MainTexId();

private:
    std::set<std::string> keywords;
};

}  // namespace engine
