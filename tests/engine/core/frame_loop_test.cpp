// The frame loop: the order of callbacks within a frame, fixed steps of game time, the time
// scale, components born mid-frame, messages by name and application events.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "tests/engine/core/core_test_support.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using testing::Host;
using ::testing::IsEmpty;
using testing::Journal;
using testing::Probe;

class FrameLoopTest : public testing::RuntimeTest {};

// Writes its phases to the same journal as the probe components, so one list shows how systems and
// components interleave. It keeps a plain pointer, so the journal has to outlive the runtime that
// holds the system.
class JournalSystem : public RuntimeSystem {
public:
    explicit JournalSystem(Journal& journal) : journal(&journal) {}
    void BeginFrame() override { journal->Add("system.BeginFrame"); }
    void FixedStep(float) override { journal->Add("system.FixedStep"); }
    void Update() override { journal->Add("system.Update"); }
    void LateUpdate() override { journal->Add("system.LateUpdate"); }
    void Render() override { journal->Add("system.Render"); }
    void EndFrame() override { journal->Add("system.EndFrame"); }

private:
    Journal* journal;
};

// A step of 0.02 s is exactly one fixed step, so the fixed phase appears once. Within each phase
// the components come before the system.
TEST_F(FrameLoopTest, OneFrameRunsEveryPhaseInOrder) {
    runtime->AddSystem<JournalSystem>(journal);
    GameObject* go = GameObject::Create("go");
    go->AddComponent<Probe>(journal, "a");
    auto* b = go->AddComponent<Probe>(journal, "b");
    // Destroy only marks the component here. Its OnDisable and OnDestroy come after every system's
    // EndFrame, at the very end of the list.
    b->onLateUpdate = [](Probe& self) { Destroy(&self); };
    // Drops the Awake and OnEnable lines that AddComponent has already written.
    journal.Clear();
    Step(0.02f);
    EXPECT_THAT(journal.lines,
                ElementsAre("system.BeginFrame", "a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate",
                            "system.FixedStep", "a.Update", "b.Update", "system.Update", "a.LateUpdate",
                            "b.LateUpdate", "system.LateUpdate", "system.Render", "system.EndFrame",
                            "b.OnDisable", "b.OnDestroy"));
}

struct FixedStepCase {
    const char* name;
    std::vector<float> frames;  // dt of each frame
    // Set once before the first frame and kept for the whole case.
    float timeScale;
    std::vector<int> expectedSteps;  // FixedUpdate calls in each frame
};

// FrameLoopTest already derives from a gtest fixture, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second Test base.
class FixedStepTest : public FrameLoopTest, public ::testing::WithParamInterface<FixedStepCase> {};

TEST_P(FixedStepTest, FixedUpdateRunsOncePerFiftiethOfGameTime) {
    const FixedStepCase& c = GetParam();
    GameObject* go = GameObject::Create("go");
    auto* probe = go->AddComponent<Probe>(journal, "p");
    int steps = 0;
    probe->onFixedUpdate = [&](Probe&) {
        ++steps;
        // During FixedUpdate the delta time reads as the fixed step, whatever the length of the
        // frame.
        EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.02f);
        EXPECT_TRUE(Time::InFixedTimeStep());
    };
    probe->onUpdate = [&](Probe&) { EXPECT_FALSE(Time::InFixedTimeStep()); };
    Time::SetTimeScale(c.timeScale);
    std::vector<int> seen;
    for (float dt : c.frames) {
        // Reset for each frame, so that seen holds the steps of single frames and not a running
        // sum.
        steps = 0;
        Step(dt);
        seen.push_back(steps);
    }
    EXPECT_EQ(seen, c.expectedSteps);
    EXPECT_EQ(journal.Count("p.Update"), static_cast<int>(c.frames.size()));  // Update runs every frame
}

