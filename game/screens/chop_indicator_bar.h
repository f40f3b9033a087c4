#pragma once
// The capacity bar on the in-game screen: three overlapping sliders show the carried rolls by
// kind (basic at the bottom, then premium, then second premium) as shares of the capacity, with
// the count as "{count}/{max}". Every slider keeps a sliver (0.019) so an empty bar still shows.
// In infinite mode the count and handle give way to the infinite sign.
#include "engine/anim/animator.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

class ChopIndicatorBar : public engine::Component {
public:
    static constexpr float kSliver = 0.019f;
    static constexpr float kSpan = 0.981f;

    // Authored.
    engine::Ref<engine::ui::Slider> sliderBarNormal;
    engine::Ref<engine::ui::Slider> sliderBarPremium;
    engine::Ref<engine::ui::Slider> sliderBarPremium2;
    engine::Ref<engine::ui::Image> sliderBarNormalImage;
    engine::Ref<engine::ui::Image> sliderBarPremiumImage;
    engine::Ref<engine::ui::Image> sliderBarPremium2Image;
    engine::Ref<engine::ui::Image> sliderBarHandle;
    engine::Ref<engine::Animator> anim;  // bool "FullActive"
    engine::Ref<engine::GameObject> infiniteParent;
    engine::Ref<engine::ui::Text> capacityIndicatorText;

    ~ChopIndicatorBar() override;
    void OnEnable() override;

    void InitializeBar(const engine::Color& basic, const engine::Color& premium,
                       const engine::Color& secondPremium);
    // Shares of the capacity (0 to 1 each) and the count to show.
    void SetBar(float premium, float normal, float secondPremium, int currentCount, int maximum);
    void SetCapacityText(int current, int maximum);
    void SetInfiniteCapacityStatus(bool on);
    bool IsFull() const { return displayedPercent >= 1.f; }
    bool IsInfinite() const { return isInfinite; }
    float DisplayedPercent() const { return displayedPercent; }

private:
    void SetFullActive();

    bool isInfinite = false;
    float displayedPercent = 0.f;
};
