/*
 * Answers size queries by resolving an object's components afresh on each call. The getters share
 * one resolver that computes minimum, preferred and flexible together and return one of them, so
 * nothing is cached and a changed component shows in the next call.
 */
#include "engine/ui/layout_utility.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {

struct Sizes {
    float min = 0.f, preferred = 0.f, flexible = 0.f;
};

Sizes Resolve(RectTransform& rect, int axis) {
    Sizes s;
    GameObject& go = rect.gameObject();
    if (auto* group = go.GetComponent<LayoutGroup>(); group && group->IsActiveAndEnabled()) {
        s.min = group->TotalMinSize(axis);
        s.preferred = group->TotalPreferredSize(axis);
        s.flexible = group->TotalFlexibleSize(axis);
    }
    if (auto* e = go.GetComponent<LayoutElement>(); e && e->IsActiveAndEnabled() && !e->IgnoreLayout()) {
        // A negative value leaves the group's size standing, while 0 replaces it: over a group
        // minimum of 40, -1 keeps 40 and 0 gives 0.
        if (e->MinSize(axis) >= 0.f) s.min = e->MinSize(axis);
        if (e->PreferredSize(axis) >= 0.f) s.preferred = e->PreferredSize(axis);
        if (e->FlexibleSize(axis) >= 0.f) s.flexible = e->FlexibleSize(axis);
    }
    // Comes after the overrides, as an element may raise only the minimum: min 50 and preferred 30
    // give preferred 50.
    s.preferred = std::max(s.preferred, s.min);
    return s;
}

}  // namespace

float LayoutUtility::GetMinSize(RectTransform& rect, int axis) {
    return Resolve(rect, axis).min;
}
float LayoutUtility::GetPreferredSize(RectTransform& rect, int axis) {
    return Resolve(rect, axis).preferred;
}
float LayoutUtility::GetFlexibleSize(RectTransform& rect, int axis) {
    return Resolve(rect, axis).flexible;
}

bool LayoutUtility::IgnoresLayout(RectTransform& rect) {
    auto* e = rect.gameObject().GetComponent<LayoutElement>();
    return e && e->Enabled() && e->IgnoreLayout();
}

}  // namespace engine::ui