// In "several", 0.05 gives 2 steps and leaves 0.01, then 0.06 gives 3. In "hitch", a third of a
// second divided by 0.02 is 16.7, so 16 steps run. The scale applies before the division: 0.04 at
// half speed is one step, and 0.02 at double speed is two.
INSTANTIATE_TEST_SUITE_P(Frames, FixedStepTest,
                         ::testing::Values(FixedStepCase{"exact", {0.02f, 0.02f, 0.02f}, 1.f, {1, 1, 1}},
                                           FixedStepCase{
                                               "half", {0.01f, 0.01f, 0.01f, 0.01f}, 1.f, {0, 1, 0, 1}},
                                           FixedStepCase{"several", {0.05f, 0.05f}, 1.f, {2, 3}},
                                           FixedStepCase{"carry", {0.03f, 0.03f}, 1.f, {1, 2}},
                                           FixedStepCase{"zero_dt", {0.f, 0.f}, 1.f, {0, 0}},
                                           // A long frame is cut to a third of a second of game time.
                                           FixedStepCase{"hitch", {1.f}, 1.f, {16}},
                                           FixedStepCase{"paused", {0.02f, 0.1f, 0.5f}, 0.f, {0, 0, 0}},
                                           FixedStepCase{"slow_motion", {0.04f, 0.04f}, 0.5f, {1, 1}},
                                           FixedStepCase{"fast_forward", {0.02f, 0.02f}, 2.f, {2, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameLoopTest, TimeScaleZeroStopsGameTimeButNotRealTime) {
    Time::SetTimeScale(0.f);
    // Five frames of 0.1 s add 0.5 s to the unscaled and real clocks and nothing to game time.
    Steps(5, 0.1f);
    EXPECT_DOUBLE_EQ(Time::GameTime(), 0.0);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.f);
    EXPECT_NEAR(Time::UnscaledTime(), 0.5, 1e-6);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 0.5, 1e-6);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    EXPECT_EQ(Time::FrameCount(), 5);
    // A negative scale is held at 0, so game time cannot run backwards.
    Time::SetTimeScale(-3.f);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.f);
}

TEST_F(FrameLoopTest, ComponentAddedDuringUpdateStartsOnTheNextFrame) {
    GameObject* go = GameObject::Create("spawner");
    auto* spawner = go->AddComponent<Probe>(journal, "spawner");
    spawner->onUpdate = [&](Probe& self) {
        // The first Step is frame 1, so the condition adds the component once and not on every
        // update.
        if (Time::FrameCount() == 1) self.gameObject().AddComponent<Probe>(journal, "late");
    };
    Step();
    // Awake and OnEnable run inside AddComponent. The rest of frame 1 passes the new component by,
    // even its LateUpdate, because it has not started.
    EXPECT_THAT(journal.Only("late."), ElementsAre("late.Awake", "late.OnEnable"));
    journal.Clear();
    Step();
    // Step without an argument advances by 0.02 s, hence the single FixedUpdate.
    EXPECT_THAT(journal.Only("late."),
                ElementsAre("late.Start", "late.FixedUpdate", "late.Update", "late.LateUpdate"));
}

TEST_F(FrameLoopTest, ComponentAddedDuringLateUpdateGetsNoCallbackUntilTheNextFrame) {
    GameObject* go = GameObject::Create("spawner");
    auto* spawner = go->AddComponent<Probe>(journal, "spawner");
    spawner->onLateUpdate = [&](Probe& self) {
        // Here the newcomer sits on a new object and arrives in the last component phase, when no
        // later one is left to pick it up by mistake.
        if (Time::FrameCount() == 1) GameObject::Create("child")->AddComponent<Probe>(journal, "late");
        (void)self;
    };
    Step();
    EXPECT_THAT(journal.Only("late."), ElementsAre("late.Awake", "late.OnEnable"));
    Step();
    // Index 2 is the line right after Awake and OnEnable. With fewer lines at() throws and the
    // test fails instead of reading past the end.
    EXPECT_EQ(journal.Only("late.").at(2), "late.Start");
}

