#include "engine/backend/gl_render_backend.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/render/camera_brain.h"
#include "engine/render/graphics.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material_property_block.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/virtual_camera.h"
#include "tests/engine/backend/gl_fixture.h"

namespace engine::backend {
namespace {

using testing::GlTest;
using testing::Near;

const Color kSkyTop = ColorFromBytes(40, 90, 230);
const Color kSkyBottom = ColorFromBytes(250, 200, 120);
const Color kBoxColor = ColorFromBytes(220, 30, 40);

// The sky's colour through a pixel: the gradient by the height of the view ray there.
Color SkyThrough(const Camera& camera, int x, int y) {
    Ray ray = camera.ScreenPointToRay(Vector2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
    return LerpColor(kSkyBottom, kSkyTop, Mathf::Clamp01(Normalized(ray.direction).y));
}

class SceneTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        RenderSettings::skyTopColor = kSkyTop;
        RenderSettings::skyBottomColor = kSkyBottom;
    }
};

// The box's colour where it projects and the sky's gradient everywhere else; the camera looks
// up a little so the gradient is not flat.
TEST_F(SceneTest, BoxShowsItsColourWhereItProjectsAndTheSkyElsewhere) {
    Camera* camera = MakeCamera({0.f, 0.f, -5.f}, {-20.f, 0.f, 0.f});
    MakeBox("Box", Vec3::zero, kBoxColor);
    Frame();

    // The box's screen rectangle from its corners.
    Vector2 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < 8; ++i) {
        Vector3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        Vector3 s = camera->WorldToScreenPoint(corner);
        lo = glm::min(lo, Vector2(s));
        hi = glm::max(hi, Vector2(s));
    }
    ASSERT_GT(hi.x - lo.x, 10.f);
    ASSERT_TRUE(Near(PixelAt((lo + hi) * 0.5f), kBoxColor));
    int sky = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            bool outside = x < lo.x - 2 || x > hi.x + 2 || y < lo.y - 2 || y > hi.y + 2;
            if (!outside) continue;
            ++sky;
            ASSERT_TRUE(Near(Pixel(x, y), SkyThrough(*camera, x, y))) << "at " << x << ", " << y;
        }
    }
    EXPECT_GT(sky, kWidth * kHeight / 2);
    // Above and below the horizon differ: the sky is a gradient, not a fill.
    EXPECT_FALSE(Near(Pixel(2, kHeight - 2), kSkyBottom, 10));
}

TEST_F(SceneTest, SolidColourClearAndCullingMask) {
    Camera* camera = MakeCamera({0.f, 0.f, -5.f});
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = ColorFromBytes(10, 120, 30);
    camera->cullingMask = ~(1u << 5);
    MeshRenderer* hidden = MakeBox("Hidden", Vec3::zero, kBoxColor);
    hidden->gameObject().SetLayer(5);
    Frame();
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), camera->backgroundColor));
}

// One shared material, two renderers: the property block's "_BaseColor" recolours one of them
// without touching the other, and a material's own "_BaseColor" wins over its "_Color".
TEST_F(SceneTest, PerRendererColourOverrides) {
    MakeCamera({0.f, 0.f, -6.f});
    auto shared = std::make_shared<Material>("Unlit");
    shared->SetColor(Colors::white);
    MeshRenderer* left = MakeBox("Left", {-1.2f, 0.f, 0.f}, Colors::white);
    MeshRenderer* right = MakeBox("Right", {1.2f, 0.f, 0.f}, Colors::white);
    left->SetSharedMaterial(shared);
    right->SetSharedMaterial(shared);
    MaterialPropertyBlock block;
    block.SetColor("_BaseColor", ColorFromBytes(30, 200, 60));
    right->SetPropertyBlock(block);
    Frame();
    Camera* camera = Camera::Main();
    EXPECT_TRUE(Near(PixelAt(camera->WorldToScreenPoint({-1.2f, 0.f, 0.f})), Colors::white));
    EXPECT_TRUE(Near(PixelAt(camera->WorldToScreenPoint({1.2f, 0.f, 0.f})), ColorFromBytes(30, 200, 60)));

    shared->SetColor("_BaseColor", ColorFromBytes(200, 100, 0));
    Frame();
    Reread();
    EXPECT_TRUE(Near(PixelAt(camera->WorldToScreenPoint({-1.2f, 0.f, 0.f})), ColorFromBytes(200, 100, 0)));
}

