/*
 * Tests Camera's conversions between world, viewport and screen space, its choice of main camera,
 * and the frustum planes and Bounds operations used for visibility. In the converted points, z is
 * the distance along the view direction in world units, while x and y run from 0 to 1 in the
 * viewport or count pixels from the lower left on screen. The expected values follow from simple
 * lenses and positions, and the tests change camera fields and read results at once, without
 * running a frame.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/bounds.h"
#include "engine/render/geometry_utility.h"
#include "tests/engine/render/render_fixture.h"

namespace engine {
namespace {

using engine::testing::RenderTest;

// Compares each component on its own, so a failure names the axis that is off.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraTest : public RenderTest {
protected:
    // lookAt is a point in the world, not a direction. The object is turned before the Camera is
    // added.
    Camera* MakeCamera(const Vector3& position, const Vector3& lookAt) {
        GameObject* go = Make("Camera", position);
        go->transform().LookAt(lookAt);
        return go->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, ViewSpaceLooksAlongPlusZWithXRightAndYUp) {
    Screen::Set(1000, 1000);
    Camera* cam = MakeCamera(Vec3::zero, Vec3::forward);
    cam->fieldOfView = 90.f;
    // At depth 1 a 90-degree lens sees from -1 to 1 on both axes.
    ExpectNear(cam->WorldToViewportPoint({1.f, 1.f, 1.f}), {1.f, 1.f, 1.f}, 1e-5f);
    ExpectNear(cam->WorldToViewportPoint({-1.f, -1.f, 1.f}), {0.f, 0.f, 1.f}, 1e-5f);
    // At depth 1 the half width is 1, so x = 0.5 lies three quarters across the view: pixel 750 of
    // 1000.
    ExpectNear(cam->WorldToScreenPoint({0.5f, 0.f, 1.f}), {750.f, 500.f, 1.f}, 1e-3f);

    // Turned to face +x, the world's +z is on the camera's left.
    cam->transform().SetEulerAngles({0.f, 90.f, 0.f});
    // Facing +x, the point is 10 deep and 1 to the left. The half width there is 10, so viewport x
    // is about 0.45.
    Vector3 v = cam->WorldToViewportPoint({10.f, 0.f, 1.f});
    EXPECT_LT(v.x, 0.5f);
    EXPECT_NEAR(v.z, 10.f, 1e-4f);
}

TEST_F(CameraTest, ScreenPointsRoundTripAtTheCornersAndCentre) {
    Camera* cam = MakeCamera({3.f, 12.f, -14.f}, {0.f, 0.f, 4.f});
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        // One camera serves both passes, so the second would fail if the perspective projection
        // were still in use after the switch.
        cam->orthographic = ortho;
        cam->orthographicSize = 7.f;
        const Vector2 points[] = {{0.f, 0.f}, {1080.f, 0.f}, {0.f, 1920.f}, {1080.f, 1920.f}, {540.f, 960.f}};
        for (const Vector2& p : points) {
            SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
            // Depth 25 is passed in as z and must come back unchanged from WorldToScreenPoint.
            Vector3 world = cam->ScreenToWorldPoint({p.x, p.y, 25.f});
            ExpectNear(cam->WorldToScreenPoint(world), {p.x, p.y, 25.f}, 2e-2f);
            ExpectNear(cam->ViewportToWorldPoint(cam->ScreenToViewportPoint({p.x, p.y, 25.f})), world, 1e-3f);

            // The ray starts on the near plane and passes through every depth under the pixel.
            Ray ray = cam->ScreenPointToRay(p);
            ExpectNear(ray.origin, cam->ScreenToWorldPoint({p.x, p.y, cam->nearClipPlane}), 1e-3f);
            Vector3 along = world - ray.origin;
            // The direction has unit length, so the size of the cross product is the distance from
            // the point to the ray's line. A ray pointing backwards would pass this as well, which
            // is why the dot product is checked next.
            EXPECT_NEAR(Magnitude(glm::cross(along, ray.direction)), 0.f, 2e-3f);
            EXPECT_GT(glm::dot(along, ray.direction), 0.f);
            EXPECT_NEAR(Magnitude(ray.direction), 1.f, 1e-5f);
        }
        // The centre pixel looks straight along the camera's forward axis in both projections.
        ExpectNear(cam->ScreenPointToRay(Vector2(540.f, 960.f)).direction, cam->transform().Forward(), 1e-4f);
    }
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheHeightAndAspectComesFromTheScreen) {
    Camera* cam = MakeCamera(Vec3::zero, Vec3::forward);
    cam->orthographic = true;
    cam->orthographicSize = 5.f;
    EXPECT_FLOAT_EQ(cam->aspect(), 1080.f / 1920.f);
    // Half the height is 5 and half the width is 5 * 1080 / 1920 = 2.8125, so this point is the
    // top right corner. Depth does not change x and y in an orthographic view.
    ExpectNear(cam->WorldToViewportPoint({5.f * 1080.f / 1920.f, 5.f, 10.f}), {1.f, 1.f, 10.f}, 1e-5f);

    // A target texture replaces the screen; the viewport rect takes part of it.
    cam->targetTexture = std::make_shared<RenderTexture>(200, 100);
    // The right half of a 200 by 100 texture is 100 by 100 pixels starting at x = 100. The view's
    // centre is therefore at pixel (150, 50): screen points include the rect's offset.
    cam->rect = {0.5f, 0.f, 0.5f, 1.f};
    EXPECT_EQ(cam->pixelWidth(), 100);
    EXPECT_EQ(cam->pixelHeight(), 100);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.f);
    ExpectNear(cam->WorldToScreenPoint({0.f, 0.f, 10.f}), {150.f, 50.f, 10.f}, 1e-3f);
}

// A disabled camera, or one on an inactive object, is passed over even if tagged, and the result
// is null when none is left. Each change shows in the next call.
TEST_F(CameraTest, MainIsTheTaggedEnabledCameraElseTheFirst) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* first = MakeCamera(Vec3::zero, Vec3::forward);
    Camera* second = MakeCamera(Vec3::zero, Vec3::forward);
    EXPECT_EQ(Camera::Main(), first);
    second->gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), second);
    second->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), first);
    first->gameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, FrustumPlanesFaceInwardAndSortBoxes) {
    Camera* cam = MakeCamera(Vec3::zero, Vec3::forward);
    // Replaces the aspect taken from the screen, so the frustum is equally wide and high.
    cam->SetAspect(1.f);
    cam->fieldOfView = 60.f;
    cam->farClipPlane = 100.f;
    auto planes = GeometryUtility::CalculateFrustumPlanes(*cam);
    // The point lies inside the frustum, so a positive distance to each plane shows that the
    // normals point inward.
    for (const Plane& p : planes) EXPECT_GT(p.GetDistanceToPoint({0.f, 0.f, 10.f}), 0.f);
    EXPECT_NEAR(planes[4].GetDistanceToPoint({0.f, 0.f, 1.f}), 0.7f, 1e-4f);   // near, at 0.3
    EXPECT_NEAR(planes[5].GetDistanceToPoint({0.f, 0.f, 90.f}), 10.f, 1e-2f);  // far, at 100

    // Half the width at depth 10 is 10 tan 30 = 5.77.
    struct Case {
        const char* what;
        Vector3 center;
        bool visible;
    } cases[] = {
        {"inside", {0.f, 0.f, 10.f}, true},
        {"behind", {0.f, 0.f, -10.f}, false},
        {"past far", {0.f, 0.f, 120.f}, false},
        {"across far", {0.f, 0.f, 100.f}, true},
        {"across near", {0.f, 0.f, 0.3f}, true},
        {"across the left plane", {-6.f, 0.f, 10.f}, true},
        {"just left", {-7.f, 0.f, 10.f}, false},
        {"just above", {0.f, 7.f, 10.f}, false},
        {"across the bottom plane", {0.f, -6.f, 10.f}, true},
    };
    // The boxes are 1 wide. Centred at x = -6 one spans -6.5 to -5.5 and crosses the side at 5.77;
    // at -7 its nearest edge is -6.5, beyond even the 6.06 half width at its far face. A box
    // counts as visible when any part is inside.
    for (const Case& c : cases)
        EXPECT_EQ(GeometryUtility::TestPlanesAABB(planes, Bounds(c.center, Vec3::one)), c.visible) << c.what;

    // A moved camera moves its frustum.
    cam->transform().SetPosition({0.f, 0.f, 50.f});
    // The planes are a snapshot in world space, so they must be calculated again after the move.
    // The box that was inside at z = 10 is now behind the camera.
    planes = GeometryUtility::CalculateFrustumPlanes(*cam);
    EXPECT_FALSE(GeometryUtility::TestPlanesAABB(planes, Bounds({0.f, 0.f, 10.f}, Vec3::one)));
}

TEST(BoundsTest, EdgesCountAsInsideAndTransformsGrowTheBox) {
    Bounds b = Bounds::FromMinMax({0.f, 0.f, 0.f}, {2.f, 2.f, 2.f});
    EXPECT_TRUE(b.Contains({2.f, 0.f, 1.f}));
    EXPECT_FALSE(b.Contains({2.01f, 0.f, 1.f}));
    // The two boxes share only the corner (2, 2, 2), and that is enough to intersect.
    EXPECT_TRUE(b.Intersects(Bounds::FromMinMax({2.f, 2.f, 2.f}, {3.f, 3.f, 3.f})));
    EXPECT_FALSE(b.Intersects(Bounds::FromMinMax({2.1f, 0.f, 0.f}, {3.f, 1.f, 1.f})));

    // Starts as a single point at (1, 1, 1). Encapsulating moves only the sides that must give
    // way, so z stays flat at 1.
    Bounds grown(Vector3(1.f), Vec3::zero);
    grown.Encapsulate(Vector3(-1.f, 4.f, 1.f));
    EXPECT_EQ(grown.Min(), Vector3(-1.f, 1.f, 1.f));
    EXPECT_EQ(grown.Max(), Vector3(1.f, 4.f, 1.f));

    // A unit cube turned 45 degrees about y is sqrt(2) wide in x and z.
    Matrix4x4 turn = glm::mat4_cast(Quat::Euler(0.f, 45.f, 0.f));
    Bounds unit(Vec3::zero, Vec3::one);
    // The matrix turns first and then moves. The other order would swing the centre about y, away
    // from (5, 0, 0).
    Bounds turned = unit.Transformed(glm::translate(Matrix4x4(1.f), Vector3(5.f, 0.f, 0.f)) * turn);
    ExpectNear(turned.center, {5.f, 0.f, 0.f}, 1e-5f);
    ExpectNear(turned.Size(), {std::sqrt(2.f), 1.f, std::sqrt(2.f)}, 1e-5f);

    // The front face is at z = -0.5, so the hit distance from z = -5 is 4.5. A box behind the
    // ray's origin gives no value.
    auto hit = unit.IntersectRay(Ray({0.f, 0.f, -5.f}, Vec3::forward));
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(*hit, 4.5f, 1e-5f);
    EXPECT_FALSE(unit.IntersectRay(Ray({0.f, 0.f, -5.f}, Vec3::back)).has_value());
}

}  // namespace
}  // namespace engine
