// Routines: when each kind of wait resumes within the frame, waits in game and real time,
// nesting, awaiting operations and tasks, and every way a routine stops.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/core/runtime.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "tests/engine/core/core_test_support.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using testing::Host;
using ::testing::IsEmpty;
using testing::Journal;
using testing::LiveCounter;
using testing::Probe;

// Tags an event with the current frame, as in "resumed@3", so one journal line checks both what
// happened and when.
std::string Frame(const char* what) {
    return std::string(what) + "@" + std::to_string(Time::FrameCount());
}

// The wait is a by-value parameter, so it lives in the coroutine frame and is still there after
// the suspension.
template <typename Wait>
Routine AwaitOnce(Journal* journal, Wait wait) {
    co_await wait;
    journal->Add(Frame("resumed"));
}

// Adds one tick when it is started and one for each frame it is resumed in. live is 1 while its
// coroutine frame exists and returns to 0 when that frame is destroyed, so the tests can see a
// leak. Both pointers must outlive the routine.
Routine Forever(int* ticks, int* live) {
    LiveCounter alive(*live);
    for (;;) {
        ++*ticks;
        co_await NextFrame{};
    }
}

// Each test starts with an active object named "runner" whose host component owns the routines.
class RoutinesTest : public testing::RuntimeTest {
protected:
    RoutinesTest() {
        go = GameObject::Create("runner");
        host = go->AddComponent<Host>();
    }
    GameObject* go;
    Host* host;
};

// One kind of wait with the exact point where it must resume. make is a factory because the
// routine needs the journal of the running test.
struct WaitCase {
    const char* name;
    std::function<Routine(Journal*)> make;
    int frame;          // the frame it resumes in (started in Start of frame 1)
    const char* after;  // the callback just before it in that frame
};

class WaitKindTest : public RoutinesTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitKindTest, ResumesInTheRightFrameAndPhase) {
    const WaitCase& c = GetParam();
    auto* probe = go->AddComponent<Probe>(journal, "p");
    // Starting from the probe's own Start places the wait inside frame 1, so waits for later
    // phases of that frame can still resume in it.
    probe->onStart = [&](Probe& self) { self.StartCoroutine(c.make(&journal)); };
    // Drops what adding the component has logged, so the line before the resumption comes from a
    // stepped frame.
    journal.Clear();
    for (int i = 0; i < 6; ++i) Step(0.02f);
    std::string expected = "resumed@" + std::to_string(c.frame);
    auto it = std::find(journal.lines.begin(), journal.lines.end(), expected);
    ASSERT_NE(it, journal.lines.end()) << ::testing::PrintToString(journal.lines);
    // The next check reads the entry before this one, which must therefore exist.
    ASSERT_NE(it, journal.lines.begin());
    EXPECT_EQ(*(it - 1), c.after);
    EXPECT_EQ(journal.Only("resumed").size(), 1u);
}

