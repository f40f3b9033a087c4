#pragma once
// The load screen's bar. It follows the loader's progress at 2 units per second at most (so
// it takes at least 0.5 s from empty to full, whatever the loader reports), and when it is
// full it tells the loader to finish. It then moves itself into the game scene and stays up
// until the island's grass can be drawn.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/scrollbar.h"

class LoadScreenControl : public engine::Component {
public:
    static constexpr float kDisplaySpeed = 2.f;  // units per second

    // Authored: the two elements of the bar.
    engine::Ref<engine::ui::Image> grassFillImage;
    engine::Ref<engine::ui::Scrollbar> scrollBar;

    ~LoadScreenControl() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    float CurrentDisplayProgress() const { return currentDisplayProgress; }
    float TargetDisplayProgress() const { return targetDisplayProgress; }

    // On the loader's OnFinishedLoading.
    void MoveToMainScene();

private:
    void SetBar(float position);
    engine::Routine DestroyOnceGrassCanBeDrawn();

    float currentDisplayProgress = 0.f;
    float targetDisplayProgress = 0.f;
    engine::Subscription finishedLoading;
};
