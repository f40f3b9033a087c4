/*
 * Drives the game frame by frame and carries components from Awake to OnDestroy. Step advances the
 * clocks, then runs systems, messages, starts, fixed steps, updates, timers, polls and routines in
 * a set order, and ends with the queued destroys. Components come in through OnComponentAdded or
 * Activate, which fill the callback lists and the start queue that Step walks. The start, build
 * and destroy queues hold anchors, which read empty once the object is gone, so a callback may
 * destroy what is still queued. Runtimes stack: a new one becomes current, and its destructor puts
 * the previous one back.
 */
#include "engine/core/runtime.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

#include "engine/core/debug.h"
#include "engine/core/hand_back.h"
#include "engine/core/runtime_state.h"
#include "engine/core/task.h"

namespace engine {

namespace {
std::atomic<Runtime*> current{nullptr};
// Held while the current runtime changes, so another thread can take its hand-back.
std::mutex currentMutex;
// Stored with release after mainThreadId is written, so a thread that sees true also sees the id.
// Until a first runtime exists, IsMainThread answers true on every thread.
std::atomic<bool> mainThreadKnown{false};
std::thread::id mainThreadId;

// Keeps an exception from game code inside the one callback that threw it: it is logged and the
// frame goes on. `c` may be null when no component is concerned.
template <typename F>
void Guarded(Component* c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogError(std::string(what) + " failed: " + e.what(), c);
    } catch (...) {
        Debug::LogError(std::string(what) + " failed with an unknown error", c);
    }
}
}  // namespace

bool IsMainThread() {
    if (!mainThreadKnown.load(std::memory_order_acquire)) return true;
    return std::this_thread::get_id() == mainThreadId;
}

Runtime::Runtime()
    : state(std::make_unique<detail::RuntimeSlots>()), gate(std::make_shared<detail::HandBackGate>()) {
    for (int i = 0; i < kListCount; ++i) lists[i].slot = i;
    {
        // The destructor restores `previous` unconditionally, so nested runtimes must be destroyed
        // in the reverse order of their creation.
        std::lock_guard lock(currentMutex);
        previous = current;
        current = this;
        detail::currentSlots.store(state.get(), std::memory_order_release);
    }
    mainThreadId = std::this_thread::get_id();
    mainThreadKnown.store(true, std::memory_order_release);
}

Runtime::~Runtime() {
    {
        // From here on workers' results are refused: what they would reach is going.
        std::lock_guard lock(gate->mutex);
        gate->open = false;
    }
    scenes.Shutdown();
    FlushDestroys();
    routines.Clear();
    polls.clear();
    timers.clear();
    // A nested runtime leaves the queue alone, because the queue is shared by the process and the
    // outer runtime still drains it.
    if (!previous) {
        // Work queued for this frame loop must not run in the next one (tests make many in turn).
        Queue().Clear();
        DestroyPendingTaskFrames();
    }
    systems.clear();
    systemsByType.clear();
    // Last, while this is still the current runtime: what the state's destructors reach is its own.
    state->Clear();
    std::lock_guard lock(currentMutex);
    current = previous;
    detail::currentSlots.store(previous ? previous->state.get() : nullptr, std::memory_order_release);
}

Runtime* Runtime::Current() {
    return current;
}

// The mutex is held until the gate is copied. The destructor needs the same mutex before the
// runtime's members go, so the gate cannot vanish halfway through the copy.
HandBack HandBack::ToCurrentRuntime() {
    std::lock_guard lock(currentMutex);
    Runtime* runtime = current.load(std::memory_order_relaxed);
    return runtime ? HandBack(runtime->gate) : HandBack();
}

std::chrono::system_clock::time_point Runtime::DeviceNow() const {
    return deviceClock ? deviceClock() : std::chrono::system_clock::now();
}

void Runtime::AddSystem(std::type_index type, std::unique_ptr<RuntimeSystem> system) {
    // One system per type: adding a second one replaces the first.
    RemoveSystem(type);
    systemsByType[type] = system.get();
    systems.push_back(std::move(system));
    systemsChanged = true;
}

void Runtime::RemoveSystem(std::type_index type) {
    auto it = systemsByType.find(type);
    if (it == systemsByType.end()) return;
    RuntimeSystem* s = it->second;
    // The map holds plain pointers and `systems` owns the objects, so the entry goes before its
    // system is freed.
    systemsByType.erase(it);
    for (auto& p : systems)
        if (p.get() == s) p.reset();
    systemsChanged = true;
}

