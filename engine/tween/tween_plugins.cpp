/*
 * Holds the angle, rotation, punch and jump arithmetic of the value writers. Capture or
 * CaptureFrom fixes the start and end, and Apply then writes the value for each eased share.
 * Shares of exactly 0 and 1 write the stored ends, free of rounding.
 */
#include "engine/tween/tween_plugins.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {
// Brings an angle into (-180, 180]: 270 becomes -90, -190 becomes 170 and -180 becomes 180.
float WrapDegrees(float d) {
    d = std::fmod(d, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}
}  // namespace

void ShortestEulerPlugin::AdjustChange() {
    // Only the path is wrapped: from 350 to 10 the change of -340 becomes 20, so values climb
    // towards 370 and the last write is 10.
    change = {WrapDegrees(change.x), WrapDegrees(change.y), WrapDegrees(change.z)};
}

void QuaternionPlugin::Capture(bool relative) {
    start = get();
    // The offset goes on the right, so it turns in the start's own frame; quaternion products
    // depend on order.
    if (relative) end = start * end;
}

void QuaternionPlugin::CaptureFrom(bool relative) {
    const Quaternion current = get();
    start = relative ? current * end : end;
    end = current;
    set(start);
}

void QuaternionPlugin::Apply(float e, int) {
    if (e == 1.f)
        set(end);
    else if (e == 0.f)
        set(start);
    else
        set(glm::slerp(start, end, e));
}

float PunchShape(float t, int vibrato, float elasticity) {
    if (t <= 0.f || t >= 1.f) return 0.f;
    // With vibrato 2 and elasticity 0.5, t = 0.25 gives 1 * 0.75 = 0.75, and t = 0.75 gives -0.5 *
    // 0.25 = -0.125.
    float s = std::sin(t * Mathf::PI * static_cast<float>(vibrato));
    if (s < 0.f) s *= elasticity;
    return s * (1.f - t);
}

JumpPlugin::JumpPlugin(Getter getter, Setter setter, Vector3 endValue, float powerValue, int jumpsValue,
                       TargetGuard guardValue)
    : get(std::move(getter)),
      set(std::move(setter)),
      end(endValue),
      power(powerValue),
      jumps(std::max(jumpsValue, 1)),
      guard(std::move(guardValue)) {}

void JumpPlugin::Capture(bool relative) {
    start = get();
    if (relative) end = start + end;
}

void JumpPlugin::CaptureFrom(bool relative) {
    const Vector3 current = get();
    start = relative ? current + end : end;
    end = current;
    set(start);
}

void JumpPlugin::Apply(float e, int) {
    if (e == 1.f) {
        set(end);
        return;
    }
    if (e == 0.f) {
        set(start);
        return;
    }
    Vector3 p = start + (end - start) * e;
    const float f = e * static_cast<float>(jumps);
    const float arc = f - std::floor(f);
    // 4 * arc * (1 - arc) peaks at 1 in mid-arc. With two jumps, e = 0.25 gives arc 0.5 and the
    // full power; e = 0.5 is back on the line.
    p.y += power * 4.f * arc * (1.f - arc);
    set(p);
}

}  // namespace engine::detail
