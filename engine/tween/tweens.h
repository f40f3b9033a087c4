#pragma once
// Making tweens. Each creator returns a playing tween (it first moves in the frame's tween
// update) whose settings chain on the handle:
//
//     Tweens::Move(transform, target, 0.4f).SetEase(Ease::OutBack).OnComplete([this] { Land(); });
//     co_await Tweens::PunchScale(transform, Vector3(0.2f), 0.3f);
//
// Tweens of a transform read its start value when they start (after the delay), write the
// end value exactly at the end, and are linked to the transform's object: once the object is
// destroyed the tween is killed and never writes. `To` animates any float, vector or colour
// through a getter and a setter; give it a target or a link when they reach into an object.
// The default ease is OutQuad (sequences: Linear).
#include <functional>
#include <type_traits>

#include "engine/core/math.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_sequence.h"

namespace engine {

class Object;
class Transform;

// Fast turns each axis the short way (never more than 180 degrees); FastBeyond360 turns by
// the difference of the angles as given, so 0 to 720 spins twice.
enum class RotateMode { Fast, FastBeyond360 };

namespace detail {
Tween MakeTo(std::function<float()> getter, std::function<void(const float&)> setter, float end,
             float duration);
Tween MakeTo(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter, Vector3 end,
             float duration);
Tween MakeTo(std::function<Vector4()> getter, std::function<void(const Vector4&)> setter, Vector4 end,
             float duration);
}  // namespace detail

namespace Tweens {

// Reserves storage for this many tweens in the current runtime's tween manager.
void SetCapacity(int tweeners, int sequences);
void SetDefaultEase(Ease ease);
Ease DefaultEase();

// Positions: world (Move) or local; one axis of the world or local position.
Tween Move(Transform& target, const Vector3& end, float duration);
Tween LocalMove(Transform& target, const Vector3& end, float duration);
Tween MoveX(Transform& target, float end, float duration);
Tween MoveY(Transform& target, float end, float duration);
Tween MoveZ(Transform& target, float end, float duration);
Tween LocalMoveX(Transform& target, float end, float duration);
Tween LocalMoveY(Transform& target, float end, float duration);
Tween LocalMoveZ(Transform& target, float end, float duration);

// Rotations to euler angles in degrees (world or local), or to a quaternion.
Tween Rotate(Transform& target, const Vector3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween LocalRotate(Transform& target, const Vector3& endEuler, float duration,
                  RotateMode mode = RotateMode::Fast);
Tween RotateQuaternion(Transform& target, const Quaternion& end, float duration);
Tween LocalRotateQuaternion(Transform& target, const Quaternion& end, float duration);

// The local scale.
Tween Scale(Transform& target, const Vector3& end, float duration);
Tween Scale(Transform& target, float uniformEnd, float duration);

// Punches shake the local value about its start `vibrato` times over the duration, fading out,
// and end on the start value; elasticity 0 keeps the swings on the punch's side. The rotation
// punch is in euler degrees.
Tween PunchScale(Transform& target, const Vector3& punch, float duration, int vibrato = 10,
                 float elasticity = 1.f);
Tween PunchPosition(Transform& target, const Vector3& punch, float duration, int vibrato = 10,
                    float elasticity = 1.f);
Tween PunchRotation(Transform& target, const Vector3& punch, float duration, int vibrato = 10,
                    float elasticity = 1.f);

// A move to `end` in `numJumps` hops, each rising `jumpPower` above the straight line at its
// middle (world or local up); it ends exactly at `end`.
Tween Jump(Transform& target, const Vector3& end, float jumpPower, int numJumps, float duration);
Tween LocalJump(Transform& target, const Vector3& end, float jumpPower, int numJumps, float duration);

// Any float, Vector3 or colour (Vector4) through a getter and a setter.
template <typename Getter, typename Setter, typename T>
Tween To(Getter&& getter, Setter&& setter, const T& end, float duration) {
    using V = std::conditional_t<std::is_arithmetic_v<T>, float, T>;
    static_assert(std::is_same_v<V, float> || std::is_same_v<V, Vector3> || std::is_same_v<V, Vector4>,
                  "Tweens::To animates a float, a Vector3 or a colour (Vector4)");
    return detail::MakeTo(std::function<V()>(std::forward<Getter>(getter)),
                          std::function<void(const V&)>(std::forward<Setter>(setter)), static_cast<V>(end),
                          duration);
}

// A float from `from` to `to`, handed to `onUpdate` at each step.
Tween Float(float from, float to, float duration, std::function<void(float)> onUpdate);

// Calls `callback` after `delay` seconds, of real time unless told otherwise.
Tween DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true);

TweenSequence Sequence();

// Kills the top-level tweens with this target (a transform's tweens have its object as their
// target); returns how many.
int Kill(const Object& target, bool complete = false);
int Kill(const Transform& target, bool complete = false);
int KillAll(bool complete = false);
// Whether a tween with this target is playing.
bool IsTweening(const Object& target);
bool IsTweening(const Transform& target);

}  // namespace Tweens
}  // namespace engine
