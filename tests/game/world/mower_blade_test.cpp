// The blade's look by upgrade: cutter stages and counts by blade level, a vehicle's own cutting
// points, the guard for a blade without stage templates, the blade size with and without the big
// blade, and the blade switch.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "engine/render/paint_sphere.h"
#include "game/progression/player_skin_controller.h"
#include "game/progression/player_skin_object.h"
#include "game/progression/powerup_details.h"
#include "tests/game/world/mower_test_support.h"

namespace mower_testing {
namespace {

using PowerUpType = PlayerController::PowerUpType;

// Builds mowers with a chosen blade level and inspects the cutters. A test that needs more parts
// sets the author hook before it calls WithBlade().
class BladeTest : public MowerTest {
protected:
    static constexpr const char* kStages[4] = {"Stage0", "Stage1", "Stage2", "Stage3"};

    BladeTest() {
        for (const char* stage : kStages) RegisterCutter(stage);
    }

    // A mower whose blade upgrade (capped at `maxLevel`) stands at `level`.
    Mower& WithBlade(int level, int maxLevel = 40, int templates = 4) {
        // Upgrade, templates and hub are all attached inside the callback, so they are in place
        // before the frame that follows it.
        mower = MakeMower({0.f, 0.f, 0.f}, [&](Mower& m) {
            auto blade = Upgrade(UpgradeManager::UpgradeType::Blade, level);
            blade->maxLevel = maxLevel;
            m.player->bladeUpgrade = blade;
            // The count may be at most 4, the length of the stage list. With 0 the blade has no
            // templates at all.
            for (int i = 0; i < templates; ++i) m.player->bladeTemplates.emplace_back(kStages[i]);
            hub = engine::GameObject::Create("Hub");
            hub->transform().SetParent(&m.root->transform(), false);
            m.player->bladeSpawnTransform = hub;
            // Runs last, so a test can add to or replace what was set above.
            author(m);
        });
        Frames(1);
        return mower;
    }

    // The stage templates the cutters were made from, by name.
    std::vector<std::string> CutterNames() const {
        std::vector<std::string> names;
        for (auto& blade : mower.player->AllBlades()) names.push_back(blade->gameObject().GetName());
        return names;
    }