void Runtime::OrderSystems() {
    // Systems added or removed during a phase take their place here, between frames.
    if (!systemsChanged) return;
    systemsChanged = false;
    // Empty slots must go before the sort, whose comparison dereferences both entries. The sort is
    // stable, so systems of equal Order keep the order they were added in.
    systems.erase(std::remove(systems.begin(), systems.end(), nullptr), systems.end());
    std::stable_sort(systems.begin(), systems.end(),
                     [](auto& a, auto& b) { return a->Order() < b->Order(); });
}

void Runtime::Step(float dt) {
    // Written as a negated test so that NaN becomes 0 as well as negative values.
    if (!(dt >= 0.f)) dt = 0.f;
    TimeState& t = timeState;
    ++t.frameCount;
    t.unscaledDeltaTime = dt;
    t.unscaledTime += dt;
    t.realtimeSinceStartup += dt;
    // Only game time is capped and scaled. With dt 0.5, a cap of 1/3 and scale 1, game time moves
    // by 0.333 while the unscaled and real clocks move by 0.5. A negative scale counts as 0.
    float scaled = std::min(dt, t.maximumDeltaTime) * std::max(t.timeScale, 0.f);
    t.time += scaled;
    t.frameDeltaTime = scaled;
    OrderSystems();
    t.deltaTime = scaled;

    ForEachSystem([&](RuntimeSystem& s) { s.BeginFrame(); });
    DeliverMessages();
    Queue().Drain();
    scenes.Process();
    RunStarts();

    // Runs as many whole steps as fit and carries the rest over: with fixedTime 0.04, time 0.07
    // and a step of 0.02, one step reaches 0.06 and the remaining 0.01 waits for a later frame.
    // The small tolerance keeps rounding from delaying a step that is just due. The loop ends only
    // if fixedDeltaTime is above zero.
    while (t.fixedTime + t.fixedDeltaTime <= t.time + 1e-9) {
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedStep = true;
        t.deltaTime = t.fixedDeltaTime;
        // Components enabled by the previous step's callbacks get their Start before their first
        // FixedUpdate.
        RunStarts();
        ForEachRunning(Component::kFixedUpdate, [](Component* c) { c->FixedUpdate(); });
        ForEachSystem([&](RuntimeSystem& s) { s.FixedStep(t.fixedDeltaTime); });
        routines.ResumeFixed();
        t.inFixedStep = false;
    }
    // The fixed steps overwrote deltaTime, so the frame's own delta is put back for Update and
    // what follows.
    t.deltaTime = scaled;

    RunStarts();
    ForEachRunning(Component::kUpdate, [](Component* c) { c->Update(); });
    ForEachSystem([&](RuntimeSystem& s) { s.Update(); });
    RunTimersAndPolls();
    routines.ResumeFrame(t.frameCount, t.time, t.realtimeSinceStartup);
    ForEachRunning(Component::kLateUpdate, [](Component* c) { c->LateUpdate(); });
    ForEachSystem([&](RuntimeSystem& s) { s.LateUpdate(); });
    ForEachSystem([&](RuntimeSystem& s) { s.Render(); });
    routines.ResumeEndOfFrame();
    ForEachSystem([&](RuntimeSystem& s) { s.EndFrame(); });
    FlushDestroys();
    // Compacting moves entries to new indices, so it waits until the frame's walks over the lists
    // are over.
    Compact();
}

template <typename F>
void Runtime::ForEachSystem(F&& f) {
    // A system may be added while a phase runs (the first sound played from a callback creates
    // the audio system): it is appended, so walking by index reaches it in this same phase, and a
    // removed one leaves an empty slot until OrderSystems.
    for (size_t i = 0; i < systems.size(); ++i)
        if (RuntimeSystem* s = systems[i].get()) f(*s);
}

void Runtime::ComponentList::Add(Component* c) {
    // The component remembers its index in each list, which lets Remove find it without a search.
    c->listSlots[slot] = static_cast<int>(items.size());
    items.push_back(c);
}

void Runtime::ComponentList::Remove(Component* c) {
    int i = c->listSlots[slot];
    // The entry must still be this component, so removing one that has already left changes
    // nothing and counts no extra hole.
    if (i >= 0 && i < static_cast<int>(items.size()) && items[i] == c) {
        items[i] = nullptr;
        ++holes;
    }
    c->listSlots[slot] = -1;
}

