#pragma once
// A light: directional lights shine along the object's forward, point and spot lights from its
// position out to `range`.
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
public:
    ~Light() override;

    LightType type = LightType::Directional;
    Color color = Colors::white;
    float intensity = 1.f;
    float range = 10.f;
    float spotAngle = 30.f;  // degrees, full cone
    LightShadows shadows = LightShadows::None;
    uint32_t cullingMask = 0xFFFFFFFFu;

    // Enabled lights in the order they were enabled.
    static const std::vector<Light*>& All();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
