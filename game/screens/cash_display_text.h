#pragma once
// The floating text of a roll sale ("+$1.2K"), taken from the pool "CashText". Its "Active"
// animation ends by calling TransformThis, which hides it and so returns it to its pool.
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/progression/i_pooled_object.h"

class CashDisplayText : public engine::Component, public IPooledObject {
public:
    static constexpr const char* kPoolTag = "CashText";

    // Authored.
    engine::Ref<engine::ui::Text> displayText;
    engine::Ref<engine::Animator> anim;

    ~CashDisplayText() override;
    void Awake() override;

    void OnObjectSpawn() override;
    // Shows "+" followed by `value`.
    void Initialize(const std::string& value);
    void TransformThis();

private:
    engine::Vector3 startingScale{1.f};
    engine::Quaternion startingRotation{1.f, 0.f, 0.f, 0.f};
};
