/*
 * Steps the engine by fixed amounts of time and checks particles, trails and lines through their
 * component state, the recorded draws and the last render frame. Lifetimes, rates and durations
 * are multiples that fit the step, so the expected counts can be worked out by hand: eight steps
 * are 1 s. Emission, ageing and drawing happen during Step, while calls such as Emit and Clear
 * change the counts at once.
 */
#include <gtest/gtest.h>

#include "engine/core/debug.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "tests/engine/render/render_fixture.h"

namespace engine {
namespace {

using engine::testing::RenderTest;

class EffectsTest : public RenderTest {
protected:
    EffectsTest() { Make("Camera", {0.f, 0.f, -30.f})->AddComponent<Camera>(); }

    // Steps of 1/8 s keep the emission sums exact.
    static constexpr float kStep = 0.125f;

    // At 8 particles per second a step of 0.125 s emits one, and a lifetime of 1 s lets it live
    // for eight steps. The start speed of 0 keeps emission from adding motion of its own.
    ParticleSystem* MakeParticles(const Vector3& position = Vec3::zero) {
        auto* ps = Make("Sparks", position)->AddComponent<ParticleSystem>();
        ps->main.startLifetime = 1.f;
        ps->main.startSpeed = 0.f;
        ps->emission.rateOverTime = 8.f;
        return ps;
    }
};

TEST_F(EffectsTest, ParticlesAreEmittedByRateAndAgeOut) {
    ParticleSystem* ps = MakeParticles();
    EXPECT_TRUE(ps->IsPlaying());  // plays on awake
    for (int i = 0; i < 8; ++i) Step(kStep);
    EXPECT_EQ(ps->ParticleCount(), 8);
    // One born and one dead each step from here on.
    for (int i = 0; i < 8; ++i) Step(kStep);
    EXPECT_EQ(ps->ParticleCount(), 8);
    EXPECT_EQ(system->LastStats().particles, 8);
    ASSERT_EQ(backend->Draws().size(), 1u);
    EXPECT_EQ(backend->Draws()[0].kind, DrawKind::Particles);
    EXPECT_EQ(backend->Draws()[0].vertexCount, 8u);

    ps->Stop();
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_TRUE(ps->IsPlaying());  // until the last particle dies
    // The eight particles were born one step apart, so with emission stopped they also die one per
    // step: four steps leave four.
    for (int i = 0; i < 4; ++i) Step(kStep);
    EXPECT_EQ(ps->ParticleCount(), 4);
    for (int i = 0; i < 4; ++i) Step(kStep);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(backend->Draws().empty());

    // Emit works while stopped; Clear and StopAndClear empty the system at once.
    ps->Emit(3);
    EXPECT_EQ(ps->ParticleCount(), 3);
    ps->Clear();
    EXPECT_EQ(ps->ParticleCount(), 0);
    ps->Play();
    // This step emits after Play, so that StopAndClear has something to remove.
    Step(kStep);
    ps->StopAndClear();
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsPlaying());
}

TEST_F(EffectsTest, BurstsFireOncePerLoopAndAOneShotStopsAtItsDuration) {
    ParticleSystem* ps = MakeParticles();
    ps->emission.rateOverTime = 0.f;
    ps->emission.bursts = {{0.f, 5}, {0.25f, 2}};
    ps->main.duration = 0.5f;
    ps->main.startLifetime = 10.f;
    Step(kStep);
    EXPECT_EQ(ps->ParticleCount(), 5);
    // Four steps reach the duration of 0.5 s exactly and the count is 5 + 2 = 7, so the next
    // loop's opening burst waits for the fifth step. The 10 s lifetime keeps deaths out of these
    // sums.
    for (int i = 0; i < 3; ++i) Step(kStep);
    EXPECT_EQ(ps->ParticleCount(), 7);
    for (int i = 0; i < 4; ++i) Step(kStep);  // the second loop
    EXPECT_EQ(ps->ParticleCount(), 14);

    ps->StopAndClear();
    ps->main.loop = false;
    ps->main.maxParticles = 6;
    ps->Play();
    // Sixteen steps are 2 s, well past the 0.5 s duration but short of the 10 s lifetime. Emission
    // is therefore over while the six particles still keep the system playing.
    for (int i = 0; i < 16; ++i) Step(kStep);
    EXPECT_EQ(ps->ParticleCount(), 6);  // the cap held the second burst back
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_TRUE(ps->IsPlaying());
}

TEST_F(EffectsTest, ParticlesFallAndFollowTheirSimulationSpace) {
    ParticleSystem* local = MakeParticles({0.f, 10.f, 0.f});
    ParticleSystem* world = MakeParticles({0.f, 10.f, 0.f});
    world->main.simulationSpace = ParticleSystemSimulationSpace::World;
    for (ParticleSystem* ps : {local, world}) {
        ps->Stop();
        ps->shape.enabled = false;
        ps->main.gravityModifier = 1.f;
        // Fades from white to clear and grows from 1 to 3 over a life of 1 s. The four steps below
        // cover 0.5 s, which gives alpha 0.5 and size 2.
        ps->overLifetime = {true, Colors::white, Colors::clear, 1.f, 3.f};
        ps->Emit(1);
    }
    for (int i = 0; i < 4; ++i) Step(kStep);
    for (ParticleSystem* ps : {local, world}) {
        const Particle& p = ps->Particles()[0];
        EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-4f);
        // Half-way through its life: half faded, half grown.
        EXPECT_NEAR(p.color.a, 0.5f, 1e-5f);
        EXPECT_NEAR(p.size, 2.f, 1e-5f);
    }
    Vector3 fallen = world->ToWorld(world->Particles()[0].position);
    EXPECT_LT(fallen.y, 10.f);
    EXPECT_NEAR(local->ToWorld(local->Particles()[0].position).y, fallen.y, 1e-4f);

