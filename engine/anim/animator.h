#pragma once
// A component that plays a RuntimeAnimatorController: it keeps the parameters, the current
// state and its time, and blends into the next state over a transition's duration. The
// AnimatorSystem steps it once per frame after the components' Update, by the scaled delta
// (or the unscaled one with updateMode UnscaledTime) times `speed`.
//
// Each step, in order: a transition whose conditions hold (any-state transitions first, then
// the current state's, in the order authored) starts; then time moves on, and a transition with
// an exit time starts at the moment its exit time is passed, the rest of the step going on in
// the new state. A transition consumes the triggers it tests. During a transition no other one
// starts, and both states' events fire.
//
// Animation events call `GameObject::SendMessage(function, argument)` on this animator's
// object once per pass of their time: a step over several loops of a looping state fires them
// once for each loop, in order. A handler may destroy or deactivate the object, or Play another
// state: the step stops there.
//
// Parameters are set and read by name; a name the controller does not have, or of another
// type (a trigger also reads and writes as a bool), logs a warning once per name and is
// ignored. Deactivating the object puts the animator back to its default state and
// parameters unless keepAnimatorStateOnDisable.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"

namespace engine {

enum class AnimatorUpdateMode { Normal, UnscaledTime };

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0.f;  // loops done in the integer part
    float length = 0.f;          // seconds of the clip
    bool loop = false;
    float speed = 1.f;
    bool IsName(std::string_view state) const { return name == state; }
};

class Animator : public Component {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const RuntimeAnimatorController> controller);
    ~Animator() override;

    const std::shared_ptr<const RuntimeAnimatorController>& runtimeAnimatorController() const {
        return controller;
    }
    // Starts the controller's default state with its default parameters.
    void SetController(std::shared_ptr<const RuntimeAnimatorController> value);

    float speed = 1.f;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    bool keepAnimatorStateOnDisable = false;
    bool fireEvents = true;

    // It has a controller and its object is active.
    bool IsInitialized() const;

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;

    // Switches to the state at once, at `normalizedTime` of its clip (an unknown state logs a
    // warning once and changes nothing).
    void Play(std::string_view state, float normalizedTime = 0.f);
    // Blends into the state over `seconds`.
    void CrossFade(std::string_view state, float seconds);
    bool HasState(std::string_view state) const;

    // During a transition the current state is the one being left.
    AnimatorStateInfo GetCurrentStateInfo() const;
    AnimatorStateInfo GetNextStateInfo() const;
    bool IsInTransition() const { return inTransition; }

    // The default state and parameters again.
    void Rebind();

    // One step of `deltaTime` seconds (before `speed`); what the AnimatorSystem calls.
    void Step(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimatorSystem;

    struct Value {
        float f = 0.f;
        int i = 0;
        bool b = false;
    };
    struct Playing {
        int state = -1;
        double time = 0.0;  // seconds of the clip played, loops included
        bool fresh = true;  // events at exactly `time` are still due
    };
    struct Crossing {
        const AnimatorStateTransition* transition = nullptr;
        double seconds = 0.0;    // of the step until the exit time is reached
        double stateTime = 0.0;  // the state's time there, exactly
    };

    Value* Find(std::string_view name, AnimatorControllerParameterType type, const char* what) const;
    void Warn(const std::string& key, const std::string& text) const;
    // The state's index, or -1 after warning (no controller, unknown state).
    int FindStateToEnter(std::string_view state, const char* caller) const;
    void Reset();
    void SyncParameters() const;
    bool Holds(const AnimatorStateTransition& t) const;
    const AnimatorStateTransition* ReadyTransition() const;
    Crossing NextExitCrossing(double remaining) const;
    void Begin(const AnimatorStateTransition& t);
    void Enter(int state, double time, double blend);
    // Moves a state on by `seconds` (to `exactTime` of its clip when given); false when a
    // handler stopped the step (the animator may be gone).
    bool Advance(bool next, double seconds, double exactTime = -1.0);
    AnimatorStateInfo Info(const Playing& p) const;

    std::shared_ptr<const RuntimeAnimatorController> controller;
    mutable std::vector<Value> values;
    Playing current, next;
    bool inTransition = false;
    double transitionElapsed = 0.0;
    double transitionDuration = 0.0;
    uint64_t generation = 0;  // changes whenever the state is switched from outside a step
    int systemIndex = -1;
    mutable std::set<std::string, std::less<>> warned;
};

}  // namespace engine
