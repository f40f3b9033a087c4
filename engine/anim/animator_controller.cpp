/*
 * Builds the state machine data that an Animator plays, from code through the Add methods or from
 * JSON through FromJson and Load. Parameters and states sit in lists with a name-to-index map
 * beside each, while transitions keep their destination as a name that is looked up when needed,
 * so states may refer to others added later. The JSON readers log a bad member and carry on with a
 * fallback, and FromJson passes what they read to the same Add methods that code uses. Validate
 * runs last, because only then are all the names known.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/debug.h"
#include "engine/core/log_text.h"
#include "engine/core/resources.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Keeps NaN and infinity out of the stored times and thresholds, where they would upset
// comparisons and sorting.
float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

// Reads the member as a float: missing gives `fallback`, a non-number is logged and gives it too.
float ReadFloat(const Json& object, const char* key, float fallback, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_number()) {
        Debug::LogError("Animator controller " + where + ": '" + key + "' is not a number");
        return fallback;
    }
    // Read as a double and clamped before narrowing, so the cast to float stays in range. The
    // bound of 1e9 also fits a 32-bit int, on which the integer defaults in FromJson rely.
    const double v = it->get<double>();
    if (!std::isfinite(v)) return fallback;
    return static_cast<float>(std::clamp(v, -1e9, 1e9));
}

// Only a JSON true or false is accepted: a 1 or "true" is logged and gives the fallback.
bool ReadBool(const Json& object, const char* key, bool fallback, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_boolean()) {
        Debug::LogError("Animator controller " + where + ": '" + key + "' is not true or false");
        return fallback;
    }
    return it->get<bool>();
}

// Missing, null and non-text members all give an empty string, so callers test for empty to skip
// an entry. The required flag only decides whether absence is logged; a wrong type is logged
// either way.
std::string ReadString(const Json& object, const char* key, const std::string& where, bool required) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        if (required) Debug::LogError("Animator controller " + where + ": '" + key + "' is missing");
        return {};
    }
    if (!it->is_string()) {
        Debug::LogError("Animator controller " + where + ": '" + key + "' is not a text");
        return {};
    }
    return it->get<std::string>();
}

// The pointer refers into the parsed document, so it must not outlive the root. Null stands for an
// absent list as well as a wrong type, and only the latter is logged.
const Json* ReadArray(const Json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    if (!it->is_array()) {
        Debug::LogError("Animator controller " + where + ": '" + key + "' is not a list");
        return nullptr;
    }
    return &*it;
}

// Matching is exact and case-sensitive. On false the output is left unwritten, so the caller must
// not read it.
bool ParseType(const std::string& text, AnimatorControllerParameterType& type) {
    using T = AnimatorControllerParameterType;
    if (text == "float")
        type = T::Float;
    else if (text == "int")
        type = T::Int;
    else if (text == "bool")
        type = T::Bool;
    else if (text == "trigger")
        type = T::Trigger;
    else
        return false;
    return true;
}

// Like ParseType, this leaves the output untouched when it returns false.
bool ParseMode(const std::string& text, AnimatorConditionMode& mode) {
    using M = AnimatorConditionMode;
    if (text == "if")
        mode = M::If;
    else if (text == "ifNot")
        mode = M::IfNot;
    else if (text == "greater")
        mode = M::Greater;
    else if (text == "less")
        mode = M::Less;
    else if (text == "equals")
        mode = M::Equals;
    else if (text == "notEqual")
        mode = M::NotEqual;
    else
        return false;
    return true;
}

// Fills a transition that is already in its owner's list. Without members it is instant and has no
// exit time; the exit time of 1, the end of the first pass, matters only once hasExitTime is true.
void ReadTransition(const Json& j, AnimatorStateTransition& t, const std::string& where) {
    t.hasExitTime = ReadBool(j, "hasExitTime", false, where);
    t.exitTime = std::max(0.f, ReadFloat(j, "exitTime", 1.f, where));
    t.duration = std::max(0.f, ReadFloat(j, "duration", 0.f, where));
    const Json* conditions = ReadArray(j, "conditions", where);
    if (!conditions) return;
    for (const Json& c : *conditions) {
        if (!c.is_object()) {
            Debug::LogError("Animator controller " + where + ": a condition is not an object");
            continue;
        }
        std::string parameter = ReadString(c, "parameter", where, true);
        std::string modeText = ReadString(c, "mode", where, true);
        AnimatorConditionMode mode;
        // An unreadable condition is left out and the transition keeps its others. The mode is
        // parsed only when there is a parameter name, and the skip below keeps an unset mode from
        // being used.
        if (parameter.empty() || !ParseMode(modeText, mode)) {
            if (!modeText.empty())
                Debug::LogError("Animator controller " + where + ": unknown condition mode '" +
                                LogText::Cut(modeText) + "'");
            continue;
        }
        // The threshold is read for each mode, though the flag modes do not look at it, so it may
        // be omitted for them.
        t.When(std::move(parameter), mode, ReadFloat(c, "threshold", 0.f, where));
    }
}

// Shared by states and the any-state list: the add callback decides which owner receives the
// transition and returns it to be filled.
void ReadTransitions(const Json& owner, const char* key, const std::string& where,
                     const std::function<AnimatorStateTransition&(std::string)>& add) {
    const Json* list = ReadArray(owner, key, where);
    if (!list) return;
    for (const Json& j : *list) {
        if (!j.is_object()) {
            Debug::LogError("Animator controller " + where + ": a transition is not an object");
            continue;
        }
        // An entry without a destination is skipped before add is called, so no empty transition
        // is left in the owner.
        std::string to = ReadString(j, "to", where, true);
        if (to.empty()) continue;
        // The label is built before the name is moved away in the next line.
        const std::string at = where + " -> " + to;
        ReadTransition(j, add(std::move(to)), at);
    }
}

}  // namespace

// Returns the transition itself so that calls can be chained; each call adds a condition that must
// hold together with the earlier ones.
AnimatorStateTransition& AnimatorStateTransition::When(std::string parameter, AnimatorConditionMode mode,
                                                       float threshold) {
    conditions.push_back({mode, std::move(parameter), Finite(threshold, 0.f)});
    return *this;
}

// Values above 1 are kept and mean later passes: 2.5 is the middle of the third pass of a looping
// state. Negative values become 0, and a non-finite one becomes 1.
AnimatorStateTransition& AnimatorStateTransition::ExitTime(float normalized) {
    hasExitTime = true;
    exitTime = std::max(0.f, Finite(normalized, 1.f));
    return *this;
}

AnimatorStateTransition& AnimatorStateTransition::Duration(float seconds) {
    duration = std::max(0.f, Finite(seconds, 0.f));
    return *this;
}

// The time is checked against the present length, so the length must be set before events are
// added. An event past the end of a non-looping clip, say at 1.2 s of 1.0 s, is held at 1.0 s.
AnimatorState& AnimatorState::AddEvent(float time, std::string function, std::string argument) {
    time = Finite(time, 0.f);
    if (time < 0.f || time > length) {
        Debug::LogWarning("Animation event '" + function + "' at " + std::to_string(time) +
                          " s is outside clip '" + clip + "' of " + std::to_string(length) +
                          " s; it is held within the clip");
        time = std::clamp(time, 0.f, length);
    }
    AnimationEvent e{time, std::move(function), std::move(argument)};
    // Keeps events sorted by time, which lets Animator::Advance fire them in order by walking the
    // list. upper_bound places a new event after those of equal time, so adding 0.5 to 0.2 and 0.5
    // puts it last.
    auto at = std::upper_bound(events.begin(), events.end(), e.time,
                               [](float t, const AnimationEvent& other) { return t < other.time; });
    events.insert(at, std::move(e));
    return *this;
}

AnimatorStateTransition& AnimatorState::AddTransition(std::string destination) {
    transitions.emplace_back();
    transitions.back().destination = std::move(destination);
    return transitions.back();
}

RuntimeAnimatorController::RuntimeAnimatorController(std::string controllerName)
    : name(std::move(controllerName)) {}

// The position given here is the parameter's identity: animators keep their values under the same
// index, so parameters must not be reordered or removed while a controller is in use.
AnimatorControllerParameter& RuntimeAnimatorController::AddParameter(std::string parameter,
                                                                     AnimatorControllerParameterType type) {
    // A repeated name gives back the first parameter with its type unchanged; the type passed in
    // is ignored.
    if (auto it = parameterIndex.find(parameter); it != parameterIndex.end()) {
        Debug::LogWarning("Animator controller " + name + ": parameter '" + parameter + "' is there already");
        return parameters[static_cast<size_t>(it->second)];
    }
    // The map takes its copy of the name first, because the next line moves the string into the
    // list.
    parameterIndex.emplace(parameter, static_cast<int>(parameters.size()));
    parameters.push_back({std::move(parameter), type});
    return parameters.back();
}

// A repeated name returns the existing state, whose length and loop setting stay as they were.
AnimatorState& RuntimeAnimatorController::AddState(std::string state, float length, bool loop) {
    if (auto it = stateIndex.find(state); it != stateIndex.end()) {
        Debug::LogWarning("Animator controller " + name + ": state '" + state + "' is there already");
        return states[static_cast<size_t>(it->second)];
    }
    length = Finite(length, 0.f);
    if (length < 0.f) {
        Debug::LogError("Animator controller " + name + ": state '" + state + "' has a negative length");
        length = 0.f;
    }
    stateIndex.emplace(state, static_cast<int>(states.size()));
    AnimatorState s;
    // The clip takes the state's name until a caller sets another. It is copied before the name is
    // moved.
    s.clip = state;
    s.name = std::move(state);
    s.length = length;
    s.loop = loop;
    states.push_back(std::move(s));
    return states.back();
}

// An unknown source state is logged, yet callers still get a transition to chain calls on. It
// belongs to no state, so it never plays, and it is cleared on each such call so that earlier
// settings do not show through.
AnimatorStateTransition& RuntimeAnimatorController::AddTransition(std::string_view from,
                                                                  std::string destination) {
    if (AnimatorState* s = FindState(from)) return s->AddTransition(std::move(destination));
    Debug::LogError("Animator controller " + name + ": no state '" + std::string(from) +
                    "' to add a transition to");
    discarded = {};
    return discarded;
}

AnimatorStateTransition& RuntimeAnimatorController::AddAnyStateTransition(std::string destination) {
    anyState.emplace_back();
    anyState.back().destination = std::move(destination);
    return anyState.back();
}

// The function returns a reference, so the empty answer needs a static string to refer to. A
// default that was set is returned even if no such state exists; Animator::Reset then falls back
// to the first state.
const std::string& RuntimeAnimatorController::DefaultStateName() const {
    static const std::string none;
    if (!defaultState.empty()) return defaultState;
    return states.empty() ? none : states.front().name;
}

int RuntimeAnimatorController::ParameterIndex(std::string_view parameter) const {
    auto it = parameterIndex.find(parameter);
    return it == parameterIndex.end() ? -1 : it->second;
}

// Gives -1 for an unknown name, which callers must test before they use the result as an index.
int RuntimeAnimatorController::StateIndex(std::string_view state) const {
    auto it = stateIndex.find(state);
    return it == stateIndex.end() ? -1 : it->second;
}

const AnimatorState* RuntimeAnimatorController::FindState(std::string_view state) const {
    const int i = StateIndex(state);
    return i < 0 ? nullptr : &states[static_cast<size_t>(i)];
}

AnimatorState* RuntimeAnimatorController::FindState(std::string_view state) {
    const int i = StateIndex(state);
    return i < 0 ? nullptr : &states[static_cast<size_t>(i)];
}

// Lists each clip once, in the order of the states. When several states share a clip, the first
// one supplies its length and loop setting.
std::vector<AnimationClipInfo> RuntimeAnimatorController::AnimationClips() const {
    std::vector<AnimationClipInfo> clips;
    std::set<std::string, std::less<>> seen;
    for (const auto& s : states)
        if (seen.insert(s.clip).second) clips.push_back({s.clip, s.length, s.loop});
    return clips;
}

// Clip names are tried before state names, so where a name is both, the state playing that clip
// decides. An unknown name gives 0.
float RuntimeAnimatorController::ClipLength(std::string_view clip) const {
    for (const auto& s : states)
        if (s.clip == clip) return s.length;
    const AnimatorState* s = FindState(clip);
    return s ? s->length : 0.f;
}

// Reports problems without changing anything, and goes on after the first so that one run lists
// them all. The result is false if at least one warning was logged.
bool RuntimeAnimatorController::Validate() const {
    bool ok = true;
    auto warn = [&](const std::string& text) {
        Debug::LogWarning("Animator controller " + name + ": " + text);
        ok = false;
    };
    if (!defaultState.empty() && StateIndex(defaultState) < 0)
        warn("default state '" + defaultState + "' is missing");
    // Takes the source as text because any-state transitions have no state to name.
    auto check = [&](const std::string& from, const AnimatorStateTransition& t) {
        const std::string where = "transition " + from + " -> " + t.destination;
        if (StateIndex(t.destination) < 0) warn(where + " goes to a missing state");
        if (!t.hasExitTime && t.conditions.empty()) warn(where + " has neither a condition nor an exit time");
        for (const auto& c : t.conditions) {
            const int p = ParameterIndex(c.parameter);
            if (p < 0) {
                warn(where + " reads missing parameter '" + c.parameter + "'");
                continue;
            }
            using T = AnimatorControllerParameterType;
            using M = AnimatorConditionMode;
            const T type = parameters[static_cast<size_t>(p)].type;
            // Triggers count as flags together with bools, the same grouping that Animator uses
            // when it tests conditions.
            const bool flag = type == T::Bool || type == T::Trigger;
            const bool fits = (c.mode == M::If || c.mode == M::IfNot)       ? flag
                              : (c.mode == M::Greater || c.mode == M::Less) ? !flag
                                                                            : type == T::Int;
            if (!fits)
                warn(where + " tests " + ParameterTypeName(type) + " parameter '" + c.parameter +
                     "' in a way that never holds");
        }
    };
    for (const auto& s : states)
        for (const auto& t : s.transitions) check(s.name, t);
    for (const auto& t : anyState) check("Any State", t);
    return ok;
}

// The result is never null: entries that cannot be read are logged and skipped, and text that is
// not a JSON object gives a controller with no states.
std::shared_ptr<RuntimeAnimatorController> RuntimeAnimatorController::FromJson(std::string_view text,
                                                                               std::string controllerName) {
    auto controller = std::make_shared<RuntimeAnimatorController>(controllerName);
    const std::string label = controllerName.empty() ? std::string("(unnamed)") : controllerName;
    // The last argument turns parse exceptions off, so malformed text comes back as a discarded
    // value and is tested below.
    Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Debug::LogError("Animator controller " + label + ": not a JSON object");
        return controller;
    }
    // A name given by the caller wins; the document's own name is read only when the caller passed
    // none.
    if (controllerName.empty()) controller->name = ReadString(root, "name", label, false);
    const std::string where = controller->name.empty() ? label : controller->name;

    if (const Json* list = ReadArray(root, "parameters", where)) {
        for (const Json& j : *list) {
            if (!j.is_object()) {
                Debug::LogError("Animator controller " + where + ": a parameter is not an object");
                continue;
            }
            // Both members are read before either is judged, so an entry lacking both has both
            // logged.
            std::string parameter = ReadString(j, "name", where, true);
            std::string typeText = ReadString(j, "type", where, true);
            AnimatorControllerParameterType type;
            if (parameter.empty()) continue;
            if (!ParseType(typeText, type)) {
                Debug::LogError("Animator controller " + where + ": parameter '" + parameter +
                                "' has unknown type '" + typeText + "'");
                continue;
            }
            auto& p = controller->AddParameter(parameter, type);
            const std::string at = where + " parameter " + parameter;
            switch (type) {
                case AnimatorControllerParameterType::Float:
                    p.defaultFloat = ReadFloat(j, "default", 0.f, at);
                    break;
                case AnimatorControllerParameterType::Int:
                    // The fraction is cut off, so a default of 2.7 becomes 2.
                    p.defaultInt = static_cast<int>(ReadFloat(j, "default", 0.f, at));
                    break;
                case AnimatorControllerParameterType::Bool:
                    p.defaultBool = ReadBool(j, "default", false, at);
                    break;
                // A trigger starts unset, so a default in the document is not read.
                case AnimatorControllerParameterType::Trigger:
                    break;
            }
        }
    }

    if (const Json* list = ReadArray(root, "states", where)) {
        for (const Json& j : *list) {
            if (!j.is_object()) {
                Debug::LogError("Animator controller " + where + ": a state is not an object");
                continue;
            }
            std::string stateName = ReadString(j, "name", where, true);
            if (stateName.empty()) continue;
            const std::string at = where + " state " + stateName;
            // The length goes in with the state because AddEvent, called further down, holds event
            // times within it.
            AnimatorState& s = controller->AddState(stateName, ReadFloat(j, "length", 0.f, at),
                                                    ReadBool(j, "loop", false, at));
            // Set before the events are read, since the warning for an event outside the clip
            // names the clip.
            if (std::string clip = ReadString(j, "clip", at, false); !clip.empty()) s.clip = std::move(clip);
            // A negative speed becomes 0, which holds the state at its time; clips are not played
            // backwards.
            s.speed = std::max(0.f, ReadFloat(j, "speed", 1.f, at));
            if (const Json* events = ReadArray(j, "events", at)) {
                for (const Json& e : *events) {
                    if (!e.is_object()) {
                        Debug::LogError("Animator controller " + at + ": an event is not an object");
                        continue;
                    }
                    std::string function = ReadString(e, "function", at, true);
                    if (function.empty()) continue;
                    s.AddEvent(ReadFloat(e, "time", 0.f, at), std::move(function),
                               ReadString(e, "argument", at, false));
                }
            }
            // The callback keeps a pointer to this state, so its transitions are added to the
            // state just filled.
            AnimatorState* state = &s;
            ReadTransitions(j, "transitions", at, [state](std::string to) -> AnimatorStateTransition& {
                return state->AddTransition(std::move(to));
            });
        }
    }
    ReadTransitions(root, "anyStateTransitions", where + " any state",
                    [&controller](std::string to) -> AnimatorStateTransition& {
                        return controller->AddAnyStateTransition(std::move(to));
                    });
    // Only a non-empty name is set; otherwise DefaultStateName picks the first state.
    if (std::string d = ReadString(root, "defaultState", where, false); !d.empty())
        controller->SetDefaultState(d);
    // The result is not used: a controller with warnings is still returned, and the animator copes
    // with missing names as it meets them.
    controller->Validate();
    return controller;
}

// A missing resource gives a controller without states, named after the path, so callers need no
// null test. Because the path is passed as the name, a name inside the document is ignored unless
// the path is empty.
std::shared_ptr<RuntimeAnimatorController> RuntimeAnimatorController::Load(std::string_view resourcePath) {
    auto text = Resources::LoadText(resourcePath);
    if (!text) return std::make_shared<RuntimeAnimatorController>(std::string(resourcePath));
    return FromJson(*text, std::string(resourcePath));
}

const char* ParameterTypeName(AnimatorControllerParameterType type) {
    switch (type) {
        case AnimatorControllerParameterType::Float:
            return "float";
        case AnimatorControllerParameterType::Int:
            return "int";
        case AnimatorControllerParameterType::Bool:
            return "bool";
        case AnimatorControllerParameterType::Trigger:
            return "trigger";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}

}  // namespace engine
