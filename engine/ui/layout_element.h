#pragma once
// The sizes a layout group gives a child it controls: minimum, preferred and flexible (a share
// of what is left), per axis; -1 leaves a value to the child's own content. With ignoreLayout
// the groups leave the object alone.
#include "engine/core/component.h"

namespace engine::ui {

class LayoutElement : public Component {
public:
    bool IgnoreLayout() const { return ignoreLayout; }
    void SetIgnoreLayout(bool value) { ignoreLayout = value; }
    float MinWidth() const { return minSize[0]; }
    float MinHeight() const { return minSize[1]; }
    float PreferredWidth() const { return preferredSize[0]; }
    float PreferredHeight() const { return preferredSize[1]; }
    float FlexibleWidth() const { return flexibleSize[0]; }
    float FlexibleHeight() const { return flexibleSize[1]; }
    void SetMinWidth(float v) { minSize[0] = v; }
    void SetMinHeight(float v) { minSize[1] = v; }
    void SetPreferredWidth(float v) { preferredSize[0] = v; }
    void SetPreferredHeight(float v) { preferredSize[1] = v; }
    void SetFlexibleWidth(float v) { flexibleSize[0] = v; }
    void SetFlexibleHeight(float v) { flexibleSize[1] = v; }

    // By axis: 0 horizontal, 1 vertical.
    float MinSize(int axis) const { return minSize[axis & 1]; }
    float PreferredSize(int axis) const { return preferredSize[axis & 1]; }
    float FlexibleSize(int axis) const { return flexibleSize[axis & 1]; }

private:
    bool ignoreLayout = false;
    float minSize[2] = {-1.f, -1.f};
    float preferredSize[2] = {-1.f, -1.f};
    float flexibleSize[2] = {-1.f, -1.f};
};

}  // namespace engine::ui
