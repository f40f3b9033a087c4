/*
 * Builds the whole in-game screen in code: objects, rectangles, components and click handlers,
 * with the results stored in InGameCanvas's public fields. Small helpers make the repeated pieces
 * (bar sliders, text popups, rewarded buttons, payout popups, building panels), and
 * BuildInGameScreen places them and adds the screen to the manager's list last. Visibility follows
 * one pattern: an outer object that stays active carries the Animator and an AnimatorLook, and a
 * rule shows or hides an inner child by a bool or a state. Game code therefore sets animator
 * parameters and need not know the children. Widgets whose components need their fields at
 * start-up are built inactive and switched on once wired.
 */
#include "game/screens/in_game_screen_template.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/color.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/localize_string_event.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/screens/animator_look.h"
#include "game/screens/buildings_screen_template.h"
#include "game/screens/chop_indicator_bar.h"
#include "game/screens/game_map_ui_controller.h"
#include "game/screens/gem_payout_ui_controller.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/in_game_progression_bar.h"
#include "game/screens/movement_indicator.h"
#include "game/screens/pointing_arrow.h"
#include "game/screens/rewarded_ad_button.h"
#include "game/screens/rewarded_ad_level_controller.h"
#include "game/screens/screen_parts.h"
#include "game/screens/ship_panels_template.h"
#include "game/screens/simple_rewarded_ad_button_state_manager.h"
#include "game/screens/ui_canvas_manager.h"
#include "game/screens/world_map_template.h"
#include "game/world/game_manager.h"

