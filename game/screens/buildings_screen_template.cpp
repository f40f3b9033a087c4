/*
 * Builds the in-game screen's parts for the robot, the barn's pet, the farm and the drone. The
 * three panels are filled into bodies that already exist under the screen's animators, so those
 * must be set first; a panel without a body is skipped. The drone popup is built whole. Power-up
 * buttons, badges and the drone zone's sign button are registered as templates under names. Each
 * builder wires its controller's references and button handlers, then hands the controller to the
 * screen where the screen needs it.
 */
#include "game/screens/buildings_screen_template.h"

#include <initializer_list>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/color.h"
#include "engine/core/data_assets.h"
#include "engine/core/game_object.h"
#include "engine/core/localization.h"
#include "engine/core/templates.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/localize_string_event.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/progression/upgrade_assets.h"
#include "game/progression/upgrade_information.h"
#include "game/screens/animator_look.h"
#include "game/screens/drone_activation_ui_controller.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/in_game_screen_template.h"
#include "game/screens/pet_upgrade_ui_controller.h"
#include "game/screens/powerup_display_ui.h"
#include "game/screens/powerup_display_ui_timer.h"
#include "game/screens/rewarded_ad_button.h"
#include "game/screens/robot_ui_control.h"
#include "game/screens/screen_parts.h"
#include "game/screens/ship_panels_template.h"
#include "game/screens/upgrade_button.h"
#include "game/world/drone_zone_builder.h"
#include "game/world/robot_controller.h"

