#pragma once
// Paints the trailer in the colour skin through per-renderer properties, so the shared trailer
// material stays untouched. With `useColorValueForDarkness` each part keeps the brightness of
// its own material and takes only the skin's hue and saturation, so dark trim stays dark.
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "game/progression/player_skin_object.h"

class Skin;

class TrailerColorizer : public engine::Component {
public:
    // Authored.
    std::vector<PlayerSkinObject::RendererDetails> skinMeshRenderers;
    bool useColorValueForDarkness = true;

    ~TrailerColorizer() override;

    // The "Default" skin clears the overrides.
    void SetColor(const Skin& skin);
    void ClearAllBlocks();

    // The skin colour's hue and saturation with the brightness (HSV value) of `material`.
    static engine::Color KeepDarkness(const engine::Color& skin, const engine::Color& material);
};
