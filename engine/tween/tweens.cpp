/*
 * Creates the records behind the ready-made tweens and hands them to the manager. A creator wraps
 * a getter, a setter and an end value or punch in a plugin; OnTransform or Make puts it in a
 * record from NewRecord, and Register adds that to the manager and gives back what the handle
 * wraps. DelayedCall and Sequence need no plugin and go straight from NewRecord to Register. The
 * kill and query functions at the end pass an object's address to the manager.
 */
#include "engine/tween/tweens.h"

#include <memory>
#include <utility>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_manager.h"
#include "engine/tween/tween_plugins.h"

namespace engine {

namespace {

using detail::TargetGuard;
using detail::TweenRecord;

// Read when a record is made, so a change affects later tweens only; sequences ignore it.
Ease defaultEase = Ease::OutQuad;

std::shared_ptr<TweenRecord> NewRecord(float duration, bool sequence = false) {
    auto r = std::make_shared<TweenRecord>();
    r->isSequence = sequence;
    // Negative and NaN durations become 0, which makes the tween finish as soon as its delay is
    // over.
    r->duration = duration > 0.f ? duration : 0.0;
    r->ease = sequence ? Ease::Linear : defaultEase;
    return r;
}

std::shared_ptr<TweenRecord> Register(std::shared_ptr<TweenRecord> r) {
    TweenManager* manager = TweenManager::Get();
    // Without a manager nothing could move the record, so it is dropped and the caller wraps a
    // null one.
    if (!manager) return nullptr;
    manager->Add(r);
    return r;
}

// Sets neither link nor target, so the tween is not tied to the life of any object here.
Tween Make(float duration, std::unique_ptr<detail::TweenPlugin> plugin) {
    auto r = NewRecord(duration);
    r->plugin = std::move(plugin);
    return Tween(Register(std::move(r)));
}

// A tween of a transform: guarded by its object's anchor and linked to the object.
Tween OnTransform(Transform& t, float duration, std::unique_ptr<detail::TweenPlugin> plugin) {
    auto r = NewRecord(duration);
    r->plugin = std::move(plugin);
    GameObject& owner = t.gameObject();
    r->link = owner.GetAnchor();
    r->linkKind = TweenRecord::LinkKind::GameObject;
    // The game object, not the transform, is the target: Kill and IsTweening for a transform look
    // up its game object, so the two must agree. linkKind has to fit as well, because LinkInactive
    // casts the linked object by it.
    r->target = &owner;
    return Tween(Register(std::move(r)));
}

// The getters and setters hold a bare Transform pointer. The guard carries the anchor of its game
// object, so that the plugin can tell when that pointer must no longer be used.
TargetGuard Guard(Transform& t) {
    return TargetGuard(t.gameObject().GetAnchor());
}

template <typename T>
using Value = detail::ValuePlugin<T>;

// The setter reads the whole position afresh and replaces one component, so tweens on different
// axes can run side by side: with axis 0 and a value of 5, (1, 2, 3) becomes (5, 2, 3). axis must
// be 0, 1 or 2.
Tween Axis(Transform& target, float end, float duration, int axis, bool local) {
    Transform* t = &target;
    auto get = [t, axis, local] { return (local ? t->LocalPosition() : t->Position())[axis]; };
    auto set = [t, axis, local](const float& v) {
        Vector3 p = local ? t->LocalPosition() : t->Position();
        p[axis] = v;
        if (local)
            t->SetLocalPosition(p);
        else
            t->SetPosition(p);
    };
    return OnTransform(target, duration, std::make_unique<Value<float>>(get, set, end, Guard(target)));
}

// Fast mode has a plugin of its own; any other mode treats the angles as a plain vector, with the
// same plugin as Move.
Tween EulerTween(Transform& target, const Vector3& end, float duration, RotateMode mode, bool local) {
    Transform* t = &target;
    std::function<Vector3()> get = [t, local] { return local ? t->LocalEulerAngles() : t->EulerAngles(); };
    std::function<void(const Vector3&)> set = [t, local](const Vector3& e) {
        if (local)
            t->SetLocalEulerAngles(e);
        else
            t->SetEulerAngles(e);
    };
    std::unique_ptr<detail::TweenPlugin> plugin;
    if (mode == RotateMode::Fast)
        plugin = std::make_unique<detail::ShortestEulerPlugin>(get, set, end, Guard(target));
    else
        plugin = std::make_unique<Value<Vector3>>(get, set, end, Guard(target));
    return OnTransform(target, duration, std::move(plugin));
}

// One flag picks the space for both getter and setter; mixing them would start the tween from a
// rotation in the wrong space.
Tween QuatTween(Transform& target, const Quaternion& end, float duration, bool local) {
    Transform* t = &target;
    auto get = [t, local] { return local ? t->LocalRotation() : t->Rotation(); };
    auto set = [t, local](const Quaternion& q) {
        if (local)
            t->SetLocalRotation(q);
        else
            t->SetRotation(q);
    };
    return OnTransform(target, duration,
                       std::make_unique<detail::QuaternionPlugin>(get, set, end, Guard(target)));
}

Tween JumpOn(Transform& target, const Vector3& end, float power, int jumps, float duration, bool local) {
    // This only warns; the count goes to the plugin as given.
    if (jumps < 1) Debug::LogWarning("Jump: numJumps must be at least 1; making one jump");
    Transform* t = &target;
    auto get = [t, local] { return local ? t->LocalPosition() : t->Position(); };
    auto set = [t, local](const Vector3& p) {
        if (local)
            t->SetLocalPosition(p);
        else
            t->SetPosition(p);
    };
    return OnTransform(target, duration,
                       std::make_unique<detail::JumpPlugin>(get, set, end, power, jumps, Guard(target)));
}

template <typename T>
Tween MakeValue(std::function<T()> getter, std::function<void(const T&)> setter, T end, float duration) {
    // Calling an empty std::function throws, and that would happen only later, while the tween
    // plays; refusing here gives the caller an empty handle at once.
    if (!getter || !setter) {
        Debug::LogError("Tweens::To needs both a getter and a setter");
        return Tween();
    }
    return Make(duration, std::make_unique<Value<T>>(std::move(getter), std::move(setter), end));
}

}  // namespace

namespace detail {
// These overloads fix the value types on offer, since the template they share is local to this
// file.
Tween MakeTo(std::function<float()> getter, std::function<void(const float&)> setter, float end,
             float duration) {
    return MakeValue<float>(std::move(getter), std::move(setter), end, duration);
}
Tween MakeTo(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter, Vector3 end,
             float duration) {
    return MakeValue<Vector3>(std::move(getter), std::move(setter), end, duration);
}
Tween MakeTo(std::function<Vector4()> getter, std::function<void(const Vector4&)> setter, Vector4 end,
             float duration) {
    return MakeValue<Vector4>(std::move(getter), std::move(setter), end, duration);
}
}  // namespace detail

namespace Tweens {

void SetCapacity(int tweeners, int sequences) {
    if (TweenManager* m = TweenManager::Get()) m->SetCapacity(tweeners, sequences);
}

void SetDefaultEase(Ease ease) {
    defaultEase = ease;
}
Ease DefaultEase() {
    return defaultEase;
}

// The lambdas copy the pointer, so the Transform has to stay at its address while the tween lives;
// the guard covers its destruction.
Tween Move(Transform& target, const Vector3& end, float duration) {
    Transform* t = &target;
    return OnTransform(
        target, duration,
        std::make_unique<Value<Vector3>>([t] { return t->Position(); },
                                         [t](const Vector3& p) { t->SetPosition(p); }, end, Guard(target)));
}

Tween LocalMove(Transform& target, const Vector3& end, float duration) {
    Transform* t = &target;
    return OnTransform(target, duration,
                       std::make_unique<Value<Vector3>>([t] { return t->LocalPosition(); },
                                                        [t](const Vector3& p) { t->SetLocalPosition(p); },
                                                        end, Guard(target)));
}

// For this and the five below, the number picks the component (0 is x, 1 is y, 2 is z) and the
// flag picks local space.
Tween MoveX(Transform& target, float end, float duration) {
    return Axis(target, end, duration, 0, false);
}
Tween MoveY(Transform& target, float end, float duration) {
    return Axis(target, end, duration, 1, false);
}
Tween MoveZ(Transform& target, float end, float duration) {
    return Axis(target, end, duration, 2, false);
}
Tween LocalMoveX(Transform& target, float end, float duration) {
    return Axis(target, end, duration, 0, true);
}
Tween LocalMoveY(Transform& target, float end, float duration) {
    return Axis(target, end, duration, 1, true);
}
Tween LocalMoveZ(Transform& target, float end, float duration) {
    return Axis(target, end, duration, 2, true);
}

Tween Rotate(Transform& target, const Vector3& endEuler, float duration, RotateMode mode) {
    return EulerTween(target, endEuler, duration, mode, false);
}

Tween LocalRotate(Transform& target, const Vector3& endEuler, float duration, RotateMode mode) {
    return EulerTween(target, endEuler, duration, mode, true);
}

Tween RotateQuaternion(Transform& target, const Quaternion& end, float duration) {
    return QuatTween(target, end, duration, false);
}

Tween LocalRotateQuaternion(Transform& target, const Quaternion& end, float duration) {
    return QuatTween(target, end, duration, true);
}

Tween Scale(Transform& target, const Vector3& end, float duration) {
    Transform* t = &target;
    return OnTransform(
        target, duration,
        std::make_unique<Value<Vector3>>([t] { return t->LocalScale(); },
                                         [t](const Vector3& s) { t->SetLocalScale(s); }, end, Guard(target)));
}

Tween Scale(Transform& target, float uniformEnd, float duration) {
    return Scale(target, Vector3(uniformEnd), duration);
}

// The punches take no end value, only a strength and its shape, and all three work on local
// values.
Tween PunchScale(Transform& target, const Vector3& punch, float duration, int vibrato, float elasticity) {
    Transform* t = &target;
    return OnTransform(target, duration,
                       std::make_unique<detail::PunchPlugin>([t] { return t->LocalScale(); },
                                                             [t](const Vector3& s) { t->SetLocalScale(s); },
                                                             punch, vibrato, elasticity, Guard(target)));
}

Tween PunchPosition(Transform& target, const Vector3& punch, float duration, int vibrato, float elasticity) {
    Transform* t = &target;
    return OnTransform(
        target, duration,
        std::make_unique<detail::PunchPlugin>([t] { return t->LocalPosition(); },
                                              [t](const Vector3& p) { t->SetLocalPosition(p); }, punch,
                                              vibrato, elasticity, Guard(target)));
}

// The punch is given as a vector, but the rotation is read and written as a quaternion, hence a
// separate plugin.
Tween PunchRotation(Transform& target, const Vector3& punch, float duration, int vibrato, float elasticity) {
    Transform* t = &target;
    return OnTransform(
        target, duration,
        std::make_unique<detail::PunchRotationPlugin>([t] { return t->LocalRotation(); },
                                                      [t](const Quaternion& q) { t->SetLocalRotation(q); },
                                                      punch, vibrato, elasticity, Guard(target)));
}

Tween Jump(Transform& target, const Vector3& end, float jumpPower, int numJumps, float duration) {
    return JumpOn(target, end, jumpPower, numJumps, duration, false);
}

Tween LocalJump(Transform& target, const Vector3& end, float jumpPower, int numJumps, float duration) {
    return JumpOn(target, end, jumpPower, numJumps, duration, true);
}

// The getter returns the constant from, so the start does not depend on when the tween begins, and
// the setter just passes each value on. No guard is given: whatever onUpdate captures must stay
// valid while the tween runs, or the tween must be killed first.
Tween Float(float from, float to, float duration, std::function<void(float)> onUpdate) {
    if (!onUpdate) {
        Debug::LogError("Tweens::Float needs a function to hand the value to");
        return Tween();
    }
    return Make(duration,
                std::make_unique<Value<float>>([from] { return from; },
                                               [f = std::move(onUpdate)](const float& v) { f(v); }, to));
}

// The wait is the delay of a tween with no length: with a delay of 1.5 its total is 1.5, and on
// getting there Goto finds it finished and fires OnComplete. With a delay of 0 or less that
// happens on the first step. An empty callback just does nothing.
Tween DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
    auto r = NewRecord(0.f);
    r->delay = delay > 0.f ? delay : 0.0;
    r->ignoreTimeScale = ignoreTimeScale;
    r->onComplete = std::move(callback);
    return Tween(Register(std::move(r)));
}

// Registered while still empty, with no length. It has to be filled before it is first advanced,
// because from then on CanChange refuses additions.
TweenSequence Sequence() {
    return TweenSequence(Register(NewRecord(0.f, true)));
}

// Having no manager is no error here: there are no tweens to kill, so the count is 0.
int Kill(const Object& target, bool complete) {
    TweenManager* m = TweenManager::Find();
    return m ? m->Kill(&target, complete) : 0;
}

// Reaches all tweens aimed at the game object, not just those made from this transform.
int Kill(const Transform& target, bool complete) {
    return Kill(target.gameObject(), complete);
}

int KillAll(bool complete) {
    TweenManager* m = TweenManager::Find();
    return m ? m->KillAll(complete) : 0;
}

bool IsTweening(const Object& target) {
    TweenManager* m = TweenManager::Find();
    return m && m->IsTweening(&target);
}

bool IsTweening(const Transform& target) {
    return IsTweening(target.gameObject());
}

}  // namespace Tweens
}  // namespace engine
