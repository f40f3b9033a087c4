/*
 * Feeds touches, drags and mouse clicks into the input queue and checks which widget reacts and in
 * which frame. A table of cases rearranges two overlapping buttons, then one click at a shared
 * point must reach the named button or none. The remaining tests share a fixture with one event
 * system, one canvas and one button whose clicks are counted. Queued input takes effect when
 * frames run. Points are screen pixels, y grows upwards, and the centre is (540, 960).
 */
#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/debug.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine::ui {
namespace {

using testing::UiTest;

// Two buttons overlapping at the screen centre; A is built first, B second (so B is on top).
struct Overlap {
    Canvas* canvas = nullptr;
    Button* a = nullptr;
    Button* b = nullptr;
    std::vector<std::string> clicks;
};

struct RoutingCase {
    std::string name;
    // Runs after both buttons exist and have their click handlers. The UiTest argument lets a case
    // build more canvases and widgets.
    std::function<void(Overlap&, UiTest&)> arrange;
    std::string expected;  // which button is clicked at the overlap, "" for none
    // GoogleTest finds this through argument-dependent lookup and prints the case name in failure
    // messages.
    friend void PrintTo(const RoutingCase& c, std::ostream* os) { *os << c.name; }
};

class RoutingTest : public UiTest, public ::testing::WithParamInterface<RoutingCase> {};

// Passing false keeps the local placement, so the button has the same offset in the new canvas and
// still overlaps its rival.
Button* MoveToNewCanvas(Button* button, Canvas* canvas) {
    button->transform().SetParent(&canvas->transform(), false);
    return button;
}

// Before a case changes anything, A covers x 440..640 and B x 490..690, both y 860..1060. The
// click at (560, 960) lies inside both, so the case alone decides who gets it.
const RoutingCase kRoutingCases[] = {
    {"LaterSiblingIsOnTop", [](Overlap&, UiTest&) {}, "B"},
    {"SiblingOrderDecides", [](Overlap& o, UiTest&) { o.b->transform().SetAsFirstSibling(); }, "A"},
    {"HigherSortingOrderWins",
     [](Overlap& o, UiTest& t) {
         o.canvas->SetSortingOrder(5);
         MoveToNewCanvas(o.b, t.MakeCanvas("Canvas2", 0));
     },
     "A"},
    {"EqualSortingLaterCanvasWins",
     [](Overlap& o, UiTest& t) { MoveToNewCanvas(o.a, t.MakeCanvas("Canvas2", 0)); }, "A"},
    {"RaycastTargetOffLetsThrough",
     [](Overlap& o, UiTest&) { o.b->GetComponent<Image>()->SetRaycastTarget(false); }, "A"},
    {"DisabledImageLetsThrough", [](Overlap& o, UiTest&) { o.b->GetComponent<Image>()->SetEnabled(false); },
     "A"},
    {"InactiveObjectLetsThrough", [](Overlap& o, UiTest&) { o.b->gameObject().SetActive(false); }, "A"},
    {"DisabledCanvasLetsThrough",
     [](Overlap& o, UiTest& t) {
         // Order 9 would put B on top, so A can win here only if the disabled canvas takes no
         // part.
         Canvas* c = t.MakeCanvas("Canvas2", 9);
         MoveToNewCanvas(o.b, c);
         c->SetEnabled(false);
     },
     "A"},
    {"NonInteractableButtonBlocksButIsNotClicked", [](Overlap& o, UiTest&) { o.b->SetInteractable(false); },
     ""},
    {"GroupNotBlockingLetsThrough",
     [](Overlap& o, UiTest&) { o.b->gameObject().AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); },
     "A"},
    {"GroupNotInteractableStillBlocks",
     [](Overlap& o, UiTest&) { o.b->gameObject().AddComponent<CanvasGroup>()->SetInteractable(false); }, ""},
    {"ParentGroupNotBlockingLetsThrough",
     [](Overlap& o, UiTest& t) {
         // The panel spans x 515..565 and so lies under the press too. Its own image is taken out
         // of the raycast to leave the group's effect on its child B as the thing tested.
         auto* panel = t.MakeWidget<CanvasGroup>("Panel", *o.canvas, {0, 0}, {50, 50});
         panel->GetComponent<Image>()->SetRaycastTarget(false);
         panel->SetBlocksRaycasts(false);
         o.b->transform().SetParent(&panel->transform(), false);
     },
     "A"},
    {"PlainImageOnTopTakesThePress",
     [](Overlap& o, UiTest& t) {
         // The cover spans x 550..570, over the press. It handles no clicks, yet the press must
         // stop there and not fall through to B.
         t.MakeWidget<Image>("Cover", *o.canvas, {20, 0}, {20, 20});
     },
     ""},
    {"LabelChildPassesThePressToItsButton",
     [](Overlap& o, UiTest& t) {
         t.MakeWidget<Text>("Label", *o.b, {0, 0}, {20, 20});
     },
     "B"},
    {"MaskedOutPartLetsThrough",
     [](Overlap& o, UiTest& t) {
         // The mask spans x 790..890, while B ends up at x 440..640. The press at 560 is then
         // inside B's rectangle but outside the mask.
         RectTransform& viewport = t.MakeRect("Viewport", *o.canvas, {300, 0}, {100, 100});
         viewport.gameObject().AddComponent<RectMask2D>();
         o.b->transform().SetParent(&viewport.transform(), false);
         o.b->rectTransform().SetAnchoredPosition({-300, 0});  // back over A, outside the mask
     },
     "A"},
};