namespace game {
namespace {

using engine::ColorFromBytes;
using engine::GameObject;

using screen_parts::Child;
using screen_parts::Place;

// The controller has a single state and no transitions. "Active" is just a flag, which an
// AnimatorLook turns into a shown or hidden body.
std::shared_ptr<const engine::RuntimeAnimatorController> ActiveController(const char* name) {
    auto c = std::make_shared<engine::RuntimeAnimatorController>(name);
    c->AddParameter("Active", engine::AnimatorControllerParameterType::Bool);
    c->AddState("Idle", 1.f, true);
    return c;
}

constexpr const char* kTexts = "Buildings";  // the string table of these parts' texts

// A label showing this table's text `key` (none: set by code).
GameObject* AddText(GameObject& parent, const char* name, const char* key, int size,
                    engine::Vector2 anchorMin, engine::Vector2 anchorMax) {
    // The label is built without a text of its own. With a key the localized string event supplies
    // it; without one the caller keeps the Text component and writes to it.
    GameObject* object = BuildScreenText(parent, name, nullptr, size, anchorMin, anchorMax);
    if (key) object->AddComponent<engine::ui::LocalizeStringEvent>()->SetStringReference(kTexts, key);
    return object;
}

// A rewarded-ad button labelled with the table's text `key`.
RewardedADButton* AddRewardedButton(GameObject& parent, const char* name, const char* key,
                                    engine::Vector2 anchor, engine::Vector2 size) {
    RewardedADButton* button = BuildScreenRewardedButton(parent, name, nullptr, anchor, size);
    // The label is made by the shared button builder, so it has to be searched for; a button
    // without a Text stays without a localized one.
    if (auto* label = button->gameObject().GetComponentInChildren<engine::ui::Text>(true))
        label->gameObject().AddComponent<engine::ui::LocalizeStringEvent>()->SetStringReference(kTexts, key);
    return button;
}

// A plain button with a label of the table's text `key`.
engine::ui::Button* AddButton(GameObject& parent, const char* name, const char* key, engine::Vector2 anchor,
                              engine::Vector2 size, const engine::Color& color) {
    GameObject* object = Child(parent, name);
    Place(*object, anchor, anchor, size);
    object->AddComponent<engine::ui::Image>()->SetColor(color);
    // A null key leaves the label empty for code to fill: the gem buttons fetch this Text and show
    // their price in it.
    AddText(*object, "Label", key, 36, {0.f, 0.f}, {1.f, 1.f});
    return object->AddComponent<engine::ui::Button>();
}

// The heads-up button of a power-up that lives for the process: shown by the screen, it hides
// itself once the power-up runs.
void BuildProcessPowerupButton(GameObject& root, const char* key) {
    Place(root, {0.5f, 0.5f}, {0.5f, 0.5f}, {180.f, 90.f});
    auto* button = root.AddComponent<PowerupDisplayUI>();
    // The rewarded button is as large as the root, so the whole 180 x 90 area takes the press.
    button->rewardedADButton = AddRewardedButton(root, "RewardedButton", key, {0.5f, 0.5f}, {180.f, 90.f});
}

// The small badge of a running power-up, used for both the robot and the drone: a label over the
// whole badge for the time, and a separate mark for a power-up without an end.
void BuildBadge(GameObject& root) {
    Place(root, {0.5f, 0.5f}, {0.5f, 0.5f}, {160.f, 60.f});
    root.AddComponent<engine::ui::Image>()->SetColor(ColorFromBytes(30, 30, 30, 200));
    auto* badge = root.AddComponent<PowerupDisplayUITimer>();
    GameObject* label = AddText(root, "Time", nullptr, 36, {0.f, 0.f}, {1.f, 1.f});
    badge->displayText = label->GetComponent<engine::ui::Text>();
    GameObject* endless = Child(root, "Endless");
    Place(*endless, {0.5f, 0.5f}, {0.5f, 0.5f}, {40.f, 24.f});
    endless->AddComponent<engine::ui::Image>()->SetColor(ColorFromBytes(250, 210, 60));
    // The mark starts hidden, so a new badge shows its time label alone until the mark is switched
    // on.
    endless->SetActive(false);
    badge->inifiniteObject = endless;
}

// The drone popup in the middle of the screen: the free button the first time, then the video
// and the gem buttons; the exit button in its corner.
void BuildDronePopup(GameObject& root, InGameCanvas& screen) {
    GameObject* object = Child(root, "DronePopup");
    Place(*object, {0.5f, 0.5f}, {0.5f, 0.5f}, {760.f, 640.f});
    auto* popup = object->AddComponent<DroneActivationUIController>();
    auto* animator = object->AddComponent<engine::Animator>(ActiveController("DronePopup"));
    popup->anim = animator;
    // Everything visible hangs under this child. The animator, the controller and the look stay on
    // the popup object itself, which must remain active for them to run.
    GameObject* body = Child(*object, "Body");
    Place(*body, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    // The background sits higher in the paid layout, which has two buttons side by side.
    GameObject* background = Child(*body, "Background");
    Place(*background, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    background->AddComponent<engine::ui::Image>()->SetColor(ColorFromBytes(30, 40, 60, 235));
    popup->backgroundTransform = background;
    popup->freeBackgroundOffset = 0.f;
    popup->paidBackgroundOffset = 20.f;
    AddText(*body, "Title", "DroneTitle", 52, {0.f, 0.78f}, {1.f, 0.95f});
    AddText(*body, "Text", "DroneText", 36, {0.05f, 0.5f}, {0.95f, 0.75f});
    // The handlers below capture this Ref instead of the raw pointer and do nothing when it yields
    // null, so a late press or a finished video can't reach a popup that is gone.
    engine::Ref<DroneActivationUIController> target(popup);

    // Free, Rewarded and Gems each fill the body and hold one offer, so the controller can show or
    // hide an offer by switching its parent object.
    GameObject* free = Child(*body, "Free");
    Place(*free, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    AddButton(*free, "FreeButton", "DroneFree", {0.5f, 0.25f}, {420.f, 120.f}, ColorFromBytes(60, 170, 80))
        ->onClick.Add([target] {
            // The free button and the finished video end in the same call; they differ in what the
            // player does to get there.
            if (DroneActivationUIController* p = target.Get()) p->OnPowerupDisplayCompleted();
        });
    popup->freeButtonParent = free;

    GameObject* rewarded = Child(*body, "Rewarded");
    Place(*rewarded, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    RewardedADButton* video =
        AddRewardedButton(*rewarded, "RewardedButton", "DroneVideo", {0.28f, 0.25f}, {340.f, 120.f});
    video->ADLocation = DroneActivationUIController::kUsesKey;
    video->OnADViewCompleted.Add([target] {
        if (DroneActivationUIController* p = target.Get()) p->OnPowerupDisplayCompleted();
    });
    popup->rewardedADButton = video;
    popup->rewardedButtonParent = rewarded;

    GameObject* gems = Child(*body, "Gems");
    Place(*gems, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    engine::ui::Button* pay =
        AddButton(*gems, "GemButton", nullptr, {0.72f, 0.25f}, {340.f, 120.f}, ColorFromBytes(90, 120, 230));
    pay->onClick.Add([target] {
        if (DroneActivationUIController* p = target.Get()) p->TryPayGems();
    });
    // The button was built without a text key; the controller writes the price into this label.
    popup->gemCostText = pay->gameObject().GetComponentInChildren<engine::ui::Text>(true);
    GameObject* cantAfford = Child(pay->gameObject(), "CantAfford");
    Place(*cantAfford, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    auto* dim = cantAfford->AddComponent<engine::ui::Image>();
    dim->SetColor(ColorFromBytes(20, 20, 20, 160));
    // The dimming layer covers the whole button. If it took raycasts it would swallow the presses
    // meant for the button beneath it.
    dim->SetRaycastTarget(false);
    popup->gemButtonCantAfford = cantAfford;
    popup->gemPurchaseButtonParent = gems;

    AddButton(*body, "ExitButton", "Close", {0.92f, 0.92f}, {90.f, 90.f}, ColorFromBytes(200, 60, 50))
        ->onClick.Add([target] {
            if (DroneActivationUIController* p = target.Get()) p->OnExitButtonPressed();
        });
    // Hidden by hand, because the look gets its rule only after it has been added; from its next
    // Apply on, "Active" decides.
    body->SetActive(false);
    auto* look = object->AddComponent<AnimatorLook>();
    look->animator = animator;
    AnimatorLook::Rule shown;
    shown.parameter = "Active";
    // The rule shows the body and not the popup object, since hiding that would stop the animator
    // and the look that have to bring it back.
    shown.shown = body;
    look->rules.push_back(shown);
    screen.droneActivation = popup;
}

// The panel's body: the child its animator shows while "Active".
GameObject* PanelBody(engine::Animator* panel) {
    if (!panel) return nullptr;
    // Looks at direct children only and takes the first match. The callers treat null as a panel
    // that isn't there and build nothing.
    for (engine::Transform* child : panel->gameObject().transform().Children())
        if (child->gameObject().GetName() == "Body") return &child->gameObject();
    return nullptr;
}

// The same search for any name; null when no direct child carries it.
GameObject* ChildNamed(GameObject& parent, const char* name) {
    for (engine::Transform* child : parent.transform().Children())
        if (child->gameObject().GetName() == name) return &child->gameObject();
    return nullptr;
}

// The robot panel: the start button once the cooldown has passed, else the time left.
void BuildRobotPanel(InGameCanvas& screen) {
    GameObject* body = PanelBody(screen.robotAnimator.Get());
    if (!body) return;
    // The control sits beside the animator, not inside the body, so hiding the body doesn't switch
    // it off.
    auto* panel = screen.robotAnimator->gameObject().AddComponent<RobotUIControl>();
    GameObject* start = Child(*body, "Start");
    Place(*start, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    AddButton(*start, "StartButton", "RobotStart", {0.5f, 0.4f}, {480.f, 150.f}, ColorFromBytes(60, 170, 80))
        ->onClick.Add([] {
            // The robot is looked up at the press, so it needn't exist when the panel is built,
            // and without one the press does nothing.
            if (RobotController* robot = RobotController::Instance.Get()) robot->ActivateRobot();
        });
    panel->canActivateParent = start;
    // Start and Cooldown cover the same area and are meant to be shown in turn; the panel begins
    // with the start button visible and the wait hidden.
    GameObject* wait = Child(*body, "Cooldown");
    Place(*wait, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    panel->timerText =
        AddText(*wait, "Timer", nullptr, 56, {0.1f, 0.3f}, {0.9f, 0.5f})->GetComponent<engine::ui::Text>();
    wait->SetActive(false);
    panel->cantActivateParent = wait;
    // The timer label has no text key of its own; its wording comes from this string, which the
    // control holds.
    panel->timerLocalization = std::make_unique<engine::LocalizedString>(kTexts, "RobotTimer");
    screen.robotUIControl = panel;
}

// The barn panel: the pet's picture and name, its next level for gems or a video, the free first
// pet of the tutorial, and the top level's line.
void BuildBarnPanel(InGameCanvas& screen) {
    GameObject* body = PanelBody(screen.barnAnimator.Get());
    if (!body) return;
    GameObject& root = screen.barnAnimator->gameObject();
    // Switched off while the panel is wired and on again at the end, so the component doesn't wake
    // up with half of its references missing.
    root.SetActive(false);
    auto* panel = root.AddComponent<PetUpgradeUIController>();
    // The asset comes from the shared registry under "Upgrade_Pet", so the panel works on the same
    // level as everyone else who asks for that name.
    panel->petUpgrade =
        engine::DataAssets::Get<UpgradeInformation>(UpgradeAssetName(UpgradeManager::UpgradeType::Pet));
    GameObject* picture = Child(*body, "Pet");
    Place(*picture, {0.2f, 0.6f}, {0.2f, 0.6f}, {220.f, 220.f});
    panel->petDisplayImage = picture->AddComponent<engine::ui::Image>();
    panel->petName = AddText(*body, "PetName", nullptr, 48, {0.35f, 0.6f}, {0.95f, 0.75f})
                         ->GetComponent<engine::ui::Text>();
    // Six names, "PetName0" to "PetName5", stored in level order so that the index is the pet's
    // level. A further level would need its own text and a higher limit here.
    for (int level = 0; level <= 5; ++level)
        panel->petNames.push_back(
            std::make_unique<engine::LocalizedString>(kTexts, "PetName" + std::to_string(level)));
    engine::Ref<PetUpgradeUIController> target(panel);

    GameObject* upgrade = Child(*body, "CanUpgrade");
    Place(*upgrade, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    // This object holds both the paid and the free offer, so hiding it removes all the ways to
    // upgrade at once and leaves room for the top level's line.
    panel->canUpgradeObjects.emplace_back(upgrade);
    GameObject* paid = Child(*upgrade, "Paid");
    Place(*paid, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    panel->isPaidParent = paid;
    engine::ui::Button* gems =
        AddButton(*paid, "GemButton", nullptr, {0.3f, 0.25f}, {340.f, 120.f}, ColorFromBytes(90, 120, 230));
    gems->onClick.Add([target] {
        if (PetUpgradeUIController* p = target.Get()) p->OnPayGemsButtonPressed();
    });
    panel->gemCostText.emplace_back(gems->gameObject().GetComponentInChildren<engine::ui::Text>(true));
    // An empty object without a graphic, the counterpart of CantAfford below, so the panel has one
    // object to switch for either answer.
    GameObject* can = Child(gems->gameObject(), "CanAfford");
    Place(*can, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    panel->gemCanAffordObject = can;
    GameObject* cant = Child(gems->gameObject(), "CantAfford");
    Place(*cant, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    auto* dim = cant->AddComponent<engine::ui::Image>();
    dim->SetColor(ColorFromBytes(20, 20, 20, 160));
    // As in the drone popup, the dimming layer must let presses through to the gem button.
    dim->SetRaycastTarget(false);
    panel->gemCantAffordObject = cant;
    RewardedADButton* video =
        AddRewardedButton(*paid, "RewardedButton", "PetVideo", {0.7f, 0.25f}, {340.f, 120.f});
    video->ADLocation = "PetUpgrade";
    video->activeByDefault = true;
    video->OnADViewCompleted.Add([target] {
        if (PetUpgradeUIController* p = target.Get()) p->OnRewardedADCompleted();
    });
    GameObject* free = Child(*upgrade, "Free");
    Place(*free, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    AddButton(*free, "FreeButton", "PetFree", {0.5f, 0.25f}, {420.f, 120.f}, ColorFromBytes(60, 170, 80))
        ->onClick.Add([target] {
            // Goes straight to the upgrade, with neither gems nor a video in between.
            if (PetUpgradeUIController* p = target.Get()) p->DoUpgrade();
        });
    // The paid offer is the starting layout; the free one and the top level's line wait hidden
    // until the panel needs them.
    free->SetActive(false);
    panel->isFreeParent = free;
    GameObject* top = AddText(*body, "MaxLevel", "PetMaxLevel", 48, {0.1f, 0.15f}, {0.9f, 0.35f});
    top->SetActive(false);
    panel->maxLevelObjects.emplace_back(top);
    // The exit button isn't made here but belongs to the body as it was found; without one the
    // reference stays unset.
    if (GameObject* exit = ChildNamed(*body, "ExitButton")) panel->exitButton = exit;
    root.SetActive(true);
    screen.petUpgradeUIController = panel;
}

// The farm panel: its three gem-priced rows (speed, grass, capacity) over the claims, the silo as
// it is or doubled for a video. The rows sell the farm's own upgrade assets, so the farm hears
// every level bought.
void BuildFarmPanel(InGameCanvas& screen) {
    GameObject* body = PanelBody(screen.farmAnimator.Get());
    if (!body) return;
    // The rows take the body from 40 to 83 % of its height; the claim buttons, centred at 30 %, go
    // below them.
    GameObject* rows = Child(*body, "FarmRows");
    Place(*rows, {0.03f, 0.4f}, {0.97f, 0.83f}, {0.f, 0.f});
    struct Entry {
        const char* name;
        UpgradeManager::UpgradeType type;
        const char* title;
    };
    const Entry entries[] = {
        {"FarmAnimal", UpgradeManager::UpgradeType::FarmAnimal, "UpgradeFarmAnimal"},
        {"FarmGrass", UpgradeManager::UpgradeType::FarmGrass, "UpgradeFarmGrass"},
        {"FarmCapacity", UpgradeManager::UpgradeType::FarmCapacity, "UpgradeFarmCapacity"}};
    for (int i = 0; i < 3; ++i) {
        const Entry& e = entries[i];
        // Each row gets a third of the height, less a margin: the tops lie at 0.99, 0.657 and
        // 0.323. With a height of 0.31 the first row ends at 0.68, leaving a gap of about 0.023 to
        // the next.
        const float top = 1.f - static_cast<float>(i) / 3.f - 0.01f;
        BuildUpgradeRow(*rows, e.name, top - 0.31f, top,
                        engine::DataAssets::Get<UpgradeInformation>(UpgradeAssetName(e.type)), false,
                        e.title);
    }
    // The claim handlers belong to the screen, not to a panel controller, so they hold a Ref to
    // the screen and check it at each press.
    engine::Ref<InGameCanvas> target(&screen);
    AddButton(*body, "ClaimButton", "FarmClaim", {0.3f, 0.3f}, {360.f, 130.f}, ColorFromBytes(60, 170, 80))
        ->onClick.Add([target] {
            if (InGameCanvas* s = target.Get()) s->EmptySilo(1.f);
        });
    RewardedADButton* doubled =
        AddRewardedButton(*body, "ClaimDoubleButton", "FarmClaimDouble", {0.7f, 0.3f}, {360.f, 130.f});
    doubled->ADLocation = "FarmClaim";
    doubled->activeByDefault = true;
    doubled->OnADViewCompleted.Add([target] {
        // The factor is the only difference from the plain claim: 1 empties the silo as it is, 2
        // after the video.
        if (InGameCanvas* s = target.Get()) s->EmptySilo(2.f);
    });
}

// The drone zone's upgrade button on its world-space sign (144 x 45 units): the blade's row, as
// small as the sign allows: "level/max" over the fill, the price on the buy button or the video
// in its place. The sign shows the blade's power beside it.
void BuildDroneZoneUpgradeButton(GameObject& root) {
    auto* row = root.AddComponent<UpgradeButton>();
    row->usePlayerPowerUpgrade = true;
    row->hasManualHaptic = true;
    row->maxString = std::make_unique<engine::LocalizedString>("InGame", "Max");
    // Builds the sign's small labels: 18 points suit a sign only 45 units high. They take no
    // raycasts, so the cost label doesn't block the buy button it lies on.
    auto label = [](GameObject& parent, const char* name, engine::Vector2 anchorMin,
                    engine::Vector2 anchorMax) {
        GameObject* object = Child(parent, name);
        Place(*object, anchorMin, anchorMax, {0.f, 0.f});
        auto* text = object->AddComponent<engine::ui::Text>();
        text->SetFontSize(18);
        text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
        text->SetRaycastTarget(false);
        return text;
    };
    row->levelText = label(root, "Level", {0.f, 0.5f}, {0.55f, 1.f});
    GameObject* bar = Child(root, "Bar");
    Place(*bar, {0.05f, 0.15f}, {0.5f, 0.4f}, {0.f, 0.f});
    auto* track = bar->AddComponent<engine::ui::Image>();
    track->SetColor(ColorFromBytes(25, 30, 45));
    track->SetRaycastTarget(false);
    GameObject* fill = Child(*bar, "Fill");
    Place(*fill, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    auto* fillImage = fill->AddComponent<engine::ui::Image>();
    fillImage->SetColor(ColorFromBytes(250, 210, 60));
    // A horizontally filled image shows progress through its fill amount, so the row can move the
    // bar without resizing the object.
    fillImage->SetType(engine::ui::Image::Type::Filled);
    fillImage->SetFillMethod(engine::ui::Image::FillMethod::Horizontal);
    fillImage->SetRaycastTarget(false);
    row->fillImage = fillImage;

    engine::Ref<UpgradeButton> target(row);
    GameObject* buy = Child(root, "BuyButton");
    // On a sign of 144 x 45 units this is about 55 x 36, centred at 0.79 of the width. The video
    // button below has the same centre and size, so one can stand in for the other.
    Place(*buy, {0.6f, 0.1f}, {0.98f, 0.9f}, {0.f, 0.f});
    row->buttonImage = buy->AddComponent<engine::ui::Image>();
    // Colour and coin sprite start from the row's own active settings, so the first look matches
    // the one the row uses for an available purchase.
    row->buttonImage->SetColor(row->buttonColorActive);
    buy->AddComponent<engine::ui::Button>()->onClick.Add([target] {
        if (UpgradeButton* r = target.Get()) r->OnButtonPressed();
    });
    row->useCashButtonParent = buy;
    GameObject* coin = Child(*buy, "Coin");
    Place(*coin, {0.f, 0.2f}, {0.3f, 0.8f}, {0.f, 0.f});
    row->cashImage = coin->AddComponent<engine::ui::Image>();
    row->cashImage->SetSprite(row->cashSpriteActive);
    row->cashImage->SetRaycastTarget(false);
    // The coin takes the left 30 % of the button and the price the rest, so the two don't overlap.
    row->costText = label(*buy, "Cost", {0.3f, 0.f}, {1.f, 1.f});
    RewardedADButton* video = BuildRewardedAdButton(root, "VideoButton", "Free", {0.79f, 0.5f}, {55.f, 36.f});
    video->ADLocation = "Upgrade_DroneZone";
    video->OnADViewCompleted.Add([target] {
        if (UpgradeButton* r = target.Get()) r->OnRewardedADCompleted();
    });
    row->rewardedADButton = video;
}

}  // namespace

// The screen's robot, barn and farm animators have to be in place before this call, as their
// panels are built into them. The root is needed for the drone popup alone.
void BuildBuildingScreens(GameObject& root, InGameCanvas& screen) {
    // The robot's and the drone's buttons share one builder; the small function around it binds
    // the text key that tells them apart.
    engine::Templates::Register(kRobotButtonTemplate,
                                [](GameObject& object) { BuildProcessPowerupButton(object, "RobotOffer"); });
    engine::Templates::Register(kRobotBadgeTemplate, BuildBadge);
    screen.robotButtonTemplate = kRobotButtonTemplate;
    BuildRobotPanel(screen);
    BuildBarnPanel(screen);
    BuildFarmPanel(screen);
    engine::Templates::Register(kDroneButtonTemplate,
                                [](GameObject& object) { BuildProcessPowerupButton(object, "DroneOffer"); });
    // The same badge builder is registered under a second name, so a change to it affects the
    // robot's and the drone's badge alike.
    engine::Templates::Register(kDroneBadgeTemplate, BuildBadge);
    screen.droneButtonTemplate = kDroneButtonTemplate;
    BuildDronePopup(root, screen);
    // Registered under a name owned by the drone zone's builder on the world side, so the sign can
    // use this button by name without knowing the screen classes.
    engine::Templates::Register(DroneZoneBuilder::kUpgradeButtonTemplate, BuildDroneZoneUpgradeButton);
}

}  // namespace game
