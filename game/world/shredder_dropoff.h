#pragma once
// The island's shredder, the drop-off that sells rolls. Here is what a roll's sale needs: the
// point the rolls jump to and the shred at the end of each jump (a grass cloud of the roll's
// colour, the "Shredding" animation kept up for 2 s after the last roll, and the first sale
// ever remembered under "HasMadeDeposit"). Its guide cues and its trigger that empties the
// trailer come with the drop-offs.
#include "engine/anim/animator.h"
#include "engine/core/color.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/particle_system.h"
#include "game/world/grass_dropoff.h"

class ShredderDropoff : public GrassDropoff {
public:
    static constexpr float kShreddingDuration = 2.f;
    static constexpr int kShredParticles = 30;

    // Authored.
    engine::Ref<engine::GameObject> targetTransform;
    engine::Ref<engine::ParticleSystem> grassEmitter;
    engine::Ref<engine::Animator> anim;

    ~ShredderDropoff() override;
    void Update() override;

    engine::GameObject* TargetTransform() const { return targetTransform.Get(); }
    void DoShreed(const engine::Color& color);
    float ShreddingDuration() const { return shreddingDuration; }

    // Whether the player has ever sold a roll; read from the store once, written through.
    static bool HasDeposited();
    static void SetHasDeposited(bool value);
    // Forgets the cached value (a fresh process).
    static void ForgetCachedDeposit();

private:
    float shreddingDuration = 0.f;
};