void Runtime::ComponentList::Compact() {
    // With 100 entries, 25 holes are left alone and 26 trigger the rewrite, which leaves 74
    // entries.
    if (holes == 0 || holes * 4 <= items.size()) return;
    holes = 0;
    size_t w = 0;
    for (size_t r = 0; r < items.size(); ++r) {
        if (!items[r]) continue;
        items[r]->listSlots[slot] = static_cast<int>(w);
        items[w++] = items[r];
    }
    items.resize(w);
}

template <typename F>
void Runtime::ForEachRunning(uint8_t callback, F&& f) {
    // Callback 0 stands for application events and selects the list of all awoken components.
    ComponentList& list = lists[callback == Component::kFixedUpdate  ? kFixedList
                                : callback == Component::kUpdate     ? kUpdateList
                                : callback == Component::kLateUpdate ? kLateList
                                                                     : kAllList];
    // The size is read once, so components added by a callback wait for the next walk. Access is
    // by index because adding may reallocate the vector.
    size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list.items[i];
        if (!c) continue;
        if (callback != 0 && !c->Uses(callback)) {
            // This is for good: components are added to the lists only on their first activation.
            list.Remove(c);
            continue;
        }
        if (!c->started || !c->enabledCalled || c->IsDestroying()) continue;
        Guarded(c, "A frame callback", [&] { f(c); });
    }
}

void Runtime::RunStarts() {
    while (!needStart.empty()) {
        std::vector<std::shared_ptr<detail::Anchor>> batch;
        // The queue is swapped out because a Start may enable more components. Those land in the
        // emptied queue and the outer loop starts them in this same call.
        batch.swap(needStart);
        for (auto& anchor : batch) {
            auto* c = static_cast<Component*>(anchor->object);
            if (!c) continue;  // destroyed before it started
            // A component disabled before its Start is dropped here, and enabling it again queues
            // it anew. If it was queued twice, the `started` check makes the second entry
            // harmless.
            if (c->started || !c->enabledCalled || c->IsDestroying()) continue;
            // Set before the call, so a Start that throws is not tried again.
            c->started = true;
            Guarded(c, "Start", [&] { c->Start(); });
        }
    }
}

void Runtime::OnComponentAdded(Component* c) {
    if (buildDepth > 0) {
        buildQueue.push_back(c->GetAnchor());
        return;
    }
    Activate(c);
}

void Runtime::EndBuild() {
    // Builds may nest; only the outermost end wakes the queued components.
    if (--buildDepth > 0) return;
    // Awake every component of the finished tree only now, so each sees its siblings.
    // Components destroyed during the build have empty anchors.
    std::vector<std::shared_ptr<detail::Anchor>> queued;
    // Taken into a local first, since an Awake may run a build of its own and fill buildQueue
    // again.
    queued.swap(buildQueue);
    for (auto& a : queued)
        if (a->object) Activate(static_cast<Component*>(a->object));
}

void Runtime::Activate(Component* c) {
    // On an inactive object nothing happens yet, not even Awake; that waits for an Activate call
    // made once the object is active.
    if (!c->owner || !c->owner->ActiveInHierarchy() || c->IsDestroying()) return;
    if (!c->awoken) {
        // Set before Awake runs, so an Activate call made from inside it does not wake the
        // component twice.
        c->awoken = true;
        for (auto& list : lists) list.Add(c);
        ++liveComponents;
        // Awake may destroy this component. The anchor outlives it and tells whether `c` may still
        // be touched.
        auto anchor = c->GetAnchor();
        Guarded(c, "Awake", [&] { c->Awake(); });
        if (!anchor->object) return;
        // Awake may have switched its own object off, in which case OnEnable must not follow.
        if (!c->owner->ActiveInHierarchy()) return;
    }
    if (c->enabled && !c->enabledCalled) {
        c->enabledCalled = true;
        auto anchor = c->GetAnchor();
        Guarded(c, "OnEnable", [&] { c->OnEnable(); });
        if (!anchor->object) return;
        if (!c->started) needStart.push_back(anchor);
    }
}

void Runtime::Deactivate(Component* c) {
    if (c->enabledCalled) {
        // Cleared before the callback, so OnDisable is not entered again if it leads back here.
        c->enabledCalled = false;
        Guarded(c, "OnDisable", [&] { c->OnDisable(); });
    }
    routines.StopAll(c);
}

void Runtime::Unregister(Component* c) {
    // Read before the loop below resets the index to -1, so a component is subtracted from the
    // count only once.
    if (c->listSlots[kAllList] >= 0) --liveComponents;
    for (auto& list : lists) list.Remove(c);
}

