// Sequences: append plays in series and join in parallel at the times the layout says;
// intervals and callbacks fire in order, also when one big step passes over all of them;
// loops (restart rewinds the children, yoyo plays back), nesting, and what can no longer change.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "tests/engine/tween/tween_test_support.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using testing::TweenTest;

// These tests build timelines from child tweens, intervals and callbacks, step the frame loop by
// hand, then check the values written and the order of the journal. The children write into a, b
// and c, which start at 0, so a 0 later on means the child has not moved yet or was rewound. The
// layout has to be finished before the first step, because a started sequence refuses additions.
// With steps of 0.1 s a journal entry also gives the time: "b.done@20" is 2.0 s.
class SequenceTest : public TweenTest {
protected:
    // Linear easing replaces the default curve so the expected value is simply to * elapsed /
    // duration. The setter keeps a reference, so the variable passed in has to outlive the tween's
    // last write.
    Tween Linear(float& value, float to, float duration) {
        return Tweens::Float(0.f, to, duration, [&value](float v) { value = v; }).SetEase(Ease::Linear);
    }
    float a = 0.f, b = 0.f, c = 0.f;
};

TEST_F(SequenceTest, AppendRunsInSeriesAndJoinInParallel) {
    TweenSequence seq = Tweens::Sequence();
    // The layout is a from 0 to 1 s, b from 1 to 2 s, and c joined at b's start, from 1 to 1.5 s.
    // c ends before b, so it adds nothing to the 2 s total.
    seq.Append(Linear(a, 1.f, 1.f).OnStart(Noting("a.start")).OnComplete(Noting("a.done")))
        .Append(Linear(b, 1.f, 1.f).OnStart(Noting("b.start")).OnComplete(Noting("b.done")))
        .Join(Linear(c, 1.f, 0.5f).OnStart(Noting("c.start")).OnComplete(Noting("c.done")))
        .OnComplete(Noting("seq.done"));
    EXPECT_FLOAT_EQ(seq.Duration(), 2.f);

    Steps(5, 0.1f);
    EXPECT_NEAR(a, 0.5f, 1e-5f);
    EXPECT_EQ(b, 0.f);
    EXPECT_EQ(c, 0.f);
    Steps(10, 0.1f);  // 1.5 s
    EXPECT_EQ(a, 1.f);
    EXPECT_NEAR(b, 0.5f, 1e-5f);
    EXPECT_EQ(c, 1.f);
    Steps(5, 0.1f);
    EXPECT_EQ(b, 1.f);
    // The frame that reaches 1.0 s both ends a and starts b and c, hence three entries at @10,
    // with the joined c after b. The sequence reports done after its last child, in the same
    // frame.
    EXPECT_THAT(journal, ElementsAre("a.start@1", "a.done@10", "b.start@10", "c.start@10", "c.done@15",
                                     "b.done@20", "seq.done@20"));
    // The end of the sequence also releases its children, so both counts return to zero.
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(Manager().ActiveTweeners(), 0);
    EXPECT_EQ(Manager().ActiveSequences(), 0);
}

TEST_F(SequenceTest, InsertPrependAndIntervalsPlaceTweensOnTheTimeline) {
    TweenSequence seq = Tweens::Sequence();
    // Before the prepend a runs 0 to 1, b 1.5 to 2 and c 0.25 to 0.75. The prepended second shifts
    // all of them, giving a 1 to 2, b 2.5 to 3, c 1.25 to 1.75 and a length of 3.
    seq.Append(Linear(a, 1.f, 1.f))
        .AppendInterval(0.5f)
        .Append(Linear(b, 1.f, 0.5f))
        .Insert(0.25f, Linear(c, 1.f, 0.5f))
        .PrependInterval(1.f);
    EXPECT_FLOAT_EQ(seq.Duration(), 3.f);
    Steps(10, 0.1f);  // the prepended interval
    EXPECT_NEAR(a, 0.f, 1e-5f);
    Steps(5, 0.1f);  // 1.5: a half way, c (at 1.25) half way
    EXPECT_NEAR(a, 0.5f, 1e-5f);
    EXPECT_NEAR(c, 0.5f, 1e-5f);
    Steps(10, 0.1f);  // 2.5: b starts at 2.5
    EXPECT_EQ(a, 1.f);
    EXPECT_NEAR(b, 0.f, 1e-5f);
    Steps(5, 0.1f);
    EXPECT_EQ(b, 1.f);
    EXPECT_TRUE(seq.IsComplete());
}

