// A tween's life: completion fires once and removes it; kill with and without completing;
// pause, play and restart; the time scale; objects destroyed under a tween (run under ASan);
// awaiting from routines and tasks; callbacks that make and kill tweens during the update;
// big frame steps; the capacity warning; handles that outlive everything.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "tests/engine/tween/tween_test_support.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using testing::TweenTest;

// These tests take tweens to the end of their life by different routes: running out, being killed,
// losing their object, or losing the whole runtime. They then check through the handle that
// nothing more is written or called. value starts at -1 so that "never written" differs from a
// written 0, and completes and kills tell the two endings apart. Callbacks have to be attached
// before the step in which they are expected.
class LifecycleTest : public TweenTest {
protected:
    // Tweens made here share one variable, so a test that runs several at once can't tell from
    // value which of them wrote it. The linear ease makes value equal to to * elapsed / duration.
    Tween Value(float to, float duration) {
        return Tweens::Float(0.f, to, duration, [this](float v) { value = v; }).SetEase(Ease::Linear);
    }
    float value = -1.f;
    int completes = 0, kills = 0;
};

TEST_F(LifecycleTest, CompletionFiresOnceAndRemovesTheTween) {
    Tween tween = Value(1.f, 0.5f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    EXPECT_EQ(Manager().ActiveTweeners(), 1);
    Steps(5, 0.1f);
    EXPECT_EQ(value, 1.f);
    // Running out fires OnComplete and, because the tween is then removed, OnKill as well. The
    // handle still answers afterwards: complete and done, but no longer active.
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_TRUE(tween.IsDone());
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(Manager().ActiveTweeners(), 0);
    // A finished tween's controls do nothing.
    tween.Restart();
    tween.Complete();
    // Kill(true) would complete a live tween, so it is the call most likely to fire the callbacks
    // a second time.
    tween.Kill(true);
    Steps(5, 0.1f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
}

TEST_F(LifecycleTest, WithoutAutoKillACompletedTweenStaysToBeRestarted) {
    // Without auto-kill the tween stays in the manager after its end, in a state that is both
    // active and complete, until it is killed by hand.
    Tween tween = Value(1.f, 0.5f).SetAutoKill(false).OnComplete([&] { ++completes; });
    Steps(6, 0.1f);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_FALSE(tween.IsPlaying());
    tween.Restart();
    EXPECT_EQ(value, 0.f);  // rewound at once
    Steps(5, 0.1f);
    EXPECT_EQ(value, 1.f);
    // One completion for each pass, the first run and the restarted one.
    EXPECT_EQ(completes, 2);
    tween.Kill();
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(LifecycleTest, KillWithAndWithoutCompleting) {
    Tween plain = Value(1.f, 1.f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    Steps(3, 0.1f);
    // A plain kill freezes the value where it is, 0.3 after three frames, and leaves the tween
    // done but not complete.
    plain.Kill();
    EXPECT_NEAR(value, 0.3f, 1e-5f);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_TRUE(plain.IsDone());
    EXPECT_FALSE(plain.IsComplete());
    Steps(3, 0.1f);
    EXPECT_NEAR(value, 0.3f, 1e-5f);

    Tween completing = Value(2.f, 1.f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    Steps(3, 0.1f);
    // Passing true writes the end value first, so value jumps from 0.6 to 2 and OnComplete fires.
    // kills is 2 because it still counts the first tween.
    completing.Kill(true);
    EXPECT_EQ(value, 2.f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 2);
    EXPECT_TRUE(completing.IsComplete());
}

TEST_F(LifecycleTest, KillByTargetAndKillAll) {
    GameObject* other = GameObject::Create("other");
    Tween a = Tweens::MoveX(go->transform(), 1.f, 1.f);
    Tween b = Tweens::Scale(go->transform(), 2.f, 1.f);
    Tween c = Tweens::MoveX(other->transform(), 1.f, 1.f);
    // A value tween has no object of its own; SetTarget is what lets a kill by object find it.
    Tween d = Value(1.f, 1.f).SetTarget(*other);
    EXPECT_TRUE(Tweens::IsTweening(go->transform()));
    // The count covers the move and the scale, and true completes them, so the scale is already 2
    // without another step.
    EXPECT_EQ(Tweens::Kill(go->transform(), true), 2);
    EXPECT_EQ(go->transform().LocalScale(), Vector3(2.f));
    EXPECT_FALSE(Tweens::IsTweening(*go));
    EXPECT_TRUE(c.IsActive());
    // Killing by game object reaches both c, made on its transform, and d, targeted at the object
    // itself.
    EXPECT_EQ(Tweens::Kill(*other), 2);
    EXPECT_FALSE(d.IsActive());
    Tween e = Value(1.f, 1.f);
    Tween f = Value(1.f, 1.f);
    // e and f have no target and can only be reached by their handles or by this call.
    EXPECT_EQ(Tweens::KillAll(), 2);
    EXPECT_EQ(Manager().ActiveTweeners(), 0);
}

TEST_F(LifecycleTest, PausePlayAndRestart) {
    Tween tween = Value(1.f, 1.f).OnComplete([&] { ++completes; });
    Steps(4, 0.1f);
    tween.Pause();
    EXPECT_FALSE(tween.IsPlaying());
    Steps(4, 0.1f);
    // The four paused frames add nothing: value is still the 0.4 from before the pause, and two
    // more frames bring it to 0.6.
    EXPECT_NEAR(value, 0.4f, 1e-5f);
    tween.TogglePause();
    EXPECT_TRUE(tween.IsPlaying());
    Steps(2, 0.1f);
    EXPECT_NEAR(value, 0.6f, 1e-5f);
    // Restarting in mid-flight writes the start value at once and needs the full ten frames again;
    // the interrupted pass does not count as a completion.
    tween.Restart();
    EXPECT_EQ(value, 0.f);
    Steps(10, 0.1f);
    EXPECT_EQ(value, 1.f);
    EXPECT_EQ(completes, 1);
}

TEST_F(LifecycleTest, TimeScaleZeroStopsScaledTweensButNotUnscaledOnes) {
    float unscaled = -1.f;
    int called = 0;
    // The handle is dropped here; the manager keeps the tween running without it.
    Value(1.f, 1.f);
    // SetUpdate(true) puts this tween on unscaled time, so it keeps moving while the time scale is
    // 0.
    Tweens::Float(0.f, 1.f, 1.f, [&](float v) { unscaled = v; }).SetEase(Ease::Linear).SetUpdate(true);
    Tweens::DelayedCall(0.5f, [&] { ++called; });
    Steps(2, 0.1f);
    Time::SetTimeScale(0.f);
    Steps(5, 0.1f);
    EXPECT_NEAR(value, 0.2f, 1e-5f);
    EXPECT_NEAR(unscaled, 0.7f, 1e-5f);
    // Only 0.2 s of scaled time have passed but 0.7 s of unscaled time, so the call, due at 0.5 s,
    // runs on the unscaled clock.
    EXPECT_EQ(called, 1);
    Time::SetTimeScale(2.f);
    // At scale 2 four frames add 0.8 s to the 0.2 s already played, just enough to finish.
    Steps(4, 0.1f);
    EXPECT_EQ(value, 1.f);
}

// Writes into the object it is on, so a tween left running after a destroy would be caught.
class Fader : public Component {
public:
    float alpha = 1.f;
};

TEST_F(LifecycleTest, ADestroyedObjectKillsItsTweensWhichNeverWriteAgain) {
    GameObject* doomed = GameObject::Create("doomed");
    auto* fader = go->AddComponent<Fader>();
    Tween move =
        Tweens::Move(doomed->transform(), {5.f, 0.f, 0.f}, 1.f).OnKill([&] { ++kills; }).OnComplete([&] {
            ++completes;
        });
    // The lambdas hold a raw pointer the tween knows nothing about. SetTarget ties its life to the
    // component; without it the tween would go on writing into a destroyed Fader.
    Tween fade =
        Tweens::To([fader] { return fader->alpha; }, [fader](float a) { fader->alpha = a; }, 0.f, 1.f)
            .SetTarget(*fader);
    Steps(3, 0.1f);
    Destroy(doomed);
    // Only the component goes; the object it was on stays alive, so the target's own life is what
    // counts here.
    Destroy(fader);
    Steps(3, 0.1f);
    EXPECT_FALSE(move.IsActive());
    EXPECT_TRUE(move.IsDone());
    EXPECT_FALSE(fade.IsActive());
    // Losing its object counts as a kill, not a completion: OnKill fires once and OnComplete never
    // does.
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(completes, 0);
    // Controls on the dead tweens do nothing.
    move.Complete();
    move.Restart();
    fade.Kill(true);
    EXPECT_EQ(completes, 0);
}

TEST_F(LifecycleTest, AnObjectDestroyedAtOnceIsNeitherWrittenNorCompleted) {
    GameObject* doomed = GameObject::Create("doomed");
    Tween move = Tweens::Move(doomed->transform(), {5.f, 0.f, 0.f}, 1.f).OnComplete([&] { ++completes; });
    Step(0.1f);
    DestroyImmediate(doomed);
    // The handle reports done right after the immediate destroy, with no step in between.
    EXPECT_TRUE(move.IsDone());
    // Completing would normally write the end position, but the transform no longer exists, so the
    // call must neither write nor fire OnComplete.
    move.Complete();
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(move.IsActive());

    // Destroyed by its own callback in the middle of a big step over several loops.
    GameObject* looping = GameObject::Create("looping");
    int loops = 0;
    // All five 0.1 s loops fit in the 1 s step. The second loop's callback destroys the object in
    // the middle of them, and the remaining loops must not touch its transform.
    Tweens::Move(looping->transform(), {1.f, 0.f, 0.f}, 0.1f).SetLoops(5).OnStepComplete([&] {
        if (++loops == 2) DestroyImmediate(looping);
    });
    Step(1.f);
    Step(0.1f);
    EXPECT_EQ(Manager().ActiveTweeners(), 0);
}

TEST_F(LifecycleTest, ASequenceGoesOnPastAChildWhoseObjectIsGone) {
    GameObject* doomed = GameObject::Create("doomed");
    TweenSequence seq = Tweens::Sequence();
    // The move would last 1 s and the joined value tween 2 s. The object goes at 0.5 s, and the
    // sequence still has to play the surviving child to its end and complete.
    seq.Append(Tweens::Move(doomed->transform(), {1.f, 0.f, 0.f}, 1.f)).Join(Value(1.f, 2.f));
    seq.OnComplete([&] { ++completes; });
    Steps(5, 0.1f);
    Destroy(doomed);
    Steps(20, 0.1f);
    EXPECT_EQ(value, 1.f);
    EXPECT_EQ(completes, 1);
}

TEST_F(LifecycleTest, LinkBehavioursPauseOrKillWithTheObject) {
    GameObject* paused = GameObject::Create("paused");
    GameObject* killed = GameObject::Create("killed");
    float other = 0.f;
    // p only pauses when its object is switched off, and goes on from 0.3 when it is switched on
    // again. k is gone for good.
    Tween p = Value(1.f, 1.f).SetLink(*paused, LinkBehaviour::PauseOnDisable);
    Tween k = Tweens::Float(0.f, 1.f, 1.f, [&](float v) {
                  other = v;
              }).SetLink(*killed, LinkBehaviour::KillOnDisable);
    Steps(3, 0.1f);
    paused->SetActive(false);
    killed->SetActive(false);
    Steps(3, 0.1f);
    EXPECT_NEAR(value, 0.3f, 1e-5f);
    EXPECT_FALSE(k.IsActive());
    paused->SetActive(true);
    Steps(3, 0.1f);
    EXPECT_NEAR(value, 0.6f, 1e-5f);
}

// Coroutines are started on a component; this empty one is there just to host them.
class Host : public Component {};

// The tween handle is taken by value so the suspended coroutine has its own copy. The journal is
// only pointed to and has to outlive the wait.
Routine AwaitInRoutine(Tween tween, std::vector<std::string>* journal) {
    co_await tween;
    journal->push_back("resumed@" + std::to_string(Time::FrameCount()));
}

Task<void> AwaitInTask(Tween tween, std::vector<std::string>* journal) {
    co_await tween;
    journal->push_back("task@" + std::to_string(Time::FrameCount()));
}

TEST_F(LifecycleTest, RoutinesAndTasksResumeInTheFrameTheTweenEnds) {
    auto* host = go->AddComponent<Host>();
    Tween tween = Value(1.f, 1.f);
    host->StartCoroutine(AwaitInRoutine(tween, &journal));
    // Nothing further starts the task: calling the function is enough. The returned object is kept
    // to ask whether it is done.
    Task<void> task = AwaitInTask(tween, &journal);
    Steps(9, 0.1f);
    EXPECT_TRUE(journal.empty());
    Step(0.1f);
    // Both resume in frame 10, the one in which the tween ends, the task ahead of the routine.
    EXPECT_THAT(journal, ElementsAre("task@10", "resumed@10"));
    EXPECT_TRUE(task.IsDone());

    // A killed tween ends the wait too, and a temporary can be awaited.
    journal.clear();
    Tween doomed = Value(1.f, 10.f);
    host->StartCoroutine(AwaitInRoutine(doomed, &journal));
    Step(0.1f);
    // Killed between frames 11 and 12, so the routine resumes in the next step although the tween
    // had most of its 10 s left.
    doomed.Kill();
    Step(0.1f);
    EXPECT_THAT(journal, ElementsAre("resumed@12"));
}

Routine AwaitTemporary(Transform* t, bool* done) {
    // No named handle exists here; the await has to work on the temporary alone.
    co_await Tweens::MoveX(*t, 3.f, 0.5f).SetEase(Ease::InQuad);
    *done = true;
}

TEST_F(LifecycleTest, ARoutineCanAwaitATweenMadeInTheAwaitItself) {
    auto* host = go->AddComponent<Host>();
    bool done = false;
    host->StartCoroutine(AwaitTemporary(&go->transform(), &done));
    Steps(4, 0.1f);
    EXPECT_FALSE(done);
    Step(0.1f);
    EXPECT_TRUE(done);
    EXPECT_EQ(go->transform().Position().x, 3.f);
}

TEST_F(LifecycleTest, CallbacksMayMakeAndKillTweensDuringTheUpdate) {
    float victim = -1.f, spawned = -1.f;
    Tween spawnedTween;
    Tween killer = Value(1.f, 0.5f);
    Tween victimTween = Tweens::Float(0.f, 1.f, 1.f, [&](float v) { victim = v; }).SetEase(Ease::Linear);
    // The callback is attached after victimTween exists because it captures it. killer was made
    // first and is updated first, so in frame 5 the victim is killed before it can move from 0.4
    // to 0.5.
    killer.OnComplete([&] {
        victimTween.Kill();
        spawnedTween = Tweens::Float(0.f, 1.f, 1.f, [&](float v) { spawned = v; }).SetEase(Ease::Linear);
    });
    Steps(5, 0.1f);
    EXPECT_NEAR(victim, 0.4f, 1e-5f);  // killed before its turn in the same walk
    EXPECT_EQ(spawned, -1.f);          // made during the walk: first moves next frame
    EXPECT_TRUE(spawnedTween.IsPlaying());
    Step(0.1f);
    EXPECT_NEAR(spawned, 0.1f, 1e-5f);
    EXPECT_NEAR(victim, 0.4f, 1e-5f);

    // A callback that kills everything, itself included.
    Value(1.f, 0.2f).OnComplete([] { Tweens::KillAll(); });
    Steps(3, 0.1f);
    EXPECT_EQ(Manager().ActiveTweeners(), 0);
}

TEST_F(LifecycleTest, CompleteOrKillFromATweensOwnUpdate) {
    Tween tween;
    // tween is declared beforehand so the lambda can capture it by reference and see the handle
    // assigned here. The values 0.1 and 0.2 pass; 0.3 in frame 3 triggers Complete from inside the
    // tween's own update.
    tween = Value(1.f, 1.f).OnUpdate([&] {
        if (value > 0.25f) tween.Complete();
    });
    tween.OnComplete([&] { ++completes; });
    Steps(3, 0.1f);
    EXPECT_EQ(value, 1.f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(tween.IsActive());

    Tween killed;
    // The first update writes 0.2 (a tenth of 2) and then kills the tween, so later frames leave
    // it there. completes stays at the 1 from the first half.
    killed = Value(2.f, 1.f).OnUpdate([&] { killed.Kill(); }).OnComplete([&] { ++completes; }).OnKill([&] {
        ++kills;
    });
    Steps(3, 0.1f);
    EXPECT_NEAR(value, 0.2f, 1e-5f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
}

TEST_F(LifecycleTest, OneBigStepFinishesEveryLoop) {
    int steps = 0;
    Transform& t = go->transform();
    // Four loops of 0.3 s need 1.2 s, so one step covers them all, yet each loop reports its end.
    // An even number of yoyo loops finishes back at the start.
    Tweens::LocalMove(t, {2.f, 0.f, 0.f}, 0.3f)
        .SetLoops(4, LoopType::Yoyo)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { ++completes; });
    Step(30.f);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(t.LocalPosition(), Vector3(0.f));
}

TEST_F(LifecycleTest, GoingPastTheCapacityGrowsItAndWarnsOnce) {
    Tweens::SetCapacity(2, 1);
    // Two tweens fit; the third doubles the room for tweeners to 4 and leaves that for sequences
    // at 1.
    for (int i = 0; i < 3; ++i) Value(1.f, 1.f);
    EXPECT_TRUE(
        log.Contains("Tween capacity reached: raised from 2/1 to 4/1 (tweeners/sequences). Set "
                     "Tweens::SetCapacity at start-up "
                     "to what the game needs."));
    for (int i = 0; i < 20; ++i) Value(1.f, 1.f);
    // The second sequence outgrows its capacity of 1 too, but the one warning already given has to
    // be enough.
    Tweens::Sequence();
    Tweens::Sequence();
    EXPECT_EQ(log.Count(LogType::Warning), 1);
    EXPECT_GE(Manager().TweenerCapacity(), 23);
    EXPECT_GE(Manager().SequenceCapacity(), 2);
}

TEST_F(LifecycleTest, HandlesOutliveTheRuntimeAndCallbacksHoldingTheirOwnHandleDoNotLeak) {
    // A weak pointer watches the record without keeping it alive, so expired() shows whether
    // anything still holds it.
    std::weak_ptr<detail::TweenRecord> record;
    Tween survivor = Value(1.f, 1.f);
    {
        Tween looping = Value(1.f, 0.5f).SetLoops(-1);
        // The tween's callback holds a handle to the same tween, a circle that could keep the
        // record alive for ever. It has to be broken when the runtime goes.
        looping.OnStepComplete([looping] { (void)looping.Elapsed(); });
        record = looping.Record();
    }
    Steps(3, 0.1f);
    // The runtime is torn down early while survivor is still held; the fixture's destructor later
    // resets an already empty pointer, which does nothing.
    runtime.reset();
    EXPECT_TRUE(record.expired());
    EXPECT_FALSE(survivor.IsActive());
    survivor.Complete();
    survivor.Restart();
    // With no runtime there is nothing to run a tween, so creating one gives an invalid handle
    // instead of failing.
    EXPECT_FALSE(Tweens::Float(0.f, 1.f, 1.f, [](float) {}).Valid());
}

}  // namespace
}  // namespace engine
