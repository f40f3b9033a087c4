// What a runtime owns starts from its defaults in every runtime and ends with it.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/data_assets.h"
#include "engine/core/game_object.h"
#include "engine/core/hand_back.h"
#include "engine/core/runtime.h"
#include "engine/core/runtime_state.h"
#include "engine/core/singleton.h"
#include "engine/core/templates.h"

namespace engine {
namespace {

struct Counters {
    int count = 0;
    std::vector<std::string> names;
};

struct Holder {
    static RuntimeField<int> Interval;
    static RuntimeField<std::string> Name;
};
RuntimeField<int> Holder::Interval = 40;
RuntimeField<std::string> Holder::Name = "car";

class Keeper : public Component {
public:
    static RuntimeField<Ref<Keeper>> Instance;
    void Awake() override { RegisterSingleton(Instance, this); }
    void OnDestroy() override { ReleaseSingleton(Instance, this); }
};
RuntimeField<Ref<Keeper>> Keeper::Instance;

// Writes everything a run may change; the next runtime must see none of it.
void ChangeEverything() {
    Holder::Interval = 7;
    Holder::Interval += 1;
    Holder::Name = "boat";
    RuntimeState<Counters>().count = 3;
    RuntimeState<Counters>().names.push_back("x");
    GameObject::Create("keeper")->AddComponent<Keeper>();
    Templates::Register("Block", [](GameObject&) {});
    DataAssets::Register<int>("seven", [] { return std::make_shared<int>(7); });
    Application::SetPlatform(RuntimePlatform::LinuxEditor);
    Screen::Set(640, 480);
}

TEST(RuntimeStateTest, EachRuntimeStartsFromTheDefaultsWithoutAReset) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Runtime runtime;
        EXPECT_EQ(Holder::Interval, 40);
        EXPECT_EQ(Holder::Name.Value(), "car");
        EXPECT_EQ(RuntimeState<Counters>().count, 0);
        EXPECT_TRUE(RuntimeState<Counters>().names.empty());
        EXPECT_FALSE(Keeper::Instance);
        EXPECT_FALSE(Templates::Has("Block"));
        EXPECT_EQ(Application::Platform(), RuntimePlatform::Android);
        EXPECT_EQ(Screen::Width(), 1080);
        ChangeEverything();
        EXPECT_EQ(Holder::Interval, 8);
        EXPECT_EQ(Holder::Name.Value(), "boat");
        EXPECT_TRUE(Keeper::Instance);
        EXPECT_TRUE(Templates::Has("Block"));
        EXPECT_EQ(*DataAssets::Get<int>("seven"), 7);
        EXPECT_EQ(Holder::Interval.Default(), 40);
    }
}

TEST(RuntimeStateTest, AnInnerRuntimeHasItsOwnAndTheOuterOneGetsItsValuesBack) {
    Runtime outer;
    Holder::Interval = 1;
    {
        Runtime inner;
        EXPECT_EQ(Holder::Interval, 40);
        Holder::Interval = 2;
    }
    EXPECT_EQ(Holder::Interval, 1);
}

// A value whose destructor reads another value of the same runtime, made after it.
struct Reader {
    ~Reader() { seen = RuntimeState<Counters>().count; }
    static inline int seen = -1;
};

TEST(RuntimeStateTest, ValuesGoNewestFirstAndADestructorMayStillReachTheRest) {
    {
        Runtime runtime;
        RuntimeState<Counters>().count = 5;
        RuntimeState<Reader>();
    }
    EXPECT_EQ(Reader::seen, 5);
    {
        Runtime runtime;
        RuntimeState<Reader>();
        RuntimeState<Counters>().count = 6;
    }
    // Counters went first; the reader's look-up made a fresh one, which went too.
    EXPECT_EQ(Reader::seen, 0);
}

TEST(RuntimeStateTest, ASingletonDestroyedWithItsSceneReadsEmptyInTheSameRuntime) {
    Runtime runtime;
    GameObject* keeper = GameObject::Create("keeper");
    keeper->AddComponent<Keeper>();
    ASSERT_TRUE(Keeper::Instance);
    EXPECT_EQ(&Keeper::Instance->gameObject(), keeper);
    DestroyImmediate(keeper);
    EXPECT_FALSE(Keeper::Instance);
}

// A worker holds its runtime's hand-back; the runtime ends while the worker is about to post.
TEST(RuntimeStateTest, AResultHandedBackAfterItsRuntimeEndedIsRefusedAndNeverRunsLater) {
    std::promise<void> go;
    std::atomic<int> ran{0};
    std::atomic<bool> accepted{true};
    std::thread worker;
    {
        Runtime runtime;
        RuntimeState<Counters>().count = 1;
        HandBack back = HandBack::ToCurrentRuntime();
        ASSERT_TRUE(back.Open());
        worker = std::thread([back, started = go.get_future(), &ran, &accepted]() mutable {
            started.wait();
            accepted = back.Post([&ran] { ran += RuntimeState<Counters>().count; });
        });
    }
    go.set_value();
    worker.join();
    EXPECT_FALSE(accepted);
    Runtime next;
    next.Step(0.1f);
    EXPECT_EQ(ran, 0);
}

// Work posted while the runtime lived but still queued when it ended is dropped, even by an inner
// runtime that keeps the queue.
TEST(RuntimeStateTest, WorkQueuedBeforeItsRuntimeEndedIsDroppedByTheRuntimeThatDrainsNext) {
    Runtime outer;
    int ran = 0;
    {
        Runtime inner;
        HandBack back = HandBack::ToCurrentRuntime();
        std::thread([back, &ran] { EXPECT_TRUE(back.Post([&ran] { ++ran; })); }).join();
    }
    outer.Step(0.1f);
    EXPECT_EQ(ran, 0);
    HandBack back = HandBack::ToCurrentRuntime();
    std::thread([back, &ran] { EXPECT_TRUE(back.Post([&ran] { ++ran; })); }).join();
    outer.Step(0.1f);
    EXPECT_EQ(ran, 1);
}

// Many workers posting while the runtime ends: each post either runs in that runtime or is refused.
TEST(RuntimeStateTest, WorkersRacingTheEndOfTheirRuntimeEitherLandOrAreRefused) {
    std::atomic<int> accepted{0}, ran{0};
    std::vector<std::thread> workers;
    {
        Runtime runtime;
        HandBack back = HandBack::ToCurrentRuntime();
        for (int i = 0; i < 4; ++i)
            workers.emplace_back([back, &accepted, &ran] {
                for (int n = 0; n < 200; ++n)
                    if (back.Post([&ran] {
                            ++RuntimeState<Counters>().count;
                            ++ran;
                        }))
                        ++accepted;
            });
        for (int frame = 0; frame < 5; ++frame) runtime.Step(0.01f);
    }
    for (auto& w : workers) w.join();
    Runtime next;
    next.Step(0.1f);
    EXPECT_LE(ran, accepted);
    EXPECT_EQ(RuntimeState<Counters>().count, 0);
}

}  // namespace
}  // namespace engine
