// The cutting rule: the slowdown collider only slows (by how much the block outweighs the blade,
// with the red state for stronger blocks) and never cuts; every other collider cuts whatever the
// health; power-ups change the strength; the red state shows on the blade; and a cut made by the
// blade in the physics world reaches the island's grass field.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "game/progression/powerup_details.h"
#include "game/world/chop_indicator.h"
#include "game/world/grass_section_controller.h"
#include "tests/game/world/mower_test_support.h"

namespace mower_testing {
namespace {

using engine::Vector3;
using PowerUpType = PlayerController::PowerUpType;

std::shared_ptr<PowerupDetails> Details(PowerUpType type) {
    auto details = std::make_shared<PowerupDetails>();
    details->powerUpType = type;
    return details;
}

class CuttingTest : public MowerTest {
protected:
    // A mower whose blade has strength `level` (power 1 per level), with its power-ups.
    Mower& Armed(int level = 5) {
        RegisterCutter("TestCutter");
        RegisterRoll();
        mower = MakeMower({0.f, 0.f, 0.f}, [level](Mower& m) {
            m.player->bladeUpgrade = Upgrade(UpgradeManager::UpgradeType::Blade, level);
            m.player->bladeTemplates = {"TestCutter"};
            m.player->bladeSpawnTransform = m.root;
            m.player->anim = m.root->AddComponent<engine::Animator>(BladeAnimator());
            for (PowerUpType type :
                 {PowerUpType::SuperBlade, PowerUpType::BigBlade, PowerUpType::InfiniteCapacity})
                m.player->allPowerupDetails.push_back(Details(type));
        });
        Frames(1);
        // Driving handed over: the handler's own frame work (slowdowns lapsing) runs.
        mower.handler->SetEnabled(true);
        return mower;
    }

    static std::shared_ptr<const engine::RuntimeAnimatorController> BladeAnimator() {
        auto c = std::make_shared<engine::RuntimeAnimatorController>("Blade");
        c->AddParameter("BladeActive", engine::AnimatorControllerParameterType::Bool);
        c->AddParameter("BladeDamage", engine::AnimatorControllerParameterType::Bool);
        c->AddParameter("BladeSpeed", engine::AnimatorControllerParameterType::Float);
        c->AddState("Spin", 1.f, true);
        return c;
    }

    ChopIndicator& Block(float health, const engine::Color& colour = engine::Colors::green,
                         float value = 2.5f) {
        engine::GameObject* object = engine::GameObject::Create("Block");
        object->transform().SetPosition({100.f, 0.f, 100.f});
        auto* block = object->AddComponent<ChopIndicator>();
        block->Health = health;
        block->Color = colour;
        block->Value = value;
        blocks.push_back(block);
        return *block;
    }

    // The slowdown a slowing contact with a block of `health` leaves behind.
    CharacterMovementHandler::SlowDownDetails SlowBy(float health) {
        Frames(20);  // lets earlier slowdowns lapse
        EXPECT_FALSE(mower.player->TryChop(Block(health), *mower.slowdown)) << "the slowdown collider cut";
        const auto& details = mower.handler->AllSlowDownDetails();
        EXPECT_EQ(details.size(), 1u);
        return details.empty() ? CharacterMovementHandler::SlowDownDetails{} : details.back();
    }

