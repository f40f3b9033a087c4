/*
 * Builds the top bar's object tree in code and registers the templates of its two pooled objects.
 * BuildTopBar keeps the bar inactive while the helpers create children and fill the fields of its
 * ConstantCanvas, then hands the result to the screen registry, adds the pools and activates the
 * bar last. The helpers return the components they make, so the caller can store them in those
 * fields. BuildTopBarCanvas does the same under a root canvas it creates first.
 */
#include "game/screens/top_bar_template.h"

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/localization.h"
#include "engine/core/object.h"
#include "engine/core/templates.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/progression/resource_manager.h"
#include "game/screens/cash_display_text.h"
#include "game/screens/coin.h"
#include "game/screens/constant_canvas.h"
#include "game/screens/screen_parts.h"
#include "game/screens/simple_messaging_system_controller.h"
#include "game/screens/ui_canvas_manager.h"

namespace game {
namespace {

using engine::ColorFromBytes;
using engine::GameObject;
using engine::Vector2;

// Each duration is both the length of a state and the time of its event, so the event comes at the
// state's very end. Change them together by changing the constant.
constexpr float kCashTextSeconds = 1.f;
constexpr float kDialogExitSeconds = 0.25f;

using screen_parts::Child;
using screen_parts::Place;

engine::ui::Text* AddLabel(GameObject& object, int size, engine::ui::TextAnchor alignment) {
    auto* text = object.AddComponent<engine::ui::Text>();
    text->SetFontSize(size);
    text->SetAlignment(alignment);
    text->SetColor(ColorFromBytes(255, 255, 255));
    return text;
}

// Built on the first call and shared by every later one. No transition leads from Idle to Active,
// so Active has to be started by name.
std::shared_ptr<const engine::RuntimeAnimatorController> CashTextController() {
    static auto controller = [] {
        auto c = std::make_shared<engine::RuntimeAnimatorController>("CashText");
        c->AddState("Idle", 1.f, true);
        c->AddState("Active", kCashTextSeconds).AddEvent(kCashTextSeconds, "TransformThis");
        return c;
    }();
    return controller;
}

// Deactivate leads to Exit from whichever state is playing, and 0.25 seconds later the event
// reports the end. Parameter, state and event names are plain strings, so the compiler won't
// notice a rename made on one side only.
std::shared_ptr<const engine::RuntimeAnimatorController> DialogController() {
    static auto controller = [] {
        auto c = std::make_shared<engine::RuntimeAnimatorController>("MessagingSystem");
        c->AddParameter("Deactivate", engine::AnimatorControllerParameterType::Trigger);
        c->AddState("Shown", 1.f, true);
        c->AddState("Exit", kDialogExitSeconds).AddEvent(kDialogExitSeconds, "OnExitAnimationCompleted");
        c->AddAnyStateTransition("Exit").When("Deactivate", engine::AnimatorConditionMode::If);
        return c;
    }();
    return controller;
}

void BuildCoin(GameObject& root) {
    engine::ui::RectTransform::Of(root).SetSizeDelta({56.f, 56.f});
    auto* image = root.AddComponent<engine::ui::Image>();
    image->SetSprite("Coin");
    // A coin in flight must not catch touches meant for the buttons beneath it.
    image->SetRaycastTarget(false);
    auto* coin = root.AddComponent<Coin>();
    coin->deactivateOnDestroy = true;
    // Both sprite names are filled in, so one pooled object can appear as either currency.
    coin->coinSprite = "Coin";
    coin->gemSprite = "Gem";
    coin->coinImage = image;
}

void BuildCashText(GameObject& root) {
    engine::ui::RectTransform::Of(root).SetSizeDelta({260.f, 60.f});
    auto* text = AddLabel(root, 40, engine::ui::TextAnchor::MiddleCenter);
    // Replaces the white that AddLabel has just set.
    text->SetColor(ColorFromBytes(120, 240, 90));
    text->SetRaycastTarget(false);
    auto* display = root.AddComponent<CashDisplayText>();
    display->displayText = text;
    display->anim = root.AddComponent<engine::Animator>(CashTextController());
}

// A counter: its icon is where flying icons land.
engine::ui::Text* AddCounter(GameObject& bar, const char* name, float anchorX, const char* sprite,
                             engine::Ref<GameObject>& target) {
    GameObject* panel = Child(bar, name);
    // Equal anchors pin the panel to one point, so the size given is its real size, 220 by 56.
    Place(*panel, {anchorX, 0.975f}, {anchorX, 0.975f}, {220.f, 56.f});
    panel->AddComponent<engine::ui::Image>()->SetColor(ColorFromBytes(20, 20, 20, 150));
    GameObject* icon = Child(*panel, "Icon");
    Place(*icon, {0.f, 0.5f}, {0.f, 0.5f}, {48.f, 48.f}, {30.f, 0.f});
    icon->AddComponent<engine::ui::Image>()->SetSprite(sprite);
    target = engine::Ref<GameObject>(icon);
    GameObject* label = Child(*panel, "Amount");
    // Here the anchors span the panel, so the size is added to the panel's own: 220 - 64 = 156
    // wide. Shifted right by 28, the label runs from 60 to 216 and clears the icon, which ends at
    // 54.
    Place(*label, {0.f, 0.f}, {1.f, 1.f}, {-64.f, 0.f}, {28.f, 0.f});
    return AddLabel(*label, 32, engine::ui::TextAnchor::MiddleLeft);
}

engine::ui::Toggle* AddSwitch(GameObject& bar, const char* name, float anchorY, const char* sprite,
                              engine::Ref<engine::ui::Image>& onImage,
                              engine::Ref<engine::ui::Image>& offImage) {
    GameObject* object = Child(bar, name);
    Place(*object, {0.95f, anchorY}, {0.95f, anchorY}, {64.f, 64.f});
    object->AddComponent<engine::ui::Image>()->SetColor(ColorFromBytes(20, 20, 20, 150));
    auto* toggle = object->AddComponent<engine::ui::Toggle>();
    // Makes both looks from one sprite stem: "Sound" gives "SoundOn" and "SoundOff". The last line
    // of the loop stores each image in the caller's matching reference.
    for (bool on : {true, false}) {
        GameObject* look = Child(*object, on ? "On" : "Off");
        // Stretched over the switch less 12 units, so a 64-unit switch shows a 52-unit picture
        // with a 6-unit border.
        Place(*look, {0.f, 0.f}, {1.f, 1.f}, {-12.f, -12.f});
        auto* image = look->AddComponent<engine::ui::Image>();
        image->SetSprite(std::string(sprite) + (on ? "On" : "Off"));
        // The looks let touches through to the background image on the toggle's own object.
        image->SetRaycastTarget(false);
        (on ? onImage : offImage) = image;
    }
    return toggle;
}

engine::ui::Text* AddDialogButton(GameObject& dialog, const char* name, float anchorX,
                                  void (SimpleMessagingSystemController::*press)(),
                                  SimpleMessagingSystemController& controller) {
    GameObject* object = Child(dialog, name);
    Place(*object, {anchorX, 0.15f}, {anchorX, 0.15f}, {200.f, 70.f});
    object->AddComponent<engine::ui::Image>()->SetColor(ColorFromBytes(70, 160, 70));
    // The handler keeps a reference it can test, not the raw pointer, so a press after the
    // controller is gone does nothing. The member pointer lets one builder serve both the confirm
    // and the cancel button.
    engine::Ref<SimpleMessagingSystemController> target(&controller);
    object->AddComponent<engine::ui::Button>()->onClick.Add([target, press] {
        if (SimpleMessagingSystemController* c = target.Get()) (c->*press)();
    });
    GameObject* label = Child(*object, "Label");
    Place(*label, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    return AddLabel(*label, 30, engine::ui::TextAnchor::MiddleCenter);
}

void BuildDialog(GameObject& bar) {
    GameObject* dialog = Child(bar, "SimpleMessagingSystem");
    Place(*dialog, {0.5f, 0.5f}, {0.5f, 0.5f}, {640.f, 420.f});
    dialog->AddComponent<engine::ui::Image>()->SetColor(ColorFromBytes(30, 30, 40, 230));
    // Added before the children because the two buttons need the controller to bind their presses
    // to.
    auto* controller = dialog->AddComponent<SimpleMessagingSystemController>();
    GameObject* title = Child(*dialog, "Title");
    // Spans the dialog's width less 40 at four fifths of its height: 600 by 60 units, centred 336
    // above the bottom edge.
    Place(*title, {0.f, 0.8f}, {1.f, 0.8f}, {-40.f, 60.f});
    controller->titleText = AddLabel(*title, 40, engine::ui::TextAnchor::MiddleCenter);
    GameObject* body = Child(*dialog, "Body");
    Place(*body, {0.f, 0.5f}, {1.f, 0.5f}, {-40.f, 140.f});
    controller->bodyText = AddLabel(*body, 28, engine::ui::TextAnchor::MiddleCenter);
    controller->confirmText = AddDialogButton(
        *dialog, "Confirm", 0.28f, &SimpleMessagingSystemController::OnConfirmButtonPressed, *controller);
    controller->cancelText = AddDialogButton(
        *dialog, "Cancel", 0.72f, &SimpleMessagingSystemController::OnCancelButtonPressed, *controller);
    controller->anim = dialog->AddComponent<engine::Animator>(DialogController());
    // The dialog carries its own inactive flag, so it stays hidden when BuildTopBar activates the
    // bar around it.
    dialog->SetActive(false);
}

}  // namespace

void RegisterTopBarTemplates() {
    engine::Templates::Register(kCoinTemplate, BuildCoin);
    engine::Templates::Register(kCashTextTemplate, BuildCashText);
}

ConstantCanvas* BuildTopBar(GameObject& canvas, UICanvasManager& screens, ResourceManager& pools) {
    // If either template is missing, both are registered. This has to come before the pools below
    // are added, since they refer to the templates by name.
    if (!engine::Templates::Has(kCoinTemplate) || !engine::Templates::Has(kCashTextTemplate))
        RegisterTopBarTemplates();
    GameObject* bar = Child(canvas, "ConstantCanvas");
    Place(*bar, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    // The whole bar wakes once its fields are filled.
    bar->SetActive(false);
    auto* top = bar->AddComponent<ConstantCanvas>();

    // The field names cross over: coinTargetTransform is the icon of the cash counter, while
    // coinText is the amount of the gem counter. Keep the pairing when adding a counter.
    top->cashText = AddCounter(*bar, "Cash", 0.62f, "Coin", top->coinTargetTransform);
    top->coinText = AddCounter(*bar, "Gems", 0.86f, "Gem", top->gemTargetTransform);
    GameObject* level = Child(*bar, "Level");
    Place(*level, {0.2f, 0.975f}, {0.2f, 0.975f}, {300.f, 56.f});
    top->levelText = AddLabel(*level, 36, engine::ui::TextAnchor::MiddleCenter);
    top->levelStringReference = std::make_unique<engine::LocalizedString>("UI", "Level");

    // The three switches share one column near the right edge, each 6% of the bar's height below
    // the one before.
    top->volumeToggle =
        AddSwitch(*bar, "VolumeToggle", 0.84f, "Sound", top->volumeOnImage, top->volumeOffImage);
    top->musicToggle = AddSwitch(*bar, "MusicToggle", 0.78f, "Music", top->musicOnImage, top->musicOffImage);
    top->hapticToggle =
        AddSwitch(*bar, "HapticToggle", 0.72f, "Haptic", top->hapticOnImage, top->hapticOffImage);
    BuildDialog(*bar);

    // The registry entry and the pools are set before the bar is activated, so whatever runs on
    // its waking already finds them.
    screens.constantCanvas = top;
    pools.AddPool({Coin::kPoolTag, kCoinTemplate, kCoinPoolSize});
    pools.AddPool({CashDisplayText::kPoolTag, kCashTextTemplate, kCashTextPoolSize});
    bar->SetActive(true);
    return top;
}

// The root is stretched over its whole area, and so is the bar inside it, so the anchors used by
// BuildTopBar work as fractions of the full canvas.
ConstantCanvas* BuildTopBarCanvas(engine::Scene& scene, UICanvasManager& screens, ResourceManager& pools) {
    GameObject* root = GameObject::Create("TopBarCanvas", &scene);
    root->AddComponent<engine::ui::Canvas>()->SetSortingOrder(kTopBarSortingOrder);
    root->AddComponent<engine::ui::CanvasScaler>();
    Place(*root, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    return BuildTopBar(*root, screens, pools);
}

}  // namespace game