TEST_P(RoutingTest, TopMostWidgetGetsTheClick) {
    MakeEventSystem();
    // Declared before the subscriptions, because their handlers refer to it and it must outlive
    // them.
    Overlap o;
    o.canvas = MakeCanvas();
    o.a = MakeWidget<Button>("A", *o.canvas, {0, 0}, {200, 200});
    o.b = MakeWidget<Button>("B", *o.canvas, {50, 0}, {200, 200});
    auto subA = o.a->onClick.Subscribe([&] { o.clicks.push_back("A"); });
    auto subB = o.b->onClick.Subscribe([&] { o.clicks.push_back("B"); });
    GetParam().arrange(o, *this);

    UiTestDriver::ClickAt(ScreenCentre() + Vector2(20, 0));
    std::vector<std::string> expected;
    // An empty name leaves the list empty, so a click on either button fails. With a name the list
    // has exactly one entry, so a double click fails too.
    if (!GetParam().expected.empty()) expected.push_back(GetParam().expected);
    EXPECT_EQ(o.clicks, expected);
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RoutingTest, ::testing::ValuesIn(kRoutingCases),
                         [](const auto& info) { return info.param.name; });

// Members are initialised in declaration order: the button needs the canvas and the subscription
// needs the button. Reordering them would use pointers before they are set.
class EventSystemTest : public UiTest {
protected:
    EventSystem* events = MakeEventSystem();
    Canvas* canvas = MakeCanvas();
    Button* button = MakeWidget<Button>("Button", *canvas, {0, 0}, {200, 100});  // 440..640, 910..1010
    int clicks = 0;
    Subscription counting = button->onClick.Subscribe([this] { ++clicks; });
    InputSystem& input = *InputSystem::Get();
};

TEST_F(EventSystemTest, ClickNeedsPressAndReleaseOverTheSameButton) {
    UiTestDriver::Click(*button);
    EXPECT_EQ(clicks, 1);

    // Press, wander off and come back: still a click (no drag handler took it).
    UiTestDriver::Drag({450, 960}, {630, 1000}, 3);
    EXPECT_EQ(clicks, 2);
    UiTestDriver::Drag({450, 960}, {100, 100}, 3);  // released elsewhere
    UiTestDriver::Drag({100, 100}, {450, 960}, 3);  // pressed elsewhere
    EXPECT_EQ(clicks, 2);

    // A canceled touch never clicks.
    input.QueueTouch(0, TouchPhase::Began, {540, 960});
    input.QueueTouch(0, TouchPhase::Canceled, {540, 960});
    UiTestDriver::RunFrames(2);
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, ClickHappensOnTheReleaseFrame) {
    // Press and release are queued together, yet the release is handled one frame after the press.
    // The button is therefore seen as pressed for a frame.
    UiTestDriver::QueueClick(UiTestDriver::Centre(*button));
    UiTestDriver::RunFrames(1);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(button->IsPressed());
    // Selection happens on the press, before any click.
    EXPECT_EQ(events->CurrentSelectedGameObject(), &button->gameObject());
    UiTestDriver::RunFrames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->IsPressed());
}

