#pragma once
// The rewarded bonus area of an island: a fenced piece of grass with animals that a rewarded
// video opens. While it exists (Instance) the island plays by the bonus rules. Here are the
// members the drop-offs read: whether the area lets the shredder take rolls and whether every
// animal has been satisfied. Its entrance, offer panel, opening and chest come with the area.
#include "engine/core/component.h"
#include "engine/core/object.h"

class ActivatableRVLevel : public engine::Component {
public:
    // The area of the current island; empty when there is none or once it is destroyed.
    static engine::Ref<ActivatableRVLevel> Instance;

    // Authored: the shredder and the pet may take rolls on this island.
    bool isShredderActive = true;
    // Every animal of the area has all its rolls.
    bool IsLevelCompleted = false;

    ~ActivatableRVLevel() override;
    void Awake() override;
    void OnDestroy() override;

    bool IsShredderActive() const { return isShredderActive; }
};
