#include "engine/render/paintable_texture.h"

#include <gtest/gtest.h>

#include "engine/core/debug.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/paint_decal.h"
#include "engine/render/paint_hitter.h"
#include "engine/render/paint_sphere.h"
#include "tests/engine/render/render_fixture.h"

namespace engine {
namespace {

using engine::testing::RenderTest;

class PaintTest : public RenderTest {
protected:
    // A 20 x 10 field from (0, 0) at one texel per world unit.
    PaintableTexture* MakeField(const Vector2& min = {0.f, 0.f}, const Vector2& size = {20.f, 10.f},
                                int w = 20, int h = 10) {
        auto* p = Make("Field")->AddComponent<PaintableTexture>();
        EXPECT_TRUE(p->Configure(min, size, w, h));
        return p;
    }
    static float Red(const PaintableTexture& p, int i, int j) { return p.Mask()->GetPixel(i, j).r; }
    static int PaintedCount(const PaintableTexture& p) {
        int n = 0;
        for (Color32 c : p.Mask()->GetPixels32()) n += c.r != 0 ? 1 : 0;
        return n;
    }
};

TEST_F(PaintTest, WorldPointsMapToTexelsWithTheFarEdgesInTheLastTexel) {
    // 8 x 4 texels of 5 x 5 world units over x -10..30, z 20..40.
    PaintableTexture* p = MakeField({-10.f, 20.f}, {40.f, 20.f}, 8, 4);
    struct Case {
        Vector3 world;
        std::optional<glm::ivec2> texel;
    } cases[] = {
        {{-10.f, 3.f, 20.f}, glm::ivec2(0, 0)},  // the minimum corner; height is ignored
        {{30.f, 0.f, 20.f}, glm::ivec2(7, 0)},       {{-10.f, 0.f, 40.f}, glm::ivec2(0, 3)},
        {{30.f, 0.f, 40.f}, glm::ivec2(7, 3)},  // the far corner belongs to the last texel
        {{-5.f, 0.f, 25.f}, glm::ivec2(1, 1)},  // a texel's own minimum edge
        {{-5.001f, 0.f, 24.999f}, glm::ivec2(0, 0)}, {{10.f, 0.f, 30.f}, glm::ivec2(4, 2)},
        {{-10.01f, 0.f, 20.f}, std::nullopt},        {{30.01f, 0.f, 30.f}, std::nullopt},
        {{0.f, 0.f, 19.99f}, std::nullopt},          {{0.f, 0.f, 40.01f}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p->WorldToTexel(c.world), c.texel) << c.world.x << ", " << c.world.z;
    EXPECT_EQ(p->TexelCenter(0, 0), Vector3(-7.5f, 0.f, 22.5f));
    EXPECT_EQ(p->TexelCenter(7, 3), Vector3(27.5f, 0.f, 37.5f));
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 8; ++i) EXPECT_EQ(p->WorldToTexel(p->TexelCenter(i, j)), glm::ivec2(i, j));

    // Painting the far corner marks texel (7, 3): row 3 is the top row of the texture.
    EXPECT_EQ(p->PaintAt({30.f, 0.f, 40.f}, 0.1f, Colors::red), 1);
    EXPECT_EQ(Red(*p, 7, 3), 1.f);
    EXPECT_EQ(PaintedCount(*p), 1);

    LogCapture log;
    EXPECT_FALSE(p->Configure({0.f, 0.f}, {0.f, 5.f}, 8, 4));
    EXPECT_FALSE(p->Configure({0.f, 0.f}, {5.f, 5.f}, 0, 4));
    EXPECT_EQ(log.Count(LogType::Error), 2);
    EXPECT_EQ(p->AreaSize(), Vector2(40.f, 20.f));
}

TEST_F(PaintTest, DiscsPaintTexelsWhoseCentresAreInsideAndMarkTheMaskForUpload) {
    PaintableTexture* p = MakeField();
    // The four neighbours' centres are exactly one unit away: on the edge counts.
    EXPECT_EQ(p->PaintAt({5.5f, 0.f, 5.5f}, 1.f, Colors::red), 5);
    EXPECT_EQ(Red(*p, 5, 5), 1.f);
    EXPECT_EQ(Red(*p, 4, 5), 1.f);
    EXPECT_EQ(Red(*p, 5, 6), 1.f);
    EXPECT_EQ(Red(*p, 4, 4), 0.f);
    // Half strength moves half way.
    p->PaintAt({15.5f, 0.f, 5.5f}, 0.2f, Colors::red, 0.5f);
    EXPECT_NEAR(Red(*p, 15, 5), 0.5f, 1.f / 255.f);
    // A disc over the edge paints only what is inside.
    EXPECT_EQ(p->PaintAt({0.f, 0.f, 0.f}, 1.f, Colors::red), 1);
    EXPECT_EQ(p->PaintAt({-5.f, 0.f, -5.f}, 1.f, Colors::red), 0);

    // The mask goes to the backend with the frame that uses it, then again after each paint.
    Make("Camera", {10.f, 20.f, 5.f})->transform().SetEulerAngles({90.f, 0.f, 0.f});
    GameObject::Find("Camera")->AddComponent<Camera>();
    GameObject* ground = Make("Ground", {10.f, 0.f, 5.f});
    ground->AddComponent<MeshFilter>()->sharedMesh = Mesh::CreatePlane(20.f, 10.f);
    ground->AddComponent<MeshRenderer>()->material().SetTexture("_PaintMask", p->Mask());
    Step();
    EXPECT_EQ(backend->Counters().texturesCreated, 1);
    EXPECT_FALSE(p->Mask()->IsDirty());
    p->PaintAt({10.f, 0.f, 5.f}, 2.f, Colors::red);
    EXPECT_TRUE(p->Mask()->IsDirty());
    Step();
    Step();
    EXPECT_EQ(backend->Counters().textureUploads, 1);
    // Painting the same colour over it again changes no texel, so nothing goes up again.
    EXPECT_GT(p->PaintAt({10.f, 0.f, 5.f}, 2.f, Colors::red), 0);
    EXPECT_FALSE(p->Mask()->IsDirty());
    Step();
    EXPECT_EQ(backend->Counters().textureUploads, 1);
}

TEST_F(PaintTest, SuccessiveHitsJoinIntoAStrokeThatPaintsEachTexelOnce) {
    PaintableTexture* p = MakeField();
    auto* hitter = Make("Blade")->AddComponent<PaintHitter>();
    hitter->radius = 0.6f;
    hitter->color = Colors::red;
    hitter->strength = 0.5f;
    hitter->proximityRadius = 20.f;
    EXPECT_EQ(hitter->HandleHit({2.5f, 0.f, 5.5f}), 1);
    EXPECT_EQ(hitter->HandleHit({12.5f, 0.f, 5.5f}), 10);  // the first hit's texel is not painted again
    for (int i = 0; i < 20; ++i) {
        // Row 5 from 2 to 12, at half strength even where the end discs overlap the stroke.
        float expected = i >= 2 && i <= 12 ? 0.5f : 0.f;
        EXPECT_NEAR(Red(*p, i, 5), expected, 1.f / 255.f) << i;
    }
    EXPECT_EQ(PaintedCount(*p), 11);

    // Farther apart than the proximity, or after EndStroke, hits are separate dots.
    p->Clear();
    hitter->strength = 1.f;
    hitter->proximityRadius = 3.f;
    hitter->HandleHit({2.5f, 0.f, 1.5f});
    hitter->HandleHit({12.5f, 0.f, 1.5f});
    EXPECT_EQ(PaintedCount(*p), 2);
    hitter->EndStroke();
    EXPECT_FALSE(hitter->InStroke());
    hitter->HandleHit({13.5f, 0.f, 1.5f});
    EXPECT_EQ(PaintedCount(*p), 3);
}

TEST_F(PaintTest, APaintSpherePaintsEveryFieldUnderItWhileActive) {
    PaintableTexture* near = MakeField();
    PaintableTexture* far = MakeField({100.f, 100.f}, {10.f, 10.f}, 10, 10);
    GameObject* mower = Make("Mower", {0.5f, 0.f, 0.5f});
    auto* sphere = mower->AddComponent<PaintSphere>();
    sphere->radius = 0.4f;
    sphere->color = Colors::red;
    Step(0.02f);
    EXPECT_EQ(PaintedCount(*near), 1);

    // A fast move in one step still leaves an unbroken line.
    mower->transform().SetPosition({9.5f, 0.f, 0.5f});
    Step(0.02f);
    EXPECT_EQ(PaintedCount(*near), 10);
    EXPECT_EQ(PaintedCount(*far), 0);

    // Off, disabled or inactive: nothing painted, and the stroke is broken.
    struct Pause {
        const char* what;
        std::function<void(bool)> set;
    } pauses[] = {
        {"switch", [&](bool on) { sphere->paintWhileActive = on; }},
        {"enabled", [&](bool on) { sphere->SetEnabled(on); }},
        {"active", [&](bool on) { mower->SetActive(on); }},
    };
    float z = 2.5f;
    for (const Pause& pause : pauses) {
        near->Clear();
        pause.set(false);
        mower->transform().SetPosition({0.5f, 0.f, z});
        Step(0.02f);
        EXPECT_EQ(PaintedCount(*near), 0) << pause.what;
        pause.set(true);
        mower->transform().SetPosition({5.5f, 0.f, z});
        Step(0.02f);
        EXPECT_EQ(PaintedCount(*near), 1) << pause.what;
        z += 2.f;
    }

    // A resting brush does not paint the same texels again.
    near->Clear();
    Step(0.02f);
    EXPECT_EQ(PaintedCount(*near), 0);

    // Frame timing paints on frames too short for a physics step.
    sphere->BreakStroke();
    Step(0.005f);
    EXPECT_EQ(PaintedCount(*near), 0);
    sphere->timing = PaintTiming::Frame;
    Step(0.005f);
    EXPECT_EQ(PaintedCount(*near), 1);

    mower->transform().SetPosition({104.5f, 0.f, 104.5f});
    sphere->BreakStroke();
    Step(0.005f);
    EXPECT_EQ(PaintedCount(*far), 1);
}

// A sphere growing where it stands (a paint burst) paints the ring it grew by, each texel once;
// holding paints nothing more.
TEST_F(PaintTest, AGrowingSphereAtRestPaintsTheRingItGrewBy) {
    PaintableTexture* field = MakeField();
    GameObject* burst = Make("Burst", {10.f, 0.f, 5.f});
    auto* sphere = burst->AddComponent<PaintSphere>();
    sphere->color = Colors::red;
    sphere->strength = 0.5f;
    struct Case {
        float radius;
        int painted;  // texels whose centres lie within the radius of (10, 5)
    } cases[] = {{1.f, 4}, {1.f, 4}, {2.5f, 16}, {2.5f, 16}};
    for (const Case& c : cases) {
        sphere->radius = c.radius;
        Step(0.02f);
        EXPECT_EQ(PaintedCount(*field), c.painted) << c.radius;
    }
    // Half strength once: a texel painted twice would be redder.
    for (Color32 texel : field->Mask()->GetPixels32()) {
        if (texel.r != 0) {
            EXPECT_NEAR(texel.r, 128, 1);
        }
    }
}

TEST_F(PaintTest, DecalsStampTheirOpaqueTexelsTurnedWithTheObject) {
    PaintableTexture* p = MakeField();
    auto decal = std::make_shared<Texture2D>(2, 2);
    decal->Fill(Colors::clear);
    decal->SetPixel(0, 0, Colors::red);  // left column opaque
    decal->SetPixel(0, 1, Colors::red);
    GameObject* go = Make("Stamp", {10.f, 0.f, 5.f});
    auto* stamp = go->AddComponent<PaintDecal>();
    stamp->decal = decal;
    stamp->size = {4.f, 4.f};
    EXPECT_EQ(stamp->Stamp(), 8);  // a 2 x 4 block left of the centre
    EXPECT_EQ(Red(*p, 8, 3), 1.f);
    EXPECT_EQ(Red(*p, 9, 6), 1.f);
    EXPECT_EQ(Red(*p, 10, 5), 0.f);

    // Turned half way round, the opaque half lands right of the centre.
    p->Clear();
    go->transform().SetEulerAngles({0.f, 180.f, 0.f});
    EXPECT_EQ(stamp->Stamp(), 8);
    EXPECT_EQ(Red(*p, 10, 3), 1.f);
    EXPECT_EQ(Red(*p, 9, 5), 0.f);
    stamp->decal.reset();
    EXPECT_EQ(stamp->Stamp(), 0);
}

}  // namespace
}  // namespace engine
