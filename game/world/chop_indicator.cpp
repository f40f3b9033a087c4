/*
 * A touch on a grass block becomes at most one removal here: within the field's opening window it
 * goes as no player's cut, and after that the mower's cutting rule is asked. Both ways end in
 * ChopThis, which tells the field, adds the block's ground spots to the list shared through
 * GroundFiller and destroys the object. RemoveRestored shares only the flag and the destruction.
 */
#include "game/world/chop_indicator.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "game/world/grass_section_controller.h"
#include "game/world/ground_filler.h"
#include "game/world/player_controller.h"

namespace {

constexpr double kSpawnWindow = 0.1;

}  // namespace

ChopIndicator::~ChopIndicator() = default;

void ChopIndicator::OnTriggerEnter(engine::Collider& other) {
    if (chopped) return;
    const GrassSectionController* field = ParentGrassSection.Get();
    if (field && engine::Time::GameTime() - field->SpawnTime() < kSpawnWindow) {
        ChopThis(false);
        return;
    }
    DoHit(PlayerController::Instance.Get(), other);
}

void ChopIndicator::DoHit(PlayerController* mower, engine::Collider& collider) {
    if (chopped || !mower) return;
    // Only the mower's own colliders reach its cutting rule: a roll falling through the grass,
    // or anything else that moves, cuts nothing.
    if (collider.gameObject().GetComponentInParent<PlayerController>(true) != mower) return;
    if (mower->IsChopping && mower->TryChop(*this, collider)) ChopThis(true);
}

void ChopIndicator::ChopThis(bool isPlayerChop) {
    if (chopped) return;
    // Set before the field is told, so a call back into this block from there returns at once.
    chopped = true;
    if (GrassSectionController* field = ParentGrassSection.Get()) field->ChopSection(isPlayerChop, true);
    std::vector<engine::Vector3>& hitPoints = GroundFiller::AllHitPoints;
    hitPoints.push_back(transform().Position());
    hitPoints.insert(hitPoints.end(), AdditionalClearAreas.begin(), AdditionalClearAreas.end());
    engine::Destroy(&gameObject());
}

void ChopIndicator::RemoveRestored() {
    if (chopped) return;
    chopped = true;
    engine::Destroy(&gameObject());
}
