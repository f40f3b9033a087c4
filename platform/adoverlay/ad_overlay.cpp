/*
 * Polls both ad plugins each frame and mirrors what they show as interface panels, so the overlay
 * holds no ad logic of its own. Update turns a plugin's answer into a Shown value and compares its
 * key with that of the panel on screen; a changed or missing ad destroys the panel, a new one goes
 * to the matching build method. Taps travel the other way: the buttons call the plugin that owns
 * the ad, and the panel disappears once Update no longer finds that ad.
 */
#include "platform/adoverlay/ad_overlay.h"

#include <cmath>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/admediation/mediation_sdk.h"
#include "platform/webview/web_view_plugin.h"

namespace platform {

namespace {

using admediation::MediationSdk;
using engine::GameObject;
using webview::WebViewPlugin;
namespace ui = engine::ui;

// Above the game's screens (its load screen uses 100), below the privacy popup (1000).
constexpr int kSortingOrder = 900;
const engine::Color kWhite{1.f, 1.f, 1.f, 1.f};

GameObject* Child(GameObject& parent, const char* name) {
    GameObject* child = GameObject::Create(name);
    child->transform().SetParent(&parent.transform(), false);
    return child;
}

// Anchors are fractions of the parent, counted from its bottom left corner, and the zero size
// delta makes the rectangle fill them exactly. The close button's 0.82 to 0.97 by 0.91 to 0.98 is
// therefore 15% of the width and 7% of the height, near the top right.
void Place(GameObject& object, engine::Vector2 min, engine::Vector2 max) {
    auto& rect = ui::RectTransform::Of(object);
    rect.SetAnchors(min, max);
    rect.SetSizeDelta({0.f, 0.f});
}

ui::Text* Label(GameObject& parent, const char* name, const std::string& text, int size, engine::Vector2 min,
                engine::Vector2 max) {
    GameObject* object = Child(parent, name);
    Place(*object, min, max);
    auto* label = object->AddComponent<ui::Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetColor(kWhite);
    label->SetAlignment(ui::TextAnchor::MiddleCenter);
    // Labels lie over the tap area and the buttons; as raycast targets they would take the taps
    // meant for those.
    label->SetRaycastTarget(false);
    return label;
}

// Gives each panel its own canvas under the overlay object, so destroying the root removes the
// whole panel.
GameObject* Root(GameObject& parent, const char* name) {
    GameObject* root = Child(parent, name);
    root->AddComponent<ui::Canvas>()->SetSortingOrder(kSortingOrder);
    root->AddComponent<ui::CanvasScaler>();
    Place(*root, {0.f, 0.f}, {1.f, 1.f});
    return root;
}

std::string Kind(admediation::AdKind kind) {
    return kind == admediation::AdKind::Rewarded ? "Rewarded video" : "Interstitial";
}

}  // namespace

// Each call makes another object, which is why it must run once. The panels are its children and
// so outlive a scene change with it.
AdOverlay* AdOverlay::Install() {
    GameObject* object = GameObject::Create("AdOverlay");
    engine::DontDestroyOnLoad(object);
    return object->AddComponent<AdOverlay>();
}

void AdOverlay::Update() {
    std::optional<Shown> full;
    // The mediation service is asked first, so its ad hides a promotion that is up at the same
    // time.
    if (auto ad = MediationSdk::Showing()) {
        const auto settings = MediationSdk::Settings();
        const bool rewarded = ad->kind == admediation::AdKind::Rewarded;
        // The prefix keeps a network ad and a promotion with equal identifiers apart, and the
        // kind's number separates ads of one unit: a rewarded "unit7" gives "network unit7 1".
        full =
            Shown{"network " + ad->info.adUnitIdentifier + " " + std::to_string(static_cast<int>(ad->kind)),
                  Kind(ad->kind),
                  ad->info.adUnitIdentifier,
                  ad->info.networkName,
                  ad->info.creativeIdentifier,
                  false,
                  rewarded,
                  rewarded ? settings.rewarded.showSeconds : 0.0};
    } else if (auto promotion = WebViewPlugin::Showing()) {
        const bool rewarded = promotion->kind == webview::WebViewAdKind::Rewarded;
        full = Shown{"promotion " + promotion->identifier,
                     rewarded ? "Rewarded promotion" : "Cross-promotion interstitial",
                     promotion->identifier,
                     "Cross-promotion",
                     promotion->displayContent,
                     true,
                     rewarded,
                     rewarded ? WebViewPlugin::Settings().rewarded.showSeconds : 0.0};
    }
    // The reference and key are cleared along with the panel, because the build below runs only
    // when no panel is held. One ad replacing another is thus swapped within a single frame.
    if (!full || full->key != fullScreenKey) {
        if (GameObject* root = fullScreen.Get()) engine::Destroy(root);
        fullScreen = {};
        progress = {};
        fullScreenKey.clear();
    }
    if (full && !fullScreen) BuildFullScreen(*full);

    // Only a rewarded panel has this label. Rounding up keeps the count from reaching zero early:
    // with a length of 2 s and 0.5 s gone, 1.5 s are left and it reads "Reward in 2 s"; at zero or
    // less it reads "Reward earned".
    if (ui::Text* text = progress.Get()) {
        const double left = lengthSeconds - (engine::Time::RealtimeSinceStartup() - shownAt);
        text->SetText(left > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s"
                               : "Reward earned");
    }

    // The banner follows the same steps with its own key and panel, so it can come and go
    // independently of a full-screen ad.
    std::optional<Shown> strip;
    if (auto shown = MediationSdk::VisibleBanner())
        strip = Shown{"network " + shown->adUnitIdentifier, "Banner", shown->adUnitIdentifier,
                      shown->networkName, shown->creativeIdentifier};
    else if (auto promotion = WebViewPlugin::VisibleBanner())
        strip = Shown{"promotion " + promotion->identifier,
                      "Cross-promotion banner",
                      promotion->identifier,
                      "Cross-promotion",
                      promotion->displayContent,
                      true};
    if (!strip || strip->key != bannerKey) {
        if (GameObject* root = banner.Get()) engine::Destroy(root);
        banner = {};
        bannerKey.clear();
    }
    if (strip && !banner) BuildBanner(*strip);
}

// Copies what the buttons and the countdown need into members, since their code runs in later
// frames when `shown` no longer exists. The length counts from this moment in real time, not from
// when the plugin began showing the ad.
void AdOverlay::BuildFullScreen(const Shown& shown) {
    GameObject* root = Root(gameObject(), "FullScreenAd");
    fullScreenKey = shown.key;
    fullScreenCrossPromotion = shown.crossPromotion;
    fullScreenRewarded = shown.rewarded;
    shownAt = engine::Time::RealtimeSinceStartup();
    lengthSeconds = shown.lengthSeconds;

    // The ad covers the game: a tap anywhere on it is a click on the ad.
    GameObject* area = Child(*root, "TapArea");
    Place(*area, {0.f, 0.f}, {1.f, 1.f});
    area->AddComponent<ui::Image>()->SetColor(engine::Color{0.08f, 0.1f, 0.16f, 0.96f});
    area->AddComponent<ui::Button>()
        ->onClick
        .Subscribe([this] {
            if (fullScreenCrossPromotion)
                WebViewPlugin::PlayerClick();
            else
                MediationSdk::PlayerClick();
        })
        .Release();

    Label(*root, "Title", shown.title, 64, {0.05f, 0.7f}, {0.95f, 0.8f});
    Label(*root, "Unit", "Ad unit: " + shown.unit, 36, {0.05f, 0.58f}, {0.95f, 0.64f});
    Label(*root, "Network", "Network: " + shown.network, 36, {0.05f, 0.52f}, {0.95f, 0.58f});
    ui::Text* creative =
        Label(*root, "Creative", "Creative: " + shown.creative, 32, {0.05f, 0.4f}, {0.95f, 0.52f});
    creative->SetHorizontalOverflow(ui::Text::HorizontalWrapMode::Wrap);
    Label(*root, "Hint", "Tap the ad to open it", 30, {0.05f, 0.3f}, {0.95f, 0.36f});
    // The text starts empty because Update fills it later in the same call that built the panel.
    if (shown.rewarded)
        progress = engine::Ref<ui::Text>(Label(*root, "Progress", "", 40, {0.05f, 0.2f}, {0.95f, 0.27f}));

    GameObject* close = Child(*root, "CloseButton");
    Place(*close, {0.82f, 0.91f}, {0.97f, 0.98f});
    close->AddComponent<ui::Image>()->SetColor(engine::Color{0.35f, 0.35f, 0.4f, 1.f});
    close->AddComponent<ui::Button>()
        ->onClick
        .Subscribe([this] {
            // A rewarded video closed before its end earns nothing.
            const bool watched =
                !fullScreenRewarded || engine::Time::RealtimeSinceStartup() - shownAt >= lengthSeconds;
            // Reports only, and leaves the panel for Update to remove. A rewarded video of 2 s
            // closed after 1.4 s passes false, after 2.1 s true; an interstitial passes true at
            // any time.
            if (fullScreenCrossPromotion)
                WebViewPlugin::PlayerClose(watched);
            else
                MediationSdk::PlayerClose(watched);
        })
        .Release();
    Label(*close, "Label", "X", 48, {0.f, 0.f}, {1.f, 1.f});
    fullScreen = engine::Ref<GameObject>(root);
}

void AdOverlay::BuildBanner(const Shown& shown) {
    GameObject* root = Root(gameObject(), "BannerAd");
    bannerKey = shown.key;
    // 320 x 50 points on a phone: a strip at the bottom centre.
    GameObject* strip = Child(*root, "Strip");
    // On a 1080 by 1920 canvas this is 864 wide and about 125 high.
    Place(*strip, {0.1f, 0.f}, {0.9f, 0.065f});
    strip->AddComponent<ui::Image>()->SetColor(engine::Color{0.95f, 0.8f, 0.2f, 1.f});
    // Only the promotion's strip gets a button; the mediation service has no player click for
    // banners, so its strip just displays.
    if (shown.crossPromotion)
        strip->AddComponent<ui::Button>()
            ->onClick.Subscribe([] { WebViewPlugin::PlayerClickBanner(); })
            .Release();
    ui::Text* text =
        Label(*strip, "Label", shown.network + " - " + shown.creative, 28, {0.02f, 0.f}, {0.98f, 1.f});
    text->SetColor(engine::Color{0.1f, 0.1f, 0.1f, 1.f});
    banner = engine::Ref<GameObject>(root);
}

}  // namespace platform
