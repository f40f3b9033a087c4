/*
 * Serves while no gift screen is registered: it logs against the caller's context, then destroys
 * the box, ignoring the skin.
 */
#include "game/world/gift_screen.h"

#include <utility>

#include "engine/core/debug.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"

void NullGiftScreen::ShowSkinUnlock(engine::GameObject& gift, std::shared_ptr<Skin>,
                                    const engine::Object* context) {
    engine::Debug::LogError("No gift screen is registered to show the won skin", context);
    engine::Destroy(&gift);
}
