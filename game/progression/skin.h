#pragma once
// One cosmetic (a hat, a vehicle or a colour): an authored data asset. Here is what its display
// reads; unlocking and choosing skins come with the skin store.
#include <string>

#include "engine/core/color.h"

class Skin {
public:
    enum class SkinType { Hat = 0, Vehicle = 1, Color = 2 };

    std::string skinTag = "Default";
    SkinType type = SkinType::Color;
    engine::Color color = engine::Colors::white;
    float metalic = 0.f;
    float specular = 0.5f;
};
