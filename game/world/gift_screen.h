#pragma once
// The gift screen that shows a won skin in its box.
#include <memory>

#include "engine/core/game_object.h"
#include "game/world/screen_hook.h"

class Skin;

class GiftScreen {
public:
    virtual ~GiftScreen() = default;

    // The registered gift screen, or none.
    static GiftScreen& Current();

    // Puts `skin` in the box `gift` (made from the gift template) and shows the gift screen over
    // every other screen. Where that cannot be done the box is destroyed (nothing else would
    // ever close it) and the error logged against `context`, the caller.
    virtual void ShowSkinUnlock(engine::GameObject& gift, std::shared_ptr<Skin> skin,
                                const engine::Object* context) = 0;
};

// No screen: the box goes, with the error that says why.
class NullGiftScreen final : public GiftScreen {
public:
    void ShowSkinUnlock(engine::GameObject& gift, std::shared_ptr<Skin> skin,
                        const engine::Object* context) override;
};

using GiftScreenHook = ScreenHook<GiftScreen, NullGiftScreen>;

inline GiftScreen& GiftScreen::Current() {
    return GiftScreenHook::Get();
}
