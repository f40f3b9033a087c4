/*
 * Awake records the authored scale and rotation, and each spawn puts them back and plays the
 * animation from time zero, so a reused text carries nothing over from its last showing; the
 * caller then sets the amount through Initialize.
 */
#include "game/screens/cash_display_text.h"

#include "engine/core/game_object.h"

CashDisplayText::~CashDisplayText() = default;

void CashDisplayText::Awake() {
    startingScale = transform().LocalScale();
    startingRotation = transform().Rotation();
    AddMessageHandler("TransformThis", [this](const std::string&) { TransformThis(); });
}

void CashDisplayText::OnObjectSpawn() {
    transform().SetLocalScale(startingScale);
    transform().SetRotation(startingRotation);
    if (engine::Animator* a = anim.Get()) a->Play("Active", 0.f);
}

void CashDisplayText::Initialize(const std::string& value) {
    if (engine::ui::Text* text = displayText.Get()) text->SetText("+" + value);
}

void CashDisplayText::TransformThis() {
    gameObject().SetActive(false);
}