TEST_F(FrameLoopTest, MessageFromAnotherThreadArrivesAtTheNextFrameOnTheMainThread) {
    GameObject* go = GameObject::Create("NativeBridge");
    auto* host = go->AddComponent<Host>();
    std::vector<std::string> received;
    std::thread::id handlerThread;
    // The handler writes plain locals without a lock, which works only because it is called on the
    // thread that runs Step.
    host->AddMessageHandler("OnConsent", [&](const std::string& argument) {
        received.push_back(argument);
        handlerThread = std::this_thread::get_id();
    });
    std::thread worker([] { engine::SendMessage("NativeBridge", "OnConsent", "granted"); });
    // Joining first makes sure the message has been sent before the check that nothing has arrived
    // yet.
    worker.join();
    EXPECT_THAT(received, IsEmpty());
    Step();
    EXPECT_THAT(received, ElementsAre("granted"));
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
    // A second frame shows that the message was taken out of the queue and is not delivered again.
    Step();
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(FrameLoopTest, MessageToAnUnknownObjectOrMethodIsLogged) {
    GameObject* go = GameObject::Create("Listener");
    go->AddComponent<Host>()->AddMessageHandler("Known", [](const std::string&) {});
    GameObject* hidden = GameObject::Create("Hidden");
    bool hiddenCalled = false;
    hidden->AddComponent<Host>()->AddMessageHandler("Known",
                                                    [&](const std::string&) { hiddenCalled = true; });
    // Hidden has a handler for the very message sent to it, so only its inactive state can stop
    // the delivery. It is reported as an object that was not found.
    hidden->SetActive(false);
    engine::SendMessage("Nobody", "Known", "x");
    engine::SendMessage("Listener", "Unknown", "x");
    engine::SendMessage("Hidden", "Known", "x");
    Step();
    EXPECT_TRUE(log.Contains("SendMessage: object Nobody not found!"));
    EXPECT_TRUE(log.Contains("SendMessage: Unknown has no receiver on Listener!"));
    EXPECT_TRUE(log.Contains("SendMessage: object Hidden not found!"));
    EXPECT_FALSE(hiddenCalled);
}

TEST_F(FrameLoopTest, ThrowingMessageHandlerIsLoggedAndTheOtherMessagesStillArrive) {
    auto* host = GameObject::Create("Bridge")->AddComponent<Host>();
    std::vector<std::string> received;
    host->AddMessageHandler("Bad", [](const std::string&) { throw std::runtime_error("handler broke"); });
    host->AddMessageHandler("Good", [&](const std::string& a) { received.push_back(a); });
    // The failing message goes first. If its exception ended the delivery, "2" would never be
    // received.
    engine::SendMessage("Bridge", "Bad", "1");
    engine::SendMessage("Bridge", "Good", "2");
    EXPECT_NO_THROW(Step());
    EXPECT_THAT(received, ElementsAre("2"));
    EXPECT_TRUE(log.ContainsSubstring("handler broke"));
}

TEST_F(FrameLoopTest, ThrowingTimerOrPollIsLoggedAndTheFrameGoesOn) {
    auto* probe = GameObject::Create("go")->AddComponent<Probe>(journal, "p");
    (void)probe;
    int ran = 0;
    // With a delay of 0 both timers are due in the first frame, and the throwing one comes ahead
    // of the counting one.
    runtime->AddTimer(0.0, [] { throw std::runtime_error("timer broke"); });
    runtime->AddTimer(0.0, [&] { ++ran; });
    // The check itself throws, so the work attached to it must not run. If it did, ran would be 3
    // instead of 2.
    runtime->AddPoll([]() -> bool { throw std::runtime_error("poll check broke"); }, [&] { ++ran; });
    // Here the check passes and the work throws, which is a separate path from the poll above.
    runtime->AddPoll([] { return true; }, [] { throw std::runtime_error("poll work broke"); });
    runtime->AddPoll([] { return true; }, [&] { ++ran; });
    journal.Clear();
    EXPECT_NO_THROW(Step());
    EXPECT_EQ(ran, 2);
    // Reaching LateUpdate proves that the frame went on after the timers and polls had failed.
    EXPECT_EQ(journal.Count("p.LateUpdate"), 1);
    EXPECT_TRUE(log.ContainsSubstring("timer broke"));
    EXPECT_TRUE(log.ContainsSubstring("poll check broke"));
    EXPECT_TRUE(log.ContainsSubstring("poll work broke"));
    EXPECT_NO_THROW(Step());  // the broken poll is gone, not retried every frame
    // One error each for the timer, the check and the work. The count covers both frames, so a
    // broken entry that was tried again would raise it.
    EXPECT_EQ(log.Count(LogType::Error), 3);
}

// Stores the values it receives and not just a count, so a test can tell true from false and see
// repeats.
class AppEventProbe : public Component {
public:
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    void OnApplicationFocus(bool focused) override { focus.push_back(focused); }
    void OnApplicationQuit() override { ++quits; }
    std::vector<bool> pauses, focus;
    int quits = 0;
};

TEST_F(FrameLoopTest, ApplicationEventsReachRunningComponentsOnly) {
    auto* awake = GameObject::Create("a")->AddComponent<AppEventProbe>();
    GameObject* off = GameObject::Create("b");
    // Switched off before the component is added, so that component never wakes and must not hear
    // of the pause.
    off->SetActive(false);
    auto* inactive = off->AddComponent<AppEventProbe>();
    Step();
    runtime->SendApplicationPause(true);
    runtime->SendApplicationFocus(false);
    runtime->SendApplicationQuit();
    EXPECT_THAT(awake->pauses, ElementsAre(true));
    EXPECT_THAT(awake->focus, ElementsAre(false));
    EXPECT_EQ(awake->quits, 1);
    EXPECT_TRUE(inactive->pauses.empty());
    EXPECT_TRUE(runtime->QuitRequested());
}

TEST_F(FrameLoopTest, WorkQueuedForTheMainThreadRunsAtTheStartOfTheNextFrame) {
    GameObject* go = GameObject::Create("go");
    auto* probe = go->AddComponent<Probe>(journal, "p");
    // Each update queues one item. The one from frame 1 runs at the start of frame 2, before its
    // FixedUpdate, and the one from frame 2 has no later frame to run in, so "queued" appears
    // once.
    probe->onUpdate = [&](Probe&) { runtime->Queue().Add([&] { journal.Add("queued"); }); };
    journal.Clear();
    Steps(2);
    EXPECT_THAT(journal.lines, ElementsAre("p.Start", "p.FixedUpdate", "p.Update", "p.LateUpdate", "queued",
                                           "p.FixedUpdate", "p.Update", "p.LateUpdate"));
}

TEST_F(FrameLoopTest, WorkStillQueuedAtShutdownIsDroppedNotRunByTheNextFrameLoop) {
    auto held = std::make_shared<int>(0);
    bool ran = false;
    // The work holds a second reference to held, so a use count of 1 after the reset proves that
    // the queued work was freed.
    runtime->Queue().Add([held, &ran] { ran = true; });
    runtime.reset();
    EXPECT_EQ(held.use_count(), 1);  // freed with the frame loop
    // Step needs a runtime again, and a fresh one shows that the queue does not pass from one
    // runtime to the next.
    runtime = std::make_unique<Runtime>();
    Step();
    EXPECT_FALSE(ran);
}

TEST_F(FrameLoopTest, DeviceClockIsInjectable) {
    // An arbitrary fixed point; the test only needs to get exactly the same one back.
    auto fixed = std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 30));
    runtime->SetDeviceClock([fixed] { return fixed; });
    EXPECT_EQ(Time::DeviceNow(), fixed);
}

}  // namespace
}  // namespace engine

