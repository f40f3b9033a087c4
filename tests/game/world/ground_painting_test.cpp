// Ground and grass painting on the null backend: the ground filler's out-of-view queue, the paint
// burst's growth and end, the display tree's first-frames paint, the moving position for the
// grass shaders, the geometry-grass generator's buffers, the tester's ground sampler, and the
// island template's cut mask and filler.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/templates.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/paint_hitter.h"
#include "engine/render/paint_sphere.h"
#include "engine/render/paintable_texture.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/shader.h"
#include "game/world/display_tree_deactivate_paint.h"
#include "game/world/ground_dinamite.h"
#include "game/world/ground_filler.h"
#include "game/world/island_catalog.h"
#include "game/world/player_move_kvr.h"
#include "game/world/test_ground_sampler.h"
#include "game/world/toon_grass_operation_kvr.h"
#include "game/world/toon_grass_painter_kvr.h"
#include "tests/game/world/grass_test_support.h"

namespace world_testing {
namespace {

using engine::Vector3;

// These tests never hand the mask to the code that paints. They create both in the same world, put
// points into the static GroundFiller::AllHitPoints or move a painter about, step the world and
// then read the mask back. The helpers return references to components owned by their game
// objects, so such a reference must not be used once the object is destroyed.
class GroundPaintingTest : public GrassTest {
protected:
    // One physics step and nothing else (0.02 s is exactly one fixed step).
    void PhysicsStep() { runtime->Step(0.02f); }

    // The position is set before LookAt because the direction is worked out from where the camera
    // stands. The far plane at 1000 keeps points 100 units ahead well within its depth, so it is
    // the facing and the sides of the view that decide whether they are seen.
    engine::Camera& MakeCamera(const Vector3& position, const Vector3& lookAt) {
        engine::GameObject* object = engine::GameObject::Create("Main Camera");
        object->SetTag("MainCamera");
        object->transform().SetPosition(position);
        object->transform().LookAt(lookAt);
        auto* camera = object->AddComponent<engine::Camera>();
        camera->farClipPlane = 1000.f;
        return *camera;
    }

    // A mask over x, z in [-500, 500] at two units a texel.
    engine::PaintableTexture& MakeGround() {
        // Configure takes the lower corner and the size, not two corners: -500 plus 1000 gives the
        // upper edge at 500.
        auto* mask = engine::GameObject::Create("Ground")->AddComponent<engine::PaintableTexture>();
        EXPECT_TRUE(mask->Configure({-500.f, -500.f}, {1000.f, 1000.f}, 500, 500));
        return *mask;
    }

    // A point outside the mask has no texel and reads as unpainted. A check that expects false
    // would pass there for the wrong reason, so keep tested points inside the mask's area.
    static bool PaintedAt(const engine::PaintableTexture& mask, const Vector3& point) {
        auto texel = mask.WorldToTexel(point);
        return texel && mask.Mask()->GetPixel(texel->x, texel->y).a > 0.5f;
    }

