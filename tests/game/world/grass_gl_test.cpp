// The grass renderer drawn by the OpenGL renderer, off screen on EGL (Mesa's software renderer
// is enough): the culling kernel's GLSL keeps exactly the blades the CPU predicate keeps, and
// blades over painted ground are drawn cut, on a 4.3 context (compute and one indirect draw)
// and on a 3.3 one (culled on the CPU, one instanced draw).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/backend/gl_render_backend.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/paintable_texture.h"
#include "engine/render/system_info.h"
#include "game/world/grass_cell_grid.h"
#include "game/world/instanced_indirect_grass_renderer.h"
#include "game/world/toon_grass_operation_kvr.h"
#include "game/world/toon_grass_painter_kvr.h"
#include "tests/engine/backend/gl_fixture.h"

namespace {

using engine::Vector3;
using engine::Vector4;
using engine::backend::testing::GlTest;

class GrassGlTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        gl = backend->Renderer();
        ASSERT_NE(gl, nullptr);
    }
    void TearDown() override {
        InstancedIndirectGrassRenderer::Instance = nullptr;
        GlTest::TearDown();
    }

    InstancedIndirectGrassRenderer& MakeRenderer(std::vector<Vector3> blades, engine::Camera& camera) {
        engine::GameObject* island = engine::GameObject::Create("Island");
        island->SetActive(false);
        auto* renderer = island->AddComponent<InstancedIndirectGrassRenderer>();
        renderer->allGrassPos = std::move(blades);
        renderer->instanceMaterialBase =
            std::make_shared<engine::Material>(InstancedIndirectGrassRenderer::kBladeShaderName);
        renderer->cullingComputeShaderBase = InstancedIndirectGrassRenderer::CullingShader();
        island->SetActive(true);
        renderer->SetCam(&camera);
        return *renderer;
    }

    engine::backend::GlRenderBackend* gl = nullptr;
};

// Whether a blade keeps clear of every plane of the predicate: the sides |x| = 1.1 w and
// |y| = 1.1 w by a share of w, and the depths w = 0, w = the draw distance and w = the camera's
// far clip (where z = w) by a tenth of a unit or more.
bool ClearOfThePredicatesPlanes(const engine::Matrix4x4& viewProjection, float maxDistance, float farClip,
                                const Vector3& p) {
    constexpr float kMargin = 0.01f;
    const Vector4 c = viewProjection * Vector4(p, 1.f);
    for (float depth : {0.f, maxDistance, farClip})
        if (std::abs(c.w - depth) < 0.1f) return false;
    const float w = std::abs(c.w);
    return std::abs(std::abs(c.x) - 1.1f * c.w) > kMargin * w &&
           std::abs(std::abs(c.y) - 1.1f * c.w) > kMargin * w;
}