namespace game {
namespace {

using engine::ColorFromBytes;
using engine::GameObject;

using screen_parts::Child;
// Makes a controller that only holds bools: its one state has no transitions, so setting a
// parameter moves nothing by itself. The visible change comes from the AnimatorLook rules that
// name the parameter, which means a bool without a rule here has no look from this helper.
std::shared_ptr<const engine::RuntimeAnimatorController> WidgetController(
    const char* name, std::initializer_list<const char*> bools) {
    auto c = std::make_shared<engine::RuntimeAnimatorController>(name);
    for (const char* parameter : bools)
        c->AddParameter(parameter, engine::AnimatorControllerParameterType::Bool);
    c->AddState("Idle", 1.f, true);
    return c;
}

using screen_parts::Place;

// The slider object covers the whole bar and its Fill child is handed over as the slider's fill
// rectangle. The image comes back through fillImage, so a caller that reuses one variable must
// store it before the next call.
engine::ui::Slider* AddBarSlider(GameObject& bar, const char* name, const engine::Color& color,
                                 engine::ui::Image*& fillImage) {
    GameObject* object = Child(bar, name);
    Place(*object, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    GameObject* fill = Child(*object, "Fill");
    auto& fillRect = Place(*fill, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    fillImage = fill->AddComponent<engine::ui::Image>();
    fillImage->SetColor(color);
    auto* slider = object->AddComponent<engine::ui::Slider>();
    slider->SetFillRect(&fillRect);
    return slider;
}

constexpr const char* kTexts = "InGame";  // the string table of the screen's texts
constexpr float kPopupSeconds = 1.5f;     // a text popup's line stays this long

const engine::Color kLit = ColorFromBytes(255, 215, 70);
// Used both as the star image's first colour and as its rule's off colour, so an unlit star looks
// the same before and after the rule first applies.
const engine::Color kDim = ColorFromBytes(90, 90, 90, 200);

// A label showing the screen's text `key`.
engine::ui::Text* AddText(GameObject& parent, const char* name, const char* key, int size,
                          engine::Vector2 anchorMin = {0.f, 0.f}, engine::Vector2 anchorMax = {1.f, 1.f}) {
    // Some callers pass a null key, for labels whose words come from code, such as the countdown,
    // or from another string table.
    return screen_parts::AddTableText(parent, name, kTexts, key, size, anchorMin, anchorMax);
}

// Returns the image so that a caller can chain SetRaycastTarget(false) on decoration that should
// let touches through. Without a sprite name the image is a plain coloured rectangle.
engine::ui::Image* AddImage(GameObject& object, const engine::Color& color, const char* sprite = nullptr) {
    auto* image = object.AddComponent<engine::ui::Image>();
    image->SetColor(color);
    if (sprite) image->SetSprite(sprite);
    return image;
}

// A short line fired by `trigger`: shown for kPopupSeconds, then gone.
std::shared_ptr<const engine::RuntimeAnimatorController> PopupController(const char* trigger) {
    auto c = std::make_shared<engine::RuntimeAnimatorController>(std::string("Popup ") + trigger);
    c->AddParameter(trigger, engine::AnimatorControllerParameterType::Trigger);
    c->AddState("Idle", 1.f, true);
    c->AddState("Shown", kPopupSeconds);
    // The trigger is tested only on the way out of Idle, so the line runs its full time once it is
    // shown.
    c->AddTransition("Idle", "Shown").When(trigger, engine::AnimatorConditionMode::If);
    // Exit time counts in lengths of the state, so 1 means one full pass of "Shown", which lasts
    // kPopupSeconds: the line leaves after 1.5 seconds.
    c->AddTransition("Shown", "Idle").ExitTime(1.f);
    return c;
}

// Each call adds a separate AnimatorLook with its own rule list. The upgrade and farm panels use
// this to get a second one for their extra bool, next to the one BuildPanel gave them.
AnimatorLook& Look(GameObject& object, engine::Animator& animator) {
    auto* look = object.AddComponent<AnimatorLook>();
    look->animator = &animator;
    return *look;
}

// With isState the name is that of an animator state instead of a bool. Text popups need this,
// because they are fired by a trigger and their line must stay for as long as the state lasts.
AnimatorLook::Rule ShownWhile(const char* parameter, GameObject& shown, bool isState = false) {
    AnimatorLook::Rule rule;
    rule.parameter = parameter;
    rule.isState = isState;
    rule.shown = &shown;
    return rule;
}

// A text popup: a banner across the screen's middle showing its line a moment after the trigger.
engine::Animator* BuildTextPopup(GameObject& root, const char* name, const char* trigger, const char* key,
                                 float anchorY, const engine::Color& color) {
    GameObject* object = Child(root, name);
    // Both anchors share one height, so the width follows the screen (from 10% to 90%) while the
    // height is the fixed 110.
    Place(*object, {0.1f, anchorY}, {0.9f, anchorY}, {0.f, 110.f});
    GameObject* line = Child(*object, "Line");
    Place(*line, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    AddImage(*line, color)->SetRaycastTarget(false);
    AddText(*line, "Text", key, 48);
    // Only the inner line is hidden. The outer object stays active, since it carries the animator
    // that receives the trigger and the look that shows the line again.
    line->SetActive(false);
    auto* animator = object->AddComponent<engine::Animator>(PopupController(trigger));
    // The rule follows the state "Shown", not the trigger, which differs between popups.
    Look(*object, *animator).rules.push_back(ShownWhile("Shown", *line, true));
    return animator;
}

// A rewarded-ad button: its body while "Active", bright while "Ready", pressed in while "Pressed",
// and the video or the loading picture by the availability.
RewardedADButton* BuildRewardedButton(GameObject& parent, const char* name, const char* key,
                                      engine::Vector2 anchor, engine::Vector2 size) {
    GameObject* object = Child(parent, name);
    // Kept inactive until the end of the function, so the components become active with their
    // button, animator and pictures already assigned.
    object->SetActive(false);
    Place(*object, anchor, anchor, size);
    auto* button = object->AddComponent<RewardedADButton>();
    auto* click = object->AddComponent<engine::ui::Button>();
    // The handler holds a Ref and checks it on each click, so it does nothing once the
    // RewardedADButton is gone.
    engine::Ref<RewardedADButton> target(button);
    click->onClick.Add([target] {
        if (RewardedADButton* b = target.Get()) b->OnButtonClicked();
    });
    button->button = click;
    auto* animator = object->AddComponent<engine::Animator>(
        WidgetController("RewardedButton", {"Active", "NoThanks", "Ready", "Pressed"}));
    button->anim = animator;
    // Everything visible hangs under Body, so hiding it leaves the outer object, with its animator
    // and state manager, running.
    GameObject* body = Child(*object, "Body");
    Place(*body, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    auto* face = AddImage(*body, ColorFromBytes(60, 170, 80));
    GameObject* video = Child(*body, "Video");
    Place(*video, {0.f, 0.5f}, {0.f, 0.5f}, {64.f, 64.f}, {44.f, 0.f});
    AddImage(*video, engine::Colors::white, "Video")->SetRaycastTarget(false);
    GameObject* loading = Child(*body, "Loading");
    Place(*loading, {0.f, 0.5f}, {0.f, 0.5f}, {64.f, 64.f}, {44.f, 0.f});
    AddImage(*loading, engine::Colors::white, "Loading")->SetRaycastTarget(false);
    engine::ui::Text* label = AddText(*body, "Label", key, 36);
    // The label stretches over the body, so a negative width is taken off the body's: a 460 wide
    // button leaves 370 for the text. The shift of 40 to the right then clears the picture on the
    // left edge.
    engine::ui::RectTransform::Of(label->gameObject()).SetSizeDelta({-90.f, 0.f});
    engine::ui::RectTransform::Of(label->gameObject()).SetAnchoredPosition({40.f, 0.f});
    // Receives both pictures, which occupy the same spot, so that one can stand in for the other
    // as the video's availability changes.
    auto* pictures = object->AddComponent<SimpleRewardedADButtonStateManager>();
    pictures->rewardedADButton = button;
    pictures->loadingObject = loading;
    pictures->videoObject = video;
    AnimatorLook& look = Look(*object, *animator);
    look.rules.push_back(ShownWhile("Active", *body));
    // A rule on colour alone: a button that is active but not ready stays visible and turns grey.
    AnimatorLook::Rule ready;
    ready.parameter = "Ready";
    ready.graphic = face;
    ready.onColor = ColorFromBytes(60, 170, 80);
    ready.offColor = ColorFromBytes(120, 120, 120);
    look.rules.push_back(ready);
    AnimatorLook::Rule pressed;
    pressed.parameter = "Pressed";
    // Scales Body and not the outer object, so the picture and the label shrink with the face
    // while the button's own rectangle keeps its size.
    pressed.scaled = body;
    pressed.onScale = engine::Vector3(0.9f);
    pressed.offScale = engine::Vector3(1.f);
    look.rules.push_back(pressed);
    object->SetActive(true);
    return button;
}

// A star payout popup: shown while "Active", with its base sum, its timer bar and its video offer.
GemPayoutUIController* BuildPayoutPopup(GameObject& root, const char* name, bool isGem) {
    GameObject* object = Child(root, name);
    // As with the rewarded button, the popup is wired while inactive and switched on at the end,
    // with only its panel hidden.
    object->SetActive(false);
    Place(*object, {0.5f, 0.5f}, {0.5f, 0.5f}, {760.f, 560.f});
    auto* popup = object->AddComponent<GemPayoutUIController>();
    // One builder serves both popups; this flag also picks the title, the icon and the ad location
    // below.
    popup->isGem = isGem;
    auto* animator = object->AddComponent<engine::Animator>(WidgetController("Payout", {"Active"}));
    popup->anim = animator;
    GameObject* panel = Child(*object, "Panel");
    Place(*panel, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    // Only its rewarded button takes touches: a drag begun on the popup still steers the mower.
    AddImage(*panel, ColorFromBytes(30, 40, 60, 235))->SetRaycastTarget(false);
    AddText(*panel, "Title", isGem ? "GemPayoutTitle" : "CashPayoutTitle", 48, {0.f, 0.8f}, {1.f, 0.95f});
    GameObject* icon = Child(*panel, "Icon");
    Place(*icon, {0.35f, 0.6f}, {0.35f, 0.6f}, {96.f, 96.f});
    AddImage(*icon, engine::Colors::white, isGem ? "Gem" : "Coin")->SetRaycastTarget(false);
    // No text key: the sum is known only when the popup is initialized, so the controller gets the
    // label to write into.
    popup->basePayoutText = AddText(*panel, "Base", nullptr, 64, {0.45f, 0.5f}, {0.8f, 0.7f});
    GameObject* track = Child(*panel, "TimerBar");
    Place(*track, {0.1f, 0.4f}, {0.9f, 0.4f}, {0.f, 24.f});
    AddImage(*track, ColorFromBytes(15, 15, 20, 200))->SetRaycastTarget(false);
    GameObject* fill = Child(*track, "Fill");
    Place(*fill, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    auto* bar = AddImage(*fill, ColorFromBytes(250, 210, 60));
    // A filled image shows a share of its rectangle by its fill amount, from 0 to 1, so the timer
    // can run without resizing anything. It starts empty.
    bar->SetType(engine::ui::Image::Type::Filled);
    bar->SetFillMethod(engine::ui::Image::FillMethod::Horizontal);
    bar->SetFillAmount(0.f);
    bar->SetRaycastTarget(false);
    popup->progressImage = bar;
    RewardedADButton* button =
        BuildRewardedButton(*panel, "RewardedButton", nullptr, {0.5f, 0.18f}, {460.f, 120.f});
    button->ADLocation = isGem ? "GemPayout" : "CashPayout";
    // The button was built without a key, so its one label is free to show the payout on offer.
    // The search includes inactive objects because the popup is still switched off at this point.
    popup->rewardedPayoutText = button->gameObject().GetComponentInChildren<engine::ui::Text>(true);
    engine::Ref<GemPayoutUIController> target(popup);
    // The reward is tied to the completed view, not to the click, so pressing the button alone
    // pays nothing through this handler.
    button->OnADViewCompleted.Add([target] {
        if (GemPayoutUIController* p = target.Get()) p->OnRewardedVideoCompleted();
    });
    popup->adButton = button;
    Look(*object, *animator).rules.push_back(ShownWhile("Active", *panel));
    panel->SetActive(false);
    object->SetActive(true);
    return popup;
}

// A building panel: its body while "Active".
engine::Animator* BuildPanel(GameObject& root, const char* name, const char* key,
                             std::initializer_list<const char*> bools, GameObject*& body) {
    // Shared frame of the building panels: the lower 55% of the screen, a title near the top and a
    // body that follows "Active". The body is returned through the reference so that the caller
    // can add contents, and each call overwrites it.
    GameObject* object = Child(root, name);
    Place(*object, {0.f, 0.f}, {1.f, 0.55f}, {0.f, 0.f});
    // The panel's name doubles as the controller's name. The list must contain "Active", because
    // the rule below depends on it; further bools need rules of their own from the caller.
    auto* animator = object->AddComponent<engine::Animator>(WidgetController(name, bools));
    body = Child(*object, "Body");
    Place(*body, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    AddImage(*body, ColorFromBytes(35, 45, 70, 235));
    AddText(*body, "Title", key, 52, {0.f, 0.85f}, {1.f, 0.97f});
    body->SetActive(false);
    Look(*object, *animator).rules.push_back(ShownWhile("Active", *body));
    return animator;
}

constexpr const char* kBonusTexts = "BonusArea";  // the bonus area's string table

// The bonus area's offer panel: its body while "Active".
RewardedADLevelController* BuildRewardedLevelOffer(GameObject& root) {
    // The outer object spans the screen and stays active with the controller and the animator; the
    // offer itself sits in Body, which the "Active" rule shows.
    GameObject* object = Child(root, "RewardedADLevelPanel");
    Place(*object, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    auto* offer = object->AddComponent<RewardedADLevelController>();
    auto* animator = object->AddComponent<engine::Animator>(WidgetController("RewardedLevel", {"Active"}));
    offer->displayAnim = animator;
    GameObject* body = Child(*object, "Body");
    Place(*body, {0.08f, 0.2f}, {0.92f, 0.75f}, {0.f, 0.f});
    AddImage(*body, ColorFromBytes(30, 45, 70, 240));
    GameObject* picture = Child(*body, "Picture");
    Place(*picture, {0.5f, 0.68f}, {0.5f, 0.68f}, {360.f, 360.f});
    // Only the frame is made here. The picture has no sprite and the text below no key, and both
    // are handed to the controller to be filled for the area on offer.
    offer->displayImage = AddImage(*picture, engine::Colors::white);
    offer->displayImage->SetRaycastTarget(false);
    offer->displayText = AddText(*body, "Text", nullptr, 46, {0.05f, 0.33f}, {0.95f, 0.45f});
    RewardedADButton* watch =
        BuildRewardedButton(*body, "WatchButton", nullptr, {0.5f, 0.2f}, {520.f, 130.f});
    // AddText reads from the screen's own table, while this text lives in the bonus area's. The
    // button is therefore built without a key and its label gets a LocalizeStringEvent pointing at
    // the other table.
    watch->gameObject()
        .GetComponentInChildren<engine::ui::Text>(true)
        ->gameObject()
        .AddComponent<engine::ui::LocalizeStringEvent>()
        ->SetStringReference(kBonusTexts, "Watch");
    offer->adButton = watch;
    engine::Ref<RewardedADLevelController> target(offer);
    GameObject* noThanks = Child(*body, "NoThanks");
    Place(*noThanks, {0.5f, 0.06f}, {0.5f, 0.06f}, {360.f, 80.f});
    // Fully transparent: it gives the button a surface to be touched on while only the label is
    // seen.
    AddImage(*noThanks, ColorFromBytes(0, 0, 0, 0));
    AddText(*noThanks, "Label", nullptr, 36)
        ->gameObject()
        .AddComponent<engine::ui::LocalizeStringEvent>()
        ->SetStringReference(kBonusTexts, "NoThanks");
    noThanks->AddComponent<engine::ui::Button>()->onClick.Add([target] {
        if (RewardedADLevelController* o = target.Get()) o->OnNoThanksButtonPressed();
    });
    body->SetActive(false);
    Look(*object, *animator).rules.push_back(ShownWhile("Active", *body));
    return offer;
}

}  // namespace

// Makes the builder from the unnamed namespace callable from outside this file, with the same
// arguments and result.
RewardedADButton* BuildRewardedAdButton(GameObject& parent, const char* name, const char* key,
                                        engine::Vector2 anchor, engine::Vector2 size) {
    return BuildRewardedButton(parent, name, key, anchor, size);
}

// Creation order matters throughout: later siblings are drawn over earlier ones, so the heads-up
// group comes first and the panels, popups, overlay and map follow. What must outlive the hiding
// of the heads-up group hangs on the root instead of on hud.
void BuildInGameScreen(engine::Scene& scene, UICanvasManager& screens) {
    GameObject* root = GameObject::Create("InGameCanvas", &scene);
    // Canvases are drawn by sorting order, lower ones first, so this number decides which other
    // canvases lie over or under this screen.
    root->AddComponent<engine::ui::Canvas>()->SetSortingOrder(10);
    root->AddComponent<engine::ui::CanvasScaler>();
    Place(*root, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    auto* screen = root->AddComponent<InGameCanvas>();
    // The heads-up elements that give way to a building panel.
    GameObject* hud = Child(*root, "StrictlyInGame");
    Place(*hud, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    screen->strictlyInGameParent = hud;

    // The capacity bar, top left under the level bar.
    GameObject* barObject = Child(*hud, "ChopIndicatorBar");
    Place(*barObject, {0.05f, 0.86f}, {0.45f, 0.86f}, {0.f, 36.f});
    barObject->AddComponent<engine::ui::Image>()->SetColor(ColorFromBytes(30, 30, 30, 160));
    auto* bar = barObject->AddComponent<ChopIndicatorBar>();
    engine::ui::Image* fill = nullptr;
    // Drawn in order: the overlapping sliders show second premium, premium, then basic on top.
    bar->sliderBarPremium2 = AddBarSlider(*barObject, "SecondPremium", ColorFromBytes(250, 210, 60), fill);
    // The variable fill is reused for all three sliders, so each image is stored before the next
    // call replaces it.
    bar->sliderBarPremium2Image = fill;
    bar->sliderBarPremium = AddBarSlider(*barObject, "Premium", ColorFromBytes(90, 170, 250), fill);
    bar->sliderBarPremiumImage = fill;
    bar->sliderBarNormal = AddBarSlider(*barObject, "Normal", ColorFromBytes(110, 200, 70), fill);
    bar->sliderBarNormalImage = fill;
    // The handle rides the end of everything carried.
    GameObject* handle = Child(bar->sliderBarPremium2->gameObject(), "Handle");
    Place(*handle, {1.f, 0.5f}, {1.f, 0.5f}, {44.f, 44.f});
    bar->sliderBarHandle = handle->AddComponent<engine::ui::Image>();
    // As the slider's handle rectangle, it is moved along with the value. It belongs to the second
    // premium slider, the one that reaches the end of the whole load.
    bar->sliderBarPremium2->SetHandleRect(&engine::ui::RectTransform::Of(*handle));
    GameObject* label = Child(*barObject, "Count");
    Place(*label, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    auto* text = label->AddComponent<engine::ui::Text>();
    text->SetFontSize(24);
    bar->capacityIndicatorText = text;
    GameObject* infinite = Child(*barObject, "Infinite");
    Place(*infinite, {0.5f, 0.5f}, {0.5f, 0.5f}, {48.f, 30.f});
    infinite->AddComponent<engine::ui::Image>()->SetColor(ColorFromBytes(250, 210, 60));
    infinite->SetActive(false);
    bar->infiniteParent = infinite;
    bar->anim = barObject->AddComponent<engine::Animator>(WidgetController("CapacityBar", {"FullActive"}));
    // Comes after the sliders, the label and the animator are assigned, so the empty state is
    // applied to all of them.
    bar->SetBar(0.f, 0.f, 0.f, 0, 0);
    screen->chopIndicatorBar = bar;

    // The knob: shown where a drag begins.
    GameObject* knobBase = Child(*root, "MovementIndicator");
    // Anchored to the screen's bottom left corner, so a position counts from there and not from
    // the middle.
    Place(*knobBase, {0.f, 0.f}, {0.f, 0.f}, {160.f, 160.f});
    auto* ring = knobBase->AddComponent<engine::ui::Image>();
    ring->SetColor(ColorFromBytes(255, 255, 255, 70));
    GameObject* knob = Child(*knobBase, "Knob");
    Place(*knob, {0.5f, 0.5f}, {0.5f, 0.5f}, {70.f, 70.f});
    auto* knobImage = knob->AddComponent<engine::ui::Image>();
    knobImage->SetColor(ColorFromBytes(255, 255, 255, 190));
    auto* indicator = knobBase->AddComponent<MovementIndicator>();
    indicator->knobTransform = knob;
    indicator->images = {ring, knobImage};
    indicator->maxDistance = 60.f;
    // Starts without a drag, so the knob is not on screen before the first touch. It needs
    // knobTransform and images, which is why it follows them.
    indicator->UpdateKnob(engine::Vec3::zero, 0.f, false, std::nullopt);
    screen->movementIndicator = indicator;
    // Lay the moving widgets out once now: a rectangle keeps later moves of its transform only
    // after its first layout, and a hidden widget is not laid out by the drawing.
    for (GameObject* moving : {knobBase, knob}) engine::ui::RectTransform::Of(*moving).GetWorldRect();

    // The arrow toward the current target; hidden without one.
    GameObject* arrowObject = Child(*root, "PointingArrow");
    Place(*arrowObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {60.f, 60.f});
    GameObject* arrowLook = Child(*arrowObject, "Arrow");
    Place(*arrowLook, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    arrowLook->AddComponent<engine::ui::Image>()->SetColor(ColorFromBytes(255, 230, 60));
    auto* arrow = arrowObject->AddComponent<PointingArrow>();
    arrow->anim =
        arrowObject->AddComponent<engine::Animator>(WidgetController("Arrow", {"Active", "Warning"}));
    // The component sits on the outer object and only the child is the visual, so hiding the arrow
    // does not switch off the code that aims it.
    arrow->visual = arrowLook;
    arrow->SetTarget(nullptr);
    engine::ui::RectTransform::Of(*arrowObject).GetWorldRect();
    screen->pointingArrow = arrow;

    // The level bar across the top, with its three stars at their marks, dim until lit.
    GameObject* levelBar = Child(*hud, "InGameProgressionBar");
    // The bar looks up its canvas in Awake and repaints slider and stars in OnEnable, so it stays
    // inactive until the slider, the star animators and the leave button are in place.
    levelBar->SetActive(false);
    Place(*levelBar, {0.1f, 0.93f}, {0.9f, 0.93f}, {0.f, 40.f});
    auto* levelBackground = levelBar->AddComponent<engine::ui::Image>();
    levelBackground->SetColor(ColorFromBytes(30, 30, 30, 160));
    engine::ui::Image* levelFill = nullptr;
    auto* progression = levelBar->AddComponent<InGameProgressionBar>();
    progression->topFillBarSlider = AddBarSlider(*levelBar, "Fill", ColorFromBytes(110, 200, 70), levelFill);
    // The bar hides itself: a registered blocker deactivates this object and, with it, the stars
    // and the leave button below it.
    progression->gameProgressionBarParent = levelBar;
    progression->barBackground = levelBackground;
    for (float mark : InGameProgressionBar::AllStarValues) {
        GameObject* star = Child(*levelBar, "Star");
        // The mark is used directly as the anchor, so a star sits where the fill reaches it. The
        // bar runs from 10% to 90% of the screen, so the 0.75 star stands at 0.1 + 0.8 * 0.75 =
        // 70% of the width.
        Place(*star, {mark, 0.5f}, {mark, 0.5f}, {64.f, 64.f});
        auto* image = AddImage(*star, kDim, "Star");
        auto* animator = star->AddComponent<engine::Animator>(WidgetController("Star", {"Active"}));
        AnimatorLook::Rule lit;
        lit.parameter = "Active";
        lit.graphic = image;
        lit.onColor = kLit;
        lit.offColor = kDim;
        // A lit star also grows, from 64 to 80 units, by scaling the object that carries the
        // animator.
        lit.scaled = star;
        lit.onScale = engine::Vector3(1.25f);
        lit.offScale = engine::Vector3(1.f);
        Look(*star, *animator).rules.push_back(lit);
        // Must stay in the order of AllStarValues, because SetTotalProgress pairs mark and
        // animator by index.
        progression->allStarAnimators.emplace_back(animator);
    }
    // The leave button under the bar's right end: lit at the second star, wiggling at the third.
    GameObject* leave = Child(*levelBar, "LeaveButton");
    Place(*leave, {1.f, 0.f}, {1.f, 0.f}, {220.f, 90.f}, {-110.f, -70.f});
    auto* leaveAnimator =
        leave->AddComponent<engine::Animator>(WidgetController("LeaveButton", {"Active", "Active Wiggle"}));
    engine::Ref<InGameProgressionBar> barRef(progression);
    leave->AddComponent<engine::ui::Button>()->onClick.Add([barRef] {
        if (InGameProgressionBar* b = barRef.Get()) b->OnLeaveButtonPressed();
    });
    AnimatorLook& leaveLook = Look(*leave, *leaveAnimator);
    // One picture per bool, lying on the same spot. The string serves as the child's name and as
    // the rule's parameter, so it must match the names the bar sets.
    for (const char* state : {"Active", "Active Wiggle"}) {
        GameObject* look = Child(*leave, state);
        Place(*look, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
        // Tells the two strings apart by their seventh character: "Active" has six letters, so
        // index 6 is the terminator, which is false and gives blue; in "Active Wiggle" it is the
        // space, which is true and gives orange.
        AddImage(*look, state[6] ? ColorFromBytes(250, 140, 40) : ColorFromBytes(60, 150, 230));
        AddText(*look, "Label", "Leave", 36);
        look->SetActive(false);
        leaveLook.rules.push_back(ShownWhile(state, *look));
    }
    progression->leaveButtonAnim = leaveAnimator;
    // From here the bar is live, and all that its start-up reads has been set.
    levelBar->SetActive(true);
    screen->inGameProgressionBar = progression;

    // The power-up buttons down the left side and their countdown badges beside them.
    GameObject* powerups = Child(*hud, "Powerups");
    Place(*powerups, {0.02f, 0.35f}, {0.2f, 0.75f}, {0.f, 0.f});
    // Left empty here: this is only the row that InitializePowerups fills with a button per
    // power-up.
    screen->powerupLayoutTransform = powerups;
    GameObject* timers = Child(*hud, "PowerupTimers");
    // Covers the same heights as the button column and starts at 22% of the width, just right of
    // its end at 20%, so the two do not overlap.
    Place(*timers, {0.22f, 0.35f}, {0.36f, 0.75f}, {0.f, 0.f});
    screen->powerupTimerLayoutTransform = timers;

    // The earnings badge, top right under the gem counter: its countdown while the boost runs,
    // its video offer while not.
    GameObject* earnings = Child(*hud, "EarningsBadge");
    // Inactive while the nested video button is built and its handler added, then switched on as a
    // whole.
    earnings->SetActive(false);
    Place(*earnings, {0.84f, 0.82f}, {0.84f, 0.82f}, {300.f, 100.f});
    GameObject* running = Child(*earnings, "Active");
    Place(*running, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    AddImage(*running, ColorFromBytes(250, 190, 40, 220))->SetRaycastTarget(false);
    screen->earningsMultiplierDisplayTimeText = AddText(*running, "Time", nullptr, 40);
    // The badge begins with the offer: the countdown half is hidden and the "Inactive" half is
    // left visible.
    running->SetActive(false);
    screen->earningsActiveObject = running;
    GameObject* idle = Child(*earnings, "Inactive");
    Place(*idle, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    screen->earningsInactiveObject = idle;
    RewardedADButton* earningsButton =
        BuildRewardedButton(*idle, "EarningsADButton", "EarningsOffer", {0.5f, 0.5f}, {300.f, 100.f});
    earningsButton->ADLocation = "EarningsBoost";
    engine::Ref<InGameCanvas> screenRef(screen);
    // Watching the video to its end starts the boost through the screen, which owns the badge and
    // both of its halves.
    earningsButton->OnADViewCompleted.Add([screenRef] {
        if (InGameCanvas* s = screenRef.Get()) s->ActivateBonusEarnings();
    });
    screen->earningsADButton = earningsButton;
    earnings->SetActive(true);

    // The five building panels over the lower half of the screen.
    GameObject* body = nullptr;
    // The extra bool "HandTutorialActive" gets no rule inside BuildPanel; its rule is added below,
    // once the hand exists.
    screen->upgradeAnimator =
        BuildPanel(*root, "UpgradePanel", "UpgradeTitle", {"Active", "HandTutorialActive"}, body);
    GameObject* tab = Child(*body, "MowerTab");
    Place(*tab, {0.05f, 0.7f}, {0.05f, 0.7f}, {200.f, 70.f}, {100.f, 0.f});
    AddImage(*tab, ColorFromBytes(70, 90, 130));
    auto* toggle = tab->AddComponent<engine::ui::Toggle>();
    // The first tab starts selected, so the panel opens with one tab on.
    toggle->SetIsOn(true);
    screen->mowerTab = toggle;
    // A child of the panel's body, so the hand is seen only while the panel is open and its own
    // bool is on.
    GameObject* hand = Child(*body, "HandHint");
    Place(*hand, {0.8f, 0.6f}, {0.8f, 0.6f}, {90.f, 90.f});
    AddImage(*hand, ColorFromBytes(255, 255, 255, 220))->SetRaycastTarget(false);
    hand->SetActive(false);
    Look(screen->upgradeAnimator->gameObject(), *screen->upgradeAnimator)
        .rules.push_back(ShownWhile("HandTutorialActive", *hand));
    // From here body means the robot panel's, so anything for the upgrade panel has to be added
    // above this call.
    screen->robotAnimator = BuildPanel(*root, "RobotPanel", "RobotTitle", {"Active"}, body);
    screen->barnAnimator = BuildPanel(*root, "BarnPanel", "BarnTitle", {"Active"}, body);
    screen->farmAnimator = BuildPanel(*root, "FarmPanel", "FarmTitle", {"Active", "Button Active"}, body);
    // Hangs on the root and not on the farm panel's body, so the notice can show while the panel
    // is closed. The farm's animator still drives it, through "Button Active".
    GameObject* notice = Child(*root, "FarmNotice");
    Place(*notice, {0.9f, 0.5f}, {0.9f, 0.5f}, {40.f, 40.f});
    AddImage(*notice, ColorFromBytes(230, 60, 50))->SetRaycastTarget(false);
    notice->SetActive(false);
    Look(screen->farmAnimator->gameObject(), *screen->farmAnimator)
        .rules.push_back(ShownWhile("Button Active", *notice));
    screen->storeAnimator = BuildPanel(*root, "StorePanel", "StoreTitle", {"Active"}, body);

    // The short text popups, the warning banner and the no-video toast.
    screen->grassFull = BuildTextPopup(*root, "FullPopup", "Activate", "TrailerFull", 0.62f,
                                       ColorFromBytes(220, 70, 50, 220));
    // Shares its height with the popup above; the two would cover each other, which relies on the
    // queue showing one at a time.
    screen->grassFullPets = BuildTextPopup(*root, "FullAnimalsPopup", "Activate", "AnimalsFull", 0.62f,
                                           ColorFromBytes(220, 70, 50, 220));
    screen->nextIslandAnim = BuildTextPopup(*root, "NextIslandPopup", "Activate", "NextIsland", 0.7f,
                                            ColorFromBytes(60, 150, 230, 220));
    screen->powerupRefreshAnim = BuildTextPopup(*root, "PowerupRefreshPopup", "Activate", "PowerupRefresh",
                                                0.66f, ColorFromBytes(150, 90, 220, 220));
    // Not part of the popup queue: it has its own trigger, taken from the constant in InGameCanvas
    // so that the controller and the code firing it use the same name.
    screen->noAdAnimator = BuildTextPopup(*root, "NoAdToast", InGameCanvas::kNoAdTrigger, "NoVideo", 0.2f,
                                          ColorFromBytes(40, 40, 40, 230));
    GameObject* warning = Child(*root, "WarningBanner");
    Place(*warning, {0.05f, 0.78f}, {0.95f, 0.78f}, {0.f, 90.f});
    // Uses a bool and not BuildTextPopup's trigger, because the screen's own timer decides how
    // long the banner stays, not the length of a state.
    auto* warningAnimator = warning->AddComponent<engine::Animator>(WidgetController("Warning", {"Active"}));
    GameObject* warningLine = Child(*warning, "Line");
    Place(*warningLine, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    AddImage(*warningLine, ColorFromBytes(230, 150, 30, 230))->SetRaycastTarget(false);
    AddText(*warningLine, "Text", "Warning", 40);
    warningLine->SetActive(false);
    Look(*warning, *warningAnimator).rules.push_back(ShownWhile("Active", *warningLine));
    screen->warningNotificationAnim = warningAnimator;

    // The star payout popups over the middle of the screen.
    screen->cashPayoutUI = BuildPayoutPopup(*root, "CashPayout", false);
    // Takes the same place and size as the cash popup and is created after it, so it is drawn on
    // top if both are open.
    screen->gemPayoutUI = BuildPayoutPopup(*root, "GemPayout", true);

    // The building-unlocked overlay; its close button hides it.
    GameObject* overlay = Child(*root, "BuildingUnlocked");
    Place(*overlay, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    // Covers the whole screen and keeps its raycast target on, so touches outside the close button
    // stop at the overlay.
    AddImage(*overlay, ColorFromBytes(10, 15, 30, 220));
    // Pairs each text key with the field that receives its panel, so one loop builds all four. A
    // new building needs a field in InGameCanvas and a row here.
    const std::pair<const char*, engine::Ref<GameObject> InGameCanvas::*> unlocked[] = {
        {"FarmUnlocked", &InGameCanvas::farmUnlockedParent},
        {"StoreUnlocked", &InGameCanvas::storeUnlockedParent},
        {"BarnUnlocked", &InGameCanvas::barnUnlockedParent},
        {"RobotUnlocked", &InGameCanvas::robotUnlockedParent}};
    for (const auto& [key, field] : unlocked) {
        GameObject* panel = Child(*overlay, key);
        Place(*panel, {0.1f, 0.4f}, {0.9f, 0.6f}, {0.f, 0.f});
        AddText(*panel, "Text", key, 56);
        // The panels stay active under the hidden overlay; picking the one for a building is left
        // to the screen when it shows the overlay.
        screen->*field = panel;
    }
    GameObject* close = Child(*overlay, "Close");
    Place(*close, {0.5f, 0.25f}, {0.5f, 0.25f}, {360.f, 120.f});
    AddImage(*close, ColorFromBytes(60, 170, 80));
    AddText(*close, "Label", "Close", 44);
    engine::Ref<GameObject> overlayRef(overlay);
    close->AddComponent<engine::ui::Button>()->onClick.Add([overlayRef] {
        // Hides only the overlay object. ActivateBuildingUnlock waits for the player to close it,
        // so this press is what lets that task go on.
        if (GameObject* o = overlayRef.Get()) o->SetActive(false);
    });
    overlay->SetActive(false);
    screen->buildingUnlockedParent = overlay;

    // The building panels' contents.
    BuildShipPanels(*screen);
    // The ship's working buildings: their panels' contents and the drone popup.
    BuildBuildingScreens(*root, *screen);

    // Leaving an island: the world map over the whole screen, one entry per island.
    // The level flow is made first in the scene, and may not be awake yet.
    GameManager* game = GameManager::Instance.Get();
    // Used when Instance is still empty: the scan keeps the first GameManager it meets and ignores
    // the objects after it.
    for (const auto& object : scene.Objects())
        if (!game) game = object->GetComponent<GameManager>();
    // The number of entries is fixed when the map is built, so the level count must be known by
    // now; without a GameManager the map gets 0 entries.
    screen->gameMapUIController = BuildWorldMap(*root, game ? game->NumLevels() : 0);

    // The rewarded bonus area's offer: the area's picture and text, watch and no-thanks.
    screen->rewardedADLevelController = BuildRewardedLevelOffer(*root);

    // Registered last, when the fields assigned in this function are filled, so the manager does
    // not receive a half-built screen.
    screens.allCanvases.emplace_back(screen);
}

// Forwards to the same builder as BuildRewardedAdButton under a second name, so a change to
// BuildRewardedButton reaches the callers of both.
RewardedADButton* BuildScreenRewardedButton(GameObject& parent, const char* name, const char* key,
                                            engine::Vector2 anchor, engine::Vector2 size) {
    return BuildRewardedButton(parent, name, key, anchor, size);
}

GameObject* BuildScreenText(GameObject& parent, const char* name, const char* key, int size,
                            engine::Vector2 anchorMin, engine::Vector2 anchorMax) {
    // Returns the label's object and not its Text, so a caller that wants to change the words has
    // to fetch the component from it.
    return &AddText(parent, name, key, size, anchorMin, anchorMax)->gameObject();
}

}  // namespace game