TEST_F(SequenceTest, IntervalsAndCallbacksFireInOrder) {
    TweenSequence seq = Tweens::Sequence();
    // On the finished timeline "prepended" and "first" sit at 0, "inserted" at 0.25,
    // "after.interval" at 0.5, and the tween runs from 0.5 to 1, where "last" follows it. The
    // inserted callback shows up in frame 3 because 0.25 lies between the 0.2 s and 0.3 s steps.
    seq.AppendCallback(Noting("first"))
        .AppendInterval(0.5f)
        .AppendCallback(Noting("after.interval"))
        .Append(Linear(a, 1.f, 0.5f).OnComplete(Noting("tween.done")))
        .AppendCallback(Noting("last"))
        .InsertCallback(0.25f, Noting("inserted"))
        .PrependCallback(Noting("prepended"))
        .OnComplete(Noting("seq.done"));
    // Ten frames reach the end; the two extra ones would reveal a callback that fires again.
    Steps(12, 0.1f);
    EXPECT_THAT(journal, ElementsAre("prepended@1", "first@1", "inserted@3", "after.interval@5",
                                     "tween.done@10", "last@10", "seq.done@10"));
}

TEST_F(SequenceTest, OneBigStepFiresEverythingPassedInTheOrderOfItsTime) {
    Transform& t = go->transform();
    TweenSequence inner = Tweens::Sequence();
    // Inserted at 0.6, the inner timeline puts its callbacks at 0.6 and 0.9, both before the move
    // ends at 1.0.
    inner.AppendCallback(Noting("inner.start")).AppendInterval(0.3f).AppendCallback(Noting("inner.end"));
    TweenSequence seq = Tweens::Sequence();
    seq.Append(Tweens::LocalMove(t, {1.f, 0.f, 0.f}, 1.f).OnComplete(Noting("move.done")))
        .InsertCallback(0.5f, Noting("half"))
        .Insert(0.6f, inner)
        .Append(Linear(a, 2.f, 1.f).OnStart(Noting("value.start")).OnComplete(Noting("value.done")))
        .AppendCallback(Noting("end"))
        .OnComplete(Noting("seq.done"));
    // The whole 2 s timeline fits in this one frame, so every entry is "@1" and only the order can
    // tell whether the times were respected.
    Step(60.f);
    EXPECT_THAT(journal, ElementsAre("half@1", "inner.start@1", "inner.end@1", "move.done@1", "value.start@1",
                                     "value.done@1", "end@1", "seq.done@1"));
    EXPECT_EQ(t.LocalPosition(), Vector3(1.f, 0.f, 0.f));
    EXPECT_EQ(a, 2.f);
}

TEST_F(SequenceTest, ChildrenPickUpWhereTheOnesBeforeThemLeft) {
    Transform& t = go->transform();
    TweenSequence seq = Tweens::Sequence();
    // A child reads its start value when its turn comes, not when it is appended. The relative
    // step of 1 therefore counts from 2 and ends at 3; read at append time it would have ended at
    // 1.
    seq.Append(Tweens::LocalMoveX(t, 2.f, 0.5f)).Append(Tweens::LocalMoveX(t, 1.f, 0.5f).SetRelative());
    // This is half way through the second move, where the default OutQuad gives 0.75, so x should
    // be about 2.75.
    Step(0.75f);
    EXPECT_GT(t.LocalPosition().x, 2.f);  // the second one started from 2, not from 0
    Step(0.25f);
    EXPECT_EQ(t.LocalPosition().x, 3.f);
}

TEST_F(SequenceTest, RestartLoopsRewindTheChildrenAndFireTheCallbacksEachPass) {
    TweenSequence seq = Tweens::Sequence();
    int passes = 0, completes = 0, childDone = 0;
    seq.AppendCallback([&] { ++passes; })
        .Append(Linear(a, 1.f, 1.f).OnComplete([&] { ++childDone; }))
        .SetLoops(3, LoopType::Restart)
        .OnComplete([&] { ++completes; });
    // At 1.5 s the first pass is over and the second is half done: the callback at time 0 has run
    // twice, the child has completed once.
    Steps(15, 0.1f);
    EXPECT_NEAR(a, 0.5f, 1e-5f);  // rewound at the start of the second pass
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(childDone, 1);
    // 3.5 s in total is past the three passes. The child's OnComplete fires once per pass, the
    // sequence's own only after the last.
    Steps(20, 0.1f);
    EXPECT_EQ(a, 1.f);
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(childDone, 3);
    EXPECT_EQ(completes, 1);
}

