#pragma once
// The in-game screen as content built in code: the heads-up widgets the mower drives (the
// capacity bar, the knob, the pointing arrow) and the level bar with its stars.
#include "engine/core/math.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine
class RewardedADButton;
class UICanvasManager;

namespace game {

// The in-game screen with the mower's widgets, registered with the screen registry.
void BuildInGameScreen(engine::Scene& scene, UICanvasManager& screens);
// A rewarded-ad button like the screen's others, centred on `anchor` of `parent`; `key` is its
// label's text in the screen's string table (none for no label).
RewardedADButton* BuildRewardedAdButton(engine::GameObject& parent, const char* name, const char* key,
                                        engine::Vector2 anchor, engine::Vector2 size);

// The screen's widgets for the building panels and popups built elsewhere: a rewarded-ad button
// (hidden until its offer activates it) and a label showing the screen's text `key` (none: set
// by code), each anchored in `parent`.
RewardedADButton* BuildScreenRewardedButton(engine::GameObject& parent, const char* name, const char* key,
                                            engine::Vector2 anchor, engine::Vector2 size);
engine::GameObject* BuildScreenText(engine::GameObject& parent, const char* name, const char* key, int size,
                                    engine::Vector2 anchorMin, engine::Vector2 anchorMax);

}  // namespace game