    Mower mower;
    std::vector<ChopIndicator*> blocks;
};

TEST_F(CuttingTest, TheSlowdownColliderSlowsByHowMuchTheBlockOutweighsTheBlade) {
    struct Case {
        float health;  // against a blade of strength 5
        float factor;
        bool big;
    };
    const Case cases[] = {
        {5.f, 0.65f, false},   // the blade's own strength
        {4.f, 0.85f, false},   // one point weaker: 1.0, capped
        {3.f, 0.85f, false},   // two points weaker: never above the cap
        {6.f, 0.3f, true},     // one point stronger: red
        {7.f, 0.2025f, true},  // two or more stronger: held at 1.35 x the red factor
        {12.f, 0.2025f, true},
    };
    Armed(5);
    for (const Case& c : cases) {
        const double before = Now();
        const auto slow = SlowBy(c.health);
        EXPECT_NEAR(slow.slowdown, c.factor, 1e-5f) << "health " << c.health;
        EXPECT_EQ(slow.isBigSlow, c.big) << "health " << c.health;
        EXPECT_EQ(slow.health, c.health);
        if (c.big) {
            EXPECT_GT(mower.handler->LastBigSlowTime, before) << "health " << c.health;
        }
    }
    for (ChopIndicator* block : blocks) EXPECT_FALSE(block->IsChopped());
}

TEST_F(CuttingTest, TheRemoteSlowdownValuesShapeTheFactors) {
    ADManager::SlowdownPerLevelOff = 0.4f;
    ADManager::SlowdownWhenRed = 0.2f;
    Armed(5);
    EXPECT_NEAR(SlowBy(5.f).slowdown, 0.6f, 1e-5f);
    EXPECT_NEAR(SlowBy(6.f).slowdown, 0.27f, 1e-5f);  // max(0.2 x 1.35, 1 - 2 x 0.4)
}

TEST_F(CuttingTest, TheSuperBladeCutsAnythingAndItsSlowdownsUseTheHigherCap) {
    Armed(5);
    mower.player->ActivatePowerup(PowerUpType::SuperBlade, 30.f);
    EXPECT_EQ(mower.player->AdjustedChopStrength(), std::numeric_limits<float>::infinity());
    const auto slow = SlowBy(1000.f);
    EXPECT_NEAR(slow.slowdown, 0.9f, 1e-6f);
    EXPECT_FALSE(slow.isBigSlow);
}

TEST_F(CuttingTest, TheBigBladeAddsOnePointOfStrength) {
    Armed(5);
    mower.player->ActivatePowerup(PowerUpType::BigBlade, 30.f);
    EXPECT_EQ(mower.player->AdjustedChopStrength(), 6.f);
    const auto slow = SlowBy(6.f);
    EXPECT_NEAR(slow.slowdown, 0.65f, 1e-5f);
    EXPECT_FALSE(slow.isBigSlow);
}

TEST_F(CuttingTest, AnyOtherColliderCutsWhateverTheHealth) {
    Armed(1);
    const engine::Color gold{1.f, 0.8f, 0.f, 1.f};
    ChopIndicator& strong = Block(50.f, gold);
    EXPECT_TRUE(mower.player->TryChop(strong, *mower.blade));
    EXPECT_TRUE(mower.handler->AllSlowDownDetails().empty()) << "a cut does not slow";
    ASSERT_EQ(mower.player->ChopCounter()->AllGrass().size(), 1u);
    EXPECT_EQ(mower.player->ChopCounter()->AllGrass()[0].Number, 1);
    ASSERT_EQ(mower.player->AllChopEmitters().size(), 1u);
    EXPECT_EQ(mower.player->AllChopEmitters()[0].color, gold);
}

TEST_F(CuttingTest, CutsOfOneHealthInOneFrameKeepOneEffectRecordPerSystem) {
    Armed(5);
    for (int i = 0; i < 4; ++i) mower.player->TryChop(Block(3.f), *mower.blade);
    mower.player->TryChop(Block(4.f), *mower.blade);
    EXPECT_EQ(mower.player->AllChopEmitters().size(), 2u);
    Frames(16);
    EXPECT_TRUE(mower.player->AllChopEmitters().empty()) << "effects run 0.3 s";
}

TEST_F(CuttingTest, AStrongContactTurnsTheBladeRedUntilItLapses) {
    Armed(5);
    ASSERT_EQ(mower.player->AllBlades().size(), 7u);  // level 5 of one stage: 5 + 2 cutters
    mower.player->TryChop(Block(8.f), *mower.slowdown);
    Frames(1);
    EXPECT_TRUE(mower.handler->IsBigSlowed());
    EXPECT_TRUE(mower.player->anim->GetBool("BladeDamage"));
    for (auto& blade : mower.player->AllBlades()) EXPECT_TRUE(blade->redGlow->ActiveSelf());
    for (auto& trail : mower.player->AllTrails()) EXPECT_EQ(trail->startColor, engine::Colors::red);
    Frames(16);
    EXPECT_FALSE(mower.handler->IsBigSlowed());
    EXPECT_FALSE(mower.player->anim->GetBool("BladeDamage"));
    for (auto& blade : mower.player->AllBlades()) EXPECT_FALSE(blade->redGlow->ActiveSelf());
}

TEST_F(CuttingTest, CutsMadeWithAFullTrailerAreCounted) {
    Armed(5);
    mower.player->capacityUpgrade = Upgrade(UpgradeManager::UpgradeType::Capacity, 0);
    mower.player->capacityUpgrade->displayValueBase = 0;
    mower.player->OnCapacityUpgradeSet(0);  // a capacity of 0: full from the start
    for (int i = 0; i < 3; ++i) mower.player->TryChop(Block(1.f), *mower.blade);
    EXPECT_EQ(mower.player->NumChopsSinceFull(), 3);
    mower.player->ActivatePowerup(PowerUpType::InfiniteCapacity, 30.f);
    mower.player->TryChop(Block(1.f), *mower.blade);
    EXPECT_EQ(mower.player->NumChopsSinceFull(), 3) << "an unlimited trailer is never full";
}

// The blade in the physics world: blocks are the field's static triggers on the grass layer.
class FieldCuttingTest : public CuttingTest {
protected:
    void SetUp() override {
        progress = GrassSectionController::OnCurrentLevelProgressChanged.Subscribe(
            [this](float p) { reported.push_back(p); });
    }