TEST_F(EventSystemTest, MouseClicksWhenTouchesAreNotSimulated) {
    input.SetSimulateTouchWithMouse(false);
    input.QueueMouseButton(0, true, {540, 960});
    input.QueueMouseButton(0, false, {540, 960});
    UiTestDriver::RunFrames(2);
    EXPECT_EQ(clicks, 1);

    // With simulation on, the mouse click arrives as finger 0 and still clicks once.
    input.SetSimulateTouchWithMouse(true);
    input.QueueMouseButton(0, true, {540, 960});
    input.QueueMouseButton(0, false, {540, 960});
    UiTestDriver::RunFrames(3);
    // A click handled both as mouse and as touch would bring the count to 3.
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, TwoFingersClickTwoButtonsInTheSameFrames) {
    Button* other = MakeWidget<Button>("Other", *canvas, {0, 400}, {200, 100});
    int otherClicks = 0;
    auto sub = other->onClick.Subscribe([&] { ++otherClicks; });
    // Both presses land in the first frame and both releases in the second, so the pressed button
    // has to be tracked per finger.
    UiTestDriver::QueueClick(UiTestDriver::Centre(*button), 1);
    UiTestDriver::QueueClick(UiTestDriver::Centre(*other), 2);
    UiTestDriver::RunFrames(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(otherClicks, 1);
}

TEST_F(EventSystemTest, RaycastAllListsHitsTopMostFirst) {
    auto* label = MakeWidget<Text>("Label", *button, {0, 0}, {50, 50});
    Canvas* overlay = MakeCanvas("Overlay", 3);
    auto* cover = MakeWidget<Image>("Cover", *overlay, {0, 0}, {10, 10});
    // Canvas sorting order decides first, then depth within a canvas. The cover on order 3 comes
    // before the label and button on order 0, and the label lies deeper in the hierarchy than its
    // parent button.
    auto hits = events->RaycastAll(ScreenCentre());
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].graphic.Get(), cover);
    EXPECT_EQ(hits[0].sortingOrder, 3);
    EXPECT_EQ(hits[1].graphic.Get(), label);
    EXPECT_EQ(hits[2].gameObject.Get(), &button->gameObject());
    EXPECT_EQ(hits[2].sortingOrder, 0);
    EXPECT_GT(hits[1].depth, hits[2].depth);
    EXPECT_TRUE(events->RaycastAll({5, 5}).empty());
}

TEST_F(EventSystemTest, PointerOverInterfaceIsKnownInTheSameFrameToGameCode) {
    // A game component asks before steering, wherever it runs in the frame.
    struct Steering : Component {
        std::vector<bool> overInterface;
        void Update() override {
            // Later phases are skipped, so one ClickAt adds one entry.
            for (const Touch& t : Input::Touches())
                if (t.phase == TouchPhase::Began)
                    overInterface.push_back(EventSystem::Current()->IsPointerOverGameObject(t.fingerId));
        }
    };
    auto* steering = GameObject::Create("Mower")->AddComponent<Steering>();
    EXPECT_FALSE(events->IsPointerOverGameObject(0));  // no finger down

    // The four presses hit the button, miss it, meet an image that is no raycast target, and meet
    // a group on the canvas that does not block. The first alone is over the interface.
    UiTestDriver::ClickAt({540, 960});
    UiTestDriver::ClickAt({540, 300});
    button->GetComponent<Image>()->SetRaycastTarget(false);
    UiTestDriver::ClickAt({540, 960});
    button->GetComponent<Image>()->SetRaycastTarget(true);
    canvas->gameObject().AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    UiTestDriver::ClickAt({540, 960});
    EXPECT_EQ(steering->overInterface, (std::vector<bool>{true, false, false, false}));

    canvas->GetComponent<CanvasGroup>()->SetBlocksRaycasts(true);
    input.QueueTouch(4, TouchPhase::Began, {540, 960});
    UiTestDriver::RunFrames(1);
    EXPECT_TRUE(events->IsPointerOverGameObject(4));
    EXPECT_TRUE(events->IsPointerOverGameObject());  // the mouse follows the last touch
    EXPECT_FALSE(events->IsPointerOverGameObject(5));
    canvas->gameObject().SetActive(false);
    // No frame has run since the canvas was switched off, so the answer must reflect the hierarchy
    // at the time of the call.
    EXPECT_FALSE(events->IsPointerOverGameObject(4));
}