// Lit materials: the face turned to a white directional light shows the full base colour plus
// ambient, the face turned away only ambient; toon bands the same light into steps.
TEST_F(SceneTest, LightingAndAmbient) {
    RenderSettings::ambientLight = ColorFromBytes(40, 40, 40);
    Camera* camera = MakeCamera({0.f, 0.f, -5.f});
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Colors::black;
    MakeBox("Box", Vec3::zero, ColorFromBytes(200, 200, 200), "Standard");
    GameObject* sun = GameObject::Create("Sun");
    sun->AddComponent<Light>();
    // Shining along +z: straight onto the face the camera sees.
    sun->transform().SetRotation(Quat::LookRotation(Vec3::forward));
    Frame();
    Vector2 centre(kWidth / 2, kHeight / 2);
    float lit = 200.f / 255.f * (1.f + 40.f / 255.f);
    EXPECT_TRUE(Near(PixelAt(centre), Color(lit, lit, lit, 1.f)));

    // Turned around, the face is in shadow: ambient times the base colour.
    sun->transform().SetRotation(Quat::LookRotation(Vec3::back));
    Frame();
    Reread();
    float ambient = 200.f / 255.f * 40.f / 255.f;
    EXPECT_TRUE(Near(PixelAt(centre), Color(ambient, ambient, ambient, 1.f)));

    // Light at a grazing angle (n.l = 0.3) gives a toon face its middle band, 0.6 of the light.
    sun->transform().SetRotation(Quat::LookRotation(Vector3(0.f, std::sqrt(1.f - 0.09f), 0.3f)));
    MeshRenderer* toon = MakeBox("Toon", Vec3::zero, ColorFromBytes(200, 200, 200), "Toon/Lit");
    Camera::Main()->cullingMask = 1u << 6;
    toon->gameObject().SetLayer(6);
    Frame();
    Reread();
    Color32 banded = PixelAt(centre);
    // 0.6 of the light plus ambient, plus a faint rim that is zero face-on.
    float band = 200.f / 255.f * (0.6f + 40.f / 255.f);
    EXPECT_TRUE(Near(banded, Color(band, band, band, 1.f), 4));
}

// A camera draws into a render texture; a quad shows that texture to the main camera; the
// texture's pixels can be read back.
TEST_F(SceneTest, RenderTextureTargetShowsInAMaterial) {
    auto target = std::make_shared<RenderTexture>(32, 32);
    Camera* offscreen = MakeCamera({100.f, 0.f, -5.f});
    offscreen->targetTexture = target;
    offscreen->clearFlags = CameraClearFlags::SolidColor;
    offscreen->backgroundColor = ColorFromBytes(250, 230, 20);
    offscreen->cullingMask = 1u << 3;

    Camera* main = MakeCamera({0.f, 0.f, -5.f});
    main->cullingMask = 1u;
    GameObject* quad = GameObject::Create("Screen");
    quad->transform().SetRotation(Quat::Euler(-90.f, 0.f, 0.f));  // the plane faces the camera
    quad->AddComponent<MeshFilter>()->sharedMesh = MeshBuilder::Plane(3.f, 3.f);
    auto* renderer = quad->AddComponent<MeshRenderer>();
    auto material = std::make_shared<Material>("Unlit");
    material->SetMainTexture(target);
    renderer->SetSharedMaterial(material);
    Frame();
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), ColorFromBytes(250, 230, 20)));

    auto* gl = backend->Renderer();
    ASSERT_NE(gl, nullptr);
    ASSERT_TRUE(gl->ReadBack(*target));
    EXPECT_TRUE(Near(ToColor32(target->GetPixel(5, 5)), ColorFromBytes(250, 230, 20)));
}

