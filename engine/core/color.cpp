/*
 * Converts colours between floats and bytes and blends them; ToByte clamps before rounding, so 0.5
 * becomes 128 and 1.5 stays at 255.
 */
#include "engine/core/color.h"

namespace engine {

namespace {
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.f));
}
}  // namespace

Color32 ToColor32(const Color& c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

Color ToColor(Color32 c) {
    return Color(c.r, c.g, c.b, c.a) / 255.f;
}

Color LerpColor(const Color& a, const Color& b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
}

}  // namespace engine