void Runtime::Compact() {
    for (auto& list : lists) list.Compact();
}

// Without a delay the object is marked at once, so frame callbacks skip it from now on, and its
// infinitely early due time suits any flush. With a delay it stays unmarked and keeps running:
// asked at game time 10 with delay 2.5, it goes in the first flush at 12.5 or later.
void Runtime::Destroy(Object* object, float delay) {
    if (!object || object->IsDestroying()) return;
    if (delay <= 0.f) {
        object->MarkDestroying();
        destroyQueue.push_back({object->GetAnchor(), -std::numeric_limits<double>::infinity()});
    } else {
        destroyQueue.push_back({object->GetAnchor(), timeState.time + delay});
    }
}

void Runtime::FlushDestroys() {
    // OnDestroy may destroy more objects: they go in this same flush.
    for (int guard = 0; guard < 64; ++guard) {
        // Each round handles what the round before queued. After 64 rounds the rest stays queued
        // for the next flush, so objects that keep destroying others cannot hang the frame.
        std::vector<DelayedDestroy> due;
        std::vector<DelayedDestroy> later;
        for (auto& d : destroyQueue) (d.dueGameTime <= timeState.time ? due : later).push_back(d);
        // Swapped before anything is destroyed, so that requests made by OnDestroy join the live
        // queue.
        destroyQueue.swap(later);
        if (due.empty()) return;
        for (auto& d : due)
            if (d.anchor->object) DestroyNow(d.anchor->object);
    }
}

void Runtime::DestroyImmediate(Object* object) {
    if (!object) return;
    object->MarkDestroying();
    DestroyNow(object);
}

void Runtime::DestroyNow(Object* object) {
    // Stops re-entry when OnDisable or OnDestroy destroys the same object again. The destroying
    // mark cannot serve for this, as a deferred destroy sets it long before teardown starts.
    if (object->tearingDown) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        DestroyGameObject(go);
        return;
    }
    auto* c = dynamic_cast<Component*>(object);
    if (!c || !c->owner) return;
    c->MarkDestroying();
    c->tearingDown = true;
    if (c->enabledCalled) {
        c->enabledCalled = false;
        Guarded(c, "OnDisable", [&] { c->OnDisable(); });
    }
    routines.StopAll(c);
    if (c->awoken) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
    Unregister(c);
    c->Detach();
    auto& list = c->owner->components;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it != list.end()) {
        // Ownership leaves the vector before the erase, so the component's destructor runs when
        // the owner's list no longer contains it.
        std::unique_ptr<Component> doomed = std::move(*it);
        list.erase(it);
    }
}

// Works in passes over the whole subtree: mark, OnDisable, OnDestroy, unregister, free. Every
// OnDestroy therefore runs while all objects of the subtree still exist.
void Runtime::DestroyGameObject(GameObject* root) {
    std::vector<GameObject*> subtree;
    root->VisitImpl(true, [&](const GameObject& g) {
        subtree.push_back(const_cast<GameObject*>(&g));
        return true;
    });
    for (GameObject* g : subtree) {
        g->MarkDestroying();
        // Flags the whole subtree before any callback runs. A callback that destroys one of its
        // members then returns early from DestroyNow, and the pointers gathered here stay valid.
        g->tearingDown = true;
        for (auto& c : g->components) c->tearingDown = true;
    }
    for (GameObject* g : subtree) {
        // Walks by index and rereads the size, because a callback may add a component to this
        // object.
        for (size_t i = 0; i < g->components.size(); ++i) {
            Component* c = g->components[i].get();
            c->MarkDestroying();
            if (c->enabledCalled) {
                c->enabledCalled = false;
                Guarded(c, "OnDisable", [&] { c->OnDisable(); });
            }
            routines.StopAll(c);
        }
    }
    for (GameObject* g : subtree)
        for (size_t i = 0; i < g->components.size(); ++i) {
            Component* c = g->components[i].get();
            if (c->awoken) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
        }
    for (GameObject* g : subtree) {
        for (auto& c : g->components) {
            // Stopped a second time, since OnDestroy may have started new routines.
            routines.StopAll(c.get());
            Unregister(c.get());
            c->Detach();
        }
        g->Detach();
    }
    // The parent may outlive the subtree, so it must drop its child pointer before the transform
    // is freed.
    if (Transform* p = root->transform().Parent()) p->RemoveChild(&root->transform());
    root->transform().parent = nullptr;
    for (GameObject* g : subtree) {
        Scene* s = g->owningScene;
        std::unique_ptr<GameObject> doomed = s ? s->Release(g) : nullptr;
    }
}