    // Moving the emitters carries local particles along and leaves world ones behind.
    local->transform().Translate({5.f, 0.f, 0.f});
    world->transform().Translate({5.f, 0.f, 0.f});
    // No Step follows the move, so the stored positions have not changed and the difference comes
    // from ToWorld alone.
    EXPECT_NEAR(local->ToWorld(local->Particles()[0].position).x, 5.f, 1e-5f);
    EXPECT_NEAR(world->ToWorld(world->Particles()[0].position).x, 0.f, 1e-5f);
}

TEST_F(EffectsTest, TrailsAddPointsAsTheObjectMovesAndAgeThemOut) {
    GameObject* mower = Make("Mower");
    auto* trail = mower->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.5f;
    // Points are laid at x = 0, 1, 2 and 3, and the step after the loop adds x = 4. By then the
    // first point is 4 * 0.125 = 0.5 s old, which equals the trail's time and is enough to remove
    // it.
    for (int i = 0; i < 4; ++i) {
        Step(kStep);
        mower->transform().Translate({1.f, 0.f, 0.f});
    }
    Step(kStep);
    ASSERT_EQ(trail->positionCount(), 4);  // the first point (x = 0) has aged out
    EXPECT_EQ(trail->GetPosition(0).x, 1.f);
    EXPECT_EQ(trail->GetPosition(3).x, 4.f);

    mower->transform().Translate({0.2f, 0.f, 0.f});  // too short a move for a point
    Step(kStep);
    EXPECT_EQ(trail->positionCount(), 3);
    const RenderFrame& f = system->LastFrame();
    ASSERT_EQ(f.polylineDraws.size(), 1u);
    EXPECT_EQ(f.polylineDraws[0].points.front().x, 4.f);  // newest first

    trail->emitting = false;
    mower->transform().Translate({5.f, 0.f, 0.f});
    for (int i = 0; i < 4; ++i) Step(kStep);
    EXPECT_EQ(trail->positionCount(), 0);
    trail->emitting = true;
    // The jump of 5 units made while emitting was off left no point, so the trail starts afresh
    // with one.
    Step(kStep);
    EXPECT_EQ(trail->positionCount(), 1);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(EffectsTest, LinesInLocalSpaceMoveWithTheirObject) {
    GameObject* go = Make("Path", {0.f, 0.f, 5.f});
    auto* line = go->AddComponent<LineRenderer>();
    line->useWorldSpace = false;
    // New positions start at zero, which is why point 0 is drawn at (0, 0, 5) without having been
    // set. Index 2 is one past the end, so setting it logs an error and does not lengthen the
    // line.
    line->SetPositionCount(2);
    line->SetPosition(1, {2.f, 0.f, 0.f});
    LogCapture log;
    line->SetPosition(2, Vec3::one);
    EXPECT_EQ(log.Count(LogType::Error), 1);
    Step();
    const RenderFrame& f = system->LastFrame();
    ASSERT_EQ(f.polylineDraws.size(), 1u);
    EXPECT_EQ(f.polylineDraws[0].points, (std::vector<Vector3>{{0.f, 0.f, 5.f}, {2.f, 0.f, 5.f}}));
    EXPECT_EQ(backend->Draws()[0].kind, DrawKind::Line);

    line->useWorldSpace = true;
    Step();
    EXPECT_EQ(system->LastFrame().polylineDraws[0].points[1], Vector3(2.f, 0.f, 0.f));
    // One point spans no segment, so no polyline goes into the frame.
    line->SetPositionCount(1);
    Step();
    EXPECT_TRUE(system->LastFrame().polylineDraws.empty());
}

}  // namespace
}  // namespace engine