std::vector<uint32_t> Sorted(std::vector<uint32_t> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST_F(GrassGlTest, GpuCullingKeepsTheSameBladesAsTheCpuPredicate) {
    ASSERT_TRUE(engine::SystemInfo::SupportsComputeShaders());
    engine::Camera* camera = MakeCamera({0.f, 25.f, -40.f}, {20.f, 10.f, 0.f});
    camera->farClipPlane = 1000.f;
    const float drawDistance = 125.f;
    struct Pose {
        Vector3 position, euler;
    };
    const Pose poses[] = {{{0.f, 25.f, -40.f}, {20.f, 10.f, 0.f}},
                          {{60.f, 12.f, 150.f}, {10.f, -150.f, 0.f}}};
    auto viewProjection = [&] { return camera->projectionMatrix() * camera->worldToCameraMatrix(); };

    // Blades over 300 x 300 units kept clear of the predicate's planes for both poses; the
    // padding the renderer adds (at the origin, far below) must be clear too.
    std::vector<engine::Matrix4x4> matrices;
    for (const Pose& pose : poses) {
        camera->transform().SetPosition(pose.position);
        camera->transform().SetRotation(engine::Quat::Euler(pose.euler));
        matrices.push_back(viewProjection());
    }
    auto clear = [&](const Vector3& p) {
        return std::all_of(matrices.begin(), matrices.end(), [&](const engine::Matrix4x4& m) {
            return ClearOfThePredicatesPlanes(m, drawDistance, camera->farClipPlane, p);
        });
    };
    ASSERT_TRUE(clear({0.f, GrassCellGrid::kPaddingY, 0.f}));
    std::mt19937 random(11);
    std::uniform_real_distribution<float> x(-150.f, 150.f), z(-100.f, 200.f);
    std::vector<Vector3> blades;
    while (blades.size() < 30000 - 17) {  // not a whole number of groups: the padding is tested too
        const Vector3 p(x(random), 0.f, z(random));
        if (clear(p)) blades.push_back(p);
    }

    InstancedIndirectGrassRenderer& renderer = MakeRenderer(blades, *camera);
    renderer.drawDistance = drawDistance;
    for (size_t i = 0; i < std::size(poses); ++i) {
        SCOPED_TRACE(i);
        camera->transform().SetPosition(poses[i].position);
        camera->transform().SetRotation(engine::Quat::Euler(poses[i].euler));
        const int64_t before = gl->Compute().DeviceDispatches();
        Frame();
        ASSERT_FALSE(renderer.LastDispatches().empty());
        EXPECT_EQ(gl->Compute().DeviceDispatches() - before,
                  static_cast<int64_t>(renderer.LastDispatches().size()))
            << "every run culled on the GPU";

        const engine::Matrix4x4 vp = viewProjection();
        std::vector<uint32_t> expected;
        for (const GrassCellGrid::Run& run : renderer.LastDispatches())
            for (int b = run.start; b < run.start + run.count; ++b)
                if (InstancedIndirectGrassRenderer::IsBladeVisible(
                        vp, drawDistance, renderer.Grid().sorted[static_cast<size_t>(b)]))
                    expected.push_back(static_cast<uint32_t>(b));
        // Worth something only if the camera splits the blades it is asked about.
        EXPECT_GT(expected.size(), 500u);
        EXPECT_LT(expected.size(), renderer.Grid().sorted.size() / 2);

        const auto& visible = renderer.VisibleInstancesOnlyPosWSIDBuffer();
        std::vector<uint32_t> ids(visible->CounterValue());
        ASSERT_TRUE(visible->GetData(ids));
        EXPECT_EQ(ids.size(), expected.size());
        EXPECT_EQ(Sorted(ids), expected);
        std::vector<uint32_t> args(5);
        ASSERT_TRUE(renderer.ArgsBuffer()->GetData(args));
        EXPECT_EQ(args[1], expected.size()) << "the counter copied into the instance count";
        EXPECT_EQ(args[0], 3u);
    }
}

// Blades over painted ground are drawn cut: a dense row of blades across the view, the left half
// of the ground painted; above stubble height the left half shows the background, the right half
// the blades. Run on 4.3 (GPU culling, indirect draw) and 3.3 (CPU culling, instanced draw).
class CutGrassGlTest : public GrassGlTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        maxGlVersion = GetParam();
        GrassGlTest::SetUp();
    }

    // The share of pixels in the rectangle that are not the background.
    double Covered(int x0, int x1, int y0, int y1, const engine::Color& background) {
        int covered = 0, total = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++total)
                if (!engine::backend::testing::Near(Pixel(x, y), background, 8)) ++covered;
        return static_cast<double>(covered) / total;
    }
};

