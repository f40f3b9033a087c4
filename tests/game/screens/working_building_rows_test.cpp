// The upgrade rows of the ship's working buildings as the in-game screen builds them: the farm
// panel's gem-priced rows, bought with gems and heard by the farm, and the drone zone's blade
// button on its sign, which the remote switch turns to the video only.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/data_assets.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_test_driver.h"
#include "game/progression/ad_manager.h"
#include "game/progression/currency_manager.h"
#include "game/progression/upgrade_assets.h"
#include "game/progression/upgrade_information.h"
#include "game/screens/buildings_hud_link.h"
#include "game/screens/buildings_screen_template.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/rewarded_ad_button.h"
#include "game/screens/ship_panels_template.h"
#include "game/screens/upgrade_button.h"
#include "game/world/drone_target_zone_controller.h"
#include "game/world/drone_zone_builder.h"
#include "game/world/farm_controller.h"
#include "tests/game/world/mower_test_support.h"

namespace mower_testing {
namespace {

using Type = UpgradeManager::UpgradeType;

// Builds a controller with a bool parameter for each name and a single state without transitions.
// Code under test can set the parameters, while the animator has nowhere else to go.
std::shared_ptr<const engine::RuntimeAnimatorController> Bools(std::initializer_list<const char*> bools) {
    auto c = std::make_shared<engine::RuntimeAnimatorController>("Test");
    for (const char* b : bools) c->AddParameter(b, engine::AnimatorControllerParameterType::Bool);
    c->AddState("Idle", 1.f, true);
    return c;
}

// Only the top colour is set, because that is the value the farm's grassColor is compared with
// after a level.
std::shared_ptr<engine::Material> Grass(const engine::Color& color) {
    auto material = std::make_shared<engine::Material>("Standard");
    material->SetColor("Grass_Top_Color", color);
    return material;
}

// True only if the flag and both buttons agree on the video; a half-switched row fails this and
// Buy alike.
bool Video(const UpgradeButton& row) {
    return row.RewardedADStatus() && !row.useCashButtonParent->ActiveSelf() &&
           row.rewardedADButton->IsActive();
}
bool Buy(const UpgradeButton& row) {
    return !row.RewardedADStatus() && row.useCashButtonParent->ActiveSelf() &&
           !row.rewardedADButton->IsActive();
}

// The buy button's press, as the player's tap raises it.
void PressBuy(const UpgradeButton& row) {
    // The event is raised directly, without a pointer or a raycast, so this reaches the row's
    // handler even while the button is hidden. The drone zone test depends on that.
    row.useCashButtonParent->GetComponent<engine::ui::Button>()->onClick.Invoke();
}

// The fixture registers the farm's upgrades as named assets, makes the wallet and then has the
// game's own builders fill the farm panel. The rows and the farm from Farm() take their upgrades
// from the same asset names, which is how a purchase on a row is heard by the farm.
class WorkingBuildingRowsTest : public MowerTest {
protected:
    WorkingBuildingRowsTest() {
        // The farm's three upgrades as the content has them: priced in gems, 2 rolls a minute
        // (+1 a level), 30 at most (+10 a level), a roll worth a share of the cash table.
        struct Asset {
            Type type;
            std::uint32_t base, perLevel;
        };
        for (const Asset& a : {Asset{Type::FarmAnimal, 2, 1}, Asset{Type::FarmGrass, 10, 10},
                               Asset{Type::FarmCapacity, 30, 10}})
            engine::DataAssets::Register<UpgradeInformation>(game::UpgradeAssetName(a.type), [a] {
                // The upgrade is made inside the registered function, which is kept beyond the
                // loop; that is why it captures its Asset by value.
                auto upgrade = std::make_shared<UpgradeInformation>(a.type);
                upgrade->isGems = true;
                upgrade->maxLevel = 10;
                upgrade->displayValueBase = a.base;
                upgrade->displayValuePerLevel = a.perLevel;
                if (a.type == Type::FarmGrass) {
                    upgrade->isPerLevelPercentageOfCost = true;
                    upgrade->percentOfCost = 0.05f;
                }
                // The tests count from level 0: the "0/10" text, the price of 10 gems and the
                // farm's starting values all rest on it.
                upgrade->SetCurrentLevel(0);
                return upgrade;
            });
        wallet = engine::GameObject::Create("Wallet")->AddComponent<CurrencyManager>();
        // The player is rich in cash throughout, so a gem row that wrongly accepted cash would
        // show its buy button, and the blade is affordable from the start.
        wallet->SetCashValue(1e9f, false);

        // The in-game screen with the farm panel, open, its contents built as the game builds them.
        screen = engine::GameObject::Create("InGameCanvas")->AddComponent<InGameCanvas>();
        engine::GameObject* farmPanel = engine::GameObject::Create("FarmPanel");
        farmPanel->transform().SetParent(&screen->transform(), false);
        screen->farmAnimator = farmPanel->AddComponent<engine::Animator>(Bools({"Active", "Button Active"}));
        farmBody = engine::GameObject::Create("Body");
        farmBody->transform().SetParent(&farmPanel->transform(), false);
        // By now the assets are registered and the panel has its animator and body, so the
        // builders find them in place. The farm's rows end up beneath the body, where Row looks
        // for them.
        game::BuildShipPanels(*screen);
        game::BuildBuildingScreens(screen->gameObject(), *screen);
        Frames(1);
    }