TEST_F(SequenceTest, YoyoLoopsPlayTheTimelineBackwards) {
    TweenSequence seq = Tweens::Sequence();
    seq.Append(Linear(a, 1.f, 1.f))
        .Append(Linear(b, 1.f, 1.f))
        .InsertCallback(1.5f, Noting("mark"))
        .SetLoops(2, LoopType::Yoyo);
    // The timeline is 2 s long, so 2.5 s elapsed is 0.5 s into the way back, at position 1.5.
    Steps(25, 0.1f);  // half way back: b is at 0.5 again, a still at its end
    EXPECT_EQ(a, 1.f);
    EXPECT_NEAR(b, 0.5f, 1e-5f);
    Steps(10, 0.1f);  // 3.5: b rewound to its start, a on its way back
    EXPECT_EQ(b, 0.f);
    EXPECT_NEAR(a, 0.5f, 1e-5f);
    Steps(5, 0.1f);
    EXPECT_EQ(a, 0.f);
    // The mark at 1.5 is crossed forwards at 1.5 s and backwards at 2.5 s, so it fires in both
    // directions.
    EXPECT_THAT(journal, ElementsAre("mark@15", "mark@25"));
    EXPECT_TRUE(seq.IsComplete());
}

TEST_F(SequenceTest, ASequenceEaseShapesItsWholeTimeline) {
    TweenSequence seq = Tweens::Sequence();
    seq.Append(Linear(a, 1.f, 1.f)).Append(Linear(b, 1.f, 1.f)).SetEase(Ease::InQuad);
    // InQuad of 0.5 is 0.25, and 0.25 of 2 s is 0.5 s: a is half way and b, placed at 1 s, is
    // untouched.
    Step(1.f);  // half the time: a quarter of the timeline
    EXPECT_NEAR(a, 0.5f, 1e-5f);
    EXPECT_EQ(b, 0.f);
    Step(1.f);
    EXPECT_EQ(b, 1.f);
}

TEST_F(SequenceTest, AddedTweensNoLongerRunOnTheirOwn) {
    Tween child = Linear(a, 1.f, 1.f);
    TweenSequence seq = Tweens::Sequence();
    seq.AppendInterval(1.f).Append(child);
    Step(0.5f);
    EXPECT_EQ(a, 0.f);
    // The refused kill is logged and has no effect, which the next step shows: at 1.5 s the child
    // is half way through its run from 1 to 2 s.
    child.Kill();  // the sequence owns it
    EXPECT_TRUE(log.ContainsSubstring("controlled by its sequence"));
    Step(1.f);
    EXPECT_NEAR(a, 0.5f, 1e-5f);
    // Killing the sequence takes the child with it and leaves a where it was, without jumping to
    // the end.
    seq.Kill();
    EXPECT_FALSE(child.IsActive());
    Step(1.f);
    EXPECT_NEAR(a, 0.5f, 1e-5f);
}

TEST_F(SequenceTest, RefusesWhatCanNoLongerBeLaidOut) {
    Tween running = Linear(a, 1.f, 1.f);
    Step(0.1f);
    TweenSequence seq = Tweens::Sequence();
    // A tween that has already played a frame is turned away and simply carries on by itself; the
    // sequence stays empty and usable.
    seq.Append(running);
    EXPECT_TRUE(log.ContainsSubstring("has already started"));
    EXPECT_TRUE(running.IsPlaying());

    seq.Append(Linear(b, 1.f, 1.f));
    // This step starts the sequence, so the next append is refused and the length stays at b's 1
    // s.
    Step(0.1f);
    seq.Append(Linear(c, 1.f, 1.f));
    EXPECT_TRUE(log.ContainsSubstring("a sequence that has started can no longer change"));
    EXPECT_FLOAT_EQ(seq.Duration(), 1.f);

    TweenSequence self = Tweens::Sequence();
    self.Append(self);
    EXPECT_TRUE(log.ContainsSubstring("cannot contain itself"));

    log.Clear();
    TweenSequence outer = Tweens::Sequence();
    // An endless child would leave the timeline without an end. It is taken in with a message and
    // counts as a single pass of 0.5 s.
    Tween forever = Linear(c, 1.f, 0.5f).SetLoops(-1);
    outer.Append(forever);
    EXPECT_TRUE(log.ContainsSubstring("infinite loops"));
    EXPECT_FLOAT_EQ(outer.Duration(), 0.5f);
}

TEST_F(SequenceTest, ACallbackThatKillsItsSequenceStopsIt) {
    TweenSequence seq = Tweens::Sequence();
    // All three callbacks sit at time 0 and come up in the same frame. The kill in the second has
    // to stop the walk at once, so neither "never" nor the tween nor OnComplete may follow, while
    // OnKill still runs.
    seq.AppendCallback(Noting("one"))
        .AppendCallback([&] { seq.Kill(); })
        .AppendCallback(Noting("never"))
        .Append(Linear(a, 1.f, 1.f))
        .OnKill(Noting("killed"))
        .OnComplete(Noting("never.done"));
    Steps(20, 0.1f);
    EXPECT_THAT(journal, ElementsAre("one@1", "killed@1"));
    EXPECT_EQ(a, 0.f);
}

}  // namespace
}  // namespace engine
