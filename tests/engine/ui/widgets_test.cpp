/*
 * Tests sliders, toggles, toggle groups, buttons, filled images and localized labels by changing
 * them through setters or simulated presses, then reading back values, notifications and what is
 * drawn. The widgets share one canvas whose centre is at (540, 960) on the screen, which is how a
 * widget's offset turns into the coordinates of a press. Several tests collect callbacks in a list
 * and compare it at the end, so a missing, extra or misplaced notification fails as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/localization.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/localize_string_event.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine::ui {
namespace {

// The base class holds the runtime and is constructed first, so these initialisers can already
// create objects.
class WidgetTest : public testing::UiTest {
protected:
    EventSystem* events = MakeEventSystem();
    Canvas* canvas = MakeCanvas();
};

TEST_F(WidgetTest, SliderClampsAndRoundsItsValue) {
    auto* slider = MakeWidget<Slider>("Slider", *canvas, {0, 0}, {400, 40});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float min, max;
        bool whole;
        float input, expected;
    };
    // Halves round to even, so 2.5 gives 2, but the result must also stay inside the range: with
    // 0.5..2.5, an input of 0.5 gives 1 because 0 would lie below the minimum. A reversed range
    // such as 10..0 clamps between the same two ends, so 20 gives 10. NaN is ignored and the
    // earlier 0.25 remains.
    const Case cases[] = {
        {0, 1, false, 0.5f, 0.5f},     {0, 1, false, 2.f, 1.f},       {0, 1, false, -1.f, 0.f},
        {0, 10, true, 3.4f, 3.f},      {0, 10, true, 3.6f, 4.f},      {0, 10, true, 2.5f, 2.f},
        {0, 10, true, 11.f, 10.f},     {10, 0, false, 5.f, 5.f},      {10, 0, false, 20.f, 10.f},
        {10, 0, false, -5.f, 0.f},     {0.5f, 2.5f, true, 0.6f, 1.f}, {0.5f, 2.5f, true, 0.5f, 1.f},
        {0.5f, 2.5f, true, 2.5f, 2.f}, {0, 1, false, nan, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.min << ".." << c.max << (c.whole ? " whole " : " ") << c.input);
        // Puts the shared slider back to 0.25 before each case. Whole numbers go off first and the
        // range is widened, otherwise settings left by the previous case could round or clamp the
        // starting value; the NaN case depends on it.
        slider->SetWholeNumbers(false);
        slider->SetMinValue(-100);
        slider->SetMaxValue(100);
        slider->SetValue(0.25f);
        slider->SetMinValue(c.min);
        slider->SetMaxValue(c.max);
        slider->SetWholeNumbers(c.whole);
        slider->SetValue(c.input);
        EXPECT_FLOAT_EQ(slider->Value(), c.expected);
    }
}

TEST_F(WidgetTest, SliderNotifiesEachRealChange) {
    auto* slider = MakeWidget<Slider>("Slider", *canvas, {0, 0}, {400, 40});
    std::vector<float> seen;
    auto sub = slider->onValueChanged.Subscribe([&](float v) { seen.push_back(v); });
    slider->SetMaxValue(10);
    slider->SetValue(6);
    slider->SetValue(6);
    slider->SetValueWithoutNotify(7);
    slider->SetMaxValue(5);  // moves the value
    slider->SetWholeNumbers(true);
    slider->SetValue(2.4f);
    // Raising the maximum leaves the value at 0 and reports nothing, and the second 6 is no
    // change. The 7 is stored silently, so lowering the maximum to 5 reports 5. Whole numbers
    // leave 5 alone, and 2.4 is then reported as the rounded 2.
    EXPECT_EQ(seen, (std::vector<float>{6, 5, 2}));
    // 2 out of a maximum of 5.
    EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.4f);
}

TEST_F(WidgetTest, SliderFollowsThePressAndDragAndMovesItsFillAndHandle) {
    auto* slider = MakeWidget<Slider>("Slider", *canvas, {0, 0}, {400, 40});  // x 340..740
    // The fill and the handle are placed by their anchors, as fractions of their parent, so each
    // gets an area stretched over the slider.
    RectTransform& fillArea = MakeRect("Fill Area", *slider, {0, 0}, {0, 0});
    fillArea.Stretch();
    RectTransform& fill = MakeRect("Fill", fillArea, {0, 0}, {0, 0});
    RectTransform& handleArea = MakeRect("Handle Area", *slider, {0, 0}, {0, 0});
    handleArea.Stretch();
    RectTransform& handle = MakeRect("Handle", handleArea, {0, 0}, {40, 0});
    handle.gameObject().AddComponent<Image>();
    slider->SetFillRect(&fill);
    slider->SetHandleRect(&handle);
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);

    UiTestDriver::ClickAt({440, 960});  // a quarter along: 2.5 rounds to 2
    EXPECT_FLOAT_EQ(slider->Value(), 2.f);
    EXPECT_FLOAT_EQ(fill.AnchorMax().x, 0.2f);
    EXPECT_FLOAT_EQ(handle.AnchorMin().x, 0.2f);
    // The handle sits at the rounded value, not under the press: 340 + 0.2 * 400 = 420.
    EXPECT_FLOAT_EQ(UiTestDriver::Centre(handle).x, 420.f);

    // Grabbing the handle off-centre keeps it under the finger; small moves count at once.
    UiTestDriver::Drag({430, 960}, {434, 960}, 1);
    // The press is 10 to the right of the handle's centre at 420, so ending at 434 puts the centre
    // at 424, which is 2.1 and rounds to 2.
    EXPECT_FLOAT_EQ(slider->Value(), 2.f);
    UiTestDriver::Drag({430, 960}, {650, 960}, 4);  // the centre goes to 640: 7.5 rounds to 8
    EXPECT_FLOAT_EQ(slider->Value(), 8.f);

    // The value stays 8 while the layout is mirrored: the fill now runs from 1 - 0.8 = 0.2 to the
    // right edge.
    slider->SetDirection(Slider::Direction::RightToLeft);
    EXPECT_FLOAT_EQ(fill.AnchorMin().x, 0.2f);
    EXPECT_FLOAT_EQ(fill.AnchorMax().x, 1.f);
    UiTestDriver::ClickAt({700, 960});  // 90% from the left is 10% from the right
    EXPECT_FLOAT_EQ(slider->Value(), 1.f);

    slider->SetInteractable(false);
    // This press would give a value well above 1 if the slider still responded.
    UiTestDriver::ClickAt({400, 960});
    EXPECT_FLOAT_EQ(slider->Value(), 1.f);
}

TEST_F(WidgetTest, ToggleFlipsOnClickAndTellsItsListeners) {
    auto* toggle = MakeWidget<Toggle>("Sound", *canvas, {0, 0}, {100, 100});
    Image& mark = *MakeRect("Checkmark", *toggle, {0, 0}, {50, 50}).gameObject().AddComponent<Image>();
    toggle->SetMark(&mark);
    std::vector<bool> seen;
    auto sub = toggle->onValueChanged.Subscribe([&](bool on) { seen.push_back(on); });
    EXPECT_TRUE(toggle->IsOn());
    // The mark is shown and hidden through its renderer alpha; its object stays active.
    EXPECT_EQ(mark.RendererColor().a, 1.f);

    UiTestDriver::Click(*toggle);
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(mark.RendererColor().a, 0.f);
    UiTestDriver::Click(mark);  // the mark passes the press to its toggle
    EXPECT_TRUE(toggle->IsOn());
    // Already on, so nothing is reported. The next call is silent too, yet it still has to hide
    // the mark.
    toggle->SetIsOn(true);
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_EQ(mark.RendererColor().a, 0.f);
    toggle->SetInteractable(false);
    UiTestDriver::Click(*toggle);
    EXPECT_FALSE(toggle->IsOn());
    // Just the two clicks that flipped the toggle were reported.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(WidgetTest, ToggleGroupKeepsOneOn) {
    auto* group = GameObject::Create("Tabs")->AddComponent<ToggleGroup>();
    std::vector<Toggle*> tabs;
    std::vector<std::string> seen;
    std::vector<Subscription> subs;
    for (int i = 0; i < 3; ++i) {
        auto* t = MakeWidget<Toggle>("Tab" + std::to_string(i), *canvas, {-300.f + 300.f * i, 0}, {200, 100});
        // A new toggle is on by default; each is turned off before it joins, so the group begins
        // with none on and no callbacks have been recorded.
        t->SetIsOnWithoutNotify(false);
        t->SetGroup(group);
        // The index is captured by value because the callback runs after the loop variable is
        // gone; the shared list outlives the loop and is captured by reference.
        subs.push_back(t->onValueChanged.Subscribe(
            [&seen, i](bool on) { seen.push_back(std::to_string(i) + (on ? " on" : " off")); }));
        tabs.push_back(t);
    }
    UiTestDriver::RunFrames(1);  // the group starts with none on: the first is turned on
    EXPECT_TRUE(tabs[0]->IsOn());

    UiTestDriver::Click(*tabs[1]);
    UiTestDriver::Click(*tabs[1]);  // the one on stays on
    // The toggle losing its place reports before the one taking it, and the second click on the
    // active tab reports nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"0 on", "0 off", "1 on"}));
    EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{tabs[1]}));

    // Once switching off is allowed, a click on the active tab may leave the group with none on.
    group->SetAllowSwitchOff(true);
    UiTestDriver::Click(*tabs[1]);
    EXPECT_FALSE(group->AnyTogglesOn());
    tabs[2]->SetIsOn(true);
    // Passing false turns the toggles off without callbacks, which is why the last entry is still
    // "2 on".
    group->SetAllTogglesOff(false);
    EXPECT_FALSE(tabs[2]->IsOn());
    EXPECT_EQ(seen.back(), "2 on");

    // tabs[0] dangles from here on. The group must cope with a destroyed member and, with the
    // others off, find no active toggle.
    DestroyImmediate(&tabs[0]->gameObject());
    EXPECT_EQ(group->GetFirstActiveToggle(), nullptr);
}

TEST_F(WidgetTest, ButtonTintShowsItsState) {
    auto* button = MakeWidget<Button>("Play", *canvas, {0, 0}, {200, 100});
    Image* image = button->GetComponent<Image>();
    // The button's colours are never changed, so a default block holds the expected ones.
    const ColorBlock colors;
    EXPECT_EQ(image->RendererColor(), colors.normalColor);
    // The click is queued rather than run to its end, so the tint can be checked between the press
    // in the first frame and the release in the second, which leaves the button selected.
    UiTestDriver::QueueClick(UiTestDriver::Centre(*button));
    UiTestDriver::RunFrames(1);
    EXPECT_EQ(image->RendererColor(), colors.pressedColor);
    UiTestDriver::RunFrames(1);
    EXPECT_EQ(image->RendererColor(), colors.selectedColor);
    // The button's own switch recolours the image at once, with no frame in between.
    button->SetInteractable(false);
    EXPECT_EQ(image->RendererColor(), colors.disabledColor);
    EXPECT_EQ(image->EffectiveColor().a, colors.disabledColor.a);

    button->SetInteractable(true);
    auto* group = canvas->gameObject().AddComponent<CanvasGroup>();
    // The button's own flag is still true, but a group above it that is not interactable disables
    // it as well, and the group's alpha multiplies the tint's.
    group->SetInteractable(false);
    group->SetAlpha(0.5f);
    UiTestDriver::RunFrames(1);  // group changes show after the frame's LateUpdate
    EXPECT_EQ(image->RendererColor(), colors.disabledColor);
    EXPECT_FLOAT_EQ(image->EffectiveColor().a, colors.disabledColor.a * 0.5f);
    EXPECT_FALSE(button->IsInteractable());
}

TEST_F(WidgetTest, ImageFillAmountIsClampedAndOriginsAreChecked) {
    auto* image = MakeWidget<Image>("Timer", *canvas, {0, 0}, {100, 100});
    image->SetType(Image::Type::Filled);
    image->SetFillAmount(1.5f);
    EXPECT_EQ(image->FillAmount(), 1.f);
    image->SetFillAmount(-0.5f);
    EXPECT_EQ(image->FillAmount(), 0.f);
    // NaN would slip through plain comparisons; the amount must still read 0.
    image->SetFillAmount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(image->FillAmount(), 0.f);
    image->SetFillOrigin(Image::Origin360Left);
    EXPECT_EQ(image->FillOrigin(), 3);
    // Origin 3 exists for the 360-degree fill but not for a horizontal one, so changing the method
    // resets it to 0.
    image->SetFillMethod(Image::FillMethod::Horizontal);  // the origin no longer exists
    EXPECT_EQ(image->FillOrigin(), 0);
    // Must exist before the bad call so that its error is counted. The refused origin leaves the
    // old one in place and logs exactly one error.
    LogCapture log;
    image->SetFillOrigin(2);
    EXPECT_EQ(image->FillOrigin(), 0);
    EXPECT_EQ(log.Count(LogType::Error), 1);
}

TEST_F(WidgetTest, LocalizedLabelFollowsTheLocale) {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("mower-ui-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir / "localization");
    // The table has to be on disk before the content path is set and loading starts; the frame run
    // afterwards lets initialization finish.
    std::ofstream(dir / "localization" / "ui.json") << R"({"en": {"play": "Play"}, "fr": {"play": "Jouer"}})";
    Application::SetContentPath(dir);
    LocalizationSettings::InitializationOperation();
    UiTestDriver::RunFrames(1);
    ASSERT_TRUE(LocalizationSettings::IsInitialized());

    auto* label = MakeWidget<Text>("Label", *canvas, {0, 0}, {100, 50});
    auto* localize = label->gameObject().AddComponent<LocalizeStringEvent>();
    std::vector<std::string> updates;
    auto sub = localize->OnUpdateString.Subscribe([&](const std::string& s) { updates.push_back(s); });
    // Setting the reference is enough to fill the Text on the same object; the subscription is
    // there only to record the updates.
    localize->SetStringReference("ui", "play");
    EXPECT_EQ(label->GetText(), "Play");
    LocalizationSettings::SetSelectedLocale("fr");
    EXPECT_EQ(label->GetText(), "Jouer");
    // While inactive the label ignores the locale change and keeps its French text.
    label->gameObject().SetActive(false);
    LocalizationSettings::SetSelectedLocale("en");
    EXPECT_EQ(label->GetText(), "Jouer");
    label->gameObject().SetActive(true);  // refreshed on enable
    EXPECT_EQ(label->GetText(), "Play");
    // The switch back to English appears once, from the moment of enabling, not from the change
    // made while inactive.
    EXPECT_EQ(updates, (std::vector<std::string>{"Play", "Jouer", "Play"}));

    // The content path is cleared first so that it does not point at a deleted folder.
    Application::SetContentPath({});
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine::ui
