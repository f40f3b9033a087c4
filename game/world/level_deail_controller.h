#pragma once
// An earlier per-level record: the level's name, and its stars as the older progression map
// reads them from the preference store (nothing writes them today, so they read as 0).
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"

class LevelDeailController : public engine::Component {
public:
    // The last record made.
    static engine::RuntimeField<engine::Ref<LevelDeailController>> Instance;

    std::string levelName;  // authored

    ~LevelDeailController() override;
    void Awake() override;

    const std::string& LevelName() const { return levelName; }
    // levelName + "_Stars", default 0.
    int NumberStars() const;
    // levelName + "_Anim" is 1: the level's unlock animation has run.
    bool HasRanUnlockAnimation() const;
};
