/*
 * Builds the contents of the ship's panels in code and hands the pieces to the components that
 * drive them. BuildShipPanels is the entry: it adds the exit buttons, registers the templates,
 * then builds the mower rows, the weak-blade warning and the pick-up popup, storing the last two
 * in the screen's fields. The mower tab and the warning share BuildUpgradeRow, which wires one
 * UpgradeButton. Clicks travel back through lambdas that hold an engine::Ref and check it before
 * calling the component. A panel or parent that is null is skipped, so a screen with only some of
 * them still builds.
 */
#include "game/screens/ship_panels_template.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/color.h"
#include "engine/core/data_assets.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/templates.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/localize_string_event.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/progression/upgrade_information.h"
#include "game/screens/animator_look.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/in_game_screen_template.h"
#include "game/screens/powerup_display_ui.h"
#include "game/screens/powerup_display_ui_timer.h"
#include "game/screens/powerup_ui_controller.h"
#include "game/screens/rewarded_ad_button.h"
#include "game/screens/screen_parts.h"
#include "game/screens/upgrade_button.h"
#include "game/world/mower_template.h"

namespace game {
namespace {

using engine::ColorFromBytes;
using engine::GameObject;

constexpr const char* kTexts = "InGame";
// Rows receive this template by name in fillIndicatorLine, so the registration and the rows have
// to share the same string.
constexpr const char* kTickTemplate = "UpgradeTick";
constexpr const char* kPowerupButtonTemplate = "PowerupButton";
constexpr const char* kPowerupTimerTemplate = "PowerupTimer";

using screen_parts::Child;
using screen_parts::Place;

engine::ui::Text* AddText(GameObject& parent, const std::string& name, const char* key, int size) {
    return screen_parts::AddTableText(parent, name, kTexts, key, size);
}

// The panel's body: the child its animator shows while "Active".
GameObject* Body(engine::Animator* panel) {
    // Only direct children are searched. A null panel and a panel without a "Body" both give
    // nullptr, which callers take as nothing to build.
    if (!panel) return nullptr;
    for (engine::Transform* child : panel->gameObject().transform().Children())
        if (child->gameObject().GetName() == "Body") return &child->gameObject();
    return nullptr;
}

// The exit button in the body's top right corner.
void AddExit(engine::Animator* panel, InGameCanvas& screen, void (*handler)(InGameCanvas&)) {
    GameObject* body = Body(panel);
    if (!body) return;
    GameObject* exit = Child(*body, "ExitButton");
    // Both anchors are the same point, so the button keeps its 180 by 100 size however large the
    // body is.
    Place(*exit, {0.88f, 0.9f}, {0.88f, 0.9f}, {180.f, 100.f});
    exit->AddComponent<engine::ui::Image>()->SetColor(ColorFromBytes(210, 60, 50));
    AddText(*exit, "Label", "Exit", 40);
    // The click handler keeps a Ref rather than the reference it was given, and does nothing when
    // the Ref yields no screen.
    engine::Ref<InGameCanvas> target(&screen);
    exit->AddComponent<engine::ui::Button>()->onClick.Add([target, handler] {
        if (InGameCanvas* s = target.Get()) handler(*s);
    });
}

engine::ui::Image* AddImage(GameObject& object, const engine::Color& color) {
    auto* image = object.AddComponent<engine::ui::Image>();
    image->SetColor(color);
    return image;
}

// The controller has the "Active" flag and a single state with no transition, so setting the flag
// plays nothing by itself. Whatever should appear or vanish with it needs something that reads the
// flag, such as the AnimatorLook rule on the pick-up popup.
std::shared_ptr<const engine::RuntimeAnimatorController> ActiveController(const char* name) {
    auto c = std::make_shared<engine::RuntimeAnimatorController>(name);
    c->AddParameter("Active", engine::AnimatorControllerParameterType::Bool);
    c->AddState("Idle", 1.f, true);
    return c;
}

// A button with a coloured face and a label.
GameObject* AddButton(GameObject& parent, const std::string& name, engine::Vector2 anchor,
                      engine::Vector2 size, engine::Vector2 offset, const engine::Color& color,
                      const char* key, std::function<void()> onClick) {
    GameObject* object = Child(parent, name);
    // One anchor serves as both minimum and maximum, so `size` is the real size and `offset` is
    // measured from that point of the parent.
    Place(*object, anchor, anchor, size, offset);
    AddImage(*object, color);
    // A null key leaves the button without a label, for callers that add their own icon, price or
    // plain text.
    if (key) AddText(*object, "Label", key, 40);
    object->AddComponent<engine::ui::Button>()->onClick.Add(std::move(onClick));
    return object;
}

// Each builder fills the root it is handed and captures nothing, so a template is tied to no
// particular screen.
void RegisterTemplates() {
    engine::Templates::Register(kTickTemplate, [](GameObject& root) {
        root.AddComponent<engine::ui::Image>()->SetRaycastTarget(false);
    });
    // A heads-up power-up button: its video offer.
    engine::Templates::Register(kPowerupButtonTemplate, [](GameObject& root) {
        Place(root, {0.5f, 0.5f}, {0.5f, 0.5f}, {180.f, 110.f});
        auto* button = root.AddComponent<PowerupDisplayUI>();
        button->rewardedADButton =
            BuildRewardedAdButton(root, "ADButton", nullptr, {0.5f, 0.5f}, {180.f, 110.f});
        // The Ref is taken from this root's own component, so each button built from the template
        // reports its finished video to itself.
        button->rewardedADButton->OnADViewCompleted.Add([target = engine::Ref<PowerupDisplayUI>(button)] {
            if (PowerupDisplayUI* b = target.Get()) b->OnRewardedADCompleted();
        });
    });
    // A countdown badge.
    engine::Templates::Register(kPowerupTimerTemplate, [](GameObject& root) {
        Place(root, {0.5f, 0.5f}, {0.5f, 0.5f}, {160.f, 70.f});
        AddImage(root, ColorFromBytes(250, 190, 40, 220))->SetRaycastTarget(false);
        auto* badge = root.AddComponent<PowerupDisplayUITimer>();
        // No key, because the time is not a fixed table text.
        badge->displayText = AddText(root, "Time", nullptr, 36);
        GameObject* endless = Child(root, "Endless");
        Place(*endless, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
        AddText(*endless, "Mark", nullptr, 40)->SetText("oo");
        // The endless mark covers the whole badge, so it starts hidden and is handed to the badge
        // to switch on.
        endless->SetActive(false);
        badge->inifiniteObject = endless;
    });
}

// The station's rows on the upgrade panel's mower tab.
void BuildMowerTab(InGameCanvas& screen) {
    // The rows go inside the body, so they show and hide together with it.
    GameObject* body = Body(screen.upgradeAnimator.Get());
    if (!body) return;
    GameObject* rows = Child(*body, "MowerRows");
    Place(*rows, {0.03f, 0.06f}, {0.97f, 0.64f}, {0.f, 0.f});
    struct Entry {
        const char* name;
        const char* asset;
        bool playerPower;
        const char* title;
    };
    // Listed from top to bottom. Only the blade power row sets the player power flag; the other
    // three work from their asset alone.
    const Entry entries[] = {{"BladePower", game::kBladeUpgradeAsset, true, "UpgradeBladePower"},
                             {"BladeSize", game::kBladeScaleUpgradeAsset, false, "UpgradeBladeSize"},
                             {"Capacity", game::kCapacityUpgradeAsset, false, "UpgradeCapacity"},
                             {"Engine", game::kEngineUpgradeAsset, false, "UpgradeEngine"}};
    for (int i = 0; i < 4; ++i) {
        const Entry& e = entries[i];
        // Each row owns a quarter of the height, less 0.01 at either edge. Row 0 runs from 0.76 to
        // 0.99 and row 3 from 0.01 to 0.24, which leaves a gap of 0.02 between neighbours. A fifth
        // row would fall below the area, so adding one means changing 0.25 and 0.23 as well as the
        // loop's count.
        const float top = 1.f - 0.25f * static_cast<float>(i) - 0.01f;
        BuildUpgradeRow(*rows, e.name, top - 0.23f, top, engine::DataAssets::Get<UpgradeInformation>(e.asset),
                        e.playerPower, e.title);
    }
}

// The blade-too-weak warning with the power display and the blade's row.
void BuildCuttingPowerWarning(InGameCanvas& screen) {
    GameObject* hud = screen.strictlyInGameParent.Get();
    if (!hud) return;
    GameObject* warning = Child(*hud, "CuttingPowerWarning");
    Place(*warning, {0.05f, 0.6f}, {0.95f, 0.74f}, {0.f, 0.f});
    AddImage(*warning, ColorFromBytes(120, 30, 30, 220))->SetRaycastTarget(false);
    engine::ui::Text* weak = AddText(*warning, "Title", "BladeTooWeak", 34);
    // The top 38% of the warning is split between this title on the left 60% and the power text on
    // the right 40%; the upgrade row takes the space below, up to 0.62.
    Place(weak->gameObject(), {0.f, 0.62f}, {0.6f, 1.f}, {0.f, 0.f});
    engine::ui::Text* power = AddText(*warning, "Power", nullptr, 34);
    Place(power->gameObject(), {0.6f, 0.62f}, {1.f, 1.f}, {0.f, 0.f});
    power->SetSupportRichText(true);
    screen.totalPowerDisplay = power;
    GameObject* rowArea = Child(*warning, "Row");
    Place(*rowArea, {0.02f, 0.02f}, {0.98f, 0.62f}, {0.f, 0.f});
    // No asset is passed here, so the row starts with a null `upgrade` and relies on the player
    // power flag. BuildUpgradeRow accepts that and keeps the default price sprites.
    screen.cuttingPowerUpgrade =
        BuildUpgradeRow(*rowArea, "CuttingPowerUpgrade", 0.f, 1.f, nullptr, true, "UpgradeBladePower");
    // Hidden only after its row is built, since BuildUpgradeRow ends by activating the row itself;
    // the inactive parent keeps both off the screen.
    warning->SetActive(false);
    screen.cuttingPowerWarning = warning;
}

// The pick-up popup over the middle of the screen, shown while "Active".
void BuildPickupPopup(InGameCanvas& screen) {
    GameObject* object = Child(screen.gameObject(), "PowerupPopup");
    Place(*object, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    // The animator and the controller sit on the outer object, which stays active, while only the
    // inner panel is switched. Hiding the outer object instead would switch off the components
    // that have to bring the panel back.
    auto* animator = object->AddComponent<engine::Animator>(ActiveController("PowerupPopup"));
    auto* popup = object->AddComponent<PowerupUIController>();
    popup->powerupAnim = animator;
    GameObject* panel = Child(*object, "Panel");
    // The starting height is the controller's own offset for the free layout, and the panel is
    // handed over as backgroundTransform so that the controller can reach it later.
    Place(*panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {800.f, popup->freeBackgroundOffset});
    AddImage(*panel, ColorFromBytes(30, 40, 60, 240));
    popup->backgroundTransform = panel;
    GameObject* icon = Child(*panel, "Icon");
    // Measured down from the panel's top edge: the icon covers 40 to 200 and the description below
    // covers 215 to 325, so a change of panel height moves neither against the top.
    Place(*icon, {0.5f, 1.f}, {0.5f, 1.f}, {160.f, 160.f}, {0.f, -120.f});
    popup->powerupIcon = AddImage(*icon, engine::Colors::white);
    popup->powerupIcon->SetRaycastTarget(false);
    engine::ui::Text* description = AddText(*panel, "Description", nullptr, 40);
    Place(description->gameObject(), {0.05f, 1.f}, {0.95f, 1.f}, {0.f, 110.f}, {0.f, -270.f});
    popup->powerUpDescription = description;

    engine::Ref<PowerupUIController> target(popup);
    // The free button and the gem button both stand 100 above the bottom edge, so they overlap and
    // are meant as alternatives. The video button's parent sits at 230, which clears them: it
    // starts at 170, and the free button ends at 160.
    GameObject* free = AddButton(*panel, "FreeButton", {0.5f, 0.f}, {420.f, 120.f}, {0.f, 100.f},
                                 ColorFromBytes(60, 170, 80), "Free", [target] {
                                     if (PowerupUIController* p = target.Get())
                                         p->OnPowerupDisplayCompleted();
                                 });
    popup->freeParent = free;
    GameObject* rewarded = Child(*panel, "Rewarded");
    Place(*rewarded, {0.5f, 0.f}, {0.5f, 0.f}, {420.f, 120.f}, {0.f, 230.f});
    RewardedADButton* video =
        BuildRewardedAdButton(*rewarded, "VideoButton", "Free", {0.5f, 0.5f}, {420.f, 120.f});
    // A finished video ends in the same call as the free button, so both routes grant the power-up
    // in one place.
    video->OnADViewCompleted.Add([target] {
        if (PowerupUIController* p = target.Get()) p->OnPowerupDisplayCompleted();
    });
    popup->rewardedADButton = video;
    popup->rewardedParent = rewarded;
    GameObject* gems = AddButton(*panel, "GemButton", {0.5f, 0.f}, {420.f, 110.f}, {0.f, 100.f},
                                 ColorFromBytes(150, 90, 220), nullptr, [target] {
                                     if (PowerupUIController* p = target.Get()) p->TryPayGems();
                                 });
    GameObject* gemIcon = Child(*gems, "Gem");
    Place(*gemIcon, {0.f, 0.5f}, {0.f, 0.5f}, {60.f, 60.f}, {50.f, 0.f});
    AddImage(*gemIcon, engine::Colors::white)->SetSprite("Gem");
    popup->gemCostText = AddText(*gems, "Cost", nullptr, 40);
    GameObject* overlay = Child(*gems, "CannotAfford");
    Place(*overlay, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    // The overlay dims the button but takes no raycast, so a press still reaches TryPayGems, where
    // the payment is decided.
    AddImage(*overlay, ColorFromBytes(40, 40, 40, 170))->SetRaycastTarget(false);
    popup->cannotAffordOverlay = overlay;
    popup->gemParent = gems;
    GameObject* exit = AddButton(*panel, "ExitButton", {1.f, 1.f}, {80.f, 80.f}, {-50.f, -50.f},
                                 ColorFromBytes(210, 60, 50), nullptr, [target] {
                                     if (PowerupUIController* p = target.Get()) p->OnExitButtonPressed();
                                 });
    AddText(*exit, "Label", nullptr, 44)->SetText("X");
    // Starts hidden to match the flag before anything sets it; from then on the rule below ties
    // the panel to "Active".
    panel->SetActive(false);
    auto* look = object->AddComponent<AnimatorLook>();
    look->animator = animator;
    AnimatorLook::Rule shown;
    shown.parameter = "Active";
    shown.shown = panel;
    look->rules.push_back(shown);
    // Comes after both parents, the button and the background are assigned, so the controller has
    // its parts when it sets the plain, unrewarded layout.
    popup->SetRewardedStatus(false);
    screen.powerupUI = popup;
}

}  // namespace

UpgradeButton* BuildUpgradeRow(GameObject& parent, const std::string& name, float bottom, float top,
                               std::shared_ptr<UpgradeInformation> upgrade, bool playerPower,
                               const char* titleKey) {
    GameObject* object = Child(parent, name);
    // The row stays inactive until the end of the function, so it is first active with its fields
    // and children in place.
    object->SetActive(false);
    Place(*object, {0.f, bottom}, {1.f, top}, {0.f, 0.f});
    AddImage(*object, ColorFromBytes(55, 70, 105, 235))->SetRaycastTarget(false);
    auto* row = object->AddComponent<UpgradeButton>();
    row->upgrade = std::move(upgrade);
    row->usePlayerPowerUpgrade = playerPower;
    row->canEvolve = true;
    row->hasManualHaptic = true;
    // The title is kept as a localized string on the row while the label itself has no key, which
    // leaves the row free to compose its text.
    row->titleString = std::make_unique<engine::LocalizedString>(kTexts, titleKey);
    row->maxString = std::make_unique<engine::LocalizedString>(kTexts, "Max");
    row->fillIndicatorLine = kTickTemplate;

    engine::ui::Text* title = AddText(*object, "Title", nullptr, 36);
    Place(title->gameObject(), {0.02f, 0.5f}, {0.62f, 1.f}, {0.f, 0.f});
    title->SetAlignment(engine::ui::TextAnchor::MiddleLeft);
    title->SetSupportRichText(true);
    row->titleText = title;
    engine::ui::Text* level = AddText(*object, "Level", nullptr, 32);
    Place(level->gameObject(), {0.62f, 0.5f}, {0.72f, 1.f}, {0.f, 0.f});
    row->levelText = level;

    GameObject* bar = Child(*object, "Bar");
    Place(*bar, {0.02f, 0.12f}, {0.72f, 0.45f}, {0.f, 0.f});
    AddImage(*bar, ColorFromBytes(25, 30, 45))->SetRaycastTarget(false);
    GameObject* fill = Child(*bar, "Fill");
    Place(*fill, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    engine::ui::Image* fillImage = AddImage(*fill, ColorFromBytes(250, 210, 60));
    // A horizontal fill lets the level show as a fraction of the image, without resizing the
    // rectangle.
    fillImage->SetType(engine::ui::Image::Type::Filled);
    fillImage->SetFillMethod(engine::ui::Image::FillMethod::Horizontal);
    fillImage->SetRaycastTarget(false);
    row->fillImage = fillImage;
    GameObject* ticks = Child(*bar, "Ticks");
    Place(*ticks, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    // The group starts empty and only fixes how ticks will be spread: it controls their size and
    // expands them to share the bar, 40 apart.
    auto* layout = ticks->AddComponent<engine::ui::HorizontalLayoutGroup>();
    layout->SetSpacing(40.f);
    layout->SetChildControlWidth(true);
    layout->SetChildControlHeight(true);
    layout->SetChildForceExpandWidth(true);
    layout->SetChildForceExpandHeight(true);
    row->fillIndicatorLayoutGroup = ticks;

    engine::Ref<UpgradeButton> target(row);
    auto press = [target] {
        if (UpgradeButton* r = target.Get()) r->OnButtonPressed();
    };
    // The buy button and the video button further down have the same anchor and size, because one
    // stands in for the other.
    GameObject* buy = AddButton(*object, "BuyButton", {0.86f, 0.5f}, {240.f, 100.f}, {0.f, 0.f},
                                row->buttonColorActive, nullptr, press);
    row->useCashButtonParent = buy;
    // AddButton has already put the face image on the button, so the row can recolour it through
    // this pointer.
    row->buttonImage = buy->GetComponent<engine::ui::Image>();
    GameObject* coin = Child(*buy, "Coin");
    Place(*coin, {0.f, 0.5f}, {0.f, 0.5f}, {56.f, 56.f}, {40.f, 0.f});
    row->cashImage = AddImage(*coin, engine::Colors::white);
    // Both sprites are replaced on a gem row, so the icon stays a gem whether or not the price can
    // be paid. This has to happen before the sprite is set below.
    if (row->upgrade && row->upgrade->isGems) {
        row->cashSpriteActive = "Gem";
        row->cashSpriteDeactive = "Gem";
    }
    row->cashImage->SetSprite(row->cashSpriteActive);
    row->cashImage->SetRaycastTarget(false);
    engine::ui::Text* cost = AddText(*buy, "Cost", nullptr, 36);
    // The label stretches over the button, so -70 narrows it: on the 240 wide button it is 170
    // wide. The shift of 30 then moves it right, leaving the left side to the coin.
    engine::ui::RectTransform::Of(cost->gameObject()).SetSizeDelta({-70.f, 0.f});
    engine::ui::RectTransform::Of(cost->gameObject()).SetAnchoredPosition({30.f, 0.f});
    row->costText = cost;
    RewardedADButton* video =
        BuildRewardedAdButton(*object, "VideoButton", "Free", {0.86f, 0.5f}, {240.f, 100.f});
    // The row's name makes the location distinct for each row: "BladePower" gives
    // "Upgrade_BladePower". Renaming a row therefore changes its location too.
    video->ADLocation = "Upgrade_" + name;
    video->OnADViewCompleted.Add([target] {
        if (UpgradeButton* r = target.Get()) r->OnRewardedADCompleted();
    });
    row->rewardedADButton = video;
    object->SetActive(true);
    return row;
}

void BuildShipPanels(InGameCanvas& screen) {
    // Each lambda captures nothing, which is what lets it convert to the plain function pointer
    // AddExit takes.
    AddExit(screen.upgradeAnimator.Get(), screen, [](InGameCanvas& s) { s.OnUpgradeExitButtonPressed(); });
    AddExit(screen.robotAnimator.Get(), screen, [](InGameCanvas& s) { s.OnRobotExitButtonPressed(); });
    AddExit(screen.barnAnimator.Get(), screen, [](InGameCanvas& s) { s.OnBarnExitButtonPressed(); });
    AddExit(screen.farmAnimator.Get(), screen, [](InGameCanvas& s) { s.OnFarmExitButtonPressed(); });
    AddExit(screen.storeAnimator.Get(), screen, [](InGameCanvas& s) { s.OnStoreExitButtonPressed(); });
    RegisterTemplates();
    BuildMowerTab(screen);
    BuildCuttingPowerWarning(screen);
    BuildPickupPopup(screen);
    // The power-up buttons and their badges stand in columns, each at its own size.
    for (GameObject* column : {screen.powerupLayoutTransform.Get(), screen.powerupTimerLayoutTransform.Get()})
        if (column && !column->GetComponent<engine::ui::VerticalLayoutGroup>()) {
            auto* layout = column->AddComponent<engine::ui::VerticalLayoutGroup>();
            layout->SetSpacing(12.f);
            layout->SetChildAlignment(engine::ui::TextAnchor::UpperCenter);
            // Control and expansion are off, so the column only stacks its children and they keep
            // the sizes their templates give them, 180 by 110 for a button and 160 by 70 for a
            // badge. A column that already has a layout is left as it is.
            layout->SetChildControlWidth(false);
            layout->SetChildControlHeight(false);
            layout->SetChildForceExpandWidth(false);
            layout->SetChildForceExpandHeight(false);
        }
}

}  // namespace game
