#pragma once
// The island's shredder, the drop-off that sells rolls. While the mower carries rolls (and, on a
// bonus island, once the bonus area has opened its shredder) its guide cues show the way; when
// the mower drives into its trigger the trailer empties into it. Each roll jumps into its mouth
// and is paid, and the shredder answers with a grass cloud of the roll's colour and the
// "Shredding" animation, kept up for 2 s after the last roll. The first sale ever is remembered
// under "HasMadeDeposit", which ends the in-game screen's arrow to the shredder.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/color.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/particle_system.h"
#include "game/world/grass_dropoff.h"

class ShredderDropoff : public GrassDropoff {
public:
    static constexpr float kShreddingDuration = 2.f;
    static constexpr int kShredParticles = 30;
    static constexpr const char* kWarningText = "Drop Off to Animals";

    // Authored.
    engine::Ref<engine::GameObject> targetTransform;  // the rolls jump here
    engine::Ref<engine::ParticleSystem> grassEmitter;
    engine::Ref<engine::Animator> anim;  // bool "Shredding"
    // Guide cues, shown while the shredder may take the mower's rolls.
    std::vector<engine::Ref<engine::ParticleSystem>> canLeaveSystem;
    engine::Ref<engine::GameObject> arrowsSystemParent;

    ~ShredderDropoff() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;

    engine::GameObject* TargetTransform() const { return targetTransform.Get(); }
    // The mower's roll count changed: the cues follow it, unless a bonus area keeps the
    // shredder closed.
    void OnPlayerGrassRollsChanged(int count);
    void SetCanShredStatus(bool status);
    // A roll's jump into the mouth has ended.
    void DoShreed(const engine::Color& color);

    bool IsShredderActive() const { return isShredderActive; }
    float ShreddingDuration() const { return shreddingDuration; }

    // Whether the player has ever sold a roll; read from the store once, written through.
    static bool HasDeposited();
    static void SetHasDeposited(bool value);
    // Forgets the cached value (a fresh process).
    static void ForgetCachedDeposit();

private:
    engine::Routine WaitForPlayer();

    bool isShredderActive = false;
    float shreddingDuration = 0.f;
    engine::Subscription rollsSubscription;
};
