#pragma once
// The island's grass field. This holds what the level flow and the snapshot rely on: the field's
// registration and its progress event; the blocks, their cut tracking and the restored cut state
// belong to the field's own work, which arrives with the grass.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

class GrassSectionController : public engine::Component {
public:
    // The island's field; set when a field is created (an island has one).
    static engine::Ref<GrassSectionController> Instance;
    // The island's cut progress, 0 to 1, after every removed block.
    static engine::Event<float> OnCurrentLevelProgressChanged;

    ~GrassSectionController() override;
    void Awake() override;
};
