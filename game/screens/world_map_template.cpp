/*
 * Builds the scrolling world map in code: a hidden root with its controller and animator, a masked
 * viewport, and a tall content object carrying one island per level from bottom to top.
 * BuildIsland makes each island with all its looks, dots, stars and buttons and files them in the
 * lists of its GameMapElement, which then has just to switch them on and off. Presses go back to
 * the element or the controller through references that are tested first. The order in which
 * children are made matters, since later siblings are drawn over earlier ones.
 */
#include "game/screens/world_map_template.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/color.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/localize_string_event.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/screens/game_map_element.h"
#include "game/screens/game_map_ui_controller.h"
#include "game/screens/screen_parts.h"

namespace game {
namespace {

using engine::ColorFromBytes;
using engine::GameObject;
using engine::Vector2;

constexpr const char* kTexts = "WorldMap";  // the map's string table
constexpr float kIslandSpacing = 420.f;     // content units between two islands, bottom to top
constexpr float kIslandSize = 160.f;
constexpr float kZigzag = 220.f;  // islands alternate this far left and right of the middle
constexpr float kMargin = 400.f;  // above the last island and below the first
constexpr int kDotsPerLine = 4;
constexpr float kClosingSeconds = 0.25f;

using screen_parts::Child;
using screen_parts::Place;

// Images ignore touches unless asked, so decoration can't block the press areas or the dragging of
// the map.
engine::ui::Image* AddImage(GameObject& object, const engine::Color& color, bool takesTouches = false) {
    auto* image = object.AddComponent<engine::ui::Image>();
    image->SetColor(color);
    image->SetRaycastTarget(takesTouches);
    return image;
}

engine::ui::Text* AddText(GameObject& parent, const char* name, const char* key, int size) {
    return screen_parts::AddTableText(parent, name, kTexts, key, size);
}

// Open while "Active"; closing plays a moment and then tells the map to hide itself.
std::shared_ptr<const engine::RuntimeAnimatorController> MapController() {
    // One controller is built on the first call and shared afterwards. Active is a Bool, so
    // setting it again during Closing returns the map to Shown; left alone, Closing plays out its
    // 0.25 seconds and moves on to Hidden.
    static auto controller = [] {
        auto c = std::make_shared<engine::RuntimeAnimatorController>("WorldMap");
        c->AddParameter("Active", engine::AnimatorControllerParameterType::Bool);
        c->AddState("Hidden", 1.f, true);
        c->AddState("Shown", 1.f, true);
        c->AddState("Closing", kClosingSeconds).AddEvent(kClosingSeconds, "OnExitAnimationCompleted");
        c->AddTransition("Hidden", "Shown").When("Active", engine::AnimatorConditionMode::If);
        c->AddTransition("Shown", "Closing").When("Active", engine::AnimatorConditionMode::IfNot);
        c->AddTransition("Closing", "Shown").When("Active", engine::AnimatorConditionMode::If);
        c->AddTransition("Closing", "Hidden").ExitTime(1.f);
        return c;
    }();
    return controller;
}

// The zigzag width is halved, so islands sit 110 units either side of the middle: index 0 at
// (-110, 400), index 1 at (110, 820), index 2 at (-110, 1240).
Vector2 IslandPoint(int index) {
    const float x = index % 2 == 0 ? -kZigzag / 2.f : kZigzag / 2.f;
    return {x, kMargin + kIslandSpacing * static_cast<float>(index)};
}

// A round look of `color` filling the island's place.
GameObject* Look(GameObject& island, const char* name, const engine::Color& color) {
    GameObject* look = Child(island, name);
    Place(*look, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    AddImage(*look, color);
    look->SetActive(false);
    return look;
}

GameMapElement* BuildIsland(GameObject& content, int index, bool hasNext) {
    // Names count from one while levelIndex counts from zero, so index 0 is "Island 1".
    GameObject* object = Child(content, "Island " + std::to_string(index + 1));
    // Anchored to the bottom middle of the content, which is the origin IslandPoint measures from.
    Place(*object, {0.5f, 0.f}, {0.5f, 0.f}, {kIslandSize, kIslandSize}, IslandPoint(index));
    auto* element = object->AddComponent<GameMapElement>();
    element->levelIndex = index;

    // The dotted line to the next island, drawn first so the islands cover its ends.
    if (hasNext) {
        GameObject* line = Child(*object, "MapLine");
        Place(*line, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f});
        const Vector2 from = IslandPoint(index), to = IslandPoint(index + 1);
        for (int d = 1; d <= kDotsPerLine; ++d) {
            // Dividing by one more than the number of dots leaves both ends free: t is 0.2, 0.4,
            // 0.6 and 0.8. From island 0 to 1 the step is (220, 420), so the first dot lies at
            // (44, 84) from the island's centre.
            const float t = static_cast<float>(d) / static_cast<float>(kDotsPerLine + 1);
            GameObject* dot = Child(*line, "Dot");
            Place(*dot, {0.5f, 0.5f}, {0.5f, 0.5f}, {28.f, 28.f}, (to - from) * t);
            AddImage(*dot, engine::Colors::white);
            // The dots are hidden one by one while their parent stays active, so showing the line
            // means activating its children.
            dot->SetActive(false);
        }
        element->mapLine = line;
    }

    GameObject* glow = Child(*object, "Radial");
    // Half as large again as the island, 240 units against 160, and made before the looks, so it
    // shows as a rim around them.
    Place(*glow, {0.5f, 0.5f}, {0.5f, 0.5f}, {kIslandSize * 1.5f, kIslandSize * 1.5f});
    AddImage(*glow, ColorFromBytes(255, 240, 140, 110));
    glow->SetActive(false);
    element->radial = glow;

    // All three looks start hidden and fill the same place, so the element should show one of them
    // at a time.
    element->allLockedElements.emplace_back(Look(*object, "Locked", ColorFromBytes(110, 115, 125)));
    element->allUnlockedElements.emplace_back(Look(*object, "Unlocked", ColorFromBytes(90, 185, 80)));
    element->allCurrentElements.emplace_back(Look(*object, "Current", ColorFromBytes(245, 200, 60)));

    // The island's press area covers it whole.
    GameObject* press = Child(*object, "Press");
    Place(*press, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    // Fully transparent but still a touch target, so the island can be pressed without the area
    // being seen.
    AddImage(*press, ColorFromBytes(0, 0, 0, 0), true);
    auto* button = press->AddComponent<engine::ui::Button>();
    // Shared by both buttons of the island; a press after the element is gone does nothing.
    engine::Ref<GameMapElement> target(element);
    button->onClick.Add([target] {
        if (GameMapElement* e = target.Get()) e->OnSelected();
    });
    element->selectionButton = button;
    element->levelText = AddText(*object, "Number", nullptr, 72);

    GameObject* stars = Child(*object, "Stars");
    Place(*stars, {0.5f, 1.f}, {0.5f, 1.f}, {0.f, 0.f}, {0.f, 30.f});
    for (int k = 0; k < 3; ++k) {
        GameObject* star = Child(*stars, "Star");
        // k - 1 gives offsets of -60, 0 and 60, which leaves 4 units between stars 56 wide.
        Place(*star, {0.5f, 0.5f}, {0.5f, 0.5f}, {56.f, 56.f}, {60.f * static_cast<float>(k - 1), 0.f});
        AddImage(*star, ColorFromBytes(255, 215, 70));
        star->SetActive(false);
        element->allStars.emplace_back(star);
    }

    // The go button under a selected island: a press there goes.
    GameObject* go = Child(*object, "Go");
    // Centred 60 below the island's bottom edge and 90 high, it starts 15 units beneath the island
    // and so doesn't overlap the press area.
    Place(*go, {0.5f, 0.f}, {0.5f, 0.f}, {220.f, 90.f}, {0.f, -60.f});
    AddImage(*go, ColorFromBytes(60, 150, 230), true);
    AddText(*go, "Label", "Go", 44);
    // Calls the same OnSelected as the press area, so the element must tell a first selection from
    // a go by its own state.
    go->AddComponent<engine::ui::Button>()->onClick.Add([target] {
        if (GameMapElement* e = target.Get()) e->OnSelected();
    });
    go->SetActive(false);
    element->allButtons.emplace_back(go);
    return element;
}

}  // namespace

GameMapUIController* BuildWorldMap(GameObject& parent, int islands) {
    // Built hidden: the map's showing runs each time it is shown, never while it is made.
    GameObject* root = Child(parent, "GameMap");
    root->SetActive(false);
    Place(*root, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    auto* map = root->AddComponent<GameMapUIController>();
    map->anim = root->AddComponent<engine::Animator>(MapController());
    // The sea under the islands takes every touch, so no drag on the map steers the mower.
    AddImage(*root, ColorFromBytes(40, 110, 170), true);

    GameObject* viewport = Child(*root, "Viewport");
    auto& viewportRect = Place(*viewport, {0.f, 0.f}, {1.f, 0.88f}, {0.f, 0.f});
    // Clips the islands to the viewport, so they don't run up behind the title strip while
    // scrolling.
    viewport->AddComponent<engine::ui::RectMask2D>();
    GameObject* content = Child(*viewport, "Content");
    // Five islands give 800 + 4 * 420 = 2480: the last one stands at 2080 and keeps its margin of
    // 400. With one island or none the height is 800.
    const float height = 2.f * kMargin + kIslandSpacing * static_cast<float>(std::max(islands - 1, 0));
    auto& contentRect = Place(*content, {0.f, 0.f}, {1.f, 0.f}, {0.f, height});
    // With the pivot on the bottom edge, the content's height extends upwards from the bottom of
    // the viewport, where the first island is.
    contentRect.SetPivot({0.5f, 0.f});
    auto* scroll = root->AddComponent<engine::ui::ScrollRect>();
    scroll->SetViewport(&viewportRect);
    scroll->SetContent(&contentRect);
    scroll->SetHorizontal(false);
    scroll->SetVertical(true);
    scroll->SetMovementType(engine::ui::ScrollRect::MovementType::Clamped);
    map->scrollRect = scroll;

    GameObject* backdrop = Child(*content, "Backdrop");
    // One island spacing high and centred on the first island, it covers 190 to 610. Made before
    // the islands, it stays behind them.
    Place(*backdrop, {0.f, 0.f}, {1.f, 0.f}, {0.f, kIslandSpacing}, {0.f, kMargin});
    AddImage(*backdrop, ColorFromBytes(120, 200, 230, 120));
    map->gradientTransform = backdrop;

    // The elements are stored in level order, so a position in the list equals levelIndex. The
    // last island has no line, as there is nothing after it.
    for (int i = 0; i < islands; ++i)
        map->gameMapElements.emplace_back(BuildIsland(*content, i, i + 1 < islands));

    GameObject* title = Child(*root, "Title");
    // Takes the top 12% of the screen, which the viewport leaves free.
    Place(*title, {0.f, 0.88f}, {1.f, 1.f}, {0.f, 0.f});
    AddImage(*title, ColorFromBytes(25, 60, 100, 250));
    AddText(*title, "Text", "Title", 60);

    GameObject* exit = Child(*root, "ExitButton");
    // Sits in the top right corner with a margin of 30 units, and is made after the title so that
    // it is drawn over it.
    Place(*exit, {1.f, 1.f}, {1.f, 1.f}, {120.f, 120.f}, {-90.f, -90.f});
    AddImage(*exit, ColorFromBytes(220, 70, 50), true);
    AddText(*exit, "Label", "Exit", 56);
    engine::Ref<GameMapUIController> mapRef(map);
    exit->AddComponent<engine::ui::Button>()->onClick.Add([mapRef] {
        // Asks the controller to close. Switching the root object off here would stop the animator
        // before Closing could play.
        if (GameMapUIController* m = mapRef.Get()) m->SetActive(false);
    });
    map->exitButton = exit;
    return map;
}

}  // namespace game
