// The grass renderer's CPU side: padding and the cell grid, the visible cells and their runs
// checked against a walk over every cell, the per-blade culling kernel, the buffers and their
// rebuild rule, the blade-size multiplier, and `Instance`.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/geometry_utility.h"
#include "engine/render/render_system.h"
#include "game/progression/upgrade_information.h"
#include "game/world/grass_cell_grid.h"
#include "game/world/instanced_indirect_grass_renderer.h"
#include "tests/game/world/grass_test_support.h"

namespace world_testing {
namespace {

using engine::Vector3;

// 1000 blades spread over x 100..200, z 100..150, two of them on the far corners.
std::vector<Vector3> Field1000() {
    // The fixed seed makes the field repeatable, so exact expectations such as 1000 visible blades
    // or 24 entries in cell 0 do not change from one run to the next.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(100.f, 200.f), z(100.f, 150.f);
    std::vector<Vector3> blades;
    // These two blades pin the extent. The random draws fall between the corners, so without them
    // the largest x and z would land a little short and the exact maxX and maxZ checks could not
    // hold.
    blades.push_back({100.f, 0.f, 100.f});
    blades.push_back({200.f, 0.f, 150.f});
    while (blades.size() < 1000) blades.push_back({x(random), 0.f, z(random)});
    return blades;
}

// The fixture builds a camera and a renderer in a live scene and supplies two slow reference
// answers: BruteForceCells tests the cells one by one, and Covered expands runs back into blade
// indices.
class GrassRendererTest : public GrassTest {
protected:
    // The position is set before LookAt, which aims from where the transform stands at that
    // moment. The far clip is a parameter so that a test about another limit can push it out of
    // the way.
    engine::Camera& MakeCamera(const Vector3& position, const Vector3& lookAt, float far = 1000.f) {
        engine::GameObject* object = engine::GameObject::Create("Main Camera");
        object->SetTag("MainCamera");
        object->transform().SetPosition(position);
        object->transform().LookAt(lookAt);
        auto* camera = object->AddComponent<engine::Camera>();
        camera->farClipPlane = far;
        return *camera;
    }

    // Authored as an island template builds it: everything set before the renderer wakes.
    InstancedIndirectGrassRenderer& MakeRenderer(std::vector<Vector3> blades) {
        engine::GameObject* island = engine::GameObject::Create("Island");
        island->SetActive(false);
        auto* renderer = island->AddComponent<InstancedIndirectGrassRenderer>();
        renderer->allGrassPos = std::move(blades);
        renderer->instanceMaterialBase = std::make_shared<engine::Material>("Grass/InstancedIndirect");
        renderer->cullingComputeShaderBase = InstancedIndirectGrassRenderer::CullingShader();
        // Activation alone sets Instance and the instance material, which some tests read straight
        // after this call. The buffers come later, so tests step the runtime before looking at
        // them.
        island->SetActive(true);
        return *renderer;
    }

