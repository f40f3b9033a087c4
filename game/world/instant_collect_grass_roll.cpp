/*
 * Offers the roll to the mower in its start step and gives it a random rotation. PlaceInContainter
 * is a coroutine that plays two tween sequences in turn, one into the vehicle and one onto the
 * slot, and it changes the parent before each because the tween targets are local positions. Both
 * sequences go through SetTweeningSequence before they are awaited.
 */
#include "game/world/instant_collect_grass_roll.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/tween/tweens.h"
#include "game/world/player_controller.h"

namespace {

engine::Quaternion RandomTumble() {
    return engine::Quat::Euler(engine::Random::InsideUnitSphere() * 360.f);
}

}  // namespace

InstantCollectGrassRoll::~InstantCollectGrassRoll() = default;

void InstantCollectGrassRoll::OnStartStep() {
    // Without a mower the roll is not offered, but it still gets its random rotation.
    if (PlayerController* mower = PlayerController::Instance.Get())
        mower->TryCollectGrassRoll(this, false, true);
    transform().SetRotation(RandomTumble());
}

engine::Task<> InstantCollectGrassRoll::PlaceInContainter(GrassRollTarget target, bool deactivateOnGather) {
    engine::GameObject* slot = target.slot.Get();
    PlayerController* mower = PlayerController::Instance.Get();
    // Tested before anything is changed, so a refused target leaves the parent, the active state
    // and HasCollected as they were.
    if (!target.accepted || !slot) co_return;
    // The roll or its slot can be destroyed during the first wait, so both are tested again
    // through these references before the second hop.
    engine::Ref<InstantCollectGrassRoll> self(this);
    engine::Ref<engine::GameObject> slotRef(slot);
    // Into the vehicle first, then onto the slot. The vehicle's skin object comes with the skins;
    // until then the mower itself stands for it.
    transform().SetParent(mower ? &mower->transform() : &slot->transform(), true);
    gameObject().SetActive(true);
    HasCollected = true;

    engine::TweenSequence first = engine::Tweens::Sequence();
    // The quick variant ignores firstHeight and skips the tumble, but the second hop still
    // follows.
    if (deactivateOnGather) {
        first.Append(
            engine::Tweens::LocalMove(transform(), engine::Vec3::zero, 0.25f).SetEase(engine::Ease::InExpo));
    } else {
        first
            .Append(engine::Tweens::LocalJump(transform(), engine::Vec3::zero, firstHeight, 1, 1.f)
                        .SetEase(engine::Ease::Linear))
            .Join(engine::Tweens::LocalRotateQuaternion(transform(), RandomTumble(), 1.f))
            .SetEase(engine::Ease::InOutCubic);
    }
    SetTweeningSequence(first);
    co_await first;
    if (!self || !slotRef) co_return;

    transform().SetParent(&slotRef->transform(), true);
    engine::TweenSequence second = engine::Tweens::Sequence();
    second
        .Append(
            engine::Tweens::LocalJump(transform(), engine::Vec3::up * target.yOffset, secondHeight, 1, 1.f)
                .SetEase(engine::Ease::Linear))
        .Join(engine::Tweens::LocalRotateQuaternion(transform(),
                                                    engine::Quat::AngleAxis(90.f, engine::Vec3::forward), 1.f)
                  .SetEase(engine::Ease::InOutCubic))
        .Join(engine::Tweens::Scale(transform(), engine::Vec3::one, 1.f).SetEase(engine::Ease::Linear));
    SetTweeningSequence(second);
    co_await second;
}
