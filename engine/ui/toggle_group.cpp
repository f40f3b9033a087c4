/*
 * Keeps a list of weak references to toggles and switches toggles off so that one stays on.
 * Queries and changes go through Toggles(), which filters out dead and dying entries, so the other
 * methods work on plain pointers. Registration order matters: it decides which toggle Start keeps
 * or turns on.
 */
#include "engine/ui/toggle_group.h"

#include <algorithm>

#include "engine/ui/toggle.h"

namespace engine::ui {

// Returns a separate list, so a loop over it stays valid if `toggles` changes meanwhile.
std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (auto& ref : toggles)
        if (Toggle* t = ref.Get(); t && !t->IsDestroying()) out.push_back(t);
    return out;
}

bool ToggleGroup::AnyTogglesOn() const {
    return GetFirstActiveToggle() != nullptr;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Toggles())
        if (t->IsOn()) out.push_back(t);
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    for (Toggle* t : Toggles())
        if (t->IsOn()) return t;
    return nullptr;
}

// Switching off is allowed while the loop runs, then the earlier setting is put back.
void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool allow = allowSwitchOff;
    allowSwitchOff = true;
    for (Toggle* t : Toggles()) t->Set(false, notify);
    allowSwitchOff = allow;
}

void ToggleGroup::Start() {
    auto all = Toggles();
    // This comes before the search for `first`, so a toggle turned on here is the one kept. With A
    // off and B and C on, B is kept and C goes off.
    if (!allowSwitchOff && !all.empty() && !AnyTogglesOn()) all.front()->SetIsOn(true);
    Toggle* first = GetFirstActiveToggle();
    for (Toggle* t : ActiveToggles())
        if (t != first) t->SetIsOn(false);
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    std::erase_if(toggles, [](const Ref<Toggle>& r) { return !r; });
    for (auto& r : toggles)
        if (r.Get() == toggle) return;
    toggles.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    std::erase_if(toggles, [toggle](const Ref<Toggle>& r) { return !r || r.Get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    for (Toggle* t : Toggles())
        if (t != toggle && t->IsOn()) t->Set(false, notify);
}

}  // namespace engine::ui