namespace {

class CountingUpdate : public engine::Component {
public:
    void Update() override { ++updates; }
    int updates = 0;
};

// Overrides no callback, so it is the kind of component that drops out of the update lists.
class NoUpdate : public engine::Component {};

// Components leave a callback's list once they turn out not to override it, and the lists are
// compacted after destroys: the ones that do update keep being called exactly once a frame.
TEST(FrameLoopLists, UpdatersKeepRunningWhileIdleOnesAndDestroyedOnesLeave) {
    engine::Runtime runtime;
    std::vector<CountingUpdate*> updaters;
    std::vector<engine::GameObject*> idle;
    // Idle and updating objects are created in turn, so each entry that leaves a list has
    // neighbours that must be neither skipped nor called twice.
    for (int i = 0; i < 50; ++i) {
        idle.push_back(engine::GameObject::Create("idle"));
        idle.back()->AddComponent<NoUpdate>();
        updaters.push_back(engine::GameObject::Create("updater")->AddComponent<CountingUpdate>());
    }
    runtime.Step(0.01f);
    // Destroys 25 of the 50 idle objects, after a first frame in which every callback list has
    // already been walked.
    for (int i = 0; i < 50; i += 2) engine::Destroy(idle[i]);
    engine::Destroy(&updaters[0]->gameObject());
    runtime.Step(0.01f);
    for (int frame = 0; frame < 3; ++frame) runtime.Step(0.01f);
    // Starts at 1 because updaters[0] was destroyed and its pointer must not be read. The others
    // ran in 1 + 1 + 3 = 5 frames.
    for (size_t i = 1; i < updaters.size(); ++i) EXPECT_EQ(updaters[i]->updates, 5) << i;
    // 25 idle components and 49 updaters are left.
    EXPECT_EQ(runtime.ComponentCount(), 25u + 49u);
}

}  // namespace

namespace {

struct LateSystem : engine::RuntimeSystem {
    int updates = 0;
    void Update() override { ++updates; }
    // Gives this system a sort position of its own, while SpawningSystem keeps the default one.
    int Order() const override { return -5; }
};

struct SpawningSystem : engine::RuntimeSystem {
    bool spawned = false;
    void Update() override {
        // Adds to the list of systems while the update phase is going through it. The flag keeps
        // this to one addition.
        if (!spawned) engine::Runtime::Current()->AddSystem<LateSystem>();
        spawned = true;
    }
};

// A system created from inside another system's phase (a first sound played from a tween's
// callback) is safe: it runs from that phase on and takes its sorted place at the next frame.
TEST(FrameLoopSystems, ASystemAddedDuringAPhaseRunsAndIsSortedNextFrame) {
    engine::Runtime runtime;
    runtime.AddSystem<SpawningSystem>();
    runtime.Step(0.01f);
    auto* late = runtime.GetSystem<LateSystem>();
    ASSERT_NE(late, nullptr);
    // Already 1 after the first frame: the new system is reached in the same update phase that
    // created it.
    EXPECT_EQ(late->updates, 1);
    runtime.Step(0.01f);
    EXPECT_EQ(late->updates, 2);
    // The pointer late is not used after this, because the system it refers to is removed. One
    // more frame then has to run without it.
    runtime.RemoveSystem(typeid(LateSystem));
    runtime.Step(0.01f);
    EXPECT_EQ(runtime.GetSystem<LateSystem>(), nullptr);
}

}  // namespace