// An overlay camera in the base's stack clears only depth: its box shows over the base's wall
// although the wall stands in front of it.
TEST_F(SceneTest, OverlayCameraDrawsOverItsBase) {
    Camera* base = MakeCamera({0.f, 0.f, -5.f});
    base->cullingMask = 1u;
    MakeBox("Wall", {0.f, 0.f, -2.f}, ColorFromBytes(20, 40, 200), "Unlit", {20.f, 20.f, 0.1f});
    Camera* overlay = MakeCamera({0.f, 0.f, -5.f});
    overlay->renderType = CameraRenderType::Overlay;
    overlay->cullingMask = 1u << 5;
    base->cameraStack.emplace_back(overlay);
    MeshRenderer* box = MakeBox("Front", Vec3::zero, kBoxColor);
    box->gameObject().SetLayer(5);
    Frame();
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), kBoxColor));
    EXPECT_TRUE(Near(Pixel(2, 2), ColorFromBytes(20, 40, 200)));
}

// The brain puts the camera where the live virtual camera is: the box it looks at is drawn at
// the screen's centre, though the camera object was placed looking elsewhere.
TEST_F(SceneTest, CameraFollowsTheVirtualCameraBrain) {
    Camera* camera = MakeCamera({0.f, 0.f, -5.f});
    camera->gameObject().AddComponent<CameraBrain>();
    MakeBox("Box", {30.f, 0.f, 0.f}, kBoxColor);
    GameObject* shot = GameObject::Create("Shot");
    shot->transform().SetPosition({30.f, 0.f, -5.f});
    shot->AddComponent<VirtualCamera>();
    Frame();
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), kBoxColor));
}

// Particles draw as soft discs of their colour; a line as a ribbon of its width and colour.
TEST_F(SceneTest, ParticlesAndLines) {
    Camera* camera = MakeCamera({0.f, 0.f, -10.f});
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Colors::black;
    GameObject* sparks = GameObject::Create("Sparks");
    sparks->transform().SetPosition({-2.f, 0.f, 0.f});
    auto* particles = sparks->AddComponent<ParticleSystem>();
    particles->main.startSpeed = 0.f;
    particles->main.startSize = 2.f;
    particles->main.startLifetime = 100.f;
    particles->main.startColor = ColorFromBytes(250, 40, 250);
    particles->emission.enabled = false;
    particles->shape.enabled = false;
    particles->Emit(1);

    GameObject* wire = GameObject::Create("Wire");
    auto* line = wire->AddComponent<LineRenderer>();
    line->SetPositions(std::vector<Vector3>{{1.f, -2.f, 0.f}, {1.f, 2.f, 0.f}});
    line->startWidth = line->endWidth = 0.6f;
    line->startColor = line->endColor = ColorFromBytes(40, 250, 40);
    line->SetSharedMaterial(std::make_shared<Material>("Unlit"));

    // A trail's ribbon runs from the object's end (start width) to the oldest point (end width).
    GameObject* comet = GameObject::Create("Comet");
    comet->transform().SetPosition({3.f, 2.f, 0.f});
    auto* trail = comet->AddComponent<TrailRenderer>();
    trail->emitting = false;
    trail->AddPosition({3.f, -2.f, 0.f});
    trail->AddPosition({3.f, 2.f, 0.f});
    trail->startWidth = 0.8f;
    trail->endWidth = 0.f;
    trail->startColor = trail->endColor = ColorFromBytes(250, 250, 40);
    trail->SetSharedMaterial(std::make_shared<Material>("Unlit"));
    Frame();
    // Wide near the newest point, vanishing toward the oldest.
    EXPECT_TRUE(Near(PixelAt(camera->WorldToScreenPoint({3.f, 1.5f, 0.f})), ColorFromBytes(250, 250, 40)));
    EXPECT_TRUE(Near(PixelAt(camera->WorldToScreenPoint({3.3f, -1.5f, 0.f})), Colors::black));
    EXPECT_TRUE(Near(PixelAt(camera->WorldToScreenPoint({-2.f, 0.f, 0.f})), ColorFromBytes(250, 40, 250)));
    EXPECT_TRUE(Near(PixelAt(camera->WorldToScreenPoint({1.f, 0.f, 0.f})), ColorFromBytes(40, 250, 40)));
    // Off the ribbon's width and outside the disc: background.
    EXPECT_TRUE(Near(PixelAt(camera->WorldToScreenPoint({1.8f, 0.f, 0.f})), Colors::black));
    EXPECT_TRUE(Near(PixelAt(camera->WorldToScreenPoint({-2.f, 1.5f, 0.f})), Colors::black));
}

