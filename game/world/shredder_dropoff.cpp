/*
 * Opens or closes the shredder as the mower's roll count changes and takes the rolls on contact.
 * WaitForPlayer subscribes to the count, OnPlayerGrassRollsChanged turns it into isShredderActive
 * and the cues, and OnTriggerEnter either warns or calls EmptyContainer. DoShreed plays the
 * effects and sets a countdown that Update runs down. The deposit flag is a cache over PlayerPrefs
 * shared by all instances.
 */
#include "game/world/shredder_dropoff.h"

#include "engine/core/runtime_state.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/prefs/player_prefs.h"
#include "game/world/activatable_rv_level.h"
#include "game/world/in_game_hud.h"
#include "game/world/player_controller.h"

namespace {

constexpr const char* kHasMadeDepositKey = "HasMadeDeposit";
engine::RuntimeField<bool> hasInitialziedDeposit = false;
engine::RuntimeField<bool> hasDeposited = false;

}  // namespace

ShredderDropoff::~ShredderDropoff() = default;

bool ShredderDropoff::HasDeposited() {
    // The separate loaded flag keeps a stored false from being read from PlayerPrefs again on each
    // call.
    if (!hasInitialziedDeposit) {
        hasDeposited = engine::PlayerPrefs::GetInt(kHasMadeDepositKey, 0) == 1;
        hasInitialziedDeposit = true;
    }
    return hasDeposited;
}

void ShredderDropoff::SetHasDeposited(bool value) {
    hasDeposited = value;
    hasInitialziedDeposit = true;
    engine::PlayerPrefs::SetInt(kHasMadeDepositKey, value ? 1 : 0);
}

void ShredderDropoff::ForgetCachedDeposit() {
    hasInitialziedDeposit = false;
    hasDeposited = false;
}

void ShredderDropoff::Start() {
    StartCoroutine(WaitForPlayer());
}

engine::Routine ShredderDropoff::WaitForPlayer() {
    // The island may be spawned before the mower is.
    while (!PlayerController::Instance) co_await engine::EndOfFrame{};
    rollsSubscription = PlayerController::Instance->OnNumRollsHeldChanged.Subscribe(
        [this](int count) { OnPlayerGrassRollsChanged(count); });
}

void ShredderDropoff::OnDestroy() {
    rollsSubscription.Reset();
}

void ShredderDropoff::OnPlayerGrassRollsChanged(int count) {
    // While the area blocks the shredder, the cues and isShredderActive keep their last values;
    // without an area the count alone decides.
    if (ActivatableRVLevel* area = ActivatableRVLevel::Instance.Get())
        if (!area->IsShredderActive() && !area->IsLevelCompleted) return;
    SetCanShredStatus(count > 0);
}

void ShredderDropoff::SetCanShredStatus(bool status) {
    isShredderActive = status;
    if (engine::GameObject* arrows = arrowsSystemParent.Get()) arrows->SetActive(status);
    for (auto& cue : canLeaveSystem)
        if (engine::ParticleSystem* system = cue.Get()) system->emission.enabled = status;
}

void ShredderDropoff::OnTriggerEnter(engine::Collider& other) {
    PlayerController* player = other.gameObject().GetComponentInParent<PlayerController>();
    if (!player) return;
    // The area may have opened since the last count change, so the rule is applied again before
    // the shredder is treated as closed.
    if (!isShredderActive) OnPlayerGrassRollsChanged(player->CurrentCount());
    if (!isShredderActive && player->CurrentCount() > 0) {
        // A bonus island's shredder stays shut until its area allows it: the rolls go to the
        // animals.
        InGameHud::Current().SetWarningNotification(true, kWarningText);
        return;
    }
    // Also reached with the shredder closed and no rolls held, as the warning needs at least one
    // roll.
    player->EmptyContainer(*this);
}

void ShredderDropoff::DoShreed(const engine::Color& color) {
    if (!HasDeposited()) SetHasDeposited(true);
    if (engine::ParticleSystem* emitter = grassEmitter.Get()) {
        emitter->main.startColor = color;
        emitter->Emit(kShredParticles);
    }
    if (engine::Animator* a = anim.Get()) a->SetBool("Shredding", true);
    // Each roll restarts the countdown: rolls at 0 s and 1.5 s keep the animation on until about
    // 3.5 s.
    shreddingDuration = kShreddingDuration;
}

void ShredderDropoff::Update() {
    if (shreddingDuration <= 0.f) return;
    shreddingDuration -= engine::Time::DeltaTime();
    if (shreddingDuration <= 0.f)
        if (engine::Animator* a = anim.Get()) a->SetBool("Shredding", false);
}
