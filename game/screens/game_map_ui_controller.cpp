/*
 * Shows the island map and plays its progress animation. Enabling the object subscribes to the
 * islands' selection events and starts RunShowing, which first puts islands and lines into their
 * resting state, then rolls back the newest step so it can be animated. The order matters: later
 * status calls override earlier ones, and progress is saved at the very end. SetActive(false) just
 * starts the closing animation, whose end event disables the object. The open flag and the last
 * shown level are static, so callers can read them without a map instance.
 */
#include "game/screens/game_map_ui_controller.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/prefs/player_prefs.h"
#include "engine/tween/tweens.h"
#include "game/screens/game_map_element.h"
#include "game/screens/in_game_progression_bar.h"
#include "game/world/game_manager.h"

using MapStatus = GameMapElement::MapStatus;

int GameMapUIController::LastShownMapLevel() {
    // -1 stands for both "not loaded yet" and "nothing stored", so the store is asked again on
    // later calls until a level has been saved.
    if (lastShownMapLevel == -1) lastShownMapLevel = engine::PlayerPrefs::GetInt(kLastShownKey, -1);
    return lastShownMapLevel;
}

void GameMapUIController::SetLastShownMapLevel(int level) {
    lastShownMapLevel = level;
    engine::PlayerPrefs::SetInt(kLastShownKey, level);
}

bool GameMapUIController::HasAnimated() {
    return engine::PlayerPrefs::GetInt(kHasAnimatedKey, 0) == 1;
}

void GameMapUIController::SetHasAnimated(bool value) {
    engine::PlayerPrefs::SetInt(kHasAnimatedKey, value ? 1 : 0);
}

void GameMapUIController::DeletePlayerPrefs() {
    engine::PlayerPrefs::DeleteKey(kLastShownKey);
    // Without this reset the cached level would hide the deletion. The next showing then reads -1,
    // so even frontier 0 counts as newly reached.
    lastShownMapLevel = -1;
}

GameMapUIController::GameMapUIController() {
    AddMessageHandler("OnExitAnimationCompleted", [this](const std::string&) { OnExitAnimationCompleted(); });
}

GameMapUIController::~GameMapUIController() = default;

void GameMapUIController::Start() {
    Subscribe();
}

void GameMapUIController::Subscribe() {
    // Both OnEnable and Start come here; the flag keeps the second call from registering the
    // handlers twice.
    if (subscribed) return;
    subscribed = true;
    for (const auto& ref : gameMapElements)
        if (GameMapElement* element = ref.Get())
            selectionSubscriptions.push_back(element->OnSelectionChanged.Subscribe(
                [this](bool selected, GameMapElement& e) { OnSelectionChanged(selected, e); }));
}

void GameMapUIController::OnDestroy() {
    selectionSubscriptions.clear();
}

void GameMapUIController::OnSelectionChanged(bool selected, GameMapElement& element) {
    // Deselecting an island below raises this event again with false; returning here ends that
    // recursion.
    if (!selected) return;
    for (const auto& ref : gameMapElements)
        if (GameMapElement* other = ref.Get(); other && other != &element && other->IsSelected())
            other->SetSelectedStatus(false);
}

void GameMapUIController::SetActive(bool status) {
    // The object must be active before its animator can play the opening. On closing it stays
    // active until OnExitAnimationCompleted, although isMapActive turns false at once.
    if (status) gameObject().SetActive(true);
    if (engine::Animator* a = anim.Get()) a->SetBool("Active", status);
    isMapActive = status;
}

void GameMapUIController::OnExitAnimationCompleted() {
    gameObject().SetActive(false);
}

void GameMapUIController::OnEnable() {
    Subscribe();
    showing = RunShowing();
}

void GameMapUIController::OnDisable() {
    // Clears the selection so that the next opening needs a fresh first press before a journey can
    // start.
    for (const auto& ref : gameMapElements)
        if (GameMapElement* element = ref.Get(); element && element->IsSelected())
            element->SetSelectedStatus(false);
}

void GameMapUIController::SetIsland(GameMapElement& element) {
    engine::GameObject* backdrop = gradientTransform.Get();
    engine::ui::ScrollRect* scroll = scrollRect.Get();
    engine::ui::RectTransform* viewport = scroll ? scroll->Viewport() : nullptr;
    if (!backdrop) return;
    const float viewportY = viewport ? viewport->transform().Position().y : 0.f;
    const float islandY = element.transform().Position().y;
    engine::Vector3 at = backdrop->transform().Position();
    // A relative shift, added to where the backdrop stands now. With the viewport at 500 and the
    // island at 800 it moves by 500 - 800 - 100 = -400.
    at.y += viewportY - islandY - kBackdropOffset;
    backdrop->transform().SetPosition(at);
}