    // The search includes inactive objects, so a row is found whether or not its panel shows it. A
    // missing name throws, which ends the test with that name instead of handing back a null row.
    UpgradeButton& Row(const char* name) {
        for (UpgradeButton* row : farmBody->GetComponentsInChildren<UpgradeButton>(true))
            if (row->gameObject().GetName() == name) return *row;
        throw std::logic_error(std::string("no row ") + name);
    }

    // The farm open from the start with the rows' own upgrade assets; two grass levels.
    FarmController& Farm() {
        engine::GameObject* object = engine::GameObject::Create("Farm");
        object->SetActive(false);
        auto* farm = object->AddComponent<FarmController>();
        // These are fetched by the same names the rows use; a separately made upgrade would leave
        // the farm unaware of a press on the row.
        farm->speedUpgrade =
            engine::DataAssets::Get<UpgradeInformation>(game::UpgradeAssetName(Type::FarmAnimal));
        farm->grassUpgrade =
            engine::DataAssets::Get<UpgradeInformation>(game::UpgradeAssetName(Type::FarmGrass));
        farm->capacityUpgrade =
            engine::DataAssets::Get<UpgradeInformation>(game::UpgradeAssetName(Type::FarmCapacity));
        // The materials are indexed by the grass level: green at level 0 and yellow at level 1,
        // which is as far as the test raises it.
        farm->grassColors = {Grass(engine::Colors::green), Grass(engine::Colors::yellow)};
        engine::GameObject* silo = engine::GameObject::Create("Silo");
        silo->transform().SetParent(&object->transform(), false);
        silo->AddComponent<engine::Animator>(Bools({"IsOpen"}));
        silo->AddComponent<engine::BoxCollider>(engine::Vector3{2.f, 2.f, 2.f})->SetEnabled(false);
        farm->allSilos.emplace_back(silo);
        // The upgrades, colours and silo are all assigned by now, so the farm starts with
        // everything it works on.
        object->SetActive(true);
        Frames(1);
        return *farm;
    }