// Resources follow the model: a mesh edited after its first frame is drawn as it is now, and a
// destroyed renderer's mesh leaves the backend.
TEST_F(SceneTest, ResourcesFollowTheModel) {
    Camera* camera = MakeCamera({0.f, 0.f, -5.f});
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Colors::black;
    MeshRenderer* box = MakeBox("Box", Vec3::zero, Colors::white);
    auto mesh = box->GetComponent<MeshFilter>()->sharedMesh;
    Frame();
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), Colors::white));

    std::vector<Color> blue(mesh->vertexCount(), ColorFromBytes(0, 0, 255));
    mesh->SetColors(blue);
    Frame();
    Reread();
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), ColorFromBytes(0, 0, 255)));

    auto* gl = backend->Renderer();
    ASSERT_NE(gl, nullptr);
    size_t held = gl->HeldResources();
    Destroy(&box->gameObject());
    box = nullptr;
    mesh.reset();
    Frame(2);
    Reread();
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), Colors::black));
    EXPECT_EQ(gl->HeldResources(), held - 1);
}

// Instanced and procedural draws take a registered program; without one they are skipped
// with one warning, and a program that does not compile is refused with the compiler's words.
TEST_F(SceneTest, RegisteredProgramsDrawProceduralGeometry) {
    Camera* camera = MakeCamera({0.f, 0.f, -5.f});
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Colors::black;
    auto material = std::make_shared<Material>("Test/FullScreen");
    material->SetColor("_Tint", ColorFromBytes(255, 128, 0));
    auto queue = [&] {
        Graphics::DrawProcedural(material, Bounds(Vec3::zero, Vector3(100.f)), MeshTopology::Triangles, 3);
    };
    LogCapture log;
    queue();
    Frame();
    queue();
    Frame();
    EXPECT_EQ(log.Count(LogType::Warning), 1);
    Reread();
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), Colors::black));

    auto* gl = backend->Renderer();
    ASSERT_NE(gl, nullptr);
    EXPECT_FALSE(gl->RegisterShader("Test/FullScreen", "#version 330 core\nvoid main() { nonsense; }", ""));
    EXPECT_TRUE(log.ContainsSubstring("does not compile"));
    const char* vertex = R"(#version 330 core
void main() {
    // Clockwise on screen: a front face.
    vec2 p = vec2((gl_VertexID == 2) ? 3.0 : -1.0, (gl_VertexID == 1) ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
})";
    const char* fragment = R"(#version 330 core
uniform vec4 _Tint;
out vec4 color;
void main() { color = _Tint; })";
    ASSERT_TRUE(gl->RegisterShader("Test/FullScreen", vertex, fragment));
    queue();
    Frame();
    Reread();
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), ColorFromBytes(255, 128, 0)));
}

}  // namespace
}  // namespace engine::backend
