#pragma once
// The top bar as content built in code: the cash and gem counters with the targets flying icons
// home to, the level label, the sound, music and haptic switches (each a toggle with an on and
// an off image), the confirm/cancel dialog (hidden), and the two pools its payouts take from:
// "CashObject" (a flying coin or gem) and "CashText" (the floating text of a roll sale, whose
// "Active" animation ends by hiding it).
namespace engine {
class GameObject;
class Scene;
}  // namespace engine
class ConstantCanvas;
class ResourceManager;
class UICanvasManager;

namespace game {

inline constexpr const char* kCoinTemplate = "TopBar/Coin";
inline constexpr const char* kCashTextTemplate = "TopBar/CashText";
inline constexpr int kCoinPoolSize = 20;  // one payout burst
inline constexpr int kCashTextPoolSize = 8;
// Over every screen but the full-screen transition.
inline constexpr int kTopBarSortingOrder = 80;

// The templates of the two pooled objects (also registered by BuildTopBar when missing).
void RegisterTopBarTemplates();
// Builds the top bar under `canvas` (an object under, or with, a root Canvas), makes it the
// registry's top bar and adds the pools "CashObject" and "CashText" to `pools` (which may have
// woken already).
ConstantCanvas* BuildTopBar(engine::GameObject& canvas, UICanvasManager& screens, ResourceManager& pools);
// The same on a root canvas of its own in `scene`.
ConstantCanvas* BuildTopBarCanvas(engine::Scene& scene, UICanvasManager& screens, ResourceManager& pools);

}  // namespace game