    // The cells whose test box meets the frustum, by the cell test's own numbers.
    static std::vector<int> BruteForceCells(const GrassCellGrid& grid,
                                            const std::array<engine::Plane, 6>& planes) {
        std::vector<int> out;
        // The test box is flat at y 0 and square on the cell's x width: x 0..200 in 4 columns
        // gives 50 for both sides. It has to copy the grid's own box, because a box of another
        // size would pick other cells along the frustum's edge.
        const float size = std::abs(grid.maxX - grid.minX) / static_cast<float>(grid.cellCountX);
        for (int row = 0; row < grid.cellCountZ; ++row)
            for (int column = 0; column < grid.cellCountX; ++column) {
                // The half step gives the middle of the cell: column 1 of 4 over 0..200 is 200 *
                // 1.5 / 4 = 75, the centre of 50..100.
                const float cx = grid.minX + (grid.maxX - grid.minX) * (column + 0.5f) / grid.cellCountX;
                const float cz = grid.minZ + (grid.maxZ - grid.minZ) * (row + 0.5f) / grid.cellCountZ;
                if (engine::GeometryUtility::TestPlanesAABB(planes,
                                                            engine::Bounds({cx, 0.f, cz}, {size, 0.f, size})))
                    out.push_back(column + row * grid.cellCountX);
            }
        // The result is compared element by element with CollectVisibleCells, so the ids must
        // ascend. Sorting keeps that true even if the loops above are reordered.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Returns the blade indices the runs contain and checks the runs on the way. An index found in
    // two runs fails, because insert reports that it was already there. The checks are EXPECT
    // rather than ASSERT, which gtest allows only in functions returning void.
    static std::set<int> Covered(const std::vector<GrassCellGrid::Run>& runs) {
        std::set<int> out;
        for (const auto& run : runs) {
            // Groups hold 64 blades and are rounded up: 64 blades need one group, 65 need (65 +
            // 63) / 64 = 2. Rounding down would lose the tail of a run.
            EXPECT_EQ(run.groups, (run.count + 63) / 64);
            for (int i = run.start; i < run.start + run.count; ++i) EXPECT_TRUE(out.insert(i).second) << i;
        }
        return out;
    }
};

TEST_F(GrassRendererTest, AThousandBladesPadToWholeGroupsAndFillAFourByThreeGrid) {
    // 1000 blades are 15 full groups and 40 over, so Pad adds 24 entries to reach 16 * 64 = 1024.
    // The added entries lie 1000 below the ground plane.
    std::vector<Vector3> blades = Field1000();
    GrassCellGrid::Pad(blades);
    ASSERT_EQ(blades.size(), 1024u);
    for (size_t i = 1000; i < blades.size(); ++i) EXPECT_EQ(blades[i], Vector3(0.f, -1000.f, 0.f));
    std::vector<Vector3> again = blades;
    GrassCellGrid::Pad(again);
    EXPECT_EQ(again.size(), 1024u) << "a whole number of groups is left as it is";

    GrassCellGrid grid;
    grid.Build(blades, 50.f, 50.f);
    // The padding's origin widens the extent: x 0..200, z 0..150.
    EXPECT_EQ(grid.minX, 0.f);
    EXPECT_EQ(grid.maxX, 200.f);
    EXPECT_EQ(grid.minZ, 0.f);
    EXPECT_EQ(grid.maxZ, 150.f);
    // The counts are the widened extent divided by the cell size: 200 / 50 = 4 columns and 150 /
    // 50 = 3 rows.
    EXPECT_EQ(grid.cellCountX, 4);
    EXPECT_EQ(grid.cellCountZ, 3);
    // Cell 0 spans 0..50 on both axes while the real blades start at 100, so it holds just the
    // 1024 - 1000 padding entries.
    EXPECT_EQ(grid.CellBladeCount(0), 24) << "the padding alone";
    // A blade on the maximum x and z falls into the last column and row.
    const auto& last = grid.cellPosWSsList[3 + 2 * 4];
    // Index 3 + 2 * 4 = 11 is the last of the 12 cells. A blade at x 200 works out at 200 / 50 =
    // 4, one past the last column, so it has to be brought back to column 3, and likewise on z.
    EXPECT_NE(std::find(last.begin(), last.end(), Vector3(200.f, 0.f, 150.f)), last.end());
    // The sorted array is every cell's blades in id order.
    ASSERT_EQ(grid.sorted.size(), 1024u);
    // The running total is what CellStart must return: cell 0 starts at 0, cell 1 at 24 after the
    // padding, and so on. The final total shows that no blade is lost or stored twice between
    // cells.
    int total = 0;
    for (int cell = 0; cell < grid.CellCount(); ++cell) {
        EXPECT_EQ(grid.CellStart(cell), total);
        for (int i = 0; i < grid.CellBladeCount(cell); ++i)
            EXPECT_EQ(grid.sorted[static_cast<size_t>(total + i)],
                      grid.cellPosWSsList[static_cast<size_t>(cell)][static_cast<size_t>(i)]);
        total += grid.CellBladeCount(cell);
    }
    EXPECT_EQ(total, 1024);
}

TEST_F(GrassRendererTest, BladesSpreadFarApartGetAGridOfAtMostTheCappedNumberOfCells) {
    // The spans are half widths, since the blades stand at minus and plus the span. The 200 by 150
    // case is therefore 400 by 300 across, which in cells of 50 gives 8 by 6. With a span of 1e38
    // the extent is 2e38, still a finite float, but the uncapped cell count would not fit an int.
    struct Case {
        const char* name;
        float spanX, spanZ, cellSize;
        int countX, countZ;  // 0: only the cap is checked
    };
    const Case cases[] = {
        {"1e38 apart", 1e38f, 1e38f, 10.f, 0, 0},
        {"a million square in unit cells", 1e6f, 1e6f, 1.f, 256, 256},
        {"a long line", 1e6f, 1.f, 1.f, 46340, 1},
        {"a small field is untouched", 200.f, 150.f, 50.f, 8, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vector3> blades = {{-c.spanX, 0.f, -c.spanZ},
                                       {c.spanX, 0.f, c.spanZ},
                                       {0.f, 0.f, 0.f},
                                       {c.spanX / 3.f, 0.f, -c.spanZ / 7.f}};
        // Four blades pad to 64. The padding's x and z of 0 lie inside these extents, so here it
        // does not move the grid's bounds.
        GrassCellGrid::Pad(blades);
        GrassCellGrid grid;
        grid.Build(blades, c.cellSize, c.cellSize);
        // The product is taken in long long because two large int counts could overflow when
        // multiplied, and a wrapped result might slip under the cap.
        EXPECT_LE(static_cast<long long>(grid.cellCountX) * grid.cellCountZ, GrassCellGrid::kMaxCells);
        EXPECT_GE(grid.cellCountX, 1);
        EXPECT_GE(grid.cellCountZ, 1);
        if (c.countX) {
            EXPECT_EQ(grid.cellCountX, c.countX);
            EXPECT_EQ(grid.cellCountZ, c.countZ);
        }
        EXPECT_EQ(grid.sorted.size(), blades.size()) << "every blade is in some cell";
    }
}

struct View {
    const char* name;
    Vector3 position;
    Vector3 lookAt;
};

TEST_F(GrassRendererTest, TheRunsCoverExactlyTheBladesOfTheCellsThatPassTheCellTest) {
    std::vector<Vector3> blades = Field1000();
    GrassCellGrid::Pad(blades);
    GrassCellGrid grid;
    grid.Build(blades, 50.f, 50.f);
    // The pose given here is a placeholder; the loop moves this one camera to a new view on each
    // pass.
    engine::Camera& camera = MakeCamera({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
    // The overhead view aims one unit off the vertical. Looking exactly along the up axis would
    // leave the camera's roll undefined, and the planes with it.
    for (const View& view : {View{"overhead", {150.f, 400.f, 75.f}, {150.f, 0.f, 76.f}},
                             View{"from the south", {150.f, 30.f, 40.f}, {150.f, 0.f, 120.f}},
                             View{"a corner", {230.f, 20.f, 160.f}, {300.f, 0.f, 250.f}},
                             View{"away", {150.f, 20.f, -50.f}, {150.f, 0.f, -200.f}},
                             View{"low west", {60.f, 5.f, 120.f}, {200.f, 0.f, 60.f}}}) {
        SCOPED_TRACE(view.name);
        camera.transform().SetPosition(view.position);
        camera.transform().LookAt(view.lookAt);
        // The planes are a snapshot of the camera's pose, so they are computed after the move and
        // again for each view.
        const auto planes = engine::GeometryUtility::CalculateFrustumPlanes(camera);
        std::vector<int> visible;
        grid.CollectVisibleCells(planes, visible);
        EXPECT_EQ(visible, BruteForceCells(grid, planes));

        // Whole cells are expected here, not single blades in view: a run covers CellStart up to
        // CellStart plus the count for each cell that passed.
        std::set<int> expected;
        for (int cell : visible)
            for (int i = 0; i < grid.CellBladeCount(cell); ++i) expected.insert(grid.CellStart(cell) + i);
        for (bool batch : {true, false}) {
            std::vector<GrassCellGrid::Run> runs;
            grid.BuildRuns(visible, batch, runs);
            EXPECT_EQ(Covered(runs), expected) << (batch ? "batched" : "one run per cell");
            // The gap check below applies to batched runs alone. When batching, a run that starts
            // where the last one ended should have been joined to it; with one run per cell,
            // neighbours may touch.
            if (!batch) continue;
            // Batched runs never join cells that are not neighbours by id.
            for (size_t i = 1; i < runs.size(); ++i)
                EXPECT_GT(runs[i].start, runs[i - 1].start + runs[i - 1].count);
        }
    }
}

TEST_F(GrassRendererTest, TheCullingKernelTestsEveryBladeOfARunOnceTheLastIncluded) {
    std::vector<Vector3> blades = Field1000();
    // The camera hangs 300 above the middle of the field, so the whole field is in view and a
    // missing id means the kernel skipped a blade.
    engine::Camera& camera = MakeCamera({150.f, 300.f, 125.f}, {150.f, 0.f, 126.f}, 5000.f);
    InstancedIndirectGrassRenderer& renderer = MakeRenderer(blades);
    // 1000 reaches the blades about 300 below the camera but not the padding, which lies 1300
    // below it. That is why exactly 1000 of the 1024 entries are expected.
    renderer.drawDistance = 1000.f;
    Step();
    ASSERT_EQ(renderer.Cam(), &camera);
    const auto& buffer = renderer.AllInstancesPosWSBuffer();
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->count(), 1024);
    // The run indices point into this buffer, so a blade's position is looked up under the same
    // index that the kernel writes as its id.
    const auto positions = std::as_const(*buffer).As<Vector3>();
    const engine::Matrix4x4 vp = camera.projectionMatrix() * camera.worldToCameraMatrix();

    for (bool batch : {true, false}) {
        SCOPED_TRACE(batch ? "batched" : "one dispatch per cell");
        renderer.shouldBatchDispatch = batch;
        Step();
        const auto& visibleBuffer = renderer.VisibleInstancesOnlyPosWSIDBuffer();
        // The buffer has room for more ids than a frame may append, so the counter says how many
        // entries belong to this frame; what lies beyond it must not be read as a result.
        const uint32_t count = visibleBuffer->CounterValue();
        std::vector<uint32_t> ids(std::as_const(*visibleBuffer).As<uint32_t>().begin(),
                                  std::as_const(*visibleBuffer).As<uint32_t>().begin() + count);
        // A multiset keeps repeats, so a blade written twice makes the comparison fail where a
        // plain set would hide it.
        std::multiset<uint32_t> seen(ids.begin(), ids.end());
        std::multiset<uint32_t> expected;
        for (int i : Covered(renderer.LastDispatches()))
            if (InstancedIndirectGrassRenderer::IsBladeVisible(vp, renderer.drawDistance,
                                                               positions[static_cast<size_t>(i)]))
                expected.insert(static_cast<uint32_t>(i));
        EXPECT_EQ(seen, expected);
        // Index 1023 is the last of 1024. The padding sits in the first cell, so this is a real
        // blade, and a kernel that stops one short would leave it out.
        EXPECT_EQ(seen.count(1023u), 1u) << "the buffer's last blade";
        EXPECT_EQ(ids.size(), 1000u) << "every blade in view, once; no padding";
        // The draw's instance count is the number of visible blades.
        std::vector<uint32_t> args(5);
        // These are the five arguments of an indexed indirect draw: indices per instance, instance
        // count, then three start offsets. Three indices make one triangle per blade, and the
        // offsets stay 0.
        renderer.ArgsBuffer()->GetData(args);
        EXPECT_THAT(args, ::testing::ElementsAre(3u, count, 0u, 0u, 0u));
    }
}

// The kernel's CPU function takes the cells wholly in view without testing their blades, skips
// those wholly out of it and tests the blades of the rest; whatever it takes whole, the ids it
// writes are those of the per-blade test walked over every blade of the runs, in the same order.
// The views put whole cells inside, cells across every kind of limit (side planes, the far clip,
// the draw distance), and nothing in view; the blades stand at several heights.
TEST_F(GrassRendererTest, TheCpuKernelWritesThePerBladeTestsIdsInOrderWhateverItTakesWhole) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> along(-300.f, 300.f), height(0.f, 3.f);
    // 20000 blades are not a whole number of groups; the renderer pads its own copy to 313 * 64 =
    // 20032, while this vector keeps its size for the comparisons below.
    std::vector<Vector3> blades(20000);
    for (Vector3& b : blades) b = {along(random), height(random), along(random)};
    engine::Camera& camera = MakeCamera({0.f, 900.f, -1.f}, {0.f, 0.f, 0.f}, 5000.f);
    InstancedIndirectGrassRenderer& renderer = MakeRenderer(blades);
    struct Pose {
        Vector3 position, lookAt;
        float drawDistance, farClip;
    };
    const Pose poses[] = {
        {{0.f, 900.f, -1.f}, {0.f, 0.f, 0.f}, 5000.f, 5000.f},           // the whole field, cells inside
        {{0.f, 40.f, -350.f}, {0.f, 0.f, 0.f}, 5000.f, 5000.f},          // grazing: the side planes
        {{0.f, 60.f, -320.f}, {0.f, 0.f, 0.f}, 150.f, 5000.f},           // the draw distance
        {{0.f, 60.f, -320.f}, {0.f, 0.f, 0.f}, 5000.f, 200.f},           // the camera's far clip
        {{-280.f, 300.f, -280.f}, {100.f, 0.f, 100.f}, 5000.f, 5000.f},  // a corner, obliquely
        {{0.f, 50.f, 0.f}, {0.f, 100.f, 1.f}, 5000.f, 5000.f},           // the sky: nothing
    };
    for (bool batch : {true, false})
        for (size_t i = 0; i < std::size(poses); ++i) {
            SCOPED_TRACE(std::string(batch ? "batched, view " : "one dispatch per cell, view ") +
                         std::to_string(i));
            const Pose& pose = poses[i];
            renderer.shouldBatchDispatch = batch;
            // The draw distance, far clip and pose are set before Step, because the culling that
            // fills the id buffer runs inside it.
            renderer.drawDistance = pose.drawDistance;
            camera.farClipPlane = pose.farClip;
            camera.transform().SetPosition(pose.position);
            camera.transform().LookAt(pose.lookAt);
            Step();
            // The far clip is part of the projection matrix, so the matrix is built anew for each
            // pose. The camera has not moved since the Step, so the reference test uses the view
            // the kernel had.
            const engine::Matrix4x4 vp = camera.projectionMatrix() * camera.worldToCameraMatrix();
            // A vector and not a set: the ids must match in order too, run by run and by rising
            // index within a run.
            std::vector<uint32_t> expected;
            for (const GrassCellGrid::Run& run : renderer.LastDispatches())
                for (int b = run.start; b < run.start + run.count; ++b)
                    if (InstancedIndirectGrassRenderer::IsBladeVisible(
                            vp, pose.drawDistance, renderer.Grid().sorted[static_cast<size_t>(b)]))
                        expected.push_back(static_cast<uint32_t>(b));
            const auto& visible = renderer.VisibleInstancesOnlyPosWSIDBuffer();
            const auto written = std::as_const(*visible).As<uint32_t>();
            const std::vector<uint32_t> ids(written.begin(), written.begin() + visible->CounterValue());
            EXPECT_EQ(ids, expected);
            if (i == 0) {
                // At least, not exactly, 20000: this camera looks straight down with a draw
                // distance of 5000, so the padding 1000 below the origin can be in view as well.
                EXPECT_GE(ids.size(), blades.size()) << "the whole field is in view";
            }
            if (i == std::size(poses) - 1) {
                EXPECT_TRUE(ids.empty());
            }
            // These bounds, over 200 and under 15000 ids, prove that the views in between really
            // cut the field. A pose that saw everything or nothing would leave the cells across a
            // limit untested.
            if (i > 0 && i + 1 < std::size(poses)) {
                EXPECT_GT(ids.size(), 200u) << "the view cuts through the field";
                EXPECT_LT(ids.size(), blades.size() * 3 / 4);
            }
        }
}

TEST_F(GrassRendererTest, DrawingNothingSkipsTheCullingButKeepsTheBuffersForALaterDrawnFrame) {
    MakeCamera({150.f, 300.f, 125.f}, {150.f, 0.f, 126.f}, 5000.f);
    // The flag is set before the renderer exists, so the buffers are built without a single drawn
    // frame before them.
    engine::RenderSystem::Ensure()->SetDrawNothing(true);
    InstancedIndirectGrassRenderer& renderer = MakeRenderer(Field1000());
    renderer.drawDistance = 1000.f;
    Steps(2);
    ASSERT_TRUE(renderer.AllInstancesPosWSBuffer()) << "built though nothing is drawn";
    EXPECT_TRUE(renderer.VisibleCellIDList().empty());
    EXPECT_TRUE(renderer.LastDispatches().empty());

    engine::RenderSystem::Current()->SetDrawNothing(false);
    // One Step is enough to cull again, because the buffers were kept and need no rebuild first.
    Step();
    EXPECT_FALSE(renderer.LastDispatches().empty());
    EXPECT_EQ(renderer.VisibleInstancesOnlyPosWSIDBuffer()->CounterValue(), 1000u) << "every blade in view";
}

TEST_F(GrassRendererTest, ABladeIsDrawnInFrontOfTheCameraInViewAndWithinTheDrawDistance) {
    // The camera keeps the default far clip of 1000, so the blade at z 130 can be rejected only by
    // the draw distance of 125.
    engine::Camera& camera = MakeCamera({0.f, 10.f, 0.f}, {0.f, 10.f, 1.f});
    const engine::Matrix4x4 vp = camera.projectionMatrix() * camera.worldToCameraMatrix();
    EXPECT_TRUE(InstancedIndirectGrassRenderer::IsBladeVisible(vp, 125.f, {0.f, 5.f, 100.f}));
    EXPECT_FALSE(InstancedIndirectGrassRenderer::IsBladeVisible(vp, 125.f, {0.f, 5.f, 130.f})) << "too far";
    EXPECT_FALSE(InstancedIndirectGrassRenderer::IsBladeVisible(vp, 125.f, {0.f, 5.f, -10.f})) << "behind";
    EXPECT_FALSE(InstancedIndirectGrassRenderer::IsBladeVisible(vp, 125.f, {300.f, 5.f, 50.f}))
        << "off to the side";
}

TEST_F(GrassRendererTest, TheBuffersAreBuiltOnceAndAgainAfterAReEnableOrASizeChange) {
    MakeCamera({150.f, 300.f, 125.f}, {150.f, 0.f, 126.f});
    // A value other than 0, so that the reset when the renderer starts can be seen.
    GrassRoll::NumGrassOnGround = 7;
    InstancedIndirectGrassRenderer& renderer = MakeRenderer(Field1000());
    EXPECT_EQ(InstancedIndirectGrassRenderer::Instance.Get(), &renderer);
    Steps(3);
    EXPECT_EQ(GrassRoll::NumGrassOnGround, 0) << "reset when an island's renderer starts";
    // Rebuilds are counted by their log line, matched word for word, so changing that text breaks
    // this test. The count runs over the whole test, hence 1, 2 and 3 below.
    auto rebuilds = [this] {
        int n = 0;
        for (const auto& m : log.Messages())
            n += m.text == "UpdateAllInstanceTransformBuffer (Slow) - Num: 1024";
        return n;
    };
    EXPECT_EQ(rebuilds(), 1);
    // The renderer pads its own list in place. A later rebuild finds 1024 entries, a whole number
    // of groups, and does not grow it again.
    EXPECT_EQ(renderer.allGrassPos.size(), 1024u);
    EXPECT_EQ(renderer.LastCheckedNum, InstancedIndirectGrassRenderer::sizeAdjustment);
    EXPECT_EQ(renderer.VisibleInstancesOnlyPosWSIDBuffer()->type(), engine::ComputeBufferType::Append);
    EXPECT_EQ(renderer.InstanceMaterial()->GetBuffer("_AllInstancesTransformBuffer"),
              renderer.AllInstancesPosWSBuffer());

    // Disabling clears Instance and releases the buffers but keeps the blade positions, which is
    // what lets the rebuild after re-enabling report 1024 again.
    renderer.SetEnabled(false);
    EXPECT_EQ(InstancedIndirectGrassRenderer::Instance.Get(), nullptr);
    EXPECT_FALSE(renderer.AllInstancesPosWSBuffer());
    EXPECT_FALSE(renderer.ArgsBuffer());
    renderer.SetEnabled(true);
    EXPECT_EQ(InstancedIndirectGrassRenderer::Instance.Get(), &renderer);
    Step();
    EXPECT_EQ(rebuilds(), 2);
    EXPECT_TRUE(renderer.AllInstancesPosWSBuffer());

    ++InstancedIndirectGrassRenderer::sizeAdjustment;
    Step();
    // sizeAdjustment is static, so it is put back for the tests that follow. No Step comes after
    // this, since the changed value would cause a fourth rebuild.
    --InstancedIndirectGrassRenderer::sizeAdjustment;
    EXPECT_EQ(rebuilds(), 3);
}

TEST_F(GrassRendererTest, WithoutACameraOrBladesNothingIsCulledOrDrawn) {
    InstancedIndirectGrassRenderer& blind = MakeRenderer(Field1000());
    Steps(2);
    EXPECT_FALSE(blind.AllInstancesPosWSBuffer());
    // The first renderer is destroyed, and a frame stepped, before the second is made, so the
    // checks below concern one renderer at a time.
    engine::Destroy(&blind.gameObject());
    Step();

    MakeCamera({0.f, 100.f, 0.f}, {0.f, 0.f, 1.f});
    InstancedIndirectGrassRenderer& empty = MakeRenderer({});
    Steps(3);
    EXPECT_FALSE(empty.AllInstancesPosWSBuffer());
    EXPECT_TRUE(empty.VisibleCellIDList().empty());
    // Three steps have run, so a count of 1 shows that the warning is given once and not on each
    // frame.
    int warnings = 0;
    for (const auto& m : log.Messages()) warnings += m.text == "The grass renderer has no blade positions";
    EXPECT_EQ(warnings, 1);
}

TEST_F(GrassRendererTest, TheBladesGrowWithTheMowersBladeSize) {
    // The multiplier is 1.25 plus 0.06 per level: level 1 gives 1.31 and level 3 gives 1.43.
    EXPECT_FLOAT_EQ(InstancedIndirectGrassRenderer::BladeScaleMultiplier(0), 1.25f);
    EXPECT_FLOAT_EQ(InstancedIndirectGrassRenderer::BladeScaleMultiplier(1), 1.31f);

    auto size = std::make_shared<UpgradeInformation>(UpgradeInformation::UpgradeType::BladeScale);
    size->SetCurrentLevel(1);
    PlayerController& mower = MakeMower();
    mower.bladeScaleUpgrade = size;
    // The mower and its upgrade are in place and stepped before the renderer wakes, so the
    // material's first value already reflects level 1.
    Step();
    InstancedIndirectGrassRenderer& renderer = MakeRenderer(Field1000());
    EXPECT_FLOAT_EQ(renderer.InstanceMaterial()->GetFloat("_BladeScaleMultiplier"), 1.31f);
    size->SetCurrentLevel(3);
    // No Step follows, so the event's handler itself must write the new multiplier to the
    // material.
    size->OnUpgraded.Invoke(3);
    EXPECT_FLOAT_EQ(renderer.InstanceMaterial()->GetFloat("_BladeScaleMultiplier"), 1.25f + 3 * 0.06f);
}

}  // namespace
}  // namespace world_testing
