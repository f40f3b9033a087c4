/*
 * Plays a controller's state machine one step at a time and calls the animation events that the
 * clip time passes. Step alternates between choosing a transition (ReadyTransition for those due
 * now, NextExitCrossing for exit times inside the step) and moving the clip time with Advance,
 * until the step's time is used up. Begin and Enter are the way into a new state, whether it comes
 * from a transition, Play, CrossFade or Reset. Event handlers can call back into this object in
 * the middle of a step, so a generation counter tells Advance that the state was switched beneath
 * it.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator_system.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"

namespace engine {

namespace {

// Slack for comparing times that are sums of frame deltas: an exit time or blend end missed by a
// rounding error still counts as reached. It is applied to seconds and to normalized time alike.
constexpr double kEpsilon = 1e-6;
// State switches one step may make (instant transitions into states whose own transitions
// hold at once); past it the step ends and the rest waits for the next frame.
constexpr int kMaxSwitchesPerStep = 8;
// Loops of a looping state whose events one step fires; past it a huge step skips ahead.
constexpr double kMaxLoopPasses = 1000.0;

using Type = AnimatorControllerParameterType;
using Mode = AnimatorConditionMode;

bool IsFlag(Type t) {
    return t == Type::Bool || t == Type::Trigger;
}

}  // namespace

Animator::Animator(std::shared_ptr<const RuntimeAnimatorController> value) {
    SetController(std::move(value));
}

Animator::~Animator() {
    if (systemIndex >= 0)
        if (AnimatorSystem* s = AnimatorSystem::Find()) s->Remove(this);
}

void Animator::SetController(std::shared_ptr<const RuntimeAnimatorController> value) {
    controller = std::move(value);
    Reset();
}

void Animator::Rebind() {
    Reset();
}

// Raising the generation makes an Advance that is running an event handler stop, since the state
// it was moving is gone. The values are cleared before SyncParameters so that each one is filled
// from its default again.
void Animator::Reset() {
    ++generation;
    values.clear();
    current = {};
    next = {};
    inTransition = false;
    transitionElapsed = transitionDuration = 0.0;
    if (!controller) return;
    SyncParameters();
    int state = controller->StateIndex(controller->DefaultStateName());
    // With no states at all, current.state stays -1, which the other methods read as nothing
    // playing; Step tries the reset again later.
    if (state < 0 && !controller->States().empty()) {
        Warn("default:" + controller->DefaultStateName(),
             "default state '" + controller->DefaultStateName() +
                 "' could not be found; playing the first state");
        state = 0;
    }
    if (state >= 0) Enter(state, 0.0, 0.0);
}

bool Animator::IsInitialized() const {
    return controller && !IsDestroying() && gameObject().ActiveInHierarchy();
}

// The key, not the text, decides what counts as a repeat, and its prefix keeps a state and a
// parameter of the same name apart. Reset leaves the set alone, so a rebind or a new controller
// does not repeat an old warning.
void Animator::Warn(const std::string& key, const std::string& text) const {
    if (warned.insert(key).second) Debug::LogWarning(text, this);
}

// Values run parallel to the controller's parameters by index. Only the missing tail is appended:
// with 2 values and 3 parameters the third gets its default and the first two keep what was set.
// The controller must not be null.
void Animator::SyncParameters() const {
    const auto& parameters = controller->Parameters();
    while (values.size() < parameters.size()) {
        const auto& p = parameters[values.size()];
        values.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    }
}

// Returns a pointer into values, so use it at once: a later SyncParameters may grow the vector and
// a Reset clears it. Null means the request was warned about, and the setters then do nothing
// while the getters give false or 0.
Animator::Value* Animator::Find(std::string_view name, Type type, const char* what) const {
    if (!controller) {
        Warn("#controller", "Animator is not playing an AnimatorController");
        return nullptr;
    }
    SyncParameters();
    const int i = controller->ParameterIndex(name);
    if (i < 0) {
        Warn("parameter:" + std::string(name), "Parameter '" + std::string(name) + "' does not exist.");
        return nullptr;
    }
    const Type actual = controller->Parameters()[static_cast<size_t>(i)].type;
    // A trigger reads and writes as a bool too, as the component engine's animators allow.
    if (actual != type && !(type == Type::Bool && actual == Type::Trigger)) {
        Warn("type:" + std::string(name), "Parameter '" + std::string(name) + "' is of type " +
                                              ParameterTypeName(actual) + ", not " + what + ".");
        return nullptr;
    }
    return &values[static_cast<size_t>(i)];
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Value* v = Find(name, Type::Bool, "bool")) v->b = value;
}
bool Animator::GetBool(std::string_view name) const {
    const Value* v = Find(name, Type::Bool, "bool");
    return v && v->b;
}
void Animator::SetFloat(std::string_view name, float value) {
    // NaN or infinity is stored as 0, so conditions compare finite numbers.
    if (Value* v = Find(name, Type::Float, "float")) v->f = std::isfinite(value) ? value : 0.f;
}
float Animator::GetFloat(std::string_view name) const {
    const Value* v = Find(name, Type::Float, "float");
    return v ? v->f : 0.f;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (Value* v = Find(name, Type::Int, "int")) v->i = value;
}
int Animator::GetInteger(std::string_view name) const {
    const Value* v = Find(name, Type::Int, "int");
    return v ? v->i : 0;
}
void Animator::SetTrigger(std::string_view name) {
    if (Value* v = Find(name, Type::Trigger, "trigger")) v->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (Value* v = Find(name, Type::Trigger, "trigger")) v->b = false;
}
bool Animator::HasParameter(std::string_view name) const {
    return controller && controller->ParameterIndex(name) >= 0;
}

bool Animator::HasState(std::string_view state) const {
    return controller && controller->StateIndex(state) >= 0;
}

int Animator::FindStateToEnter(std::string_view state, const char* caller) const {
    if (!controller) {
        Warn("#controller", "Animator is not playing an AnimatorController");
        return -1;
    }
    const int i = controller->StateIndex(state);
    if (i < 0)
        Warn("state:" + std::string(state),
             std::string("Animator.") + caller + ": state '" + std::string(state) + "' could not be found");
    return i;
}

void Animator::Play(std::string_view state, float normalizedTime) {
    const int i = FindStateToEnter(state, "Play");
    if (i < 0) return;
    // Counts as a switch from outside, so when an event handler calls Play, the Advance that
    // called the handler stops instead of overwriting the new time.
    ++generation;
    const float nt = std::isfinite(normalizedTime) ? std::max(normalizedTime, 0.f) : 0.f;
    // The integer part counts finished loops: 1.5 on a 2 s clip starts at 3.0 s, halfway through
    // the second pass. The zero blend makes the switch immediate and drops a transition under way.
    Enter(i, static_cast<double>(nt) * controller->States()[static_cast<size_t>(i)].length, 0.0);
}

void Animator::CrossFade(std::string_view state, float seconds) {
    const int i = FindStateToEnter(state, "CrossFade");
    if (i < 0) return;
    ++generation;
    // There is nothing to blend from, so the state starts directly.
    if (current.state < 0) {
        Enter(i, 0.0, 0.0);
        return;
    }
    // Called during a transition, this replaces the state being entered and restarts the blend,
    // while the state being left plays on. Zero, negative or non-finite seconds switch at once.
    Enter(i, 0.0, std::isfinite(seconds) ? std::max(seconds, 0.f) : 0.f);
}

AnimatorStateInfo Animator::Info(const Playing& p) const {
    if (!controller || p.state < 0) return {};
    const AnimatorState& s = controller->States()[static_cast<size_t>(p.state)];
    AnimatorStateInfo info;
    info.name = s.name;
    info.length = s.length;
    info.loop = s.loop;
    info.speed = s.speed;
    // A clip without length counts as finished, which also avoids dividing by zero.
    info.normalizedTime = s.length > 0.f ? static_cast<float>(p.time / s.length) : 1.f;
    return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo() const {
    return Info(current);
}

AnimatorStateInfo Animator::GetNextStateInfo() const {
    return inTransition ? Info(next) : AnimatorStateInfo{};
}

// Conditions are joined by "and", so an empty list holds; ReadyTransition and NextExitCrossing
// decide whether that is enough. Indexing values relies on the SyncParameters call at the start of
// Step.
bool Animator::Holds(const AnimatorStateTransition& t) const {
    for (const auto& c : t.conditions) {
        const int i = controller->ParameterIndex(c.parameter);
        if (i < 0) {
            Warn("parameter:" + c.parameter, "Parameter '" + c.parameter + "' does not exist.");
            return false;
        }
        const Type type = controller->Parameters()[static_cast<size_t>(i)].type;
        const Value& v = values[static_cast<size_t>(i)];
        // A double represents an int exactly, so large integers compare without rounding. For a
        // bool or trigger the number is not used, because the numeric modes reject flags first.
        const double number = type == Type::Int ? static_cast<double>(v.i) : static_cast<double>(v.f);
        bool ok = false;
        switch (c.mode) {
            case Mode::If:
                ok = IsFlag(type) && v.b;
                break;
            case Mode::IfNot:
                ok = IsFlag(type) && !v.b;
                break;
            case Mode::Greater:
                ok = !IsFlag(type) && number > c.threshold;
                break;
            case Mode::Less:
                ok = !IsFlag(type) && number < c.threshold;
                break;
            case Mode::Equals:
                ok = !IsFlag(type) && number == c.threshold;
                break;
            case Mode::NotEqual:
                ok = !IsFlag(type) && number != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Finds the first transition that can start at the present time, without moving it. The order of
// the two loops gives any-state transitions priority.
const AnimatorStateTransition* Animator::ReadyTransition() const {
    if (current.state < 0) return nullptr;
    const AnimatorState& s = controller->States()[static_cast<size_t>(current.state)];
    // A state without length stands at 1, so a transition with an exit time of 1 or less is due as
    // soon as the state is entered.
    const double normalized = s.length > 0.f ? current.time / s.length : 1.0;
    auto ready = [&](const AnimatorStateTransition& t, bool anyState) {
        const int to = controller->StateIndex(t.destination);
        if (to < 0) {
            Warn("state:" + t.destination, "Animator: transition to missing state '" + t.destination + "'");
            return false;
        }
        // Without this, an any-state transition whose condition stays true would restart its own
        // destination on each step.
        if (anyState && to == current.state) return false;
        if (!t.hasExitTime && t.conditions.empty()) return false;
        // A looping state reaches its exit times as it passes them (see NextExitCrossing).
        if (t.hasExitTime && (s.loop && s.length > 0.f)) return false;
        if (t.hasExitTime && normalized + kEpsilon < t.exitTime) return false;
        return Holds(t);
    };
    for (const auto& t : controller->AnyStateTransitions())
        if (ready(t, true)) return &t;
    for (const auto& t : s.transitions)
        if (ready(t, false)) return &t;
    return nullptr;
}

// Finds the earliest exit time that lies within the remaining step and whose conditions hold now.
// On a tie the first one considered wins, so any-state transitions come first again.
Animator::Crossing Animator::NextExitCrossing(double remaining) const {
    Crossing best;
    const AnimatorState& s = controller->States()[static_cast<size_t>(current.state)];
    // A stopped state never reaches a later exit time, and the division by speed below needs it
    // positive.
    if (s.length <= 0.f || s.speed <= 0.f) return best;
    const double length = s.length;
    const double normalized = current.time / length;
    auto consider = [&](const AnimatorStateTransition& t, bool anyState) {
        if (!t.hasExitTime) return;
        const int to = controller->StateIndex(t.destination);
        if (to < 0 || (anyState && to == current.state) || !Holds(t)) return;
        double x = t.exitTime;
        // With exit time 0.75 and normalized time 2.8, x becomes 0.75 + floor(2.05) + 1 = 3.75;
        // from 2.5 it becomes 2.75, still in the current pass.
        if (s.loop) {
            // The next of exitTime, exitTime + 1, ... still ahead.
            if (normalized >= x) x += std::floor(normalized - x) + 1.0;
        } else if (normalized + kEpsilon >= x) {
            return;  // already due: ReadyTransition takes it
        }
        // Clip time is turned into step time: on a 2 s clip at 1.0 s with speed 2, exit time 0.75
        // lies at 1.5 s and is reached after 0.25 s.
        const double seconds = std::max(0.0, (x * length - current.time) / s.speed);
        if (seconds <= remaining + kEpsilon && (!best.transition || seconds < best.seconds))
            best = {&t, seconds, x * length};
    };
    for (const auto& t : controller->AnyStateTransitions()) consider(t, true);
    for (const auto& t : s.transitions) consider(t, false);
    return best;
}

// Triggers are consumed here and not while testing, so a transition that is examined but not taken
// leaves them set.
void Animator::Begin(const AnimatorStateTransition& t) {
    for (const auto& c : t.conditions) {
        const int i = controller->ParameterIndex(c.parameter);
        if (i >= 0 && controller->Parameters()[static_cast<size_t>(i)].type == Type::Trigger)
            values[static_cast<size_t>(i)].b = false;
    }
    Enter(controller->StateIndex(t.destination), 0.0, t.duration);
}

// The new state is marked fresh so that an event exactly at its start time fires. A zero blend
// replaces current; otherwise current keeps playing and the new state waits in next until Step
// promotes it.
void Animator::Enter(int state, double time, double blend) {
    if (state < 0) return;
    if (blend <= 0.0 || current.state < 0) {
        current = {state, time, true};
        next = {};
        inTransition = false;
        transitionElapsed = transitionDuration = 0.0;
        return;
    }
    next = {state, time, true};
    inTransition = true;
    transitionElapsed = 0.0;
    transitionDuration = blend;
}

// Moves one playing state on and fires the events between its old and new time. After false the
// caller must return without touching members, because a handler may have destroyed this animator.
bool Animator::Advance(bool ofNext, double seconds, double exactTime) {
    Playing& p = ofNext ? next : current;
    if (p.state < 0) return true;
    const auto keep = controller;  // a handler may swap the controller
    const AnimatorState& s = keep->States()[static_cast<size_t>(p.state)];
    const double from = p.time;
    // An exit time is met exactly, so an event at that very time fires before the state is left.
    const double to = exactTime >= 0.0 ? std::max(from, exactTime) : from + seconds * std::max(0.f, s.speed);
    const bool fresh = p.fresh;
    p.fresh = false;
    if (!fireEvents || s.events.empty()) {
        p.time = to;
        return true;
    }
    // Taken before any handler runs, so that fire can ask whether the animator still exists
    // without reading the animator itself.
    const auto anchor = GetAnchor();
    const uint64_t startGeneration = generation;
    GameObject& owner = gameObject();
    // Calls one event's handlers; false when they stopped the step.
    auto fire = [&](size_t index, double at) {
        // The handler sees the state at the event's own time, not at the end of the step.
        p.time = at;
        const AnimationEvent e = s.events[index];  // a copy: the handler may edit the controller
        const bool received = owner.SendMessage(e.functionName, e.stringParameter);
        if (!anchor->object) return false;
        if (!received)
            Warn("event:" + e.functionName,
                 "AnimationEvent '" + e.functionName + "' on state '" + s.name + "' has no receiver");
        // Any of these means the rest of the step no longer applies: the state was switched,
        // something is being destroyed, or the animator was turned off.
        return generation == startGeneration && !IsDestroying() && !owner.IsDestroying() &&
               IsActiveAndEnabled();
    };
    // The range excludes its start and includes its end, so steps 0 to 0.5 and 0.5 to 1.0 fire an
    // event at 0.5 once. A fresh state also includes its start.
    auto due = [&](double at) { return (at > from && at <= to) || (fresh && at == from); };
    const double length = s.length;
    if (!s.loop || length <= 0.0) {
        for (size_t i = 0; i < s.events.size(); ++i)
            if (due(s.events[i].time) && !fire(i, s.events[i].time)) return false;
    } else {
        // Each pass k shifts the event times by k lengths. On a 1 s clip going from 0.8 to 2.3, an
        // event at 0.5 is tried at 0.5, 1.5 and 2.5, and only 1.5 fires.
        double first = std::floor(from / length);
        const double last = std::floor(to / length);
        first = std::max(first, last - kMaxLoopPasses);
        for (double k = first; k <= last; ++k)
            for (size_t i = 0; i < s.events.size(); ++i) {
                const double at = k * length + s.events[i].time;
                if (due(at) && !fire(i, at)) return false;
            }
    }
    // Firing left the time at the last event, so the end of the step is set here.
    p.time = to;
    return true;
}

void Animator::Step(float deltaTime) {
    if (!IsInitialized() || !IsActiveAndEnabled()) return;
    SyncParameters();
    if (current.state < 0) {
        Reset();
        if (current.state < 0) return;
    }
    double remaining = static_cast<double>(deltaTime) * speed;
    // Written as a negated test so that NaN also becomes 0. A zero step still goes on, so
    // conditions are tested and fresh events fire while time stands still.
    if (!(remaining > 0.0)) remaining = 0.0;
    for (int guard = 0; guard < kMaxSwitchesPerStep; ++guard) {
        if (!inTransition)
            if (const AnimatorStateTransition* t = ReadyTransition()) Begin(*t);
        if (inTransition) {
            // Both states move by the same amount, at most to the end of the blend. With 0.4 s
            // left and a blend of 0.25 s, the remaining 0.15 s goes to the new state in the next
            // pass of the loop.
            const double step = std::min(remaining, std::max(0.0, transitionDuration - transitionElapsed));
            if (!Advance(false, step) || !Advance(true, step)) return;
            remaining -= step;
            transitionElapsed += step;
            if (transitionElapsed + kEpsilon < transitionDuration) return;
            // The entered state keeps the time it gained during the blend and is no longer fresh,
            // so its first events do not fire twice.
            current = next;
            next = {};
            inTransition = false;
            transitionElapsed = transitionDuration = 0.0;
            continue;
        }
        const Crossing crossing = NextExitCrossing(remaining);
        if (crossing.transition) {
            if (!Advance(false, crossing.seconds, crossing.stateTime)) return;
            remaining = std::max(0.0, remaining - crossing.seconds);
            // The transition points into the controller; a handler that swapped the controller
            // made Advance return false, so this line is not reached then.
            Begin(*crossing.transition);
            continue;
        }
        Advance(false, remaining);
        return;
    }
}

void Animator::OnEnable() {
    if (AnimatorSystem* s = AnimatorSystem::Get()) s->Add(this);
}

void Animator::OnDisable() {
    if (AnimatorSystem* s = AnimatorSystem::Find()) s->Remove(this);
    // The reset happens on disabling, so OnEnable has only to register and playback goes on from
    // whatever state was left here.
    if (!keepAnimatorStateOnDisable) Reset();
}

}  // namespace engine