TEST_P(CutGrassGlTest, BladesOverPaintedGroundAreDrawnCut) {
    const engine::Color background = engine::ColorFromBytes(200, 0, 200);
    engine::Camera* camera = MakeCamera({0.f, 2.f, -10.f});
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->backgroundColor = background;
    std::vector<Vector3> blades;
    for (int i = 0; i <= 120; ++i)
        for (int j = 0; j <= 20; ++j)
            blades.push_back({-6.f + 0.1f * static_cast<float>(i), 0.f, 0.1f * static_cast<float>(j)});
    InstancedIndirectGrassRenderer& renderer = MakeRenderer(blades, *camera);
    engine::Material& material = *renderer.instanceMaterialBase;
    material.SetVector("_BladeSize", {1.f, 4.f, 0.f, 0.f});

    auto* ground = engine::GameObject::Create("Ground")->AddComponent<engine::PaintableTexture>();
    ASSERT_TRUE(ground->Configure({-8.f, -2.f}, {16.f, 6.f}, 32, 12));
    material.SetTexture("_BaseColorTexture", ground->Mask());
    material.SetVector("_BaseColorTexture_ST", {32.f / 16.f, 12.f / 6.f, 8.f, 2.f});

    // Rows about y 1.2 to 2.8 at the blades; columns over x -5.5 to -0.7 and 0.7 to 5.5.
    const int rows[2] = {height / 2 - 4, height / 2 + 4};
    const int left[2] = {18, 44}, right[2] = {52, 78};
    Frame(2);
    EXPECT_GT(Covered(left[0], left[1], rows[0], rows[1], background), 0.4);
    EXPECT_GT(Covered(right[0], right[1], rows[0], rows[1], background), 0.4);

    ground->PaintCapsule({-8.f, 0.f, 1.f}, {-0.1f, 0.f, 1.f}, 3.f, engine::Colors::white);
    Frame();
    Reread();
    EXPECT_LT(Covered(left[0], left[1], rows[0], rows[1], background), 0.02) << "cut blades are short";
    EXPECT_GT(Covered(right[0], right[1], rows[0], rows[1], background), 0.4);
    // The stubble is still drawn, low and in the mown colour.
    EXPECT_GT(Covered(left[0], left[1], height / 2 - 12, height / 2 - 9, background), 0.2);
    EXPECT_EQ(gl->LastDrawCalls(), 1) << "all grass in one draw";
}

// The geometry grass: its kernel "Main" on the GPU (4.3) or its CPU function (3.3) grows the
// same number of triangles, and the procedural indirect draw shows them.
class ToonGrassGlTest : public CutGrassGlTest {};

TEST_P(ToonGrassGlTest, PaintedPointsGrowBladesThatAreDrawn) {
    const engine::Color background = engine::ColorFromBytes(200, 0, 200);
    engine::Camera* camera = MakeCamera({0.f, 1.f, -4.f});
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->backgroundColor = background;
    auto mesh = std::make_shared<engine::Mesh>("Painted Grass");
    std::vector<Vector3> points;
    for (int i = 0; i < 100; ++i) points.push_back({-2.5f + 0.05f * static_cast<float>(i), 0.f, 0.f});
    mesh->SetVertices(points);
    mesh->SetNormals(std::vector<Vector3>(points.size(), engine::Vec3::up));
    mesh->SetUVs(std::vector<engine::Vector2>(points.size(), engine::Vector2(1.f)));
    mesh->SetColors(std::vector<engine::Color>(points.size(), engine::Colors::white));
    engine::GameObject* object = engine::GameObject::Create("Toon Grass");
    object->SetActive(false);
    object->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
    object->AddComponent<ToonGrassPainter_KVR>()->mesh = mesh;
    auto* grass = object->AddComponent<ToonGrassOperation_KVR>();
    grass->material = std::make_shared<engine::Material>(ToonGrassOperation_KVR::kShaderName);
    grass->computeShader = ToonGrassOperation_KVR::GrassComputeShader();
    grass->grassWidth = 0.3f;
    grass->topTint = engine::Colors::green;
    object->SetActive(true);
    ASSERT_TRUE(grass->Initialized());

    const int64_t before = gl->Compute().DeviceDispatches();
    Frame(2);
    EXPECT_EQ(gl->Compute().DeviceDispatches() - before, GetParam() == 33 ? 0 : 2);
    std::vector<uint32_t> args(4);
    ASSERT_TRUE(grass->ArgsBuffer()->GetData(args));
    EXPECT_EQ(args[0], 100u * 6u * 13u * 3u) << "six blades of 13 triangles a point";
    EXPECT_EQ(args[1], 1u);
    EXPECT_EQ(grass->DrawBuffer()->CounterValue(), 100u * 6u * 13u);
    // The blades stand about a unit tall over the middle of the screen.
    EXPECT_GT(Covered(width / 4, 3 * width / 4, height / 2 - 6, height / 2, background), 0.2);
    EXPECT_LT(Covered(0, width, height - 6, height, background), 0.01) << "nothing above the blades";
}

INSTANTIATE_TEST_SUITE_P(Contexts, ToonGrassGlTest, ::testing::Values(0, 33),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Newest") : std::string("Gl33");
                         });

INSTANTIATE_TEST_SUITE_P(Contexts, CutGrassGlTest, ::testing::Values(0, 33),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Newest") : std::string("Gl33");
                         });

}  // namespace