engine::Task<> GameMapUIController::RunShowing() {
    // The map can be destroyed during a wait, so self is checked after each co_await before
    // members are touched again.
    engine::Ref<GameMapUIController> self(this);
    if (engine::GameObject* exit = exitButton.Get()) exit->SetActive(false);
    std::vector<engine::Ref<GameMapElement>> islands = gameMapElements;
    const int n = static_cast<int>(islands.size());
    const int g = GameManager::GlobalLevel();
    // The inner max keeps the clamp bounds in order when the list is empty; c is then 0 and
    // island(0) yields null.
    const int c = std::clamp(GameManager::LevelOnCurrent(), 0, std::max(n - 1, 0));
    const int last = LastShownMapLevel();
    auto island = [&islands, n](int i) -> GameMapElement* {
        return i >= 0 && i < n ? islands[static_cast<size_t>(i)].Get() : nullptr;
    };

    for (int i = 0; i < n; ++i) {
        GameMapElement* element = island(i);
        if (!element) continue;
        if (i > g) {
            element->SetCurrentMapStatus(MapStatus::Locked, true, false);
            element->SetLineActivationStatus(true, false);
        } else {
            element->SetCurrentMapStatus(MapStatus::Unlocked, true, i == g);
            element->SetLineActivationStatus(true, i <= g - 1);
        }
    }
    const bool reachedNew = last < g;
    if (reachedNew) {
        if (g < n - 1)
            if (GameMapElement* frontier = island(g))
                frontier->SetCurrentMapStatus(MapStatus::Locked, true, false);
        if (g <= n)
            if (GameMapElement* before = island(g - 1)) before->SetLineActivationStatus(true, false);
    }
    // Comes after the passes above so that the island in play overrides whatever look they gave
    // it.
    if (GameMapElement* current = island(c)) current->SetCurrentMapStatus(MapStatus::Current, true, false);
    if (GameMapElement* backdrop = island(std::clamp(g < n - 1 ? g : c, 0, std::max(n - 1, 0))))
        SetIsland(*backdrop);

    if (!HasAnimated()) {
        if (engine::ui::ScrollRect* scroll = scrollRect.Get()) {
            scroll->SetVerticalNormalizedPosition(1.f);
            engine::Ref<engine::ui::ScrollRect> scrollRef(scroll);
            auto tween = engine::Tweens::Float(1.f, 0.f, kScrollSeconds, [scrollRef](float v) {
                             if (engine::ui::ScrollRect* s = scrollRef.Get())
                                 s->SetVerticalNormalizedPosition(v);
                         }).SetEase(engine::Ease::InOutQuad);
            co_await tween;
            if (!self) co_return;
        }
        // Stored after the scroll has finished, so a map destroyed midway scrolls again at its
        // next showing.
        SetHasAnimated(true);
    }

    if (reachedNew && g <= n - 1) {
        if (GameMapElement* before = island(g - 1)) {
            // Held as a Ref because the island may be destroyed while the line is being drawn.
            engine::Ref<GameMapElement> frontier(island(g));
            // Named, not a temporary: GCC 12 destroys temporaries of a co_await operand twice.
            engine::Task<> drawing = before->SetLineActivationStatus(false, true);
            co_await drawing;
            if (!self) co_return;
            if (GameMapElement* f = frontier.Get()) {
                auto bounce = engine::Tweens::PunchScale(f->transform(), engine::Vector3(0.9f),
                                                         kBounceSeconds, 2, 0.5f);
                co_await bounce;
                if (!self) co_return;
            }
        }
    }

    // One star on the island in play opens the next one. With c = 1 and g = 2 this lifts the lock
    // put back on island 2 above and restores its glow, after the bounce.
    if (InGameProgressionBar::StarRecord(c) > 0 && g < n - 1)
        if (GameMapElement* next = island(c + 1))
            next->SetCurrentMapStatus(MapStatus::Unlocked, true, c + 1 == g);

    // Saved last: the early returns above skip it, so an interrupted line drawing is played again
    // next time.
    SetLastShownMapLevel(g);
    if (engine::GameObject* exit = exitButton.Get()) exit->SetActive(true);
}