    std::function<void(Mower&)> author = [](Mower&) {};
    engine::GameObject* hub = nullptr;
    Mower mower;
};

TEST_F(BladeTest, EachStageStartsWithTwoCuttersAndAddsOnePerLevel) {
    // The stage is the level divided by ten, capped at the last one, and the cutters are the
    // levels left over plus two. Level 25 gives stage 2 with 5 + 2 = 7; level 40 would be stage 4,
    // so it stays at stage 3 with 10 + 2 = 12.
    struct Case {
        int level;
        const char* stage;
        size_t cutters;
    };
    // Four templates over forty levels: ten levels per stage.
    for (const Case& c : {Case{0, "Stage0", 2}, Case{9, "Stage0", 11}, Case{10, "Stage1", 2},
                          Case{25, "Stage2", 7}, Case{40, "Stage3", 12}}) {
        WithBlade(c.level);
        EXPECT_EQ(mower.player->AllBlades().size(), c.cutters) << "level " << c.level;
        EXPECT_EQ(mower.player->AllTrails().size(), c.cutters);
        EXPECT_EQ(hub->transform().ChildCount(), static_cast<int>(c.cutters));
        for (const std::string& name : CutterNames()) EXPECT_EQ(name, c.stage) << "level " << c.level;
        // The strength follows the whole level and does not start over with a new stage.
        EXPECT_EQ(mower.player->ChopStrength(), static_cast<float>(c.level));
        // Removed at once, so the next level starts without this mower in the scene.
        engine::DestroyImmediate(mower.root);
    }
}

TEST_F(BladeTest, AnUpgradeRebuildsTheCuttersInPlaceOfTheOldOnes) {
    WithBlade(9);
    ASSERT_TRUE(mower.player->bladeUpgrade->DoUpgrade(true));
    Frames(1);  // the old cutters go at the end of the frame
    // Going from 9 to 10 swaps eleven Stage0 cutters for two of Stage1. Old ones left under the
    // hub would make this 13.
    EXPECT_EQ(hub->transform().ChildCount(), 2);
    EXPECT_EQ(CutterNames(), (std::vector<std::string>{"Stage1", "Stage1"}));
    EXPECT_EQ(mower.player->ChopStrength(), 10.f);
}

TEST_F(BladeTest, TheCuttersFanEvenlyRoundTheHub) {
    WithBlade(2);  // four cutters
    std::vector<float> turns;
    for (auto& blade : mower.player->AllBlades()) {
        // Turning the up vector and taking its angle in the XY plane gives the cutter's turn about
        // the hub, between -180 and 180 degrees.
        const engine::Vector3 up = blade->transform().LocalRotation() * engine::Vec3::up;
        turns.push_back(std::atan2(up.x, up.y) * engine::Mathf::Rad2Deg);
    }
    ASSERT_EQ(turns.size(), 4u);
    for (size_t i = 1; i < turns.size(); ++i) {
        // Folds the difference into the shorter way round, because the angle jumps at 180 degrees:
        // from 180 to -90 the plain difference is 270, which becomes 90.
        float step = std::fmod(std::abs(turns[i] - turns[i - 1]) + 360.f, 360.f);
        EXPECT_NEAR(std::min(step, 360.f - step), 90.f, 1e-3f);
    }
}

// With no templates there are no stages to split the levels over. The strength still follows the
// upgrade, from 12 to 13.
TEST_F(BladeTest, ABladeWithoutStageTemplatesBuildsNoCuttersButStillCuts) {
    WithBlade(12, 40, 0);
    EXPECT_TRUE(mower.player->AllBlades().empty());
    EXPECT_EQ(hub->transform().ChildCount(), 0);
    EXPECT_EQ(mower.player->ChopStrength(), 12.f);
    EXPECT_TRUE(mower.player->bladeUpgrade->DoUpgrade(true));
    EXPECT_EQ(mower.player->ChopStrength(), 13.f);
}

// A maximum level of 0 leaves no levels to share among the four stages. The last stage is taken
// and all 3 levels count as extra cutters, which makes 3 + 2 = 5.
TEST_F(BladeTest, ABladeUpgradeWithoutLevelsToSplitUsesTheLastStage) {
    WithBlade(3, 0);
    EXPECT_EQ(CutterNames(), std::vector<std::string>(5, "Stage3"));
}

TEST_F(BladeTest, AVehicleWithItsOwnCuttingPointsGetsCuttersOnEachAndHidesThePaintSphere) {
    // The hook must be set before WithBlade(), so that the vehicle and its cutting points exist
    // when the cutters are built.
    author = [](Mower& m) {
        auto* skin = m.root->AddComponent<PlayerSkinController>();
        engine::GameObject* model = engine::GameObject::Create("Vehicle");
        model->transform().SetParent(&m.root->transform(), false);
        auto* description = model->AddComponent<PlayerSkinObject>();
        for (const char* name : {"CutterA", "CutterB"}) {
            engine::GameObject* point = engine::GameObject::Create(name);
            point->transform().SetParent(&model->transform(), false);
            description->overrideCutters.emplace_back(point);
        }
        skin->playerSkin = description;
        engine::GameObject* paint = engine::GameObject::Create("Paint");
        paint->transform().SetParent(&m.root->transform(), false);
        m.player->paintingSphere = paint->AddComponent<engine::PaintSphere>();
    };
    WithBlade(1);  // three cutters per hub
    // Both points get the full set of 1 + 2 = 3 cutters; the set is not divided between them. The
    // mower's own hub stays empty.
    EXPECT_EQ(mower.player->AllBlades().size(), 6u);
    EXPECT_EQ(hub->transform().ChildCount(), 0);
    // A set of pointers drops repeats, so six entries mean that no two cutters share a trail.
    std::set<engine::TrailRenderer*> trails;
    for (auto& trail : mower.player->AllTrails()) trails.insert(trail.Get());
    EXPECT_EQ(trails.size(), 6u) << "each cutter keeps its own trail";
    EXPECT_FALSE(mower.player->PaintingSphere()->gameObject().ActiveSelf());
    // Switching the blade on must not bring the sphere back while the vehicle has its own cutting
    // points.
    mower.player->SetBladeActiveSystem(true);
    EXPECT_FALSE(mower.player->PaintingSphere()->gameObject().ActiveSelf()) << "forced off by the vehicle";
}

TEST_F(BladeTest, TheBladeSizeGrowsByLevelAndTheBigBladeDoublesAtLeastTwenty) {
    engine::GameObject* scaler = nullptr;
    engine::GameObject* inverse = nullptr;
    engine::PaintSphere* paint = nullptr;
    author = [&](Mower& m) {
        // Level 10 is below the big blade's minimum of 20, so the minimum has to show in the
        // result.
        m.player->bladeScaleUpgrade = Upgrade(UpgradeManager::UpgradeType::BladeScale, 10);
        scaler = engine::GameObject::Create("Scaler");
        inverse = engine::GameObject::Create("Inverse");
        paint = engine::GameObject::Create("Paint")->AddComponent<engine::PaintSphere>();
        paint->radius = 4.f;
        m.player->bladeScaler = scaler;
        m.player->bladeScalerInverse = inverse;
        m.player->paintingSphere = paint;
        auto details = std::make_shared<PowerupDetails>();
        details->powerUpType = PowerUpType::BigBlade;
        m.player->allPowerupDetails = {details};
    };
    WithBlade(0);
    EXPECT_NEAR(scaler->transform().LocalScale().x, 1.55f, 1e-5f);
    // The inverse cancels the scaler: 1.55 times 1 / 1.55 is 1.
    EXPECT_NEAR(inverse->transform().LocalScale().y, 1.f / 1.55f, 1e-5f);
    EXPECT_NEAR(paint->radius, 1.55f * 4.f, 1e-4f);

    mower.player->ActivatePowerup(PowerUpType::BigBlade, 30.f);
    // The level is raised to 20 and then doubled, giving 40. Doubling the plain 10 would give 20.
    EXPECT_EQ(mower.player->GetAdjustedBladeLevel(), 40);
    EXPECT_NEAR(scaler->transform().LocalScale().z, 2.45f, 1e-5f);
    // 2.45 times the authored 4 is 9.8. Scaling the current radius of 6.2 again would give about
    // 15.2, so the authored radius has to be kept apart from the scaled one.
    EXPECT_NEAR(paint->radius, 2.45f * 4.f, 1e-4f) << "the paint size is the one from before any scaling";

    // The power-up counts down only while the blade is on, then the size goes back.
    mower.player->SetBladeActiveSystem(false);
    Frames(60);
    EXPECT_TRUE(mower.player->GetPowerupOfType(PowerUpType::BigBlade)->IsActive());
    mower.player->SetBladeActiveSystem(true);
    // Enough frames for the 30 seconds to run out with the blade on. The scaler then returns to
    // 1.55 without a further call.
    Frames(1600);
    EXPECT_FALSE(mower.player->GetPowerupOfType(PowerUpType::BigBlade)->IsActive());
    EXPECT_NEAR(scaler->transform().LocalScale().x, 1.55f, 1e-5f);
}

TEST_F(BladeTest, TheBladeSwitchDrivesTheSlowdownColliderTrailsAndTheEvent) {
    WithBlade(0);
    std::vector<bool> seen;
    // Subscribed after the mower is built, so the list holds the two switches below and nothing
    // from the start-up.
    auto subscription =
        PlayerController::OnBladeActiveChanged.Subscribe([&](bool on) { seen.push_back(on); });
    mower.player->SetBladeActiveSystem(false);
    EXPECT_FALSE(mower.player->BladeActive());
    EXPECT_FALSE(mower.slowdown->gameObject().ActiveSelf());
    // The trails stay in the list and merely stop emitting, so the same ones can be switched on
    // again.
    for (auto& trail : mower.player->AllTrails()) EXPECT_FALSE(trail->emitting);
    mower.player->SetBladeActiveSystem(true);
    EXPECT_TRUE(mower.slowdown->gameObject().ActiveSelf());
    for (auto& trail : mower.player->AllTrails()) EXPECT_TRUE(trail->emitting);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace mower_testing
