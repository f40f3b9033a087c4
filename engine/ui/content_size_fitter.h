#pragma once
// Sizes its own rectangle to its layout sizes (those of a layout group on it, or a
// LayoutElement): a scroll view's content that grows with its rows.
#include "engine/ui/layout_controller.h"

namespace engine::ui {

class ContentSizeFitter : public LayoutController {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode HorizontalFit() const { return fit[0]; }
    void SetHorizontalFit(FitMode value) {
        fit[0] = value;
        dirty = true;
    }
    FitMode VerticalFit() const { return fit[1]; }
    void SetVerticalFit(FitMode value) {
        fit[1] = value;
        dirty = true;
    }

    bool ApplyLayout() override;
    int LayoutPhase() const override { return 0; }

private:
    FitMode fit[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

}  // namespace engine::ui
