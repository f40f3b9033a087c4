#pragma once
// One uncut grass block: a static trigger box that the field creates when it starts and that
// removes itself when cut. Whether a touch cuts is the mower's cutting rule
// (PlayerController::TryChop); the block only reports its removal to its field.
//
// A block touched within the field's first 0.1 s lies under something at spawn (a rock, a
// building) and is removed without counting. A block is removed at most once: its object goes
// only at the end of the frame, and the mower's other colliders may still touch it until then.
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

class GrassSectionController;
class PlayerController;

class ChopIndicator : public engine::Component {
public:
    // Set by the field when it creates the block.
    engine::Ref<GrassSectionController> ParentGrassSection;
    engine::Color Color = engine::Colors::white;
    float Health = 0.f;
    float Value = 1.f;
    bool CanDropGrassRolls = true;
    int IndicatorLinkIndex = -1;  // the block's index in the field's allColliderPositions
    std::vector<engine::Vector3> AdditionalClearAreas;

    ~ChopIndicator() override;

    void OnTriggerEnter(engine::Collider& other) override;
    // The mower's cutting rule decides for the mower's own colliders; a cut block is removed as a
    // player's cut.
    void DoHit(PlayerController* mower, engine::Collider& collider);
    // Removes the block: counts it with its field (for progress only when a player's cut),
    // queues its ground spots for painting and destroys its object.
    void ChopThis(bool isPlayerChop);

    bool IsChopped() const { return chopped; }
    // Gone as a snapshot has it: no cut, no ground cleared, no count (the field counts it).
    void RemoveRestored();

private:
    bool chopped = false;
};
