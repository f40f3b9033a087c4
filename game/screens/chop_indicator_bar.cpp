/*
 * Turns the shares of three roll kinds into slider values, a count text and the animator's full
 * flag. SetBar stacks the shares and stores their sum in displayedPercent, which together with
 * isInfinite decides the flag. Both are kept so that either can change without the other being
 * passed in again.
 */
#include "game/screens/chop_indicator_bar.h"

#include <string>

#include "engine/core/game_object.h"

namespace {

// Shifts the share by the sliver before scaling: 0 gives about 0.019 and 0.5 gives about 0.529.
void Show(engine::ui::Slider* slider, float share) {
    if (slider) slider->SetValue((share + ChopIndicatorBar::kSliver) / ChopIndicatorBar::kSpan);
}

void Paint(engine::ui::Image* image, const engine::Color& color) {
    if (image) image->SetColor(color);
}

}  // namespace

ChopIndicatorBar::~ChopIndicatorBar() = default;

void ChopIndicatorBar::OnEnable() {
    SetFullActive();
}

void ChopIndicatorBar::InitializeBar(const engine::Color& basic, const engine::Color& premium,
                                     const engine::Color& secondPremium) {
    Paint(sliderBarNormalImage.Get(), basic);
    Paint(sliderBarPremiumImage.Get(), premium);
    Paint(sliderBarPremium2Image.Get(), secondPremium);
}

// The sliders overlap, so each gets the running sum up to its own kind. Shares of normal 0.5,
// premium 0.2 and second premium 0.1 are shown as 0.5, 0.7 and 0.8.
void ChopIndicatorBar::SetBar(float premium, float normal, float secondPremium, int currentCount,
                              int maximum) {
    Show(sliderBarNormal.Get(), normal);
    Show(sliderBarPremium.Get(), premium + normal);
    const float total = premium + normal + secondPremium;
    Show(sliderBarPremium2.Get(), total);
    displayedPercent = total;
    SetFullActive();
    SetCapacityText(currentCount, maximum);
}

void ChopIndicatorBar::SetCapacityText(int current, int maximum) {
    if (engine::ui::Text* text = capacityIndicatorText.Get())
        text->SetText(std::to_string(current) + "/" + std::to_string(maximum));
}

void ChopIndicatorBar::SetInfiniteCapacityStatus(bool on) {
    // Tests the argument, because isInfinite still holds the old mode until the end.
    if (engine::Animator* a = anim.Get()) a->SetBool("FullActive", !on && displayedPercent >= 1.f);
    if (engine::ui::Image* handle = sliderBarHandle.Get()) handle->SetEnabled(!on);
    if (engine::ui::Text* text = capacityIndicatorText.Get()) text->SetEnabled(!on);
    if (engine::GameObject* infinite = infiniteParent.Get()) infinite->SetActive(on);
    isInfinite = on;
}

void ChopIndicatorBar::SetFullActive() {
    if (engine::Animator* a = anim.Get()) a->SetBool("FullActive", displayedPercent >= 1.f && !isInfinite);
}
