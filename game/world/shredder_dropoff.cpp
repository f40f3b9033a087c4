#include "game/world/shredder_dropoff.h"

#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"

namespace {

constexpr const char* kHasMadeDepositKey = "HasMadeDeposit";
bool hasInitialziedDeposit = false;
bool hasDeposited = false;

}  // namespace

ShredderDropoff::~ShredderDropoff() = default;

bool ShredderDropoff::HasDeposited() {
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

void ShredderDropoff::DoShreed(const engine::Color& color) {
    if (!HasDeposited()) SetHasDeposited(true);
    if (engine::ParticleSystem* emitter = grassEmitter.Get()) {
        emitter->main.startColor = color;
        emitter->Emit(kShredParticles);
    }
    if (engine::Animator* a = anim.Get()) a->SetBool("Shredding", true);
    shreddingDuration = kShreddingDuration;
}

void ShredderDropoff::Update() {
    if (shreddingDuration <= 0.f) return;
    shreddingDuration -= engine::Time::DeltaTime();
    if (shreddingDuration <= 0.f)
        if (engine::Animator* a = anim.Get()) a->SetBool("Shredding", false);
}
