/*
 * Checks small, independent interface helpers: animation callbacks, a banner title, a position
 * tracker, a shrinking object, a camera-filling backdrop, a shuffle and a pointer query. The
 * component tests share one pattern: build objects, fill their public fields, step the runtime by
 * hand and compare the resulting state with values worked out from the inputs. The shuffle needs
 * no runtime and uses a plain test, while the pointer query needs a canvas and mouse input and so
 * runs on the interface fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/progression/misc_utility.h"
#include "game/progression/resize_to_view_frustum.h"
#include "game/progression/scale_down_and_destroy.h"
#include "game/progression/simple_animation_callback_handler.h"
#include "game/progression/track_gestal.h"
#include "game/screens/menu_banner_name_controller.h"
#include "tests/engine/ui/ui_test_support.h"
#include "tests/game/progression/progression_test_support.h"

namespace progression::testing {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

class InterfaceUtilitiesTest : public ProgressionTest {};

TEST_F(InterfaceUtilitiesTest, AnimationCallbacksHideOrDestroyTheObjectAndItsFollowers) {
    // The event strings are the handler's method names, called through SendMessage as an animation
    // event would call them.
    for (const char* event : {"Deactivate", "Destroy"}) {
        GameObject* go = GameObject::Create("Popup");
        auto* handler = go->AddComponent<SimpleAnimationCallbackHandler>();
        GameObject* a = GameObject::Create("a");
        GameObject* b = GameObject::Create("b");
        // The empty reference sits in the middle on purpose: the handler has to skip it and still
        // reach b behind it.
        handler->followers = {Ref<GameObject>(a), Ref<GameObject>(), Ref<GameObject>(b)};
        // References, not raw pointers, because they turn false once their object is destroyed and
        // so can still be tested after the frame.
        Ref<GameObject> refs[] = {Ref<GameObject>(go), Ref<GameObject>(a), Ref<GameObject>(b)};

        EXPECT_TRUE(go->SendMessage(event));
        Frames(1, 0.02f);
        for (const auto& r : refs) {
            if (std::string(event) == "Destroy")
                EXPECT_FALSE(r) << event;
            else
                EXPECT_FALSE(r->ActiveSelf()) << event;
        }
    }
}

TEST_F(InterfaceUtilitiesTest, AnimationCallbacksSetTheOwnAnimatorsParameters) {
    GameObject* go = GameObject::Create("Chest");
    // Open is a trigger and Shake a bool; GetBool below reads both, so a trigger that is set but
    // not yet consumed shows as true.
    auto* animator = go->AddComponent<engine::Animator>(ParameterController({"Open"}, {"Shake"}));
    go->AddComponent<SimpleAnimationCallbackHandler>();
    go->SendMessage("SetTrigger", "Open");
    go->SendMessage("SetBoolTrue", "Shake");
    EXPECT_TRUE(animator->GetBool("Open"));
    EXPECT_TRUE(animator->GetBool("Shake"));
    go->SendMessage("SetBoolFalse", "Shake");
    EXPECT_FALSE(animator->GetBool("Shake"));

    // With no Animator on the object the call must end in a warning, not a crash. A total of one
    // also shows that the calls above logged none.
    GameObject::Create("No animator")->AddComponent<SimpleAnimationCallbackHandler>()->SetTrigger("Open");
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1);
}

TEST_F(InterfaceUtilitiesTest, BannerTitleShowsTheFirstTabThatIsOnAndKeepsItsTextWhenNone) {
    GameObject* go = Dormant("Banner");
    auto* banner = go->AddComponent<MenuBannerNameController>();
    banner->text = Ref<engine::ui::Text>(GameObject::Create("Title")->AddComponent<engine::ui::Text>());
    banner->text->SetText("Store");
    std::vector<engine::ui::Toggle*> tabs;
    for (const char* name : {"Hats", "Vehicles", "Colours"}) {
        auto* toggle = GameObject::Create(name)->AddComponent<engine::ui::Toggle>();
        // The start state is set without notifying, so the title changes later through the
        // banner's own start and not through these assignments.
        toggle->SetIsOnWithoutNotify(false);
        tabs.push_back(toggle);
        banner->allToggles.push_back({Ref<engine::ui::Toggle>(toggle), name});
    }
    // Two tabs are on at once, which lets the test tell the first match (Vehicles) from the last
    // (Colours).
    tabs[1]->SetIsOnWithoutNotify(true);
    tabs[2]->SetIsOnWithoutNotify(true);
    go->SetActive(true);
    Frames(1, 0.02f);
    EXPECT_EQ(banner->text->GetText(), "Vehicles") << "the first that is on, in list order";

    // SetIsOn notifies, so the title updates within the call and no frame is needed before the
    // check.
    tabs[0]->SetIsOn(true);
    EXPECT_EQ(banner->text->GetText(), "Hats");
    // Switched off in order, each change shows the first still on; the last one's name stays.
    for (auto* t : tabs) t->SetIsOn(false);
    // The titles run Vehicles, Colours, and then, with no tab left on, Colours stays.
    EXPECT_EQ(banner->text->GetText(), "Colours");
}

TEST_F(InterfaceUtilitiesTest, TrackingFollowsWithOffsetAndChildAndHidesWhenTheTargetGoes) {
    for (bool destroyWithParent : {true, false}) {
        GameObject* target = GameObject::Create("Target");
        target->transform().SetPosition({1.f, 2.f, 3.f});
        GameObject* child = GameObject::Create("Child");
        child->transform().SetPosition({10.f, 0.f, 0.f});
        GameObject* marker = GameObject::Create("Marker");
        auto* track = marker->AddComponent<TrackGestal>();
        track->trackedObject = Ref<GameObject>(target);
        track->offset = {0.f, 1.f, 0.f};
        track->childObject = Ref<GameObject>(child);
        track->destroyWithParent = destroyWithParent;

        Frames(1, 0.02f);
        // The sum of target (1,2,3), offset (0,1,0) and child (10,0,0). The child is a separate
        // root object, so its position is added as it stands.
        EXPECT_EQ(marker->transform().Position(), Vector3(11.f, 3.f, 3.f));
        target->transform().SetPosition({0.f, 0.f, 0.f});
        Frames(1, 0.02f);
        EXPECT_EQ(marker->transform().Position(), Vector3(10.f, 1.f, 0.f));

        engine::Destroy(target);
        Frames(2, 0.02f);
        // The flag decides whether the marker is deactivated when its target goes; with false it
        // stays active.
        EXPECT_EQ(marker->ActiveSelf(), !destroyWithParent) << destroyWithParent;
        EXPECT_FALSE(marker->IsDestroying()) << "hidden, not destroyed";
        // With no target left the marker keeps its last position and does not fall back to the
        // bare offset or the origin.
        EXPECT_EQ(marker->transform().Position(), Vector3(10.f, 1.f, 0.f));
    }
}

TEST_F(InterfaceUtilitiesTest, ScaleDownWaitsItsDelayThenShrinksAtTwoUnitsPerSecondAndDestroys) {
    GameObject* go = GameObject::Create("Coin");
    go->transform().SetLocalScale({1.f, 1.f, 1.f});
    // The delay is two whole frames of 0.25 s, so both are exact and rounding cannot move the
    // start of the shrink by a frame.
    go->AddComponent<ScaleDownAndDestroy>()->delay = 0.5f;
    Ref<GameObject> ref(go);
    const float frame = 0.25f;  // exact in binary
    Frames(2, frame);
    EXPECT_EQ(go->transform().LocalScale(), Vector3(1.f));
    // The rate applies to the length of the scale vector, not to each axis: (1,1,1) has length
    // 1.732, and 2 units per second take 0.5 off it per frame, giving 1.232, 0.732 and 0.232.
    const float full = std::sqrt(3.f);
    for (int i = 1; i <= 3; ++i) {
        Frames(1, frame);
        EXPECT_NEAR(engine::Magnitude(go->transform().LocalScale()), full - 0.5f * i, 1e-5f) << i;
    }
    // Just 0.232 is left and this frame would take 0.5, so the scale reaches zero and the object
    // goes.
    Frames(1, frame);
    EXPECT_FALSE(ref) << "destroyed in the frame its scale reached zero";
}

TEST_F(InterfaceUtilitiesTest, BackdropFillsTheCamerasViewAtItsDistance) {
    auto* camera = GameObject::Create("Camera")->AddComponent<engine::Camera>();
    camera->fieldOfView = 60.f;
    camera->SetAspect(0.5f);
    GameObject* backdrop = GameObject::Create("Backdrop");
    backdrop->transform().SetPosition({0.f, 0.f, 10.f});
    auto* resize = GameObject::Create("Resizer")->AddComponent<ResizeToViewFrustum>();
    resize->cam = Ref<engine::Camera>(camera);
    resize->backgroundObjectScaleable = Ref<GameObject>(backdrop);

    // The view's height at distance d is 2 * d * tan(half the field of view): 20 * tan(30
    // degrees), about 11.55. The aspect of 0.5 makes the width half of that, about 5.77.
    const float height = 20.f * std::tan(engine::Mathf::PI / 6.f);
    Frames(1, 0.02f);
    EXPECT_NEAR(backdrop->transform().LocalScale().x, height * 0.5f, 1e-4f);
    EXPECT_NEAR(backdrop->transform().LocalScale().y, height, 1e-4f);
    EXPECT_EQ(backdrop->transform().LocalScale().z, 1.f);
    resize->maintainAspectRatio = true;
    Frames(1, 0.02f);
    // Keeping the aspect ratio gives y the same scale as x, so it drops from about 11.55 to 5.77.
    EXPECT_NEAR(backdrop->transform().LocalScale().y, height * 0.5f, 1e-4f);

    // A scale the component would not produce itself, so any resize of the inactive backdrop would
    // show.
    backdrop->transform().SetLocalScale(Vector3(7.f));
    backdrop->SetActive(false);
    Frames(1, 0.02f);
    EXPECT_EQ(backdrop->transform().LocalScale(), Vector3(7.f)) << "an inactive backdrop is left alone";
}

TEST(MiscUtilityTest, ShuffleLeavesShortListsAloneAndMakesEveryOrderAboutEquallyOften) {
    std::vector<int> empty;
    MiscUtility::Shuffle(empty);
    EXPECT_TRUE(empty.empty());
    std::vector<int> one{7};
    MiscUtility::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{7});

    // An off-by-one in the draw (a range of [0, n-1)) would give only the 2 cyclic orders.
    std::map<std::vector<int>, int> orders;
    // Each of the 6 orders is expected about 1000 times with a standard deviation near 29, so the
    // limits of 800 and 1200 lie almost 7 deviations away and a fair shuffle practically never
    // fails.
    for (int i = 0; i < 6000; ++i) {
        std::vector<int> list{0, 1, 2};
        MiscUtility::Shuffle(list);
        ++orders[list];
    }
    ASSERT_EQ(orders.size(), 6u);
    for (const auto& [order, count] : orders) {
        EXPECT_GT(count, 800);
        EXPECT_LT(count, 1200);
    }
}

class PointerOverInterfaceTest : public engine::ui::testing::UiTest {};

TEST_F(PointerOverInterfaceTest, AnswersWhetherTheMouseLiesOverAnInterfaceElement) {
    EXPECT_FALSE(MiscUtility::IsPointerOverUIObject()) << "no event system";
    MakeEventSystem();
    engine::ui::Canvas* canvas = MakeCanvas();
    MakeWidget<engine::ui::Image>("Button", *canvas, {0, 0}, {200, 200});
    auto* input = engine::InputSystem::Get();

    // Moves are queued, so a frame has to run before the query can see the new position.
    input->QueueMouseMove(ScreenCentre());
    engine::ui::UiTestDriver::RunFrames(1);
    EXPECT_TRUE(MiscUtility::IsPointerOverUIObject());
    // The 200 by 200 image lies around the screen's centre, so this point near the corner misses
    // it.
    input->QueueMouseMove({20.f, 20.f});
    engine::ui::UiTestDriver::RunFrames(1);
    EXPECT_FALSE(MiscUtility::IsPointerOverUIObject());
}

}  // namespace
}  // namespace progression::testing
