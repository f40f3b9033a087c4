/*
 * Tints the listed renderers by turning a skin's colour into shader values and writing them into
 * each renderer's property block. SetColor drives the work and, when brightness is to be kept,
 * sends the colour through KeepDarkness, which makes a round trip through ToHsv and FromHsv. No
 * result is stored, so a later SetColor starts again from the skin and the unchanged material.
 */
#include "game/world/trailer_colorizer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/mesh_renderer.h"
#include "game/progression/skin.h"

namespace {

struct Hsv {
    float h = 0.f, s = 0.f, v = 0.f;
};

// Hue, saturation and value all lie in 0 to 1, hue being a fraction of the full circle. Greys
// leave early with hue 0, which avoids dividing by a zero delta.
Hsv ToHsv(const engine::Color& c) {
    const float maxC = std::max({c.r, c.g, c.b});
    const float minC = std::min({c.r, c.g, c.b});
    const float delta = maxC - minC;
    Hsv out;
    out.v = maxC;
    out.s = maxC > 0.f ? delta / maxC : 0.f;
    if (delta <= 0.f) return out;
    float h;
    if (maxC == c.r)
        h = std::fmod((c.g - c.b) / delta, 6.f);
    else if (maxC == c.g)
        h = (c.b - c.r) / delta + 2.f;
    else
        h = (c.r - c.g) / delta + 4.f;
    h /= 6.f;
    // Hues between magenta and red come out negative: (1, 0, 0.5) gives -0.5 / 6 = -0.083, which
    // wraps to 0.917.
    out.h = h < 0.f ? h + 1.f : h;
    return out;
}

engine::Color FromHsv(const Hsv& hsv, float alpha) {
    const float h6 = hsv.h * 6.f;
    // A hue of exactly 1 gives 6 here; the remainder folds it back to red's sector 0.
    const int sector = static_cast<int>(std::floor(h6)) % 6;
    const float f = h6 - std::floor(h6);
    const float p = hsv.v * (1.f - hsv.s);
    const float q = hsv.v * (1.f - hsv.s * f);
    const float t = hsv.v * (1.f - hsv.s * (1.f - f));
    switch (sector) {
        case 0:
            return {hsv.v, t, p, alpha};
        case 1:
            return {q, hsv.v, p, alpha};
        case 2:
            return {p, hsv.v, t, alpha};
        case 3:
            return {p, q, hsv.v, alpha};
        case 4:
            return {t, p, hsv.v, alpha};
        default:
            return {hsv.v, p, q, alpha};
    }
}

}  // namespace

TrailerColorizer::~TrailerColorizer() = default;

engine::Color TrailerColorizer::KeepDarkness(const engine::Color& skin, const engine::Color& material) {
    Hsv hsv = ToHsv(skin);
    // Pure red on a material of value 0.25 becomes (0.25, 0, 0). Alpha stays the skin's.
    hsv.v = ToHsv(material).v;
    return FromHsv(hsv, skin.a);
}

void TrailerColorizer::SetColor(const Skin& skin) {
    if (skin.skinTag == "Default") {
        ClearAllBlocks();
        return;
    }
    for (const auto& details : skinMeshRenderers) {
        engine::MeshRenderer* renderer = details.renderer.Get();
        if (!renderer) continue;
        engine::Color colour = skin.color;
        if (useColorValueForDarkness) {
            const auto& slots = renderer->sharedMaterials();
            // The sign is tested before the cast, since -1 as size_t would be a huge index.
            // Without a usable slot the skin's colour is applied as it is.
            const bool hasSlot = details.index >= 0 && static_cast<size_t>(details.index) < slots.size() &&
                                 slots[static_cast<size_t>(details.index)];
            if (hasSlot) {
                const engine::Material& material = *slots[static_cast<size_t>(details.index)];
                // Materials made in code carry their colour as the main colour only.
                const engine::Color own =
                    material.HasProperty("_BaseColor") ? material.GetColor("_BaseColor") : material.color();
                colour = KeepDarkness(skin.color, own);
            }
        }
        // The engine keeps one property block per renderer, so the override reaches every slot.
        engine::MaterialPropertyBlock block;
        // Setting a block replaces the old one whole, so the current block is read first to keep
        // its other properties.
        renderer->GetPropertyBlock(block);
        block.SetColor("_BaseColor", colour);
        block.SetFloat("_Metallic", skin.metalic);
        block.SetFloat("_Smoothness", skin.specular);
        block.SetFloat("_Glossiness", skin.specular);
        renderer->SetPropertyBlock(block);
    }
}

// This drops the whole block, including properties that SetColor did not write.
void TrailerColorizer::ClearAllBlocks() {
    for (const auto& details : skinMeshRenderers)
        if (engine::MeshRenderer* renderer = details.renderer.Get()) renderer->ClearPropertyBlock();
}
