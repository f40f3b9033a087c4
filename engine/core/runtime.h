#pragma once
// The frame loop. `Step(dt)` runs one frame, in this order:
//   1. systems' BeginFrame (input), messages by name, the main-thread queue, scene loads
//   2. Start for components that have not started
//   3. fixed steps of 0.02 s of game time: FixedUpdate, systems' FixedStep (physics and its
//      contact callbacks), routines waiting for the fixed update
//   4. Update, systems' Update; task timers and polls; routines waiting a frame, seconds or a
//      condition
//   5. LateUpdate, systems' LateUpdate; systems' Render; routines waiting for the end of the frame
//   6. deferred destroys
// Every clock is driven by the dt it is given, so tests and headless runs step time by hand.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/main_thread_queue.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"

namespace engine {

class Component;
class GameObject;
class Object;
namespace detail {
class RuntimeSlots;
struct HandBackGate;
}  // namespace detail
class HandBack;

struct TimeState {
    double time = 0.0;  // game time (scaled)
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    double realtimeSinceStartup = 0.0;
    float deltaTime = 0.f;  // the current phase's delta: the fixed step inside FixedUpdate
    float unscaledDeltaTime = 0.f;
    float frameDeltaTime = 0.f;  // this frame's scaled delta
    float timeScale = 1.f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.f / 3.f;
    int64_t frameCount = 0;
    bool inFixedStep = false;
};

// A facility stepped by the frame loop (input, physics, render, audio).
class RuntimeSystem {
public:
    virtual ~RuntimeSystem() = default;
    virtual void BeginFrame() {}
    virtual void FixedStep(float) {}
    virtual void Update() {}      // after the components' Update (tweens, animators, audio)
    virtual void LateUpdate() {}  // after the components' LateUpdate (cameras)
    virtual void Render() {}
    virtual void EndFrame() {}
    // Lower runs first within a phase.
    virtual int Order() const { return 0; }
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime of this process (the last one created and still alive).
    static Runtime* Current();

    void Step(float dt);

    const TimeState& GetTime() const { return timeState; }
    TimeState& MutableTime() { return timeState; }
    int64_t FrameCount() const { return timeState.frameCount; }

    // The device's local clock; by default the system clock. Headless runs set a simulated one.
    using DeviceClock = std::function<std::chrono::system_clock::time_point()>;
    void SetDeviceClock(DeviceClock clock) { deviceClock = std::move(clock); }
    std::chrono::system_clock::time_point DeviceNow() const;

    SceneManager& Scenes() { return scenes; }
    RoutineScheduler& Routines() { return routines; }
    MainThreadQueue& Queue() { return MainThreadQueue::Main(); }

    template <typename T, typename... Args>
    T& AddSystem(Args&&... args) {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *system;
        AddSystem(std::type_index(typeid(T)), std::move(system));
        return ref;
    }
    template <typename T>
    T* GetSystem() const {
        auto it = systemsByType.find(std::type_index(typeid(T)));
        return it == systemsByType.end() ? nullptr : static_cast<T*>(it->second);
    }
    void RemoveSystem(std::type_index type);

    // Deferred destroy: the object goes at the end of the frame (or after `delay` game seconds).
    void Destroy(Object* object, float delay = 0.f);
    void DestroyImmediate(Object* object);

    // Messages by name from any thread, delivered at the start of the next frame.
    void SendMessage(std::string objectName, std::string method, std::string argument);

    // Runs `work` at the first frame whose real time is past now + seconds.
    void AddTimer(double seconds, std::function<void()> work);
    void AddPoll(std::function<bool()> done, std::function<void()> then);

    // Application events, forwarded to every component.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    void SendApplicationQuit();
    bool QuitRequested() const { return quitRequested; }
    // `exitCode` is what the program ends with: not 0 when the game cannot go on (content it
    // cannot play), so a script sees the failure.
    void RequestQuit(int exitCode = 0) {
        quitRequested = true;
        if (exitCode != 0) requestedExitCode = exitCode;
    }
    int ExitCode() const { return requestedExitCode; }

    // Called by game objects.
    void OnComponentAdded(Component* component);
    void Activate(Component* component);    // Awake (once) and OnEnable as the object's state asks
    void Deactivate(Component* component);  // OnDisable if enabled, stops routines
    void Unregister(Component* component);
    void BeginBuild() { ++buildDepth; }
    void EndBuild();