    GrassSectionController& Field(const std::vector<Vector3>& points, float health, float value = 2.f) {
        return MakeGrassField(points, health, value);
    }

    void MoveMowerTo(const Vector3& position) {
        mower.root->transform().SetPosition(position);
        Frames(2);
    }

    engine::Subscription progress;
    std::vector<float> reported;
};

TEST_F(FieldCuttingTest, TheBladeCutsABlockAndTheFieldCountsIt) {
    Armed(5);
    GrassSectionController& field = Field({{0.f, 1.f, 100.f}, {0.f, 1.f, 200.f}}, 3.f);
    Frames(10);  // past the field's first 0.1 s
    ASSERT_EQ(reported, std::vector<float>{0.f});
    // The blade sits 5 ahead of the mower.
    MoveMowerTo({0.f, 0.f, 95.f});
    EXPECT_EQ(field.CurrentIndicators(), 1);
    EXPECT_EQ(reported.back(), 0.5f);
    EXPECT_EQ(field.transform().ChildCount(), 1) << "the cut block removed itself";
    ASSERT_FALSE(GroundFiller::AllHitPoints.empty());
    EXPECT_EQ(GroundFiller::AllHitPoints.Value().back(), (Vector3{0.f, 1.f, 100.f}));
    ASSERT_EQ(mower.player->ChopCounter()->AllGrass().size(), 1u);
}

TEST_F(FieldCuttingTest, TheSlowdownColliderAloneNeverCutsEvenAWeakBlock) {
    Armed(5);
    GrassSectionController& field = Field({{0.f, 1.f, 100.f}}, 1.f);
    Frames(10);
    // Only the slowdown box (6 to 10 ahead) reaches the block.
    MoveMowerTo({0.f, 0.f, 91.5f});
    EXPECT_EQ(field.CurrentIndicators(), 1);
    EXPECT_EQ(field.transform().ChildCount(), 1);
    ASSERT_EQ(mower.handler->AllSlowDownDetails().size(), 1u);
    EXPECT_NEAR(mower.handler->AllSlowDownDetails()[0].slowdown, 0.85f, 1e-6f);
    // Driving on brings the blade to it.
    MoveMowerTo({0.f, 0.f, 95.f});
    EXPECT_EQ(field.CurrentIndicators(), 0);
}

TEST_F(FieldCuttingTest, TheFifthCutOfAKindDropsARollWorthFiveBlocks) {
    Armed(5);
    std::vector<Vector3> points;
    for (int i = 0; i < 10; ++i) points.push_back({0.f, 1.f, 100.f + 20.f * static_cast<float>(i)});
    Field(points, 3.f, 2.f);
    Frames(10);
    for (int i = 0; i < 5; ++i) MoveMowerTo({0.f, 0.f, 95.f + 20.f * static_cast<float>(i)});
    std::vector<GrassRoll*> rolls = engine::FindObjectsOfType<GrassRoll>();
    ASSERT_EQ(rolls.size(), 1u);
    EXPECT_FLOAT_EQ(rolls[0]->RollValue, 12.5f);  // 5 x 2 x 1.25
    EXPECT_EQ(rolls[0]->RollQuantity, 5);
}

TEST_F(FieldCuttingTest, NothingButTheBladeLayerMeetsTheBlocks) {
    Armed(5);
    GrassSectionController& field = Field({{0.f, 1.f, 100.f}}, 1.f);
    Frames(10);
    // A thrown roll, or any other body, passing through uncut grass cuts nothing.
    engine::GameObject* other = engine::GameObject::Create("Thrown");
    other->transform().SetPosition({0.f, 1.f, 100.f});
    other->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
    other->AddComponent<engine::SphereCollider>(3.f);
    Frames(3);
    EXPECT_EQ(field.CurrentIndicators(), 1);
}

}  // namespace
}  // namespace mower_testing