    // Both painters sit on the filler's own object, so a filler that moves to a queued point takes
    // them along. The sphere's paintWhileActive is off, which leaves the moment of painting to the
    // filler.
    GroundFiller& MakeFiller(float radius = 3.f) {
        engine::GameObject* object = engine::GameObject::Create("Ground Filler");
        auto* sphere = object->AddComponent<engine::PaintSphere>();
        sphere->radius = radius;
        sphere->paintWhileActive = false;
        auto* hitter = object->AddComponent<engine::PaintHitter>();
        hitter->proximityRadius = 0.f;
        auto* filler = object->AddComponent<GroundFiller>();
        filler->hitNearby = hitter;
        filler->paintSphere = sphere;
        return *filler;
    }
};

// The queue is worked from its back, at most five points a step: indices 9 to 5 go first, then 4
// to 0.
TEST_F(GroundPaintingTest, TenPointsOutOfViewArePaintedFiveAStepTheMostRecentFirst) {
    MakeCamera({0.f, 10.f, 0.f}, {0.f, 0.f, 100.f});
    engine::PaintableTexture& ground = MakeGround();
    GroundFiller& filler = MakeFiller();
    // Behind the camera, 20 units apart so every mark stays apart.
    std::vector<Vector3> points;
    // The x values run from -200 to 160, inside the mask, and the gaps are far wider than two
    // marks of radius 3. An unpainted point therefore can't be reached by its neighbour's mark.
    for (int i = 0; i < 10; ++i) points.push_back({-200.f + 40.f * static_cast<float>(i), 0.f, -100.f});
    GroundFiller::AllHitPoints = points;

    PhysicsStep();
    EXPECT_EQ(filler.LastPainted(),
              (std::vector<Vector3>{points[9], points[8], points[7], points[6], points[5]}));
    // The five points left keep their original order, so the next step again starts from the
    // newest of them.
    EXPECT_EQ(GroundFiller::AllHitPoints, std::vector<Vector3>(points.begin(), points.begin() + 5));
    // Checks both halves: indices 5 to 9 must be painted and 0 to 4 must still be bare, which
    // shows that the queue and the mask agree.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(PaintedAt(ground, points[static_cast<size_t>(i)]), i >= 5) << i;
    EXPECT_EQ(filler.transform().Position(), points[5]) << "the filler stands on the last point it painted";

    PhysicsStep();
    EXPECT_EQ(filler.LastPainted(),
              (std::vector<Vector3>{points[4], points[3], points[2], points[1], points[0]}));
    EXPECT_TRUE(GroundFiller::AllHitPoints.empty());
    for (const Vector3& p : points) EXPECT_TRUE(PaintedAt(ground, p));

    // A step that finds the queue empty clears LastPainted instead of keeping the previous batch.
    PhysicsStep();
    EXPECT_TRUE(filler.LastPainted().empty());
}

TEST_F(GroundPaintingTest, APointTheCameraSeesStaysQueuedUntilItLeavesTheView) {
    engine::Camera& camera = MakeCamera({0.f, 10.f, 0.f}, {0.f, 0.f, 100.f});
    engine::PaintableTexture& ground = MakeGround();
    GroundFiller& filler = MakeFiller(4.f);
    const Vector3 seen{0.f, 0.f, 100.f}, behind{0.f, 0.f, -100.f};
    // A point just outside the left edge, whose mark's box still reaches into the view.
    const float halfWidth =
        std::tan(engine::Mathf::Deg2Rad * camera.fieldOfView * 0.5f) * camera.aspect() * 100.f;
    // The point lies 1.5 units past the left edge, while the mark has radius 4, so the mark
    // reaches about 2.5 units back into the view. A test of the bare point would call it out of
    // view; the filler has to test the mark's extent.
    const Vector3 edge{-(halfWidth + 1.5f), 0.f, 100.f};
    GroundFiller::AllHitPoints = {seen, behind, edge};

    PhysicsStep();
    // The hidden point sits between two visible ones and is still painted. A point in view is
    // passed over, neither ending the step's search nor losing its place in the queue.
    EXPECT_EQ(filler.LastPainted(), std::vector<Vector3>{behind});
    EXPECT_EQ(GroundFiller::AllHitPoints, (std::vector<Vector3>{seen, edge}));
    EXPECT_FALSE(PaintedAt(ground, seen));
    Steps(3);
    EXPECT_EQ(GroundFiller::AllHitPoints.size(), 2u) << "points in view wait, however long";

    // Turning round puts both waiting points, at z = 100, behind the camera. One step then takes
    // the two of them, again from the back of the queue: edge before seen.
    camera.transform().LookAt({0.f, 0.f, -100.f});
    PhysicsStep();
    EXPECT_EQ(filler.LastPainted(), (std::vector<Vector3>{edge, seen}));
    EXPECT_TRUE(GroundFiller::AllHitPoints.empty());
    EXPECT_TRUE(PaintedAt(ground, seen));
}

TEST_F(GroundPaintingTest, EveryShipStatusChangeEmptiesTheQueue) {
    MakeCamera({0.f, 10.f, 0.f}, {0.f, 0.f, 100.f});
    MakeFiller();
    for (Status status : {Status::Idle, Status::Leaving, Status::Entering, Status::DrivingRightIdle}) {
        // Refilled for each status, since the previous round left the queue empty. No step runs
        // before the check, and the point is in the camera's view anyway, so it is the status
        // event that empties the queue and not painting.
        GroundFiller::AllHitPoints = {{0.f, 0.f, 100.f}};
        PlayerShipControl::OnMovementStatusChanged.Invoke(status);
        EXPECT_TRUE(GroundFiller::AllHitPoints.empty()) << static_cast<int>(status);
    }
}

// The scale starts at 1 and grows by 14 a second until it is held at 14, hence 13/14 s to full
// size. Reaching it also turns off the sparks and starts the countdown to the burst's destruction.
TEST_F(GroundPaintingTest, ABurstReachesFullSizeAt13Over14SecondsAndGoesAbout4SecondsLater) {
    constexpr float kFrame = 1.f / 64.f;  // exact in binary: the sums below carry no rounding
    engine::PaintableTexture& ground = MakeGround();
    engine::GameObject* burst = engine::GameObject::Create("Burst");
    burst->transform().SetPosition({10.f, 0.f, 10.f});
    auto* sphere = burst->AddComponent<engine::PaintSphere>();
    sphere->radius = 0.5f;
    sphere->timing = engine::PaintTiming::Frame;
    auto* sparks = engine::GameObject::Create("Sparks")->AddComponent<engine::ParticleSystem>();
    sparks->transform().SetParent(&burst->transform(), false);
    auto* dinamite = burst->AddComponent<GroundDinamite>();
    dinamite->spherePaint = sphere;
    dinamite->allSystems = {sparks};
    // The Ref turns false once the object is destroyed, which is what the last check reads. The
    // raw burst pointer could not be tested safely after that.
    engine::Ref<engine::GameObject> alive = burst;

    auto frame = [&] { runtime->Step(kFrame); };
    // 13/14 s is 59.4 frames of 1/64 s: not full after 59, full after 60.
    for (int i = 0; i < 59; ++i) frame();
    EXPECT_LT(dinamite->scaler, 14.f);
    // After 59 frames the scale is 1 + 14 * 59 / 64 = 13.90625, just short of full.
    EXPECT_NEAR(dinamite->scaler, 1.f + 14.f * 59.f / 64.f, 1e-4f);
    EXPECT_TRUE(sparks->emission.enabled);
    frame();
    // The 60th frame would give 1 + 14 * 60 / 64 = 14.125, so the exact 14 shows that the value is
    // clamped.
    EXPECT_EQ(dinamite->scaler, 14.f);
    EXPECT_EQ(burst->transform().LocalScale(), Vector3(14.f));
    // The sphere's starting radius of 0.5 is multiplied by the scale: 0.5 * 14 = 7. That is why
    // the point 5 units from the centre is painted below and the one 9 units away is not.
    EXPECT_FLOAT_EQ(sphere->radius, 7.f);
    EXPECT_FALSE(sparks->emission.enabled);
    EXPECT_TRUE(PaintedAt(ground, {15.f, 0.f, 10.f})) << "the grown sphere paints around the start";
    EXPECT_FALSE(PaintedAt(ground, {19.f, 0.f, 10.f}));
    // Whatever moves it, it stands at its start once the frame's updates are done.
    burst->transform().SetPosition({99.f, 0.f, 99.f});
    frame();
    EXPECT_EQ(burst->transform().Position(), Vector3(10.f, 0.f, 10.f));

    // The kill timer counts from the frame full size was reached: 4 s is 256 frames.
    for (int i = 0; i < 253; ++i) frame();
    // Count the frame that reached full size as the first: that one, the frame after the move and
    // these 253 make 255, one short of the 256.
    EXPECT_TRUE(alive);
    frame();
    EXPECT_FALSE(alive);
}

// The tree is moved before each further step, so each frame's paint would land on ground of its
// own and the mask records which frames painted.
TEST_F(GroundPaintingTest, ADisplayTreePaintsDuringItsFirstTwoFramesOnly) {
    engine::PaintableTexture& ground = MakeGround();
    engine::GameObject* tree = engine::GameObject::Create("Display Tree");
    auto* hitter = tree->AddComponent<engine::PaintHitter>();
    hitter->radius = 2.f;
    hitter->proximityRadius = 0.f;
    // The hitter paints by itself for as long as it is enabled, so disabling it is enough to end
    // the painting.
    hitter->hitWhileEnabled = true;
    tree->AddComponent<DisplayTreeDeactivatePaint>();

    Step();
    EXPECT_TRUE(PaintedAt(ground, {0.f, 0.f, 0.f}));
    EXPECT_TRUE(hitter->Enabled());
    tree->transform().SetPosition({50.f, 0.f, 0.f});
    Step();
    EXPECT_TRUE(PaintedAt(ground, {50.f, 0.f, 0.f})) << "still painting in its second frame";
    // The hitter is switched off during the second frame, but after that frame's paint has landed
    // at x = 50.
    EXPECT_FALSE(hitter->Enabled());
    tree->transform().SetPosition({100.f, 0.f, 0.f});
    Steps(2);
    EXPECT_FALSE(PaintedAt(ground, {100.f, 0.f, 0.f}));
}

TEST_F(GroundPaintingTest, TheMoverPublishesItsPositionToTheGrassShaders) {
    engine::GameObject* mower = engine::GameObject::Create("Mower");
    mower->AddComponent<PlayerMove_KVR>();
    mower->transform().SetPosition({3.f, 1.f, -7.f});
    Step();
    // The position goes into x, y and z of a global shader vector with w at 0, so it is read here
    // without naming any material.
    EXPECT_EQ(engine::Shader::GetGlobalVector("_PositionMoving"), engine::Vector4(3.f, 1.f, -7.f, 0.f));
}

// The generator sets up its buffers when it is enabled, not on its first frame. The tests can
// therefore check Initialized() straight after MakeGrass, and can disable and enable the component
// to make it look at its inputs again.
class ToonGrassTest : public GroundPaintingTest {
protected:
    // Points along x on the ground, each with uv (1, 1) and its own colour.
    ToonGrassOperation_KVR& MakeGrass(int points, bool withPainter = true) {
        auto mesh = std::make_shared<engine::Mesh>("Painted Grass");
        std::vector<Vector3> positions, normals;
        std::vector<engine::Vector2> uvs;
        std::vector<engine::Color> colors;
        for (int i = 0; i < points; ++i) {
            positions.push_back({static_cast<float>(i), 0.f, 0.f});
            normals.push_back(engine::Vec3::up);
            uvs.push_back({1.f, 1.f});
            colors.push_back({0.2f, 0.8f, 0.1f * static_cast<float>(i), 1.f});
        }
        mesh->SetVertices(positions);
        mesh->SetNormals(normals);
        mesh->SetUVs(uvs);
        mesh->SetColors(colors);
        mesh->SetIndices(std::vector<uint32_t>(positions.size()), engine::MeshTopology::Points);
        engine::GameObject* object = engine::GameObject::Create("Toon Grass");
        // Kept inactive while it is put together. On an active object the generator would be
        // enabled as soon as it was added, before it had its material and compute shader, and
        // would stay uninitialized.
        object->SetActive(false);
        object->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
        if (withPainter) object->AddComponent<ToonGrassPainter_KVR>()->mesh = mesh;
        auto* grass = object->AddComponent<ToonGrassOperation_KVR>();
        grass->material = std::make_shared<engine::Material>(ToonGrassOperation_KVR::kShaderName);
        grass->computeShader = ToonGrassOperation_KVR::GrassComputeShader();
        object->SetActive(true);
        return *grass;
    }

