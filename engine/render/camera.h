#pragma once
// A camera: lens, clip planes, clear, culling mask, stack order, and the conversions between
// world, viewport and screen space.
//
// Conventions. View space is left-handed like the world: the camera looks along its own +z, y is
// up. The projection maps view depth near..far to clip depth -1..1 (the OpenGL range), so the
// frustum planes below and the backends use that range. Viewport coordinates run 0..1 from the
// bottom-left; screen coordinates are pixels from the bottom-left of the screen (or the target
// texture), and a point's z is its depth along the camera's forward in world units.
//
// Stacks: a Base camera renders with the overlay cameras listed in its cameraStack right after
// it, in list order; an overlay camera outside every stack is not rendered. Base cameras render
// by depth, lowest first, those with a target texture before those drawing to the screen.
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ray.h"
#include "engine/render/render_texture.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
enum class CameraRenderType { Base, Overlay };

// Normalised viewport rectangle, from the bottom-left.
struct ViewportRect {
    float x = 0.f, y = 0.f, width = 1.f, height = 1.f;
};

class Camera : public Component {
public:
    ~Camera() override;

    float fieldOfView = 60.f;  // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5.f;  // half the vertical size, world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    float depth = 0.f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.192f, 0.302f, 0.475f, 0.f};
    uint32_t cullingMask = 0xFFFFFFFFu;  // bit n draws layer n
    ViewportRect rect;
    std::shared_ptr<RenderTexture> targetTexture;
    CameraRenderType renderType = CameraRenderType::Base;
    std::vector<Ref<Camera>> cameraStack;

    // Pixel size of what the camera draws: the target texture or the screen, times rect.
    int pixelWidth() const;
    int pixelHeight() const;
    // Width over height of the pixel rect, unless set.
    float aspect() const;
    void SetAspect(float value) { aspectOverride = value; }
    void ResetAspect() { aspectOverride = 0.f; }

    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;  // the view matrix; scale is ignored
    Matrix4x4 cameraToWorldMatrix() const;

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // From the near plane through the point (z ignored).
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ScreenPointToRay(const Vector2& screen) const { return ScreenPointToRay(Vector3(screen, 0.f)); }
    Ray ViewportPointToRay(const Vector3& viewport) const;

    // The enabled camera tagged "MainCamera", else the first enabled camera; null when none.
    static Camera* Main();
    // Enabled cameras in the order they were enabled.
    static const std::vector<Camera*>& AllCameras();

    void OnEnable() override;
    void OnDisable() override;

private:
    float aspectOverride = 0.f;
};

}  // namespace engine
