#pragma once
// The island's leave zone: the trigger volume the mower drives into to leave. Leaving is allowed
// on the first island once more than half of its grass is cut, from the second global level on
// at once; then driving in opens the island map (closed again when the mower drives out). On a
// rewarded bonus island driving in starts the journey at once instead. The zone's effect shows
// while leaving is allowed, the arrow into it from 75 % cut on.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"
#include "engine/render/particle_system.h"

class LeaveIsland : public engine::Component {
public:
    static constexpr float kAllowedProgress = 0.5f;
    static constexpr float kArrowProgress = 0.75f;
    static constexpr int kBonusLeaveDelayMilliseconds = 1500;

    // The zone made last; never cleared by the zone itself.
    static engine::RuntimeField<engine::Ref<LeaveIsland>> Instance;

    // Authored.
    bool canLeave = false;
    std::vector<engine::Ref<engine::ParticleSystem>> canLeaveSystem;
    engine::Ref<engine::Animator> arrowAnimator;  // bool "Active": the arrow into the zone
    // The arrow's look, shown while "Active" is on; optional.
    engine::Ref<engine::GameObject> arrowVisual;

    ~LeaveIsland() override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // The grass field's progress (0 to 1).
    void PercentChanged(float percent);

private:
    void SetEffects();

    // The zone's handlers end with it, so a zone of an ended scene hears nothing.
    engine::Subscription progressSubscription;
    engine::Subscription shipSubscription;
    engine::Subscription stateSubscription;
};