// End of frame and fixed update still lie ahead when Start runs, so those waits resume in frame 1.
// The others are first looked at after Update in frame 2, even with zero seconds to wait. The
// trailing lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Waits, WaitKindTest,
    ::testing::Values(
        WaitCase{"next_frame", [](Journal* j) { return AwaitOnce(j, NextFrame{}); }, 2, "p.Update"},
        WaitCase{"end_of_frame", [](Journal* j) { return AwaitOnce(j, EndOfFrame{}); }, 1, "p.LateUpdate"},
        WaitCase{"fixed_update", [](Journal* j) { return AwaitOnce(j, WaitForFixedUpdate{}); }, 1,
                 "p.FixedUpdate"},
        // Started at game time 0.02: due at 0.07, first reached in frame 4 (0.08).
        WaitCase{"seconds", [](Journal* j) { return AwaitOnce(j, Seconds{0.05f}); }, 4, "p.Update"},
        WaitCase{"zero_seconds", [](Journal* j) { return AwaitOnce(j, Seconds{0.f}); }, 2, "p.Update"},
        WaitCase{"real_seconds", [](Journal* j) { return AwaitOnce(j, RealSeconds{0.05f}); }, 4, "p.Update"},
        WaitCase{"until",
                 [](Journal* j) { return AwaitOnce(j, Until{[] { return Time::FrameCount() >= 3; }}); }, 3,
                 "p.Update"},
        // A condition already true is still first checked on the next frame.
        WaitCase{"until_true", [](Journal* j) { return AwaitOnce(j, Until{[] { return true; }}); }, 2,
                 "p.Update"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutinesTest, GameTimeWaitsStandStillAtTimeScaleZeroWhileRealTimeWaitsGoOn) {
    host->StartCoroutine(AwaitOnce(&journal, Seconds{0.09f}));
    host->StartCoroutine(AwaitOnce(&journal, RealSeconds{0.09f}));
    Time::SetTimeScale(0.f);
    Steps(20);  // 0.4 s of real time, no game time
    // Each step is 0.02 s, so the real-time wait of 0.09 s is reached in frame 5, at 0.10 s.
    EXPECT_THAT(journal.lines, ElementsAre("resumed@5"));
    Time::SetTimeScale(1.f);
    // Four frames bring game time to 0.08 s, still short of 0.09. Frame 25 makes it 0.10 and the
    // second routine resumes.
    Steps(4);
    EXPECT_EQ(journal.lines.size(), 1u);
    Step();
    EXPECT_THAT(journal.lines, ElementsAre("resumed@5", "resumed@25"));
}

Routine Child(Journal* j, int waits) {
    j->Add(Frame("child.begin"));
    for (int i = 0; i < waits; ++i) co_await NextFrame{};
    j->Add(Frame("child.end"));
}

// Awaits one child as a temporary and the other through a variable; both forms have to work.
Routine Parent(Journal* j, int childWaits) {
    j->Add(Frame("parent.begin"));
    co_await Child(j, childWaits);
    j->Add(Frame("parent.middle"));
    Routine second = Child(j, 1);
    co_await second;
    j->Add(Frame("parent.end"));
}

TEST_F(RoutinesTest, AwaitingARoutineRunsItAtOnceAndResumesWhenItEnds) {
    host->StartCoroutine(Parent(&journal, 2));
    EXPECT_THAT(journal.lines, ElementsAre("parent.begin@0", "child.begin@0"));
    // The first child waits twice and ends in frame 2. The parent goes on in that same frame and
    // starts the second child, whose single wait ends in frame 3 together with the parent.
    Steps(3);
    EXPECT_THAT(journal.lines,
                ElementsAre("parent.begin@0", "child.begin@0", "child.end@2", "parent.middle@2",
                            "child.begin@2", "child.end@3", "parent.end@3"));
}

TEST_F(RoutinesTest, AwaitingARoutineWithoutWaitsContinuesInTheSameFrame) {
    // With no waits the first child ends during StartCoroutine, and the parent runs on without a
    // pause until the second child waits for a frame.
    auto handle = host->StartCoroutine(Parent(&journal, 0));
    EXPECT_THAT(journal.lines, ElementsAre("parent.begin@0", "child.begin@0", "child.end@0",
                                           "parent.middle@0", "child.begin@0"));
    Step();
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(runtime->Routines().Count(), 0u);
}

// Taking the pointer by value keeps the operation alive while the routine is suspended.
Routine AwaitOperation(Journal* j, AsyncOperationPtr op) {
    co_await op;
    j->Add(Frame("op.done"));
}

TEST_F(RoutinesTest, AwaitsAnAsyncOperationUntilItIsDone) {
    auto op = std::make_shared<AsyncOperation>();
    host->StartCoroutine(AwaitOperation(&journal, op));
    Steps(3);
    EXPECT_THAT(journal.lines, IsEmpty());
    // Finish only marks the operation; the routine notices in the next frame, the fourth.
    op->Finish();
    Step();
    EXPECT_THAT(journal.lines, ElementsAre("op.done@4"));

    // One that is already done does not wait at all.
    host->StartCoroutine(AwaitOperation(&journal, op));
    EXPECT_EQ(journal.lines.back(), "op.done@4");
    EXPECT_EQ(journal.lines.size(), 2u);
}

Routine LoadThenMark(Journal* j) {
    // The scene is looked up right after the wait, so "loaded" proves that it is registered by the
    // time the operation is done.
    co_await Scenes().LoadSceneAsync("level", LoadSceneMode::Additive);
    j->Add(Frame(Scenes().GetSceneByName("level") ? "loaded" : "missing"));
}

TEST_F(RoutinesTest, AwaitsASceneLoad) {
    Scenes().RegisterScene("level", 1, [](Scene&) {});
    Scenes().SetLoadFrames(3);
    host->StartCoroutine(LoadThenMark(&journal));
    Steps(5);
    EXPECT_THAT(journal.lines, ElementsAre("loaded@3"));
}

Routine AwaitValue(Journal* j, Task<int> task) {
    // A finished task hands its value out here; a faulted one throws its exception here instead.
    int value = co_await task;
    j->Add(Frame(("value " + std::to_string(value)).c_str()));
}

TEST_F(RoutinesTest, AwaitsATaskAndReadsItsResult) {
    TaskCompletionSource<int> source;
    host->StartCoroutine(AwaitValue(&journal, source.GetTask()));
    Step();
    source.SetResult(42);
    // Setting the result does not run the routine from inside SetResult. It resumes in the
    // following frame.
    EXPECT_THAT(journal.lines, IsEmpty());
    Step();
    EXPECT_THAT(journal.lines, ElementsAre("value 42@2"));
}

TEST_F(RoutinesTest, FaultedTaskStopsTheAwaitingRoutineWithALoggedError) {
    TaskCompletionSource<int> source;
    auto handle = host->StartCoroutine(AwaitValue(&journal, source.GetTask()));
    // AwaitValue does not catch the exception, so the routine ends before it journals a value, and
    // the exception's text reaches the log.
    source.TrySetException(std::make_exception_ptr(std::runtime_error("no network")));
    Step();
    EXPECT_THAT(journal.lines, IsEmpty());
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(log.Contains("Routine stopped by an error: no network"));
}

TEST_F(RoutinesTest, DestroyedObjectStopsItsRoutinesAtTheEndOfTheFrame) {
    int ticks = 0, live = 0;
    auto handle = host->StartCoroutine(Forever(&ticks, &live));
    Ref<Host> ref(host);
    auto* probe = go->AddComponent<Probe>(journal, "p");
    Step();
    bool destroyingInLateUpdate = false;
    // Destroy only marks the object. In the same frame the routine still resumes after Update and
    // LateUpdate still runs with a valid ref; the object and its routines go at the end of the
    // frame.
    probe->onUpdate = [&](Probe& self) { Destroy(&self.gameObject()); };
    probe->onLateUpdate = [&](Probe&) { destroyingInLateUpdate = go->IsDestroying() && ref; };
    int before = ticks;
    Step();
    EXPECT_TRUE(destroyingInLateUpdate);
    EXPECT_EQ(ticks, before + 1);  // still resumed in the frame of the destroy
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(live, 0);  // its frame is gone with its locals
    EXPECT_FALSE(ref);
    EXPECT_EQ(runtime->Routines().Count(), 0u);
    Steps(2);
    EXPECT_EQ(ticks, before + 1);
}

TEST_F(RoutinesTest, DeactivatingTheObjectStopsRoutinesButDisablingTheComponentDoesNot) {
    int ticks = 0, live = 0;
    auto handle = host->StartCoroutine(Forever(&ticks, &live));
    host->SetEnabled(false);
    Steps(2);
    // One tick from the start and one for each of the two frames: a disabled component does not
    // hold its routines back.
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(handle.IsRunning());

    // The routine stops inside this call, with no step in between, so its locals are already gone
    // when the next lines look.
    go->SetActive(false);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(live, 0);
    go->SetActive(true);
    Steps(2);
    EXPECT_EQ(ticks, 3);  // not restarted by reactivation
}

TEST_F(RoutinesTest, DeactivatingAParentStopsTheChildsRoutines) {
    GameObject* child = GameObject::Create("child");
    child->transform().SetParent(&go->transform());
    auto* childHost = child->AddComponent<Host>();
    int ticks = 0, live = 0;
    auto handle = childHost->StartCoroutine(Forever(&ticks, &live));
    // Only the parent is switched off, yet the child is inactive through it, and its routine stops
    // just as directly.
    go->SetActive(false);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(live, 0);
}

// Takes the address of its handle because the handle does not exist until StartCoroutine returns.
// The first wait makes sure that it has been assigned before it is used.
Routine StopsItself(Host* host, RoutineHandle* self, int* progress, int* live) {
    LiveCounter alive(*live);
    co_await NextFrame{};
    // A running coroutine cannot have its frame destroyed under it, so the stop takes effect at
    // the next wait: progress reaches 1 and never 2.
    host->StopCoroutine(*self);
    ++*progress;  // runs on to the next wait, then stops there
    co_await NextFrame{};
    ++*progress;
}

TEST_F(RoutinesTest, RoutineThatStopsItselfEndsAtItsNextWait) {
    int progress = 0, live = 0;
    RoutineHandle handle;
    handle = host->StartCoroutine(StopsItself(host, &handle, &progress, &live));
    EXPECT_TRUE(handle.IsRunning());
    Steps(3);
    EXPECT_EQ(progress, 1);
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(handle.IsRunning());
}

Routine StopsAll(Host* host, int* progress) {
    co_await NextFrame{};
    // The caller belongs to the same host, so this stops it too, but only once it reaches its next
    // wait.
    host->StopAllCoroutines();
    ++*progress;
    co_await NextFrame{};
    ++*progress;
}

TEST_F(RoutinesTest, StopAllCoroutinesFromInsideStopsTheOthersToo) {
    int ticks = 0, live = 0, progress = 0;
    host->StartCoroutine(Forever(&ticks, &live));
    host->StartCoroutine(StopsAll(host, &progress));
    Steps(3);
    EXPECT_EQ(progress, 1);
    EXPECT_EQ(live, 0);
    EXPECT_EQ(runtime->Routines().CountFor(host), 0);
}

// Marks how far it gets after destroying its own object. It does not touch host again after that,
// since the pointer may no longer be valid.
Routine DestroysItsObject(Host* host, Journal* j, bool immediate) {
    co_await NextFrame{};
    if (immediate)
        DestroyImmediate(&host->gameObject());
    else
        Destroy(&host->gameObject());
    j->Add(Frame("after destroy"));
    co_await EndOfFrame{};
    j->Add(Frame("end of frame"));
    co_await NextFrame{};
    j->Add(Frame("never"));
}

TEST_F(RoutinesTest, RoutineThatDestroysItsObjectRunsToTheEndOfThatFrame) {
    Ref<GameObject> ref(go);
    host->StartCoroutine(DestroysItsObject(host, &journal, false));
    Steps(3);
    // With a deferred destroy the end of this frame is still reached, and the next frame is not.
    EXPECT_THAT(journal.lines, ElementsAre("after destroy@1", "end of frame@1"));
    EXPECT_FALSE(ref);
}

TEST_F(RoutinesTest, RoutineThatDestroysItsObjectImmediatelyStopsAtItsNextWait) {
    Ref<GameObject> ref(go);
    host->StartCoroutine(DestroysItsObject(host, &journal, true));
    Steps(3);
    // With an immediate destroy the code up to the next wait still runs, but not even the wait for
    // the end of the frame is served.
    EXPECT_THAT(journal.lines, ElementsAre("after destroy@1"));
    EXPECT_FALSE(ref);
    EXPECT_EQ(runtime->Routines().Count(), 0u);
}

// Waits first, so the exception leaves a resumed routine and not the StartCoroutine call.
Routine Throws(Journal* j, int* live) {
    LiveCounter alive(*live);
    co_await NextFrame{};
    j->Add("before throw");
    throw std::runtime_error("boom");
}

TEST_F(RoutinesTest, ExceptionInARoutineIsLoggedAndStopsOnlyThatRoutine) {
    int live = 0, ticks = 0, otherLive = 0;
    auto bad = host->StartCoroutine(Throws(&journal, &live));
    auto good = host->StartCoroutine(Forever(&ticks, &otherLive));
    Steps(3);
    EXPECT_THAT(journal.lines, ElementsAre("before throw"));
    EXPECT_FALSE(bad.IsRunning());
    EXPECT_EQ(live, 0);
    EXPECT_TRUE(good.IsRunning());
    // One tick at the start and three from the frames, so the error next door cost this routine
    // nothing.
    EXPECT_EQ(ticks, 4);
    ASSERT_EQ(log.Count(LogType::Error), 1);
    EXPECT_EQ(log.Messages()[0].text, "Routine stopped by an error: boom");
    // The message names the object that ran the routine, which helps to find the culprit.
    EXPECT_EQ(log.Messages()[0].contextName, "runner");
    host->StopCoroutine(good);  // its counters live on this stack
}

Routine ParentOfThrower(Journal* j, int* live) {
    // The child's exception comes out of this await. Nothing catches it, so the parent ends as
    // well and its line is not written.
    co_await Throws(j, live);
    j->Add("parent continued");
}

TEST_F(RoutinesTest, ExceptionInANestedRoutineStopsItsParent) {
    int live = 0;
    auto handle = host->StartCoroutine(ParentOfThrower(&journal, &live));
    Steps(3);
    EXPECT_THAT(journal.lines, ElementsAre("before throw"));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(live, 0);
    EXPECT_EQ(runtime->Routines().Count(), 0u);
}

TEST_F(RoutinesTest, ThrowingConditionStopsTheRoutine) {
    // The condition is called by the wait, not by the routine's own code, and its exception has to
    // stop the routine all the same. The lambda spells out bool because a body that only throws
    // would be deduced as void.
    auto handle =
        host->StartCoroutine(AwaitOnce(&journal, Until{[]() -> bool { throw std::runtime_error("bad"); }}));
    Steps(2);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_THAT(journal.lines, IsEmpty());
    EXPECT_TRUE(log.ContainsSubstring("bad"));
}

Routine MarksAtOnce(Journal* j, int* live) {
    LiveCounter alive(*live);
    j->Add("ran");
    // Without any co_await, this statement is what makes the function a coroutine.
    co_return;
}

TEST_F(RoutinesTest, StartCoroutineOnAnInactiveObjectLogsAndNeverRuns) {
    go->SetActive(false);
    int live = 0;
    auto handle = host->StartCoroutine(MarksAtOnce(&journal, &live));
    // The handle is empty and not merely finished, and the body did not even run its first line.
    EXPECT_FALSE(handle);
    EXPECT_THAT(journal.lines, IsEmpty());
    EXPECT_TRUE(log.Contains("Coroutine couldn't be started because the game object 'runner' is inactive!"));
    EXPECT_EQ(runtime->Routines().Count(), 0u);
}

TEST_F(RoutinesTest, RoutineWithoutWaitsEndsInsideStartCoroutine) {
    int live = 0;
    // The body runs to its end inside the call, so the handle is already finished when it is
    // returned and nothing stays registered.
    auto handle = host->StartCoroutine(MarksAtOnce(&journal, &live));
    EXPECT_THAT(journal.lines, ElementsAre("ran"));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(live, 0);
    EXPECT_EQ(runtime->Routines().Count(), 0u);
}

TEST_F(RoutinesTest, StoppingFromOutsideDestroysTheFrame) {
    int ticks = 0, live = 0;
    auto handle = host->StartCoroutine(Forever(&ticks, &live));
    EXPECT_EQ(live, 1);
    // The routine is suspended, so its frame can be destroyed on the spot, unlike in a routine
    // that stops itself.
    host->StopCoroutine(handle);
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(handle.IsRunning());
    Steps(2);
    EXPECT_EQ(ticks, 1);
    host->StopCoroutine(handle);  // stopping twice is harmless
}

TEST_F(RoutinesTest, ShutdownDestroysWaitingRoutines) {
    int ticks = 0, live = 0;
    host->StartCoroutine(Forever(&ticks, &live));
    // Destroying the runtime must also destroy suspended frames, or their locals would never run
    // their destructors.
    runtime.reset();
    EXPECT_EQ(live, 0);
}

}  // namespace
}  // namespace engine
