/*
 * Steps a runtime whose render system draws into a null backend, then inspects the collected
 * frame, the recorded draws and the resource counters. Tests place cameras and cubes through the
 * fixture helpers and step once per frame; changes to the scene show up only after the next step.
 * The cases follow a frame from camera ordering, culling and draw sorting to resource upload and
 * release, then cover lights and settings, on-demand creation of the system and the mesh's own
 * index checks.
 */
#include "engine/render/render_system.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "tests/engine/render/render_fixture.h"

namespace engine {
namespace {

using engine::testing::RenderTest;

class RenderSystemTest : public RenderTest {
protected:
    // Yaw 0 looks along +z and 180 along -z. The far plane is fixed at 100 so tests can place
    // objects beyond it.
    Camera* MakeCamera(const std::string& name, const Vector3& position, float yaw, float depth = 0.f) {
        GameObject* go = Make(name, position);
        go->transform().SetEulerAngles({0.f, yaw, 0.f});
        auto* c = go->AddComponent<Camera>();
        c->depth = depth;
        c->farClipPlane = 100.f;
        return c;
    }
    // Without a material of their own, cubes share one mesh and one material, so the render queue
    // cannot tell them apart when draws are sorted.
    MeshRenderer* MakeCube(const std::string& name, const Vector3& position,
                           std::shared_ptr<Material> m = nullptr) {
        GameObject* go = Make(name, position);
        go->AddComponent<MeshFilter>()->sharedMesh = cube;
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(m ? m : material);
        return r;
    }
    // The argument is the camera's position in the frame's render order, not its creation order.
    // Names come back in draw order, one per draw, so an object with several material slots can
    // appear more than once.
    std::vector<std::string> Drawn(int camera) const {
        std::vector<std::string> names;
        for (const DrawRecord& r : backend->Draws())
            if (r.camera == camera) names.push_back(r.objectName);
        return names;
    }
    std::vector<std::string> CameraNames() const {
        std::vector<std::string> names;
        for (const FrameCamera& c : system->LastFrame().cameras) names.push_back(c.name);
        return names;
    }

