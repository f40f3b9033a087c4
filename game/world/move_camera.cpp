/*
 * Lets the player cycle the camera through a list of viewpoints with an on-screen button. Awake
 * builds the button, whose click runs Advance; that only changes index. LateUpdate reads index
 * each frame and eases the camera towards the chosen viewpoint, so a click starts a glide, not a
 * jump. With an empty list both do nothing.
 */
#include "game/world/move_camera.h"

#include <algorithm>

#include "engine/core/math.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

MoveCamera::~MoveCamera() = default;

void MoveCamera::Awake() {
    // A canvas of its own, in screen pixels, drawn over the game's screens.
    engine::GameObject* root = engine::GameObject::Create("MoveCamera Canvas", gameObject().scene());
    root->transform().SetParent(&transform(), false);
    root->AddComponent<engine::ui::Canvas>()->SetSortingOrder(200);
    // Anchors at opposite corners with a zero size delta make the rectangle fill its parent; the
    // label below does the same inside the button.
    engine::ui::RectTransform::Of(*root).SetAnchors({0.f, 0.f}, {1.f, 1.f});
    engine::ui::RectTransform::Of(*root).SetSizeDelta({0.f, 0.f});
    canvasObject = root;

    engine::GameObject* buttonObject = engine::GameObject::Create("Move camera", gameObject().scene());
    buttonObject->transform().SetParent(&root->transform(), false);
    auto& rect = engine::ui::RectTransform::Of(*buttonObject);
    rect.SetAnchors({0.f, 1.f}, {0.f, 1.f});
    rect.SetPivot({0.f, 1.f});
    // Anchor and pivot are both the top left corner and y points up, so the offset down is
    // negative.
    rect.SetAnchoredPosition({kButtonX, -kButtonY});
    rect.SetSizeDelta({kButtonWidth, kButtonHeight});
    buttonObject->AddComponent<engine::ui::Image>()->SetColor(engine::Colors::white);
    button = buttonObject->AddComponent<engine::ui::Button>();
    clickSubscription = button->onClick.Subscribe([this] { Advance(); });

    engine::GameObject* label = engine::GameObject::Create("Text", gameObject().scene());
    label->transform().SetParent(&buttonObject->transform(), false);
    engine::ui::RectTransform::Of(*label).SetAnchors({0.f, 0.f}, {1.f, 1.f});
    engine::ui::RectTransform::Of(*label).SetSizeDelta({0.f, 0.f});
    auto* text = label->AddComponent<engine::ui::Text>();
    text->SetText(kButtonText);
    text->SetColor(engine::Colors::black);
    text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
}

void MoveCamera::OnDestroy() {
    clickSubscription.Reset();
}

void MoveCamera::Advance() {
    if (allCameraTransforms.empty()) return;
    // Wraps round: with three viewpoints, index 2 goes to 0.
    index = (index + 1) % static_cast<int>(allCameraTransforms.size());
}

engine::GameObject* MoveCamera::CameraObject() const {
    // An assigned camera wins over the main one, which is looked up on every call.
    if (engine::GameObject* object = camera.Get()) return object;
    engine::Camera* main = engine::Camera::Main();
    return main ? &main->gameObject() : nullptr;
}

void MoveCamera::LateUpdate() {
    if (allCameraTransforms.empty()) return;
    engine::GameObject* cameraObject = CameraObject();
    engine::GameObject* viewpoint = allCameraTransforms[static_cast<size_t>(index)].Get();
    // A viewpoint that is gone leaves the camera where it stands until a click selects another.
    if (!cameraObject || !viewpoint) return;
    const float dt = engine::Time::DeltaTime();
    engine::Transform& moved = cameraObject->transform();
    const engine::Vector3 position = moved.Position();
    // Covers a share of the remaining distance: with a share of 0.25, a gap of 8 shrinks to 6,
    // then 4.5. The cap at 1 keeps a long frame from carrying the camera past the viewpoint.
    moved.SetPosition(position +
                      (viewpoint->transform().Position() - position) * std::min(1.f, kFollowSpeed * dt));
    moved.SetRotation(
        engine::Quat::Slerp(moved.Rotation(), viewpoint->transform().Rotation(), kFollowSpeed * dt));
}
