// Two runs in one process, each with its own runtime: what the first changes (a remote value, a
// scene singleton, a plugin's scripted answer, a registered template), the second never sees, with
// nothing put back between them. The pair of tests shows it when the program runs them in turn;
// the last test runs both in one test, so it holds however the tests are scheduled.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/templates.h"
#include "game/progression/ad_manager.h"
#include "game/world/game_manager.h"
#include "game/world/game_save_manager.h"
#include "game/world/grass_roll.h"
#include "platform/simulation/answer_mode.h"
#include "platform/storereview/review_manager.h"
#include "tests/game/world/mower_test_support.h"

namespace {

using platform::simulation::AnswerMode;
using platform::storereview::ReviewManager;

constexpr const char* kTemplate = "FreshRuntimeBlock";

void ChangeEverything() {
    ADManager::MovementSpeedMultiplier = 2.5f;
    ADManager::PlayerVehicleType = "Tractor";
    GrassRoll::NumGrassOnGround = 12;
    GameManager::UnadjustedGlobalLevelOn = 4;
    engine::GameObject::Create("Saves")->AddComponent<GameSaveManager>();
    auto review = ReviewManager::Settings();
    review.request = AnswerMode::Fail;
    ReviewManager::Configure(review);
    engine::Templates::Register(kTemplate, [](engine::GameObject&) {});

    ASSERT_TRUE(GameSaveManager::Instance);
    EXPECT_EQ(ADManager::MovementSpeedMultiplier, 2.5f);
    EXPECT_EQ(ReviewManager::Settings().request, AnswerMode::Fail);
    EXPECT_TRUE(engine::Templates::Has(kTemplate));
}

void ExpectDefaults() {
    EXPECT_EQ(ADManager::MovementSpeedMultiplier, 1.f);
    EXPECT_EQ(ADManager::PlayerVehicleType.Value(), ADManager::kDefaultPlayerVehicle);
    EXPECT_EQ(GrassRoll::NumGrassOnGround, 0);
    EXPECT_EQ(GameManager::UnadjustedGlobalLevelOn, 0);
    EXPECT_FALSE(GameSaveManager::Instance);
    EXPECT_EQ(ReviewManager::Settings().request, AnswerMode::Succeed);
    EXPECT_FALSE(engine::Templates::Has(kTemplate));
}

class FreshRuntimeTest : public mower_testing::MowerTest {};

TEST_F(FreshRuntimeTest, AFirstRunChangesRemoteValuesSingletonsPluginsAndTemplates) {
    ExpectDefaults();
    ChangeEverything();
}

TEST_F(FreshRuntimeTest, TheNextRunStartsFromTheDefaults) {
    ExpectDefaults();
}

// One run of the fixture: its runtime is made when it is constructed and ends when it goes.
class OneRun : public mower_testing::MowerTest {
public:
    void TestBody() override {}
};

TEST(FreshRuntimeInOneTest, ASecondRuntimeSeesNoneOfTheFirstsChanges) {
    {
        OneRun first;
        ExpectDefaults();
        ChangeEverything();
    }
    OneRun second;
    ExpectDefaults();
}

}  // namespace