    // The fixture keeps its own reference, so this mesh stays alive when a test swaps it in for
    // one it is about to release.
    std::shared_ptr<Mesh> cube = Mesh::CreateCube();
    std::shared_ptr<Material> material = std::make_shared<Material>("Standard");
};

using Names = std::vector<std::string>;

TEST_F(RenderSystemTest, RenderersOutsideACamerasFrustumAreCulledPerCamera) {
    MakeCamera("Front", Vec3::zero, 0.f, 0.f);
    Camera* back = MakeCamera("Back", Vec3::zero, 180.f, 1.f);
    MeshRenderer* ahead = MakeCube("Ahead", {0.f, 0.f, 10.f});
    MeshRenderer* behind = MakeCube("Behind", {0.f, 0.f, -10.f});
    // Level with both cameras and far to the side, so neither of them sees it.
    MeshRenderer* aside = MakeCube("Aside", {100.f, 0.f, 0.f});
    MeshRenderer* beyond = MakeCube("Beyond", {0.f, 0.f, 150.f});
    MeshRenderer* hidden = MakeCube("OnLayer5", {0.f, 0.f, 12.f});
    hidden->gameObject().SetLayer(5);
    // OnLayer5 lies behind this camera anyway, so the mask makes no difference to what is drawn.
    // It shows only in the culled count, which would be 7 instead of 6 without it.
    back->cullingMask = ~(1u << 5);
    // A disabled renderer is not considered at all: it adds to neither the visible nor the culled
    // count.
    MakeCube("Disabled", {0.f, 0.f, 5.f})->SetEnabled(false);
    // A big box whose centre is behind the camera but which reaches into view is drawn.
    MeshRenderer* big = MakeCube("Big", {0.f, 0.f, -3.f});
    big->transform().SetLocalScale(Vector3(8.f));
    Step();

    EXPECT_EQ(Drawn(0), (Names{"Ahead", "OnLayer5", "Big"}));
    EXPECT_EQ(Drawn(1), (Names{"Behind", "Big"}));
    const RenderStats& s = system->LastStats();
    EXPECT_EQ(s.cameras, 2);
    // Three draws for Front and two for Back. Big is seen by both cameras and counts twice, in the
    // visible total as well.
    EXPECT_EQ(s.drawCalls, 5);
    EXPECT_EQ(s.visible, 5);
    // Front culls Behind, Aside, Beyond; Back culls Ahead, Aside, Beyond (its mask skips layer 5).
    EXPECT_EQ(s.culled, 6);
    EXPECT_EQ(static_cast<int>(backend->Draws().size()), s.drawCalls);
    EXPECT_TRUE(ahead->IsVisible());
    // Being seen by one camera is enough; only Back has this one in view.
    EXPECT_TRUE(behind->IsVisible());
    EXPECT_FALSE(aside->IsVisible());
    EXPECT_FALSE(beyond->IsVisible());

    // Moving an object into view draws it on the next frame.
    aside->transform().SetPosition({0.f, 0.f, 20.f});
    Step();
    // With equal queue and sorting order, draws keep creation order and distance plays no part:
    // Aside at z = 20 still comes before OnLayer5 at z = 12.
    EXPECT_EQ(Drawn(0), (Names{"Ahead", "Aside", "OnLayer5", "Big"}));
}

TEST_F(RenderSystemTest, CamerasRenderByDepthWithTheirOverlayStacks) {
    Camera* main = MakeCamera("Main", Vec3::zero, 0.f, 0.f);
    Camera* early = MakeCamera("Early", Vec3::zero, 0.f, -5.f);
    Camera* minimap = MakeCamera("Minimap", Vec3::zero, 0.f, 10.f);
    // Rendering to a texture puts this camera ahead of the screen cameras, although its depth of
    // 10 is the highest.
    minimap->targetTexture = std::make_shared<RenderTexture>(64, 64);
    Camera* ui = MakeCamera("UI", Vec3::zero, 0.f);
    Camera* effects = MakeCamera("Effects", Vec3::zero, 0.f);
    Camera* loose = MakeCamera("Loose", Vec3::zero, 0.f);
    for (Camera* c : {ui, effects, loose}) c->renderType = CameraRenderType::Overlay;
    // Stacked overlays run right after their base camera, in list order. Loose is an overlay in no
    // stack, so it never renders.
    main->cameraStack = {ui, effects};
    Step();
    EXPECT_EQ(CameraNames(), (Names{"Minimap", "Early", "Main", "UI", "Effects"}));
    EXPECT_TRUE(system->LastFrame().cameras[3].overlay);
    // Nothing is in view, so the bottom row holds what the default clear left there.
    EXPECT_EQ(minimap->targetTexture->GetPixel(0, 0), RenderSettings::skyBottomColor);

    // Effects stays in Main's stack; a disabled camera is skipped there without having to be
    // removed.
    effects->SetEnabled(false);
    early->gameObject().SetActive(false);
    minimap->clearFlags = CameraClearFlags::SolidColor;
    minimap->backgroundColor = Colors::magenta;
    Step();
    EXPECT_EQ(CameraNames(), (Names{"Minimap", "Main", "UI"}));
    EXPECT_EQ(minimap->targetTexture->GetPixel(63, 63), Colors::magenta);
}

TEST_F(RenderSystemTest, DrawsSortByRenderQueueThenSortingOrderAndSlotsDrawSubmeshes) {
    MakeCamera("Camera", {0.f, 0.f, -10.f}, 0.f);
    auto glass = std::make_shared<Material>("Glass");
    glass->renderQueue = RenderQueue::Transparent;
    MakeCube("Window", Vec3::zero, glass);
    MakeCube("Late", Vec3::zero)->sortingOrder = 2;
    MakeCube("Early", Vec3::zero)->sortingOrder = -1;
    MakeCube("Plain", Vec3::zero);
    Step();
    // The queue is compared first: Window was created first and has sorting order 0, yet it
    // follows Late with order 2. All cubes stand at the same place, so distance cannot decide the
    // order.
    EXPECT_EQ(Drawn(0), (Names{"Early", "Plain", "Late", "Window"}));

    // Two submeshes: three slots give a second pass over the last submesh; an empty slot is skipped.
    auto twoParts = std::make_shared<Mesh>("TwoParts");
    twoParts->SetVertices({{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}});
    // The submesh count must be raised before index lists can be set for submesh 1.
    twoParts->SetSubMeshCount(2);
    ASSERT_TRUE(twoParts->SetTriangles({0, 1, 2}, 0));
    ASSERT_TRUE(twoParts->SetIndices({0, 1}, MeshTopology::Lines, 1));
    for (MeshRenderer* r : {MakeCube("Three", Vec3::zero), MakeCube("Gap", Vec3::zero)})
        r->GetComponent<MeshFilter>()->sharedMesh = twoParts;
    // Slot i draws submesh i, held at the last one: slots 0, 1 and 2 draw submeshes 0, 1 and 1.
    GameObject::Find("Three")->GetComponent<MeshRenderer>()->SetSharedMaterials(
        {material, material, material});
    GameObject::Find("Gap")->GetComponent<MeshRenderer>()->SetSharedMaterials({nullptr, material});
    Step();
    // The four cubes from the first half are still drawn in this frame, so the records are
    // filtered by name.
    std::vector<std::pair<std::string, int>> parts;
    for (const DrawRecord& r : backend->Draws())
        if (r.objectName == "Three" || r.objectName == "Gap") parts.emplace_back(r.objectName, r.submesh);
    EXPECT_EQ(parts, (std::vector<std::pair<std::string, int>>{
                         {"Three", 0}, {"Three", 1}, {"Three", 1}, {"Gap", 1}}));
}

TEST_F(RenderSystemTest, ResourcesAreCreatedOnceUploadedWhenChangedAndDestroyedWhenGone) {
    MakeCamera("Camera", {0.f, 0.f, -10.f}, 0.f);
    auto mesh = Mesh::CreateCube();
    auto texture = std::make_shared<Texture2D>(4, 4);
    auto own = std::make_shared<Material>("Textured");
    own->SetMainTexture(texture);
    MeshRenderer* r = MakeCube("Box", Vec3::zero, own);
    r->GetComponent<MeshFilter>()->sharedMesh = mesh;
    Step();
    Step();
    // This is a reference to live counters, so the checks below see later frames without fetching
    // them again.
    const NullBackendCounters& n = backend->Counters();
    EXPECT_EQ(n.meshesCreated, 1);
    EXPECT_EQ(n.texturesCreated, 1);
    // The first transfer counts as creation, not as an upload, and the second step sent nothing
    // because nothing had changed.
    EXPECT_EQ(n.meshUploads + n.textureUploads, 0);
    EXPECT_TRUE(backend->Holds(mesh->Id()));
    EXPECT_FALSE(texture->IsDirty());

    texture->SetPixel(0, 0, Colors::red);
    EXPECT_FALSE(texture->IsDirty());  // CPU writes wait for Apply
    texture->Apply();
    EXPECT_TRUE(texture->IsDirty());
    // Setting the vertices marks the mesh as changed even though the values are the same; no
    // comparison saves the upload.
    mesh->SetVertices(mesh->vertices());
    Step();
    EXPECT_EQ(n.textureUploads, 1);
    EXPECT_EQ(n.meshUploads, 1);
    EXPECT_EQ(backend->HeldVersion(texture->Id()), texture->Version());

    // Resources nobody draws any more are destroyed once their last owner lets go.
    ResourceId meshId = mesh->Id();
    // The filter is an owner too, so it must let go as well as the local pointer before the mesh
    // can be destroyed.
    r->GetComponent<MeshFilter>()->sharedMesh = cube;
    mesh.reset();
    Step();
    Step();
    EXPECT_EQ(n.meshesDestroyed, 1);
    EXPECT_FALSE(backend->Holds(meshId));

    // A resource the backend never saw costs nothing to drop.
    { auto unused = std::make_shared<Mesh>(); }
    Step();
    // The count stays at 1: a destroyed resource is counted only if the backend held it.
    EXPECT_EQ(n.meshesDestroyed, 1);
}

// "Draw nothing": no frame is collected or drawn and queued draws are dropped, but resources
// that go away still leave the backend; switched off, the next frame is whole again.
TEST_F(RenderSystemTest, DrawingNothingCollectsNoFrameButStillDropsReleasedResources) {
    MakeCamera("Camera", {0.f, 0.f, -10.f}, 0.f);
    auto mesh = Mesh::CreateCube();
    MeshRenderer* r = MakeCube("Box", Vec3::zero);
    r->GetComponent<MeshFilter>()->sharedMesh = mesh;
    Step();
    ASSERT_TRUE(backend->Holds(mesh->Id()));
    // The counter runs from the start of the test, so later checks compare against this snapshot.
    const int64_t framesDrawn = backend->Counters().frames;

    system->SetDrawNothing(true);
    EXPECT_TRUE(RenderSystem::CurrentDrawsNothing());
    // The id is taken now because the pointer is empty after the reset below.
    const ResourceId meshId = mesh->Id();
    r->GetComponent<MeshFilter>()->sharedMesh = cube;
    mesh.reset();
    Step();
    EXPECT_EQ(backend->Counters().frames, framesDrawn);
    // The last frame is emptied, not left showing what was collected before drawing was switched
    // off.
    EXPECT_TRUE(system->LastFrame().cameras.empty());
    EXPECT_TRUE(system->LastFrame().meshDraws.empty());
    EXPECT_FALSE(backend->Holds(meshId)) << "a released mesh still leaves the backend";

    system->SetDrawNothing(false);
    Step();
    // Exactly one more frame: those skipped in between are not made up for.
    EXPECT_EQ(backend->Counters().frames, framesDrawn + 1);
    EXPECT_EQ(CameraNames(), Names{"Camera"});
    EXPECT_EQ(Drawn(0), Names{"Box"});
}

TEST_F(RenderSystemTest, TheFrameCarriesLightsEnvironmentAndGlobals) {
    MakeCamera("Camera", Vec3::zero, 0.f);
    GameObject* sun = Make("Sun");
    // A quarter turn about x swings the light's forward axis from +z to straight down, hence the
    // direction y of -1 below.
    sun->transform().SetEulerAngles({90.f, 0.f, 0.f});
    auto* light = sun->AddComponent<Light>();
    light->intensity = 1.5f;
    auto* lamp = Make("Lamp", {1.f, 2.f, 3.f})->AddComponent<Light>();
    lamp->type = LightType::Point;
    // Disabled lights are left out of the frame, so the first step collects only the sun.
    lamp->SetEnabled(false);
    RenderSettings::fog = true;
    RenderSettings::fogColor = Colors::gray;
    Shader::SetGlobalVector("_PlayerPosition", Vector4(1.f, 2.f, 3.f, 0.f));
    Step();
    const RenderFrame& f = system->LastFrame();
    ASSERT_EQ(f.lights.size(), 1u);
    EXPECT_EQ(f.lights[0].intensity, 1.5f);
    EXPECT_NEAR(f.lights[0].direction.y, -1.f, 1e-5f);
    EXPECT_TRUE(f.environment.fog);
    EXPECT_EQ(f.environment.fogColor, Colors::gray);
    EXPECT_EQ(f.globals.GetVector(Shader::PropertyToID("_PlayerPosition")), Vector4(1.f, 2.f, 3.f, 0.f));

    lamp->SetEnabled(true);
    // Replacing the whole block of values also resets the settings that are read by name, as the
    // fog check below shows.
    RenderSettings::values = RenderSettingsValues{};
    Step();
    EXPECT_EQ(system->LastFrame().lights.size(), 2u);
    // Lights keep creation order, so the lamp comes second. Its position is that of its game
    // object.
    EXPECT_EQ(system->LastFrame().lights[1].position, Vector3(1.f, 2.f, 3.f));
    EXPECT_FALSE(RenderSettings::fog);
}

TEST_F(RenderSystemTest, RenderComponentsMakeTheSystemOnDemand) {
    // The newest runtime becomes the current one, and it has no render system yet although the
    // fixture's runtime does.
    Runtime other;
    EXPECT_EQ(RenderSystem::Current(), nullptr);
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    RenderSystem* made = RenderSystem::Current();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, system);
    EXPECT_EQ(dynamic_cast<NullRenderBackend*>(&made->Backend())->Name(), "Null");
    // A second render component finds the existing system and does not make another.
    camera->gameObject().AddComponent<Light>();
    EXPECT_EQ(RenderSystem::Current(), made);
    other.Step(0.1f);
    EXPECT_EQ(made->LastStats().cameras, 1);
}

TEST_F(RenderSystemTest, MeshesRefuseIndicesPastTheirVertices) {
    LogCapture log;
    Mesh mesh;
    mesh.SetVertices({{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}});
    // Four refusals, one error each: index 3 with only vertices 0 to 2, a count that is not a
    // multiple of three, one normal for three vertices, and a submesh that does not exist.
    EXPECT_FALSE(mesh.SetTriangles({0, 1, 3}));
    EXPECT_FALSE(mesh.SetTriangles({0, 1}));
    EXPECT_FALSE(mesh.SetNormals({Vec3::up}));
    EXPECT_FALSE(mesh.SetTriangles({0, 1, 2}, 1));
    EXPECT_EQ(log.Count(LogType::Error), 4);
    EXPECT_TRUE(log.ContainsSubstring("index 3 is out of bounds"));
    // The refused calls leave the mesh usable, and the same submesh now accepts valid indices.
    EXPECT_TRUE(mesh.SetTriangles({0, 1, 2}));
    EXPECT_EQ(mesh.bounds().Max(), Vector3(1.f, 1.f, 0.f));
    mesh.RecalculateNormals();
    EXPECT_EQ(mesh.normals()[0], Vec3::forward);  // clockwise as seen from +z, so it faces +z

    // Shrinking the vertices drops indices that no longer fit.
    mesh.SetVertices({{0.f, 0.f, 0.f}});
    EXPECT_TRUE(mesh.GetIndices(0).empty());
    // Normals go too, since three of them no longer match a single vertex.
    EXPECT_TRUE(mesh.normals().empty());
}

}  // namespace
}  // namespace engine
