/*
 * Feeds localized text to a label and to listeners, and keeps it current while the component is
 * active.
 */
#include "engine/ui/localize_string_event.h"

#include "engine/ui/text.h"

namespace engine::ui {

void LocalizeStringEvent::SetStringReference(std::string table, std::string key) {
    // Ends the old subscription before the next line destroys the string it came from.
    changed.Reset();
    reference = std::make_unique<LocalizedString>(std::move(table), std::move(key));
    changed = reference->StringChanged.Subscribe([this](const std::string& text) {
        // Text that arrives while inactive is dropped; OnEnable fetches it anew.
        if (IsActiveAndEnabled()) Show(text);
    });
    if (IsActiveAndEnabled()) RefreshString();
}

void LocalizeStringEvent::RefreshString() {
    if (reference && !reference->IsEmpty()) Show(reference->GetLocalizedString());
}

void LocalizeStringEvent::Show(const std::string& text) {
    if (auto* label = GetComponent<Text>()) label->SetText(text);
    OnUpdateString.Invoke(text);
}

}  // namespace engine::ui
