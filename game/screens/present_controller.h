#pragma once
// A gift box holding one locked skin. Here is what showing a won skin's box on the gift screen
// needs: the skin inside and the box's own camera, which the screen stacks on the main camera.
// Opening the box, the island box's trigger and its popup come with the island gift boxes.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "game/progression/skin.h"

class PresentController : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::Camera> camStack;

    ~PresentController() override;

    // Puts `skin` in the box; a box without a skin has nothing to offer and destroys its object.
    void Initialize(std::shared_ptr<Skin> skin);

    engine::Camera* CamStack() const { return camStack.Get(); }
    const std::shared_ptr<Skin>& ThisSkin() const { return thisSkin; }

private:
    std::shared_ptr<Skin> thisSkin;
};
