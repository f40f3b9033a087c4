#pragma once
// A tester tool: each frame it reads the grass material's ground texture "_BaseColorTexture" at
// the pixel under its own position and shows it: the pixel as "x/y" in the log, and a line from
// its position 150 units up in the pixel's colour (drawn when its object has a LineRenderer).
//
// The pixel follows the texture's scale s and offset o (the material's "_BaseColorTexture_ST":
// scale in x, y, offset in z, w) and the grass renderer's local scale k:
//   x = round(s.x * k.x * (o.x + p.x)),  y = round(s.y * k.z * (o.y + p.z)).
#include <optional>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/world/instanced_indirect_grass_renderer.h"

class TestGroundSampler : public engine::Component {
public:
    static constexpr float kLineHeight = 150.f;

    engine::Ref<InstancedIndirectGrassRenderer> instancedIndirect;

    struct Sample {
        glm::ivec2 pixel{0};
        engine::Color color = engine::Colors::clear;
    };

    ~TestGroundSampler() override;
    void Update() override;

    // The last frame's sample; empty while there is no renderer, material or texture.
    const std::optional<Sample>& LastSample() const { return lastSample; }
    static glm::ivec2 PixelOf(const engine::Vector4& scaleOffset, const engine::Vector3& rendererScale,
                              const engine::Vector3& position);

private:
    std::optional<Sample> lastSample;
};