    size_t ComponentCount() const { return liveComponents; }

    // The state this runtime owns (see runtime_state.h).
    detail::RuntimeSlots& State() { return *state; }

private:
    void AddSystem(std::type_index type, std::unique_ptr<RuntimeSystem> system);
    void RunStarts();
    template <typename F>
    void ForEachRunning(uint8_t callback, F&& f);
    template <typename F>
    void ForEachSystem(F&& f);
    void OrderSystems();
    void DeliverMessages();
    void RunTimersAndPolls();
    void FlushDestroys();
    void DestroyNow(Object* object);
    void DestroyGameObject(GameObject* object);
    void Compact();

    TimeState timeState;
    DeviceClock deviceClock;
    SceneManager scenes;
    RoutineScheduler routines;
    std::vector<std::unique_ptr<RuntimeSystem>> systems;
    std::unordered_map<std::type_index, RuntimeSystem*> systemsByType;
    bool systemsChanged = false;

    // Every awoken component (for application events), and one list per frame callback. A
    // component leaves a callback's list the first time it turns out not to override it, so
    // thousands of components without an Update cost nothing per frame.
    // A component that leaves a list leaves a hole that walks skip; the list closes its holes
    // (keeping its order, which callbacks run in) once they pass a quarter of it, so removing is
    // constant time whatever the list's length.
    struct ComponentList {
        std::vector<Component*> items;
        size_t holes = 0;
        int slot = 0;
        void Add(Component* c);
        void Remove(Component* c);
        void Compact();
    };
    enum ListIndex { kAllList = 0, kFixedList = 1, kUpdateList = 2, kLateList = 3, kListCount = 4 };
    ComponentList lists[kListCount];
    size_t liveComponents = 0;
    // Anchors, not pointers: a component destroyed while queued just reads empty, so destroying
    // many unstarted components never scans these lists.
    std::vector<std::shared_ptr<detail::Anchor>> needStart;
    std::vector<std::shared_ptr<detail::Anchor>> buildQueue;
    int buildDepth = 0;

    struct DelayedDestroy {
        std::shared_ptr<detail::Anchor> anchor;
        double dueGameTime;
    };
    std::vector<DelayedDestroy> destroyQueue;

    struct Message {
        std::string objectName, method, argument;
    };
    std::mutex messageMutex;
    std::vector<Message> messages;

    struct Timer {
        double due;
        std::function<void()> work;
    };
    std::vector<Timer> timers;
    struct Poll {
        std::function<bool()> done;
        std::function<void()> then;
    };
    std::vector<Poll> polls;
    bool quitRequested = false;
    int requestedExitCode = 0;
    Runtime* previous = nullptr;
    std::unique_ptr<detail::RuntimeSlots> state;
    std::shared_ptr<detail::HandBackGate> gate;
    friend class HandBack;
};

// Shorthands for the current runtime.
void Destroy(Object* object, float delay = 0.f);
void DestroyImmediate(Object* object);
void DontDestroyOnLoad(GameObject* object);
void SendMessage(std::string objectName, std::string method, std::string argument = {});
SceneManager& Scenes();

// Every component of type T in the loaded scenes (active objects only unless asked).
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);
template <typename T>
T* FindObjectOfType(bool includeInactive = false);

}  // namespace engine

#include "engine/core/game_object.h"

namespace engine {
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    Runtime* r = Runtime::Current();
    if (!r) return out;
    for (Scene* s : r->Scenes().AllScenes())
        for (auto& go : s->Objects()) {
            if (go->IsDestroying() || (!includeInactive && !go->ActiveInHierarchy())) continue;
            for (T* c : go->template GetComponents<T>()) out.push_back(c);
        }
    return out;
}
template <typename T>
T* FindObjectOfType(bool includeInactive) {
    Runtime* r = Runtime::Current();
    if (!r) return nullptr;
    for (Scene* s : r->Scenes().AllScenes())
        for (auto& go : s->Objects()) {
            if (go->IsDestroying() || (!includeInactive && !go->ActiveInHierarchy())) continue;
            if (T* c = go->template GetComponent<T>()) return c;
        }
    return nullptr;
}
}  // namespace engine