    CurrencyManager* wallet = nullptr;
    InGameCanvas* screen = nullptr;
    engine::GameObject* farmBody = nullptr;
};

TEST_F(WorkingBuildingRowsTest, TheFarmRowsPriceInGemsFollowTheGemsAndAPressRaisesTheFarm) {
    FarmController& farm = Farm();
    ASSERT_TRUE(farm.IsActive());
    // `before` runs just ahead of the press, to prepare the farm or confirm its old value, and
    // `check` runs after it. Both hold references to the local farm.
    struct Case {
        const char* row;
        std::function<void()> before;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"FarmAnimal", [&] { farm.SetClaimTimeToNumberOfRolls(12); },
         [&] {
             // The rate goes from 2 to 2 + 1 = 3. Twelve rolls take 6 minutes at the old rate, and
             // the same 6 minutes at the new one would make 18, so the farm has to keep the count
             // at 12 across the change.
             EXPECT_EQ(farm.NumRollsPerMinute(), 3u);
             EXPECT_EQ(farm.currentCapacity(), 12) << "a speed level keeps the stored count";
             EXPECT_FLOAT_EQ(farm.spinSpeed, 120.f);
         }},
        {"FarmGrass", [&] { EXPECT_EQ(farm.grassColor, engine::Colors::green); },
         [&] { EXPECT_EQ(farm.grassColor, engine::Colors::yellow) << "the level's material"; }},
        {"FarmCapacity", [&] { EXPECT_EQ(farm.MaxCapacity(), 30u); },
         [&] { EXPECT_EQ(farm.MaxCapacity(), 40u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        UpgradeButton& row = Row(c.row);
        ASSERT_TRUE(row.gameObject().ActiveInHierarchy());
        UpgradeInformation& upgrade = *row.Upgrade();
        const float price = upgrade.ReturnCurrentCost();
        // The comparisons below speak of 9 gems and of 2 left over, so a different price stops the
        // test here.
        ASSERT_FLOAT_EQ(price, 10.f);
        EXPECT_EQ(row.cashImage->Sprite(), "Gem");
        EXPECT_EQ(row.levelText->GetText(), "0/10");
        EXPECT_EQ(row.costText->GetText(), "10");

        // The balance goes to 9, 10 and 9 again without a frame in between, so the row must follow
        // the gem event in both directions at once.
        wallet->SetGemValue(price - 1.f, false);
        EXPECT_TRUE(Video(row)) << "9 gems and a fortune in cash";
        wallet->SetGemValue(price, false);
        EXPECT_TRUE(Buy(row)) << "GemChanged reached the price";
        wallet->SetGemValue(price - 1.f, false);
        EXPECT_TRUE(Video(row)) << "and back below it";

        // Twelve gems pay for one level and leave 2. Setting the balance anew for each row also
        // keeps one case's remainder out of the next.
        wallet->SetGemValue(price + 2.f, false);
        c.before();
        PressBuy(row);
        EXPECT_EQ(upgrade.CurrentLevel(), 1);
        EXPECT_FLOAT_EQ(wallet->Gem, 2.f);
        EXPECT_FLOAT_EQ(wallet->Cash, 1e9f) << "gems pay, not cash";
        EXPECT_EQ(row.levelText->GetText(), "1/10");
        c.check();
        // The purchase itself lowers the balance below the next price, so the row has to offer the
        // video again with no further call from the test.
        EXPECT_TRUE(Video(row)) << "2 gems do not cover the next level";
    }
}

TEST_F(WorkingBuildingRowsTest, TheDroneZonesButtonSellsTheBladeAndTheRemoteSwitchLeavesOnlyTheVideo) {
    BuildingsHudLink link;
    engine::GameObject* screens = engine::GameObject::Create("Screens");
    // The link is registered before the zone is built, so it is already in place when the zone
    // gets its button and passes the remote switch on to it.
    BuildingsHudHook::Register(*screens, link);
    // The blade is assigned in the set-up callback. The button sells the player's own blade
    // upgrade, so the reference below sees the level that a press changes.
    Mower mower = MakeMower({}, [](Mower& m) { m.player->bladeUpgrade = Upgrade(Type::Blade, 0); });
    UpgradeInformation& blade = *mower.player->bladeUpgrade;
    engine::GameObject* island = engine::GameObject::Create("Island");
    DroneZoneBuilder::Build(*island, IslandDroneZone{});
    auto* zone = island->GetComponentInChildren<DroneTargetZoneController>();
    ASSERT_NE(zone, nullptr);
    engine::GameObject* button = zone->upgradeButton.Get();
    // The pointer is used right below, so a zone without a button ends the test here.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetName(), "UpgradeButton");
    auto* row = button->GetComponent<UpgradeButton>();
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->usePlayerPowerUpgrade);

    // The remote values arrive with the switch on: the zone's start tells the button.
    engine::GameObject* adsObject = engine::GameObject::Create("ADManager");
    // The object is never activated, so the manager does not start up by itself and the test
    // decides when the instance becomes known.
    adsObject->SetActive(false);
    auto* ads = adsObject->AddComponent<ADManager>();
    ads->HasReceivedCallback = true;
    ADManager::isDroneUpgradeRVOnly = true;
    // The switch is already on during these frames, but there is no instance to ask. The zone must
    // go on waiting, and not settle for the ordinary button.
    Frames(3);
    EXPECT_FALSE(row->IsRewardedOnly()) << "no ad manager yet";
    ADManager::Instance = engine::Ref<ADManager>(ads);
    // Nothing is called on the zone or the button here: the zone has to notice the new instance in
    // its own running start.
    Frames(2);
    EXPECT_TRUE(row->IsRewardedOnly());
    zone->upgradeAnim->SetBool("Active", true);  // the drone works and the mower stands in the zone
    Frames(1);
    ASSERT_TRUE(button->ActiveInHierarchy());
    EXPECT_TRUE(Video(*row)) << "cash covers the price, yet only the video is offered";
    // The button is hidden, yet its handler still runs. The level staying at 0 shows that the
    // video-only rule holds for the press as well as for the display.
    PressBuy(*row);
    EXPECT_EQ(blade.CurrentLevel(), 0);

    // Off again, the usual rule: the buy button for a player who can pay, and a press buys.
    link.SetRVOnlyStatus(*button, false);
    EXPECT_TRUE(Buy(*row));
    PressBuy(*row);
    EXPECT_EQ(blade.CurrentLevel(), 1);
    EXPECT_EQ(row->levelText->GetText(), "1/" + std::to_string(blade.MaxLevel()));
    // Only the number and its closing tag are looked for, so the rest of the sign's wording is
    // free to change.
    EXPECT_NE(zone->cuttingPowerText->GetText().find("10 </color>"), std::string::npos)
        << "the sign's power follows the blade: " << zone->cuttingPowerText->GetText();
    // The switch is off by now, so this video comes from the ordinary rule about what the player
    // can pay.
    wallet->SetCashValue(0.f, false);
    EXPECT_TRUE(Video(*row)) << "cannot pay: the video";
}

// The sign stands in the world: a player's tap where the game's camera shows its buy button
// reaches the button, and one beside the sign reaches nothing.
TEST_F(WorkingBuildingRowsTest, ATapOnTheDroneZonesSignWhereTheCameraShowsItBuysTheBlade) {
    BuildingsHudLink link;
    BuildingsHudHook::Register(*engine::GameObject::Create("Screens"), link);
    // Taps and raycasts go through the current event system, so this test needs one, unlike those
    // that raise the button's event directly.
    engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    Mower mower = MakeMower({}, [](Mower& m) { m.player->bladeUpgrade = Upgrade(Type::Blade, 0); });
    UpgradeInformation& blade = *mower.player->bladeUpgrade;
    engine::GameObject* island = engine::GameObject::Create("Island");
    // One definition serves both the builder and the camera, which keeps the camera aimed at the
    // place where the zone really stands.
    const IslandDroneZone def;
    DroneZoneBuilder::Build(*island, def);
    auto* zone = island->GetComponentInChildren<DroneTargetZoneController>();
    ASSERT_NE(zone, nullptr);
    engine::GameObject* button = zone->upgradeButton.Get();
    auto* row = button->GetComponent<UpgradeButton>();

    // The game's main camera as its in-game view has it: 300 units from the zone, 50 degrees
    // down, a 70 degree field of view.
    engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->farClipPlane = 5000.f;
    camera->fieldOfView = 70.f;
    // The offset gives the distance and the angle: the root of 230² + 193² is about 300, and the
    // arctangent of 230 / 193 is about 50 degrees.
    cameraObject->transform().SetPosition(def.position + engine::Vector3{0.f, 230.f, -193.f});
    // The rotation is computed from the camera's position, so it has to come after the position is
    // set.
    cameraObject->transform().SetRotation(
        engine::Quat::LookRotation(def.position - cameraObject->transform().Position()));
    zone->upgradeAnim->SetBool("Active", true);
    Frames(30);  // the sign turns to the camera
    // The sign must be showing its buy button before the tap; otherwise an unchanged level would
    // not tell a missed tap from a hidden button.
    ASSERT_TRUE(button->ActiveInHierarchy());
    ASSERT_TRUE(Buy(*row));

    // Corners 0 and 2 lie diagonally opposite, so their mean is the middle of the rectangle
    // however the sign is turned. The camera then projects that world point to the screen.
    auto centreOnScreen = [&](engine::GameObject& object) {
        auto corners = engine::ui::RectTransform::Of(object).GetWorldCorners();
        engine::Vector3 p = camera->WorldToScreenPoint((corners[0] + corners[2]) * 0.5f);
        return engine::Vector2(p.x, p.y);
    };
    // The point is taken after the 30 frames, because the turning sign moves its button on the
    // screen.
    const engine::Vector2 tap = centreOnScreen(*row->useCashButtonParent);
    ASSERT_GT(tap.x, 0.f);
    ASSERT_LT(tap.x, static_cast<float>(kScreenWidth));
    // Unlike PressBuy, this click starts from a screen position and has to find the button through
    // the camera.
    engine::ui::UiTestDriver::ClickAt(tap);
    EXPECT_EQ(blade.CurrentLevel(), 1);

    // Beside the sign, on the ground: nothing takes the tap.
    const engine::Vector2 beside = centreOnScreen(zone->gameObject().transform().Find("Sign")->gameObject()) -
                                   engine::Vector2(200.f, 0.f);
    // This tap lands 200 pixels to the left of the sign's middle. The level must stay at the 1
    // reached by the first tap.
    engine::ui::UiTestDriver::ClickAt(beside);
    EXPECT_EQ(blade.CurrentLevel(), 1);
    // An empty hit list says more than the unchanged level: no interface element at all lies under
    // the point, so nothing there could swallow the tap.
    EXPECT_TRUE(engine::ui::EventSystem::Current()->RaycastAll(beside).empty());

    // The sign's texts take no taps, so a steering drag that starts on them still steers.
    engine::GameObject& sign = zone->gameObject().transform().Find("Sign")->gameObject();
    // Each label is tested at its own centre, where it would be hit if its text accepted raycasts.
    // Nothing behind it on the sign may take the tap either.
    for (const char* label : {"DropOff", "Power"})
        EXPECT_TRUE(engine::ui::EventSystem::Current()
                        ->RaycastAll(centreOnScreen(sign.transform().Find(label)->gameObject()))
                        .empty())
            << label;
}

}  // namespace
}  // namespace mower_testing
