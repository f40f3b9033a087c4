/*
 * Switches the screen's object on and off. Present must be set by the opener, and closing destroys
 * that box.
 */
#include "game/screens/present_unlock_canvas.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/ui_canvas_manager.h"

PresentUnlockCanvas::~PresentUnlockCanvas() = default;

void PresentUnlockCanvas::Activate() {
    gameObject().SetActive(true);
    if (UICanvasManager* screens = UICanvasManager::Instance())
        if (InGameCanvas* inGame = screens->GetCanvasOfType<InGameCanvas>())
            if (engine::GameObject* inPlay = inGame->strictlyInGameParent.Get()) inPlay->SetActive(false);
    hasOpened = false;
}

void PresentUnlockCanvas::Deactivate() {
    gameObject().SetActive(false);
    // The controller may sit deep inside the box, so the destruction starts at the root of its
    // hierarchy and takes parents along.
    if (PresentController* present = Present.Get())
        engine::Destroy(&present->transform().Root().gameObject());
}
