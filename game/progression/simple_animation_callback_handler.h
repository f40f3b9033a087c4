#pragma once
// Lets an animation's events act on its object and on objects that share its fate: destroy or
// hide them all, or set a parameter of the object's own animator.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class SimpleAnimationCallbackHandler : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> followers;  // authored

    SimpleAnimationCallbackHandler();
    ~SimpleAnimationCallbackHandler() override;

    // Animation events, also reachable by message under the same names.
    void Destroy();
    void Deactivate();
    void SetTrigger(const std::string& trigger);
    void SetBoolTrue(const std::string& boolString);
    void SetBoolFalse(const std::string& boolString);
};