TEST_F(EventSystemTest, DragInAScrollViewTakesThePressFromTheButton) {
    RectTransform& viewport = MakeRect("Viewport", *canvas, {0, -400}, {400, 400});
    viewport.gameObject().AddComponent<Image>();
    auto* scroll = viewport.gameObject().AddComponent<ScrollRect>();
    RectTransform& content = MakeRect("Content", viewport, {0, 0}, {400, 1200});
    scroll->SetContent(&content);
    scroll->SetHorizontal(false);
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    scroll->SetInertia(false);
    Button* row = MakeWidget<Button>("Row", content, {0, 0}, {300, 100});
    int rowClicks = 0;
    auto sub = row->onClick.Subscribe([&] { ++rowClicks; });

    Vector2 start = UiTestDriver::Centre(*row);
    UiTestDriver::Drag(start, start + Vector2(0, 5), 1);  // under the threshold: a tap
    EXPECT_EQ(rowClicks, 1);
    EXPECT_EQ(content.AnchoredPosition(), Vector2(0, 0));

    // The drag begins at the first move past the threshold (25 px up) and moves the content
    // from there, on the vertical axis only.
    UiTestDriver::Drag(start, start + Vector2(30, 100), 4);
    // The row has moved up to y 585..685 and the release is at (570, 660), still over it. The
    // count stays at 1 because the drag took the press, not because the release missed.
    EXPECT_EQ(rowClicks, 1);
    // Of four steps of 25, the first starts the drag and the other three move the content. The 30
    // sideways is dropped because horizontal scrolling is off.
    EXPECT_EQ(content.AnchoredPosition(), Vector2(0, 75));
    EXPECT_FALSE(row->IsPressed());
}

TEST_F(EventSystemTest, HandlersMayDestroyWidgetsWhileBeingCalled) {
    // Destroys the button from inside its own click event. The button pointer dangles from then
    // on, so the second click uses a screen point instead.
    auto sub = button->onClick.Subscribe([this] { DestroyImmediate(&button->gameObject()); });
    UiTestDriver::Click(*button);
    EXPECT_EQ(clicks, 1);
    UiTestDriver::ClickAt(ScreenCentre());
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, FirstEnabledEventSystemIsCurrentAndTheOnlyOneRouting) {
    EventSystem* second = MakeEventSystem();
    EXPECT_EQ(EventSystem::Current(), events);
    // If both systems routed input, this click would count twice.
    UiTestDriver::Click(*button);
    EXPECT_EQ(clicks, 1);
    events->SetEnabled(false);
    EXPECT_EQ(EventSystem::Current(), second);
    UiTestDriver::Click(*button);
    EXPECT_EQ(clicks, 2);
    second->SetEnabled(false);
    LogCapture log;
    UiTestDriver::Click(*button);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(log.ContainsSubstring("no EventSystem is enabled"));
}

TEST_F(EventSystemTest, SelectionMovesAndClearsOnPressElsewhere) {
    Button* other = MakeWidget<Button>("Other", *canvas, {0, 400}, {200, 100});
    UiTestDriver::Click(*button);
    EXPECT_EQ(events->CurrentSelectedGameObject(), &button->gameObject());
    EXPECT_EQ(button->CurrentSelectionState(), Selectable::SelectionState::Selected);
    UiTestDriver::Click(*other);
    EXPECT_EQ(events->CurrentSelectedGameObject(), &other->gameObject());
    EXPECT_EQ(button->CurrentSelectionState(), Selectable::SelectionState::Normal);
    UiTestDriver::ClickAt({5, 5});
    EXPECT_EQ(events->CurrentSelectedGameObject(), nullptr);
    // Selecting from code must update the button's state without a press or a frame.
    events->SetSelected(&button->gameObject());
    EXPECT_EQ(button->CurrentSelectionState(), Selectable::SelectionState::Selected);
}

}  // namespace
}  // namespace engine::ui
