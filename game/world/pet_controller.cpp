/*
 * Steers a pet that trails the mower and eats loose rolls. The trigger callbacks keep a queue of
 * rolls within reach, and Update takes the front one as the target, walks up to it and runs an
 * eating timer until EatCurrentRoll cashes it out and clears the target. HasCollected on the roll
 * is the claim that pet and mower share, so it decides whether a roll may still be taken. The barn
 * event overrides all this: while isInFarm is set, Update only holds the pet still and a tween
 * moves it to its place.
 */
#include "game/world/pet_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/tween/tweens.h"
#include "game/world/activatable_rv_level.h"
#include "game/world/barn_controller.h"
#include "game/world/character_movement_handler.h"
#include "game/world/player_controller.h"
#include "game/world/player_ship_interaction_control.h"

engine::RuntimeField<engine::Ref<PetController>> PetController::Instance;

namespace {

// Height is left out, so a pet and a roll on uneven ground compare by ground distance: (0, 5, 0)
// to (30, 0, 40) gives 50, which still counts as within kEatDistance.
float FlatDistance(const engine::Vector3& a, const engine::Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

PetController::~PetController() = default;

void PetController::Start() {
    movementHandler =
        engine::Ref<CharacterMovementHandler>(gameObject().GetComponent<CharacterMovementHandler>());
    anim = engine::Ref<engine::Animator>(gameObject().GetComponentInChildren<engine::Animator>(true));
    interactionSubscription = PlayerShipInteractionControl::OnActivationStatusChanged.Subscribe(
        [this](InGameHud::BuildingType building, bool status) {
            OnPlayerInteractionChanged(building, status);
        });
    Instance = engine::Ref<PetController>(this);
}

void PetController::OnDestroy() {
    // The subscription's callback captures this and the sequence moves this object's transform, so
    // both must end with the pet.
    interactionSubscription.Reset();
    movementSequence.Kill();
}

void PetController::OnTriggerEnter(engine::Collider& other) {
    // The collider may sit on a child of the roll, hence the search through the parents.
    GrassRoll* roll = other.gameObject().GetComponentInParent<GrassRoll>();
    if (!roll) return;
    // A closed bonus shredder keeps its island's rolls for the animals.
    if (ActivatableRVLevel* bonus = ActivatableRVLevel::Instance.Get(); bonus && !bonus->isShredderActive)
        return;
    // A roll may enter more than once, for instance through several colliders; it is queued a
    // single time.
    if (std::find_if(allRolls.begin(), allRolls.end(), [roll](const auto& r) { return r.Get() == roll; }) ==
        allRolls.end())
        allRolls.emplace_back(roll);
}

void PetController::OnTriggerExit(engine::Collider& other) {
    GrassRoll* roll = other.gameObject().GetComponentInParent<GrassRoll>();
    if (!roll) return;
    // A roll already chosen as target has left this list, so leaving the volume does not call off
    // the pet's walk to it.
    allRolls.erase(
        std::remove_if(allRolls.begin(), allRolls.end(), [roll](const auto& r) { return r.Get() == roll; }),
        allRolls.end());
}

void PetController::OnPlayerInteractionChanged(InGameHud::BuildingType building, bool status) {
    if (building != InGameHud::BuildingType::Barn) return;
    isInFarm = status;
    // Leaving the barn stops a move still under way, which would otherwise compete with Update for
    // the transform.
    if (!status) {
        movementSequence.Kill();
        return;
    }
    // The eating branch of Update marks its roll as collected; a meal broken off here gives that
    // mark back.
    if (GrassRoll* roll = targetGrassRoll.Get()) roll->HasCollected = false;
    targetGrassRoll.Reset();
    engine::GameObject* place = BarnController::animalPositionTransform.Get();
    if (!place) return;
    // The pet keeps its own height and takes only x and z from the place.
    const engine::Vector3 to{place->transform().Position().x, transform().Position().y,
                             place->transform().Position().z};
    movementSequence = engine::Tweens::Sequence();
    movementSequence.Append(engine::Tweens::Move(transform(), to, 1.f).SetEase(engine::Ease::OutQuart))
        .Append(engine::Tweens::RotateQuaternion(transform(), place->transform().Rotation(), 0.1f)
                    .SetEase(engine::Ease::Linear));
}

void PetController::Ease(float rate) {
    // Toward standing still, at the handler's own easing.
    (void)rate;
    if (CharacterMovementHandler* handler = movementHandler.Get())
        handler->SetMovementStatus(true, engine::Vec3::zero, std::nullopt, false);
}

void PetController::Update() {
    // The mower is looked up on demand, and again if the reference goes empty. The frame that does
    // so ends here.
    if (!player) {
        player = PlayerController::Instance;
        return;
    }
    CharacterMovementHandler* handler = movementHandler.Get();
    engine::Animator* animator = anim.Get();
    const float dt = engine::Time::DeltaTime();
    if (isInFarm) {
        if (handler) handler->SetMovementStatus(false, std::nullopt, std::nullopt, false);
        if (animator) {
            animator->SetFloat("MovementSpeed", 0.f);
            animator->SetBool("Eating", false);
        }
        return;
    }
    // A movement vector of length 150 plays at 1, so kWalkSpeed alone gives a third.
    if (animator && handler)
        animator->SetFloat("MovementSpeed", engine::Magnitude(handler->MovementVector()) / 150.f);
    const engine::Vector3 at = transform().Position();
    const engine::Vector3 mower = player->transform().Position();
    // Once in 60 frames a pet that has lost the ground is put at the mower's x and z, at its own
    // height.
    if (engine::Time::FrameCount() % kGroundCheckFrames == 0 && handler && !handler->IsGrounded())
        transform().SetPosition({mower.x, at.y, mower.z});

    if (!targetGrassRoll) {
        if (allRolls.empty()) {
            // The raw offset is passed on, so a pet 120 units behind asks for 120, unlike the
            // fixed kWalkSpeed used toward a roll.
            if (FlatDistance(at, mower) > MinDistanceToPlayer) {
                if (handler)
                    handler->SetMovementStatus(true, engine::Vector3(mower.x - at.x, 0.f, mower.z - at.z),
                                               std::nullopt, false);
            } else {
                Ease(std::min(1.f, 8.f * dt));
            }
            return;
        }
        // Walking backward keeps the remaining indices valid while destroyed or inactive rolls are
        // erased.
        for (size_t i = allRolls.size(); i-- > 0;) {
            GrassRoll* roll = allRolls[i].Get();
            if (!roll || !roll->gameObject().ActiveInHierarchy())
                allRolls.erase(allRolls.begin() + static_cast<long>(i));
        }
        if (allRolls.empty()) return;
        targetGrassRoll = allRolls.front();
        allRolls.erase(allRolls.begin());
        // A roll someone else has claimed is dropped, and the next one is tried on the next frame.
        if (!targetGrassRoll->HasCollected) {
            currentEatTimer = 0.f;
            timeRunning = 0.f;
            return;
        }
        targetGrassRoll.Reset();
        return;
    }

    GrassRoll* roll = targetGrassRoll.Get();
    const engine::Vector3 rollAt = roll->transform().Position();
    const float d = FlatDistance(at, rollAt);
    timeRunning += dt;
    // The distance above was measured before this jump, so a pet that was too far away starts
    // eating on the next frame.
    if (timeRunning > kStuckSeconds) transform().SetPosition({rollAt.x, at.y, rollAt.z});
    if (d <= kEatDistance) {
        Ease(std::min(1.f, 2.f * dt));
        const engine::Vector3 look{rollAt.x - at.x, 0.f, rollAt.z - at.z};
        // Right on top of the roll there is no direction to look in, so the rotation stays.
        if (engine::Magnitude(look) > 1e-4f)
            transform().SetRotation(
                engine::Quat::Slerp(transform().Rotation(), engine::Quat::LookRotation(look), 8.f * dt));
        if (animator) animator->SetBool("Eating", true);
        roll->HasCollected = true;
        eatingGrassRoll = targetGrassRoll;
        // With consumptionSpeed at 1 and frames of 0.25 s, four frames fill the timer and the
        // fifth eats the roll.
        if (currentEatTimer < consumptionSpeed)
            currentEatTimer += dt;
        else
            EatCurrentRoll();
        return;
    }
    engine::Vector3 toward{rollAt.x - at.x, 0.f, rollAt.z - at.z};
    if (handler)
        handler->SetMovementStatus(true, engine::Normalized(toward) * kWalkSpeed, std::nullopt, false);
    // Reached only from beyond kEatDistance. A mark the pet set itself, known by eatingGrassRoll,
    // is taken back; another's mark stays. The target is given up either way.
    if (roll->HasCollected) {
        // The mower took it meanwhile.
        if (eatingGrassRoll.Get() == roll) roll->HasCollected = false;
        eatingGrassRoll.Reset();
        targetGrassRoll.Reset();
    }
}

void PetController::EatCurrentRoll() {
    if (engine::Animator* animator = anim.Get()) animator->SetBool("Eating", false);
    // The payout options are filled in before OnDepositCompleted so that they are in place when it
    // runs. Without a main camera the screen position is left as it was.
    if (GrassRoll* roll = targetGrassRoll.Get()) {
        roll->ForceShowCashPayout = true;
        roll->SpawnCash = true;
        if (engine::Camera* camera = engine::Camera::Main())
            roll->OverrideScreenPosition = camera->WorldToScreenPoint(transform().Position());
        roll->OnDepositCompleted();
    }
    eatingGrassRoll.Reset();
    targetGrassRoll.Reset();
}
