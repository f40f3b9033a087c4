#pragma once
// The data an Animator plays: parameters, states (a clip of some length, looping or not, with
// animation events at times within it), the default state, and transitions between states on
// conditions over the parameters, optionally at an exit time. Shared between the animators
// that play it and never changed by them; authored in code or read from content JSON:
//
//   {"name": "Mower", "defaultState": "Idle",
//    "parameters": [{"name": "Speed", "type": "float", "default": 0}, {"name": "Cut", "type": "trigger"}],
//    "states": [{"name": "Idle", "clip": "mower_idle", "length": 1.0, "loop": true, "speed": 1,
//                "events": [{"time": 0.5, "function": "OnStep", "argument": "left"}],
//                "transitions": [{"to": "Cut", "hasExitTime": false, "exitTime": 1, "duration": 0.1,
//                                 "conditions": [{"parameter": "Cut", "mode": "if", "threshold": 0}]}]}],
//    "anyStateTransitions": []}
//
// Parameter types: float, int, bool, trigger. Condition modes: if and ifNot (a bool is true or
// false, a trigger is set or not), greater and less (floats and ints), equals and notEqual
// (ints). Times: event times in seconds of the clip, exit times in normalized time (1 = the end
// of the clip; for looping states, exitTime + k for each loop k), transition durations in
// seconds. A transition needs a condition or an exit time; one with neither never fires.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.f;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0.f;
};

struct AnimatorStateTransition {
    std::string destination;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.f;  // normalized
    float duration = 0.f;  // seconds of blend; 0 switches at once

    AnimatorStateTransition& When(std::string parameter, AnimatorConditionMode mode, float threshold = 0.f);
    AnimatorStateTransition& ExitTime(float normalized);
    AnimatorStateTransition& Duration(float seconds);
};

struct AnimationEvent {
    float time = 0.f;  // seconds into the clip
    std::string functionName;
    std::string stringParameter;
};

struct AnimatorState {
    std::string name;
    std::string clip;    // the clip's name; the state's name unless set
    float length = 0.f;  // seconds
    bool loop = false;
    float speed = 1.f;
    std::vector<AnimationEvent> events;  // in order of time
    std::deque<AnimatorStateTransition> transitions;

    // An event at `time` seconds (held within the clip) calling `function` on the object's
    // components with `argument`.
    AnimatorState& AddEvent(float time, std::string function, std::string argument = {});
    AnimatorStateTransition& AddTransition(std::string destination);
};

struct AnimationClipInfo {
    std::string name;
    float length = 0.f;
    bool loop = false;
};

class RuntimeAnimatorController {
public:
    explicit RuntimeAnimatorController(std::string name = {});

    // Reads a controller from content JSON; errors are logged and the faulty parts left out,
    // so the result is always usable (at worst empty).
    static std::shared_ptr<RuntimeAnimatorController> FromJson(std::string_view text, std::string name = {});
    // The same from a built-in text resource (e.g. "Animators/Mower").
    static std::shared_ptr<RuntimeAnimatorController> Load(std::string_view resourcePath);

    const std::string& Name() const { return name; }

    // Adding a name twice logs a warning and returns the one there is.
    AnimatorControllerParameter& AddParameter(std::string parameter, AnimatorControllerParameterType type);
    AnimatorState& AddState(std::string state, float length, bool loop = false);
    // Transitions from `from` (which must exist) or from any state.
    AnimatorStateTransition& AddTransition(std::string_view from, std::string destination);
    AnimatorStateTransition& AddAnyStateTransition(std::string destination);
    // The state entered first; the first state added unless set.
    void SetDefaultState(std::string state) { defaultState = std::move(state); }
    const std::string& DefaultStateName() const;

    const std::deque<AnimatorControllerParameter>& Parameters() const { return parameters; }
    const std::deque<AnimatorState>& States() const { return states; }
    const std::deque<AnimatorStateTransition>& AnyStateTransitions() const { return anyState; }
    int ParameterIndex(std::string_view parameter) const;
    int StateIndex(std::string_view state) const;
    const AnimatorState* FindState(std::string_view state) const;
    AnimatorState* FindState(std::string_view state);

    // The clips of the states, each once, in the order of the states.
    std::vector<AnimationClipInfo> AnimationClips() const;
    // The length of a clip (by clip name, or else by state name); 0 when there is none.
    float ClipLength(std::string_view clip) const;

    // Logs a warning for each reference to a missing state or parameter and each transition
    // that can never fire; returns whether all was well.
    bool Validate() const;

private:
    std::string name;
    std::string defaultState;
    std::deque<AnimatorControllerParameter> parameters;
    std::deque<AnimatorState> states;
    std::deque<AnimatorStateTransition> anyState;
    std::map<std::string, int, std::less<>> parameterIndex;
    std::map<std::string, int, std::less<>> stateIndex;
    AnimatorStateTransition discarded;  // handed out for transitions from a missing state
};

const char* ParameterTypeName(AnimatorControllerParameterType type);

}  // namespace engine
