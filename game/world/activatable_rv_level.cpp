#include "game/world/activatable_rv_level.h"

engine::Ref<ActivatableRVLevel> ActivatableRVLevel::Instance;

ActivatableRVLevel::~ActivatableRVLevel() = default;

// The area lives and dies with its island, so the newest one is the current island's.
void ActivatableRVLevel::Awake() {
    Instance = this;
}

void ActivatableRVLevel::OnDestroy() {
    if (Instance.Get() == this) Instance.Reset();
}