void Runtime::SendMessage(std::string objectName, std::string method, std::string argument) {
    std::lock_guard lock(messageMutex);
    messages.push_back({std::move(objectName), std::move(method), std::move(argument)});
}

void Runtime::DeliverMessages() {
    std::vector<Message> batch;
    {
        // The lock covers only the swap. A handler may call SendMessage itself, which would
        // deadlock if the lock were still held; its message arrives next frame.
        std::lock_guard lock(messageMutex);
        batch.swap(messages);
    }
    for (auto& m : batch) {
        GameObject* go = GameObject::Find(m.objectName);
        if (!go) {
            Debug::LogError("SendMessage: object " + m.objectName + " not found!");
            continue;
        }
        bool received = true;  // a handler that throws was found all the same
        Guarded(nullptr, "A message handler", [&] { received = go->SendMessage(m.method, m.argument); });
        if (!received)
            Debug::LogError("SendMessage: " + m.method + " has no receiver on " + m.objectName + "!");
    }
}

void Runtime::AddTimer(double seconds, std::function<void()> work) {
    // Due on the real clock, which timeScale does not affect: 1.5 seconds asked at 3.0 gives 4.5.
    // Negative waits count as 0.
    timers.push_back({timeState.realtimeSinceStartup + std::max(0.0, seconds), std::move(work)});
}

void Runtime::AddPoll(std::function<bool()> done, std::function<void()> then) {
    polls.push_back({std::move(done), std::move(then)});
}

void Runtime::RunTimersAndPolls() {
    // Timer and poll work is game code (task continuations, plugin answers): errors are logged
    // and the frame goes on; a poll whose check throws is dropped.
    if (!timers.empty()) {
        std::vector<Timer> due, later;
        for (auto& t : timers)
            (t.due <= timeState.realtimeSinceStartup ? due : later).push_back(std::move(t));
        // The waiting timers go back before any work runs, so a timer added by that work is kept
        // and looked at next frame, even with a wait of 0. Due timers run in the order they were
        // added, not by due time.
        timers.swap(later);
        for (auto& t : due) Guarded(nullptr, "A timer", [&] { t.work(); });
    }
    if (!polls.empty()) {
        std::vector<Poll> current;
        current.swap(polls);
        std::vector<Poll> keep;
        for (auto& p : current) {
            // Starts as Broken, so a check that throws leaves it so and the poll is neither
            // finished nor kept.
            enum { Waiting, Done, Broken } state = Broken;
            Guarded(nullptr, "A poll's check", [&] { state = p.done() ? Done : Waiting; });
            if (state == Done)
                Guarded(nullptr, "A poll", [&] { p.then(); });
            else if (state == Waiting)
                keep.push_back(std::move(p));
        }
        // Polls added by the work above come after the ones kept.
        keep.insert(keep.end(), std::make_move_iterator(polls.begin()), std::make_move_iterator(polls.end()));
        polls.swap(keep);
    }
}

void Runtime::SendApplicationPause(bool paused) {
    // Reaches only components that have started and are enabled, as ForEachRunning skips the
    // others.
    ForEachRunning(0, [paused](Component* c) { c->OnApplicationPause(paused); });
}

void Runtime::SendApplicationFocus(bool focused) {
    ForEachRunning(0, [focused](Component* c) { c->OnApplicationFocus(focused); });
}

void Runtime::SendApplicationQuit() {
    // Set first, so QuitRequested already answers true inside OnApplicationQuit.
    quitRequested = true;
    ForEachRunning(0, [](Component* c) { c->OnApplicationQuit(); });
}

void Destroy(Object* object, float delay) {
    if (Runtime* r = Runtime::Current()) r->Destroy(object, delay);
}

void DestroyImmediate(Object* object) {
    if (Runtime* r = Runtime::Current()) r->DestroyImmediate(object);
}

void DontDestroyOnLoad(GameObject* object) {
    if (Runtime* r = Runtime::Current()) r->Scenes().DontDestroyOnLoad(object);
}

void SendMessage(std::string objectName, std::string method, std::string argument) {
    if (Runtime* r = Runtime::Current())
        r->SendMessage(std::move(objectName), std::move(method), std::move(argument));
}

SceneManager& Scenes() {
    // Needs a current runtime, unlike the shorthands above, which do nothing without one.
    return Runtime::Current()->Scenes();
}

}  // namespace engine
