/*
 * Draws the pending privacy popup and passes the player's taps to the installed plugin. `Update`
 * compares the plugin's state with the panel each frame and calls `Build` or `Remove` when they
 * differ. The button handlers change nothing but the plugin or the cancel message, so the panel
 * goes away through the next `Update` after an acceptance. The plugin is looked up anew each time,
 * because it can be replaced or uninstalled while the overlay lives on.
 */
#include "platform/privacy/privacy_popup_overlay.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/privacy/privacy_popup_plugin.h"

namespace platform {

namespace {

using engine::GameObject;
namespace ui = engine::ui;

// Above the game's own screens (its load screen uses 100).
constexpr int kSortingOrder = 1000;

GameObject* Child(GameObject& parent, const char* name) {
    GameObject* child = GameObject::Create(name);
    child->transform().SetParent(&parent.transform(), false);
    return child;
}

// Anchors are fractions of the parent, and with no extra size the object fills exactly the box
// between them. The card at 0.08 to 0.92 covers 84% of the screen's width; a button at 0.06 to
// 0.48 of the card then covers about 35% of the screen's.
ui::RectTransform& Place(GameObject& object, engine::Vector2 min, engine::Vector2 max) {
    auto& rect = ui::RectTransform::Of(object);
    rect.SetAnchors(min, max);
    rect.SetSizeDelta({0.f, 0.f});
    return rect;
}

ui::Text* Label(GameObject& parent, const char* name, const std::string& text, int size, engine::Vector2 min,
                engine::Vector2 max, engine::Color color) {
    GameObject* object = Child(parent, name);
    Place(*object, min, max);
    auto* label = object->AddComponent<ui::Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetColor(color);
    label->SetAlignment(ui::TextAnchor::MiddleCenter);
    // Text takes no taps itself, so a tap on a button's caption reaches the button's image beneath
    // it.
    label->SetRaycastTarget(false);
    return label;
}

ui::Button* PushButton(GameObject& parent, const char* name, const std::string& text, engine::Vector2 min,
                       engine::Vector2 max, engine::Color fill) {
    GameObject* object = Child(parent, name);
    Place(*object, min, max);
    // The image gives the button its fill colour and the area that taps can hit.
    object->AddComponent<ui::Image>()->SetColor(fill);
    auto* button = object->AddComponent<ui::Button>();
    Label(*object, "Label", text, 40, {0.f, 0.f}, {1.f, 1.f}, engine::Color{1.f, 1.f, 1.f, 1.f});
    return button;
}

}  // namespace

// Does not look for an existing overlay: a second call would add another one that draws the same
// popup again.
PrivacyPopupOverlay* PrivacyPopupOverlay::Install() {
    GameObject* object = GameObject::Create("PrivacyPopupOverlay");
    engine::DontDestroyOnLoad(object);
    return object->AddComponent<PrivacyPopupOverlay>();
}

void PrivacyPopupOverlay::Update() {
    auto plugin = PrivacyPopupPlugin::Installed();
    // Without an installed plugin nothing counts as pending, so an uninstall also takes the panel
    // down.
    const bool pending = plugin && plugin->Pending().has_value();
    if (pending && !panel) Build();
    if (!pending && panel) Remove();
}

void PrivacyPopupOverlay::Build() {
    auto plugin = PrivacyPopupPlugin::Installed();
    // Asked again because the plugin's thread may have accepted the popup since `Update` looked.
    // The copy then supplies all texts below without holding the plugin's lock.
    auto request = plugin ? plugin->Pending() : std::nullopt;
    if (!request) return;

    GameObject* root = Child(gameObject(), "PrivacyPopup");
    root->AddComponent<ui::Canvas>()->SetSortingOrder(kSortingOrder);
    root->AddComponent<ui::CanvasScaler>();
    Place(*root, {0.f, 0.f}, {1.f, 1.f});

    // The dimmed backdrop takes every tap that misses the panel, so the game below gets none.
    GameObject* backdrop = Child(*root, "Backdrop");
    Place(*backdrop, {0.f, 0.f}, {1.f, 1.f});
    backdrop->AddComponent<ui::Image>()->SetColor(engine::Color{0.f, 0.f, 0.f, 0.6f});
    backdrop->AddComponent<ui::Button>()
        ->onClick
        .Subscribe([this] {
            auto p = PrivacyPopupPlugin::Installed();
            // `Dismiss` leaves the popup pending, so the panel stays and just this text changes.
            if (p && cancelText) cancelText->SetText(p->Dismiss());
        })
        .Release();

    // Created after the backdrop so that it lies on top: a tap on an empty part of the card is not
    // taken as an attempt to leave.
    GameObject* card = Child(*root, "Panel");
    Place(*card, {0.08f, 0.25f}, {0.92f, 0.75f});
    card->AddComponent<ui::Image>()->SetColor(engine::Color{1.f, 1.f, 1.f, 1.f});

    const engine::Color ink{0.15f, 0.15f, 0.2f, 1.f};
    Label(*card, "Title", request->title, 56, {0.05f, 0.82f}, {0.95f, 0.96f}, ink);
    ui::Text* description =
        Label(*card, "Description", request->description, 36, {0.06f, 0.45f}, {0.94f, 0.82f}, ink);
    description->SetHorizontalOverflow(ui::Text::HorizontalWrapMode::Wrap);
    // Starts empty and is filled by a tap on the backdrop. Its strip from 0.38 to 0.45 lies
    // between the description, which ends at 0.45, and the link buttons, which start below 0.36.
    cancelText = engine::Ref<ui::Text>(Label(*card, "CancelMessage", "", 30, {0.05f, 0.38f}, {0.95f, 0.45f},
                                             engine::Color{0.8f, 0.2f, 0.2f, 1.f}));

    const engine::Color link{0.25f, 0.45f, 0.85f, 1.f};
    // The two link buttons leave the popup pending, so the player can read both pages and still
    // has to accept.
    PushButton(*card, "TermsButton", request->tosButton, {0.06f, 0.24f}, {0.48f, 0.36f}, link)
        ->onClick
        .Subscribe([] {
            if (auto p = PrivacyPopupPlugin::Installed()) p->OpenTermsOfService();
        })
        .Release();
    PushButton(*card, "PrivacyButton", request->ppButton, {0.52f, 0.24f}, {0.94f, 0.36f}, link)
        ->onClick
        .Subscribe([] {
            if (auto p = PrivacyPopupPlugin::Installed()) p->OpenPrivacyPolicy();
        })
        .Release();
    PushButton(*card, "AcceptButton", request->acknowledgeButton, {0.15f, 0.05f}, {0.85f, 0.2f},
               engine::Color{0.2f, 0.65f, 0.3f, 1.f})
        ->onClick
        .Subscribe([] {
            if (auto p = PrivacyPopupPlugin::Installed()) p->Accept();
        })
        .Release();
    // From here on `Update` sees the panel as built and does not build it again.
    panel = engine::Ref<GameObject>(root);
}

void PrivacyPopupOverlay::Remove() {
    if (GameObject* root = panel.Get()) engine::Destroy(root);
    // Both references are dropped at once, so `Showing` turns false and the next popup gets a new
    // panel with its own texts.
    panel = {};
    cancelText = {};
}

}  // namespace platform
