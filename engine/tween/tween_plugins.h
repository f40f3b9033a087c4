#pragma once
// The value writers behind the creators: each holds a getter and a setter of the animated
// value and knows how the value moves from its start to its end. A plugin made for a scene
// object holds that object's anchor and neither reads nor writes once the object is gone.
#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/tween_record.h"

namespace engine::detail {

// An empty guard never expires (values the caller keeps alive).
class TargetGuard {
public:
    TargetGuard() = default;
    explicit TargetGuard(std::shared_ptr<Anchor> a) : anchor(std::move(a)), guarded(anchor != nullptr) {}
    bool Alive() const { return !guarded || anchor->object != nullptr; }

private:
    std::shared_ptr<Anchor> anchor;
    bool guarded = false;
};

// Moves a float, vector or colour in a straight line (or, incremental, on along it).
template <typename T>
class ValuePlugin : public TweenPlugin {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    ValuePlugin(Getter getter, Setter setter, T endValue, TargetGuard guard = {})
        : get(std::move(getter)), set(std::move(setter)), end(endValue), guard(std::move(guard)) {}

    bool TargetAlive() const override { return guard.Alive(); }
    void Capture(bool relative) override {
        start = get();
        if (relative) end = start + end;
        change = end - start;
        AdjustChange();
    }
    void CaptureFrom(bool relative) override {
        const T current = get();
        start = relative ? current + end : end;
        end = current;
        change = end - start;
        AdjustChange();
        set(start);
    }
    void Apply(float e, int cycle) override {
        if (cycle == 0 && e == 1.f)
            set(end);
        else if (cycle == 0 && e == 0.f)
            set(start);
        else
            set(start + change * (static_cast<float>(cycle) + e));
    }

protected:
    virtual void AdjustChange() {}

    Getter get;
    Setter set;
    T start{};
    T end{};
    T change{};
    TargetGuard guard;
};

// Euler angles the short way round: each axis turns by at most 180 degrees. The end written
// is the end asked for, not its wrapped equivalent, so the final rotation is exact.
class ShortestEulerPlugin final : public ValuePlugin<Vector3> {
public:
    using ValuePlugin::ValuePlugin;

protected:
    void AdjustChange() override;
};

class QuaternionPlugin final : public TweenPlugin {
public:
    using Getter = std::function<Quaternion()>;
    using Setter = std::function<void(const Quaternion&)>;
    QuaternionPlugin(Getter getter, Setter setter, Quaternion endValue, TargetGuard guard)
        : get(std::move(getter)), set(std::move(setter)), end(endValue), guard(std::move(guard)) {}

    bool TargetAlive() const override { return guard.Alive(); }
    void Capture(bool relative) override;
    void CaptureFrom(bool relative) override;
    void Apply(float e, int cycle) override;

private:
    Getter get;
    Setter set;
    Quaternion start{1.f, 0.f, 0.f, 0.f};
    Quaternion end;
    TargetGuard guard;
};

// The share of a punch applied at t: a vibration that fades out and is 0 at both ends. An
// elasticity below 1 shortens the swings to the other side.
float PunchShape(float t, int vibrato, float elasticity);

// Shakes a value about its start and comes back to it exactly: a position or scale offset by the
// punch, or a rotation turned by the punch's euler degrees in its own frame.
template <typename T>
class BasicPunchPlugin final : public TweenPlugin {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    BasicPunchPlugin(Getter getter, Setter setter, Vector3 punch, int vibrato, float elasticity,
                     TargetGuard guard)
        : get(std::move(getter)),
          set(std::move(setter)),
          punch(punch),
          vibrato(std::max(vibrato, 1)),
          elasticity(Mathf::Clamp01(elasticity)),
          guard(std::move(guard)) {}

    bool TargetAlive() const override { return guard.Alive(); }
    void Capture(bool) override { start = get(); }
    void CaptureFrom(bool) override { start = get(); }
    void Apply(float e, int) override {
        if (e <= 0.f || e >= 1.f) {
            set(start);
            return;
        }
        const Vector3 offset = punch * PunchShape(e, vibrato, elasticity);
        if constexpr (std::is_same_v<T, Quaternion>)
            set(start * Quat::Euler(offset));
        else
            set(start + offset);
    }

private:
    Getter get;
    Setter set;
    Vector3 punch;
    int vibrato;
    float elasticity;
    T start{};
    TargetGuard guard;
};

using PunchPlugin = BasicPunchPlugin<Vector3>;
using PunchRotationPlugin = BasicPunchPlugin<Quaternion>;

// A straight move with `jumps` arcs on top, each rising `power` above the line at its middle.
class JumpPlugin final : public TweenPlugin {
public:
    using Getter = std::function<Vector3()>;
    using Setter = std::function<void(const Vector3&)>;
    JumpPlugin(Getter getter, Setter setter, Vector3 endValue, float power, int jumps, TargetGuard guard);

    bool TargetAlive() const override { return guard.Alive(); }
    void Capture(bool relative) override;
    void CaptureFrom(bool relative) override;
    void Apply(float e, int cycle) override;

private:
    Getter get;
    Setter set;
    Vector3 start{0.f};
    Vector3 end;
    float power;
    int jumps;
    TargetGuard guard;
};

}  // namespace engine::detail