    static uint32_t VertexCount(const ToonGrassOperation_KVR& grass) {
        // The four values are the arguments of an indirect draw, 16 bytes in all: first the vertex
        // count, then the instance count, which must be 1 as the blades are already separate
        // triangles.
        std::vector<uint32_t> args(4);
        EXPECT_TRUE(grass.ArgsBuffer()->GetData(args));
        EXPECT_EQ(args[1], 1u);
        return args[0];
    }
};

TEST_F(ToonGrassTest, EveryPointGrowsItsBladesIntoTheDrawBufferAndOneIndirectDraw) {
    MakeCamera({0.f, 5.f, -10.f}, {0.f, 0.f, 0.f});
    ToonGrassOperation_KVR& grass = MakeGrass(3);
    ASSERT_TRUE(grass.Initialized());
    EXPECT_EQ(grass.SourceVertBuffer()->count(), 3);
    EXPECT_EQ(grass.SourceVertBuffer()->stride(), 44);
    // Room for the most that can be generated: 3 points * 6 blades * 13 triangles = 234. The
    // camera below is near enough for the counter to reach exactly this limit.
    EXPECT_EQ(grass.DrawBuffer()->count(), 3 * 6 * 13);
    EXPECT_EQ(grass.DrawBuffer()->stride(), 108);
    EXPECT_EQ(grass.ArgsBuffer()->SizeInBytes(), 16u);
    EXPECT_EQ(grass.DispatchSize(), 1);
    // The mesh's bounds grown by the tallest blade.
    EXPECT_NEAR(grass.LocalBounds().Size().x, 2.f + 1.25f, 1e-5f);

    Step();
    // Near the camera every point has all six blades of 13 triangles.
    EXPECT_EQ(grass.DrawBuffer()->CounterValue(), 3u * 6u * 13u);
    // The counter counts triangles but the draw needs vertices, so 234 becomes 702.
    EXPECT_EQ(VertexCount(grass), 3u * 6u * 13u * 3u);
    const auto& frame = engine::RenderSystem::Current()->LastFrame();
    ASSERT_EQ(frame.proceduralDraws.size(), 1u);
    EXPECT_EQ(frame.proceduralDraws[0].arguments, grass.ArgsBuffer());
    EXPECT_EQ(frame.proceduralDraws[0].material, grass.InstantiatedMaterial());
    EXPECT_NE(grass.InstantiatedMaterial(), grass.material) << "the generator draws with its own copy";

    // Each triangle carries its point's colour, and a blade stands no taller than the tallest blade.
    const auto triangles = std::as_const(*grass.DrawBuffer()).As<ToonGrassOperation_KVR::DrawTriangle>();
    for (size_t t = 0; t < 3u * 6u * 13u; ++t)
        for (const auto& v : triangles[t].vertices) {
            EXPECT_LE(v.positionWS.y, 1.25f + 0.06f) << t;
            EXPECT_GE(v.positionWS.y, -1e-5f) << t;
        }
    // Blue is 0.1 times the point's index, so a blue of 0 ties the first triangle to point 0.
    // Alpha is not carried over.
    EXPECT_EQ(triangles[0].vertices[0].diffuseColor, Vector3(0.2f, 0.8f, 0.f));

    // The next frame starts from reset buffers: the same count, not twice it.
    Step();
    EXPECT_EQ(VertexCount(grass), 3u * 6u * 13u * 3u);
}

TEST_F(ToonGrassTest, BladesThinOutBetweenTheFadeDistances) {
    struct Case {
        float distance;
        uint32_t bladesPerPoint;
    };
    // Fade 1 at 40 or nearer, 0 at 60 or beyond: ceil(6 * fade) blades.
    for (const Case& c : {Case{10.f, 6}, Case{50.f, 3}, Case{59.f, 1}, Case{80.f, 0}}) {
        SCOPED_TRACE(c.distance);
        // The camera is level with the single point at the origin, so its distance from the grass
        // is exactly c.distance.
        engine::Camera& camera = MakeCamera({0.f, 0.f, -c.distance}, {0.f, 0.f, 0.f});
        ToonGrassOperation_KVR& grass = MakeGrass(1);
        Step();
        EXPECT_EQ(VertexCount(grass), c.bladesPerPoint * 13u * 3u);
        // Both objects go before the next case, which would otherwise start with a second main
        // camera and the old grass still in the world.
        engine::Destroy(&grass.gameObject());
        engine::Destroy(&camera.gameObject());
        Step();
    }
}

TEST_F(ToonGrassTest, StaysOffWithoutItsInputsAndReleasesItsBuffersWhenDisabled) {
    MakeCamera({0.f, 5.f, -10.f}, {0.f, 0.f, 0.f});
    EXPECT_FALSE(MakeGrass(3, false).Initialized()) << "no painter";
    EXPECT_FALSE(MakeGrass(0).Initialized()) << "an empty mesh";
    ToonGrassOperation_KVR& noMaterial = MakeGrass(2);
    // The material is taken away while the component is off, because the inputs are checked on
    // enabling. Removing it from a running generator would not test the start.
    noMaterial.SetEnabled(false);
    noMaterial.material.reset();
    noMaterial.SetEnabled(true);
    EXPECT_FALSE(noMaterial.Initialized());

    ToonGrassOperation_KVR& grass = MakeGrass(2);
    ASSERT_TRUE(grass.Initialized());
    // This second owner keeps the buffer object alive after the generator lets go of it. IsValid()
    // turning false then proves an explicit release, not one that waits for the last reference.
    std::shared_ptr<engine::ComputeBuffer> draw = grass.DrawBuffer();
    grass.SetEnabled(false);
    EXPECT_FALSE(grass.Initialized());
    EXPECT_FALSE(draw->IsValid());
    EXPECT_EQ(grass.DrawBuffer(), nullptr);
    Step();
    // Covers the four generators made in this test: three never initialized and the last is
    // disabled, so none may submit a draw.
    EXPECT_TRUE(engine::RenderSystem::Current()->LastFrame().proceduralDraws.empty());
}

TEST_F(GroundPaintingTest, TheSamplerLogsAndShowsThePixelUnderIt) {
    engine::GameObject* island = engine::GameObject::Create("Island");
    island->transform().SetLocalScale({2.f, 1.f, 1.f});
    auto* renderer = island->AddComponent<InstancedIndirectGrassRenderer>();
    renderer->instanceMaterialBase = std::make_shared<engine::Material>("Grass/InstancedIndirect");
    auto texture = std::make_shared<engine::Texture2D>(8, 8);
    texture->Fill(engine::Colors::black);
    // A single red pixel on black: reading red proves that exactly this pixel was sampled, which a
    // neighbour or swapped axes would not give.
    texture->SetPixel(5, 3, engine::Colors::red);
    renderer->instanceMaterialBase->SetTexture("_BaseColorTexture", texture);
    // The first two numbers scale x and z, the last two are offsets added to the position before
    // scaling. The island's own scale, 2 along x, multiplies in as well.
    renderer->instanceMaterialBase->SetVector("_BaseColorTexture_ST", {0.25f, 0.5f, 10.f, 4.f});
    engine::GameObject* probe = engine::GameObject::Create("Probe");
    probe->AddComponent<engine::LineRenderer>();
    auto* sampler = probe->AddComponent<TestGroundSampler>();
    sampler->instancedIndirect = renderer;
    // x = round(0.25 * 2 * (10 + 0)) = 5, y = round(0.5 * 1 * (4 + 2)) = 3.
    probe->transform().SetPosition({0.f, 0.f, 2.f});

    engine::LogCapture log;
    Step();
    ASSERT_TRUE(sampler->LastSample());
    EXPECT_EQ(sampler->LastSample()->pixel, glm::ivec2(5, 3));
    EXPECT_EQ(sampler->LastSample()->color, engine::Colors::red);
    EXPECT_TRUE(log.Contains("5/3"));
    auto* line = probe->GetComponent<engine::LineRenderer>();
    ASSERT_EQ(line->positionCount(), 2);
    // The line rises from the probe to 150 units above it and takes the sampled colour.
    EXPECT_EQ(line->GetPosition(1), Vector3(0.f, 150.f, 2.f));
    EXPECT_EQ(line->startColor, engine::Colors::red);

    renderer->instanceMaterialBase->SetTexture("_BaseColorTexture", nullptr);
    Step();
    // The earlier sample is dropped, not kept as a stale value.
    EXPECT_FALSE(sampler->LastSample()) << "nothing to sample without the texture";
}

TEST_F(GroundPaintingTest, AnIslandCarriesItsCutMaskOnTheGroundAndAFillerThatPaintsIt) {
    IslandDefinition island;
    island.name = "Painted";
    island.dockX = 1000.f;
    island.ground.position = {0.f, -1.f, 200.f};
    island.ground.size = {100.f, 400.f};
    island.grassPositions = {{0.f, 0.f, 100.f}, {10.f, 0.f, 150.f}};
    GrassSectionController::ColliderPositionDetails block;
    block.worldPosition = {0.f, 1.f, 100.f};
    block.size = {10.f, 4.f, 10.f};
    island.field.blocks = {block};
    island.field.kinds = {Kind(1.f, 0.f)};
    island.field.runWithoutPlayer = true;
    IslandCatalog catalog;
    catalog.islands = {island};
    catalog.RegisterTemplates();
    // Looking off the island, so its ground is out of view.
    MakeCamera({1000.f, 30.f, -50.f}, {1000.f, 0.f, -100.f});

    engine::GameObject* root = engine::Templates::Instantiate(IslandCatalog::TemplateName("Painted"));
    ASSERT_NE(root, nullptr);
    engine::GameObject* ground = nullptr;
    GroundFiller* filler = nullptr;
    for (engine::Transform* child : root->transform().Children()) {
        if (child->gameObject().GetName() == "Ground") ground = &child->gameObject();
        if (auto* f = child->gameObject().GetComponent<GroundFiller>()) filler = f;
    }
    ASSERT_NE(ground, nullptr);
    auto* mask = ground->GetComponent<engine::PaintableTexture>();
    ASSERT_NE(mask, nullptr);
    // The ground is centred at x = 1000 + 0 and z = 200, so half its size of 100 by 400 puts the
    // lower corner at 950 and 0. The dock's x shifts the whole island, mask included.
    EXPECT_EQ(mask->AreaMin(), engine::Vector2(950.f, 0.f));
    EXPECT_EQ(mask->AreaSize(), engine::Vector2(100.f, 400.f));
    EXPECT_EQ(ground->GetComponent<engine::MeshRenderer>()->sharedMaterial()->mainTexture(), mask->Mask());
    auto* grass = root->GetComponent<InstancedIndirectGrassRenderer>();
    ASSERT_NE(grass, nullptr);
    const auto& material = grass->InstanceMaterial();
    // The ground's material and the grass share one texture object, so a painted cut reaches both
    // without any copying.
    EXPECT_EQ(material->GetTexture("_BaseColorTexture"), mask->Mask());
    // The sampler's pixel rule finds the texel the mask paints for a world point.
    const Vector3 spot{1020.f, 0.f, 333.f};
    const glm::ivec2 pixel = TestGroundSampler::PixelOf(material->GetVector("_BaseColorTexture_ST"),
                                                        grass->transform().LocalScale(), spot);
    // The optional is dereferenced unchecked, so the spot must stay inside the mask: 1020.5 lies
    // between 950 and 1050, and 333.5 between 0 and 400.
    EXPECT_EQ(pixel, *mask->WorldToTexel(spot + Vector3(0.5f, 0.f, 0.5f)));

    ASSERT_NE(filler, nullptr);
    ASSERT_TRUE(filler->hitNearby);
    ASSERT_TRUE(filler->paintSphere);
    // Half the diagonal of a 10 by 10 block: 5 * sqrt(2) is about 7.07. A radius of 5 would leave
    // the corners unpainted.
    EXPECT_NEAR(filler->paintSphere->radius, 5.f * std::sqrt(2.f), 1e-4f) << "a disc over the whole block";
    EXPECT_NE(&filler->gameObject(), root) << "the filler moves: it must not carry the island";

    // A cut the camera does not see is painted into the ground's mask by the next physics step.
    const Vector3 cut{1000.f, 1.f, 390.f};
    GroundFiller::AllHitPoints = {cut};
    PhysicsStep();
    EXPECT_TRUE(GroundFiller::AllHitPoints.empty());
    EXPECT_TRUE(PaintedAt(*mask, cut));
    // This point is 4.9 * sqrt(2), about 6.93, from the centre and so just inside the 7.07 radius;
    // the next one, 9 units away, is outside it.
    EXPECT_TRUE(PaintedAt(*mask, cut + Vector3(4.9f, 0.f, 4.9f))) << "the block's corner";
    EXPECT_FALSE(PaintedAt(*mask, cut + Vector3(0.f, 0.f, -9.f)));
}

}  // namespace
}  // namespace world_testing
