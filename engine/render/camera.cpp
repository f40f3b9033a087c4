/*
 * Converts points between world, viewport and screen space and keeps the list of enabled cameras.
 * Matrices are not cached but rebuilt from the fields and the transform on each call, so a changed
 * field shows at once. World to screen goes through view space, clip space and the viewport; the
 * way back unprojects with the inverse projection, then applies the camera's pose. Both directions
 * share the same pixel rect and clamped clip planes, so that one undoes the other.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/render/instance_list.h"
#include "engine/render/render_system.h"

namespace engine {

// The list holds raw pointers, so a camera destroyed without OnDisable must still leave it, or
// Main could return a dangling pointer.
Camera::~Camera() {
    InstanceList<Camera>::Remove(this);
}

void Camera::OnEnable() {
    InstanceList<Camera>::Add(this);
    RenderSystem::Ensure();
}

void Camera::OnDisable() {
    InstanceList<Camera>::Remove(this);
}

const std::vector<Camera*>& Camera::AllCameras() {
    return InstanceList<Camera>::Items();
}

Camera* Camera::Main() {
    const auto& all = AllCameras();
    for (Camera* c : all)
        if (c->gameObject().CompareTag("MainCamera")) return c;
    return all.empty() ? nullptr : all.front();
}

// Rounds to the nearest pixel but stays at 1 or more, so an empty rect cannot make aspect or
// ScreenToViewportPoint divide by zero: 1280 pixels at width 0.25 give 320, at width 0 they give
// 1.
int Camera::pixelWidth() const {
    int full = targetTexture ? targetTexture->width() : Screen::Width();
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(full) * rect.width)));
}

int Camera::pixelHeight() const {
    int full = targetTexture ? targetTexture->height() : Screen::Height();
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(full) * rect.height)));
}

float Camera::aspect() const {
    if (aspectOverride > 0.f) return aspectOverride;
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

namespace {
// Degenerate clip planes would give a singular matrix; keep far beyond near.
float NearPlane(const Camera& c) {
    return std::max(c.nearClipPlane, 1e-5f);
}
// Measured from the clamped near plane: near 0.3 with far 0.1 gives 0.301.
float FarPlane(const Camera& c) {
    return std::max(c.farClipPlane, NearPlane(c) + 1e-3f);
}
}  // namespace

Matrix4x4 Camera::projectionMatrix() const {
    float nearPlane = NearPlane(*this), farPlane = FarPlane(*this);
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, nearPlane, farPlane);
    }
    // At 0 or 180 degrees the half angle's tangent is zero or unbounded, which would spoil the
    // matrix.
    float fov = Mathf::Clamp(fieldOfView, 1e-3f, 179.f) * Mathf::Deg2Rad;
    return glm::perspectiveLH_NO(fov, aspect(), nearPlane, farPlane);
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
    return glm::translate(Matrix4x4(1.f), transform().Position()) * glm::mat4_cast(transform().Rotation());
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    return glm::inverse(cameraToWorldMatrix());
}

// The returned z is view depth, not clip depth, because ViewportToWorldPoint takes it in that
// form. With a 90 degree field of view and aspect 1, view point (2, 0, 4) has clip w 4, so x is 2
// / 4 * 0.5 + 0.5 = 0.75.
Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector4 view = worldToCameraMatrix() * Vector4(world, 1.f);
    Vector4 clip = projectionMatrix() * view;
    // In perspective, w is the view depth. A point behind the camera keeps its negative w, so its
    // x and y come out mirrored and callers need to check z.
    float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    // Unproject the point on the near and far planes and walk between them to the asked depth:
    // exact for perspective and orthographic alike.
    Matrix4x4 inverse = glm::inverse(projectionMatrix());
    Vector2 ndc(viewport.x * 2.f - 1.f, viewport.y * 2.f - 1.f);
    Vector4 n = inverse * Vector4(ndc, -1.f, 1.f);
    Vector4 f = inverse * Vector4(ndc, 1.f, 1.f);
    Vector3 nearPoint = Vector3(n) / n.w, farPoint = Vector3(f) / f.w;
    float span = farPoint.z - nearPoint.z;
    // Not clamped, so a depth outside near..far extrapolates along the same line.
    float t = std::abs(span) > 1e-12f ? (viewport.z - nearPoint.z) / span : 0.f;
    Vector3 view = nearPoint + (farPoint - nearPoint) * t;
    return Vector3(cameraToWorldMatrix() * Vector4(view, 1.f));
}

// With a 1920 pixel target and a rect of x 0.5 and width 0.5, screen x 1440 becomes (1440 - 960) /
// 960 = 0.5.
Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    float fullW = static_cast<float>(targetTexture ? targetTexture->width() : Screen::Width());
    float fullH = static_cast<float>(targetTexture ? targetTexture->height() : Screen::Height());
    return {(screen.x - rect.x * fullW) / static_cast<float>(pixelWidth()),
            (screen.y - rect.y * fullH) / static_cast<float>(pixelHeight()), screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    float fullW = static_cast<float>(targetTexture ? targetTexture->width() : Screen::Width());
    float fullH = static_cast<float>(targetTexture ? targetTexture->height() : Screen::Height());
    return {rect.x * fullW + viewport.x * static_cast<float>(pixelWidth()),
            rect.y * fullH + viewport.y * static_cast<float>(pixelHeight()), viewport.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    Vector3 from = ViewportToWorldPoint({viewport.x, viewport.y, NearPlane(*this)});
    Vector3 to = ViewportToWorldPoint({viewport.x, viewport.y, FarPlane(*this)});
    return Ray(from, to - from);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

}  // namespace engine
