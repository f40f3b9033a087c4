#pragma once
// Colours. `Color` is linear RGBA in floats (glm's vec4, so .r .g .b .a and the arithmetic come
// for free and a colour passes wherever a shader vector does); `Color32` is the 8-bit texel that
// textures keep on the CPU.
#include <cstdint>

#include "engine/core/math.h"

namespace engine {

using Color = glm::vec4;

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color32&) const = default;
};

namespace Colors {
inline constexpr Color white{1.f, 1.f, 1.f, 1.f};
inline constexpr Color black{0.f, 0.f, 0.f, 1.f};
inline constexpr Color clear{0.f, 0.f, 0.f, 0.f};
inline constexpr Color red{1.f, 0.f, 0.f, 1.f};
inline constexpr Color green{0.f, 1.f, 0.f, 1.f};
inline constexpr Color blue{0.f, 0.f, 1.f, 1.f};
inline constexpr Color gray{0.5f, 0.5f, 0.5f, 1.f};
inline constexpr Color yellow{1.f, 0.92f, 0.016f, 1.f};
inline constexpr Color cyan{0.f, 1.f, 1.f, 1.f};
inline constexpr Color magenta{1.f, 0.f, 1.f, 1.f};
}  // namespace Colors

// Channels clamped to [0, 1] and rounded to the nearest step of 1/255.
Color32 ToColor32(const Color& c);
Color ToColor(Color32 c);
// 0..255 per channel.
constexpr Color ColorFromBytes(int r, int g, int b, int a = 255) {
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}
// Component-wise, t clamped to [0, 1].
Color LerpColor(const Color& a, const Color& b, float t);

}  // namespace engine
