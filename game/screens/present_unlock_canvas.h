#pragma once
// The gift screen: a won skin's box shown on its own, over the main camera. Here are showing and
// hiding the screen with its box; the open, store and exit buttons come with the skin store.
#include "engine/core/object.h"
#include "game/screens/present_controller.h"
#include "game/screens/ui_canvas_element.h"

class PresentUnlockCanvas : public UICanvasElement {
public:
    // The box shown; handed over by whoever opens the screen.
    engine::Ref<PresentController> Present;

    ~PresentUnlockCanvas() override;

    // Shows the screen and hides the in-game screen's in-play group.
    void Activate() override;
    // Hides the screen and destroys the box's whole object tree.
    void Deactivate() override;

    bool HasOpened() const { return hasOpened; }

private:
    bool hasOpened = false;
};
