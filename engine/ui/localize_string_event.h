#pragma once
// Shows a localized string: the text for its table and key in the selected locale, refreshed
// when the locale changes. The text goes to a Text on the same object, if there is one, and to
// OnUpdateString.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/localization.h"

namespace engine::ui {

class LocalizeStringEvent : public Component {
public:
    Event<const std::string&> OnUpdateString;

    void SetStringReference(std::string table, std::string key);
    const LocalizedString* StringReference() const { return reference.get(); }
    void RefreshString();

    void OnEnable() override { RefreshString(); }

private:
    void Show(const std::string& text);

    std::unique_ptr<LocalizedString> reference;
    Subscription changed;
};

}  // namespace engine::ui
