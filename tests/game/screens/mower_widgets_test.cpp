// The mower's gameplay widgets and power-ups: the knob, the pointing arrow, the trailer's colour,
// the arrow targets of the in-game screen, the blade warning, and the power-up countdown.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/progression/powerup_details.h"
#include "game/progression/skin.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/movement_indicator.h"
#include "game/screens/pointing_arrow.h"
#include "game/screens/ui_canvas_manager.h"
#include "game/world/chop_indicator.h"
#include "game/world/grass_section_controller.h"
#include "game/world/player_ship_control.h"
#include "game/world/trailer_colorizer.h"
#include "tests/game/world/mower_test_support.h"

namespace mower_testing {
namespace {

using engine::Vector3;
using PowerUpType = PlayerController::PowerUpType;

// Checks the widgets that guide the player around the mower and the timed power-ups, mostly
// against worked positions, colours and times. Small widgets are called directly, while the arrow
// queue, the blade warning and the power-ups run on a mower from MakeMower, stepped with Frames.
// Upgrades and power-up details are handed over in MakeMower's callback, and a frame is run before
// the tests use them. ScreenTest links the in-game screen to a pointing arrow and a ship whose
// targets are separate objects, so comparing pointers shows which target won. PowerUpTest
// registers two power-ups and a pickup sphere whose scale shows the magnet at work.
std::shared_ptr<const engine::RuntimeAnimatorController> Bools(std::initializer_list<const char*> names) {
    auto c = std::make_shared<engine::RuntimeAnimatorController>("Widget");
    for (const char* n : names) c->AddParameter(n, engine::AnimatorControllerParameterType::Bool);
    c->AddState("Idle", 1.f, true);
    return c;
}

class WidgetsTest : public MowerTest {};

TEST_F(WidgetsTest, TheKnobAppearsWhereTheDragBeganAndLeansTowardTheMovement) {
    auto* base = engine::GameObject::Create("Knob base");
    auto* knob = engine::GameObject::Create("Knob");
    auto* indicator = base->AddComponent<MovementIndicator>();
    auto* ring = base->AddComponent<engine::ui::Image>();
    indicator->knobTransform = knob;
    // Every image in this list is switched on and off with the indicator, which is what the ring
    // checks below rely on.
    indicator->images = {ring};
    indicator->maxDistance = 80.f;

    // The knob's offset is the movement's direction times strength times maxDistance: 0.5 of 80 is
    // 40, so y goes from 400 to 440. The length of the movement, 60 here, plays no part.
    indicator->UpdateKnob({0.f, 0.f, 60.f}, 0.5f, true, Vector3{300.f, 400.f, 0.f});
    EXPECT_TRUE(indicator->IsActive());
    EXPECT_TRUE(ring->Enabled());
    EXPECT_EQ(base->transform().Position(), (Vector3{300.f, 400.f, 0.f}));
    EXPECT_EQ(knob->transform().Position(), (Vector3{300.f, 440.f, 0.f}));  // world z is screen y
    // While shown it stays where it appeared.
    indicator->UpdateKnob({-120.f, 0.f, 0.f}, 1.f, true, Vector3{900.f, 900.f, 0.f});
    EXPECT_EQ(base->transform().Position(), (Vector3{300.f, 400.f, 0.f}));
    EXPECT_EQ(knob->transform().Position(), (Vector3{220.f, 400.f, 0.f}));
    // Hiding needs no start point, so an empty optional is passed.
    indicator->UpdateKnob(engine::Vec3::zero, 0.f, false, std::nullopt);
    EXPECT_FALSE(indicator->IsActive());
    EXPECT_FALSE(ring->Enabled());
}

TEST_F(WidgetsTest, TheArrowAimsAtMostThreeHundredAwayInDepthAndStaysInTheScreensMiddle) {
    // The target comes first, the player second. When their depths differ by more than 300, as
    // with 500 and 550 here, the aim point lies 300 below the player's z: 100 - 300 = -200. At a
    // difference of 250 the target's own depth of 350 is kept. The x value passes through
    // unchanged.
    EXPECT_EQ(PointingArrow::AimPoint({10.f, 0.f, 600.f}, {0.f, 0.f, 100.f}), (Vector3{10.f, 0.f, -200.f}));
    EXPECT_EQ(PointingArrow::AimPoint({10.f, 0.f, -450.f}, {0.f, 0.f, 100.f}), (Vector3{10.f, 0.f, -200.f}));
    EXPECT_EQ(PointingArrow::AimPoint({10.f, 0.f, 350.f}, {0.f, 0.f, 100.f}), (Vector3{10.f, 0.f, 350.f}));

    auto* cameraObject = engine::GameObject::Create("Camera");
    cameraObject->transform().SetPosition({0.f, 50.f, -100.f});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    auto* arrowObject = engine::GameObject::Create("Arrow");
    // The arrow is kept inactive until its camera and animator are set.
    arrowObject->SetActive(false);
    auto* arrow = arrowObject->AddComponent<PointingArrow>();
    arrow->mainCamera = camera;
    arrow->anim = arrowObject->AddComponent<engine::Animator>(Bools({"Active", "Warning"}));
    arrowObject->SetActive(true);
    auto* player = engine::GameObject::Create("Mower");
    arrow->playerTransform = player;
    auto* target = engine::GameObject::Create("Target");
    target->transform().SetPosition({5000.f, 0.f, 0.f});  // far to the right, on the ground
    arrow->SetTarget(target);
    EXPECT_TRUE(arrow->anim->GetBool("Active"));
    // The arrow takes time to reach its place, so it gets a hundred frames to settle before its
    // position is read.
    Frames(100);
    const Vector3 at = arrowObject->transform().Position();
    // The target projects far beyond the right edge, so the arrow is held at five sixths of the
    // width, while its height stays within the middle half of the screen.
    EXPECT_NEAR(at.x, kScreenWidth * 5.f / 6.f, 0.5f);
    EXPECT_GE(at.y, kScreenHeight * 0.25f - 0.5f);
    EXPECT_LE(at.y, kScreenHeight * 0.75f + 0.5f);
    // Pointing right from the mower: the arrow turns a quarter.
    EXPECT_NEAR(std::abs(arrowObject->transform().EulerAngles().z - 90.f), 0.f, 1e-3f);
    arrow->SetTarget(nullptr);
    EXPECT_FALSE(arrow->anim->GetBool("Active"));
}

TEST_F(WidgetsTest, AColourSkinKeepsTheTrailerMaterialsDarkness) {
    // The skin's colour is scaled until its brightest channel equals the material's brightest.
    // Pure red against a grey of 0.2 becomes 0.2 red, with the other channels left at zero.
    const engine::Color dark = TrailerColorizer::KeepDarkness({1.f, 0.f, 0.f, 1.f}, {0.2f, 0.2f, 0.2f, 1.f});
    EXPECT_NEAR(dark.r, 0.2f, 1e-5f);
    EXPECT_NEAR(dark.g, 0.f, 1e-5f);
    EXPECT_NEAR(dark.b, 0.f, 1e-5f);
    // The material's brightest channel is 0.9 and the skin's is 0.5, so the factor is 1.8 and both
    // green and blue end at 0.9. Scaling can therefore brighten a colour as well as darken it.
    const engine::Color teal =
        TrailerColorizer::KeepDarkness({0.f, 0.5f, 0.5f, 1.f}, {0.9f, 0.3f, 0.1f, 1.f});
    EXPECT_NEAR(teal.g, 0.9f, 1e-5f);
    EXPECT_NEAR(teal.b, 0.9f, 1e-5f);
    EXPECT_NEAR(teal.r, 0.f, 1e-5f);

    auto* trailer = engine::GameObject::Create("Trailer");
    auto* renderer = trailer->AddComponent<engine::MeshRenderer>();
    auto material = std::make_shared<engine::Material>("Standard");
    material->SetColor(engine::Color{0.25f, 0.25f, 0.25f, 1.f});
    renderer->SetSharedMaterial(material);
    auto* colorizer = trailer->AddComponent<TrailerColorizer>();
    colorizer->skinMeshRenderers.push_back({renderer, 0});
    Skin gold;
    gold.skinTag = "Gold";
    gold.color = {1.f, 0.8f, 0.f, 1.f};
    gold.metalic = 0.7f;
    gold.specular = 0.4f;
    colorizer->SetColor(gold);
    ASSERT_TRUE(renderer->HasPropertyBlock());
    engine::MaterialPropertyBlock block;
    renderer->GetPropertyBlock(block);
    // The grey of 0.25 scales the gold: 1.0 becomes 0.25 and 0.8 becomes 0.2.
    EXPECT_NEAR(block.GetColor("_BaseColor").r, 0.25f, 1e-5f);
    EXPECT_NEAR(block.GetColor("_BaseColor").g, 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(block.GetFloat("_Metallic"), 0.7f);
    // The skin's single specular value is written under two property names, so both have to be
    // kept in step.
    EXPECT_FLOAT_EQ(block.GetFloat("_Smoothness"), 0.4f);
    EXPECT_FLOAT_EQ(block.GetFloat("_Glossiness"), 0.4f);
    // With the flag off the skin's colour goes in as it is, and the block is read again because
    // GetPropertyBlock fills a copy.
    colorizer->useColorValueForDarkness = false;
    colorizer->SetColor(gold);
    renderer->GetPropertyBlock(block);
    EXPECT_EQ(block.GetColor("_BaseColor"), gold.color);

    Skin basic;  // "Default"
    // The default skin removes the property block altogether, so the renderer shows its own
    // material again.
    colorizer->SetColor(basic);
    EXPECT_FALSE(renderer->HasPropertyBlock());
}

class ScreenTest : public MowerTest {
protected:
    ScreenTest() {
        auto* screens = engine::GameObject::Create("UICanvasManager")->AddComponent<UICanvasManager>();
        screen = engine::GameObject::Create("InGameCanvas")->AddComponent<InGameCanvas>();
        screens->allCanvases.emplace_back(screen);
        auto* arrowObject = engine::GameObject::Create("Arrow");
        arrowObject->SetActive(false);
        arrow = arrowObject->AddComponent<PointingArrow>();
        arrow->anim = arrowObject->AddComponent<engine::Animator>(Bools({"Active", "Warning"}));
        arrowObject->SetActive(true);
        screen->pointingArrow = arrow;
        shipObject = engine::GameObject::Create("Ship");
        // The ship is left inactive here so that its targets can be filled first. A test that
        // needs it must activate it before queueing arrows.
        shipObject->SetActive(false);
        ship = shipObject->AddComponent<PlayerShipControl>();
        // Each pointer gets an object of its own. They all share one name, so only their addresses
        // tell them apart.
        for (auto* target : {&ship->upgradeArrowTargetTransform, &ship->leaveIslandArrowTargetTransform,
                             &ship->sellRollsArrowTargetTransform})
            *target = engine::GameObject::Create("Target");
    }
    InGameCanvas* screen = nullptr;
    PointingArrow* arrow = nullptr;
    engine::GameObject* shipObject = nullptr;
    PlayerShipControl* ship = nullptr;
};

TEST_F(ScreenTest, TheHighestArrowTargetWinsAndEachHasItsGate) {
    shipObject->SetActive(true);
    // The blade starts at level 0, the only level at which the upgrade arrow is allowed.
    Mower m = MakeMower({0.f, 0.f, 0.f}, [](Mower& mm) {
        mm.player->bladeUpgrade = Upgrade(UpgradeManager::UpgradeType::Blade, 0);
    });
    Frames(1);
    screen->ActivateArrows();
    screen->AddArrowTargetToQueue(InGameCanvas::ArrowTarget::Upgrade);
    screen->AddArrowTargetToQueue(InGameCanvas::ArrowTarget::Leave);
    // Leave outranks Upgrade while both are queued. Removing Leave brings the arrow back to
    // Upgrade, which alone of the two turns on the warning look.
    EXPECT_EQ(arrow->CurrentTarget(), ship->LeaveIslandArrowTargetTransform());
    EXPECT_FALSE(arrow->anim->GetBool("Warning"));
    screen->RemoveArrowTargetFromQueue(InGameCanvas::ArrowTarget::Leave);
    EXPECT_EQ(arrow->CurrentTarget(), ship->UpgradeArrowTargetTransform());
    EXPECT_TRUE(arrow->anim->GetBool("Warning"));

    // The way to the shredder is shown only before the first sale, the upgrade only at blade 0.
    ShredderDropoff::SetHasDeposited(true);
    screen->AddArrowTargetToQueue(InGameCanvas::ArrowTarget::Full);
    // After a sale the Full target is refused when it is added, so Upgrade remains the only entry.
    EXPECT_EQ(screen->CurrentArrowTargets().size(), 1u);
    // Upgrade is taken out before the blade is raised, so the empty queue below shows that adding
    // it again was refused, not that an old entry was dropped.
    screen->RemoveArrowTargetFromQueue(InGameCanvas::ArrowTarget::Upgrade);
    m.player->bladeUpgrade->SetCurrentLevel(1);
    screen->AddArrowTargetToQueue(InGameCanvas::ArrowTarget::Upgrade);
    EXPECT_TRUE(screen->CurrentArrowTargets().empty());
    EXPECT_EQ(arrow->CurrentTarget(), nullptr);
}

TEST_F(ScreenTest, TheBladeWarningWaitsForTheFieldThenShowsThePowerAndAsksForAnUpgrade) {
    shipObject->SetActive(true);
    screen->totalPowerDisplay = engine::GameObject::Create("Power")->AddComponent<engine::ui::Text>();
    auto* walletObject = engine::GameObject::Create("Wallet");
    auto* wallet = walletObject->AddComponent<CurrencyManager>();
    wallet->SetCashValue(150.f, false);  // buys level 1 (100), not level 2 as well (150 more)
    Mower m = MakeMower({0.f, 0.f, 0.f}, [](Mower& mm) {
        mm.player->bladeUpgrade = Upgrade(UpgradeManager::UpgradeType::Blade, 0);
    });
    Frames(1);
    screen->ActivateArrows();
    // Starts a refresh that keeps waiting until a grass field exists, and writes nothing to the
    // display until then.
    m.player->UpdateUpgradeWarningIndicator();
    Frames(3);
    EXPECT_TRUE(m.player->IsRefreshingWarningIndicator()) << "no field yet";
    EXPECT_EQ(screen->totalPowerDisplay->GetText(), "");

    // The field lies 500 away from the mower at the origin, so the few frames run here do not cut
    // it.
    MakeGrassField({{0.f, 0.f, 500.f}}, 1.f, 2.f, true);
    Frames(3);
    EXPECT_FALSE(m.player->IsRefreshingWarningIndicator());
    // The text sets the blade's power against the power the field needs: 0 of 10 is too little and
    // is red. At blade level 1 it becomes 10 of 10, turns green and the arrow target is dropped.
    EXPECT_EQ(screen->totalPowerDisplay->GetText(), " (<color=red>0 </color>/10)");
    EXPECT_EQ(screen->CurrentArrowTargets(),
              std::vector<InGameCanvas::ArrowTarget>{InGameCanvas::ArrowTarget::Upgrade});
    EXPECT_EQ(arrow->CurrentTarget(), ship->UpgradeArrowTargetTransform());

    // Once the blade cuts everything the arrow goes.
    ASSERT_TRUE(m.player->bladeUpgrade->DoUpgrade(true));
    Frames(2);
    EXPECT_TRUE(screen->CurrentArrowTargets().empty());
    EXPECT_EQ(screen->totalPowerDisplay->GetText(), " (<color=green>10 </color>/10)");
}

class PowerUpTest : public MowerTest {
protected:
    // Must run before Get, because it creates the mower and registers the two power-ups. The
    // sphere gets a scale of 12 so that the magnet's change, and its return, can be measured.
    Mower& WithPowerups() {
        mower = MakeMower({0.f, 0.f, 0.f}, [this](Mower& m) {
            for (PowerUpType type : {PowerUpType::BigBlade, PowerUpType::Magnet}) {
                auto details = std::make_shared<PowerupDetails>();
                details->powerUpType = type;
                m.player->allPowerupDetails.push_back(details);
            }
            sphere = engine::GameObject::Create("Pickup");
            sphere->transform().SetLocalScale(engine::Vector3(12.f));
            m.player->playerInteractionSphere = sphere;
        });
        Frames(1);
        return mower;
    }
    // Dereferences the lookup without a check, so ask only for the two types registered in
    // WithPowerups.
    PowerUp& Get(PowerUpType type) { return *mower.player->GetPowerupOfType(type); }

    Mower mower;
    engine::GameObject* sphere = nullptr;
};

TEST_F(PowerUpTest, ActivatingKeepsTheLongerTimeAndCountsEachActivation) {
    WithPowerups();
    PowerUp& big = Get(PowerUpType::BigBlade);
    big.Activate(25.f);
    // A shorter time leaves the remaining 25 seconds alone, and times are not added up. The call
    // is still counted, which is why the stored count ends at 3 while only one power-up is active.
    big.Activate(10.f);
    EXPECT_EQ(big.SecondsRemaining(), 25.f);
    big.Activate(40.f);
    EXPECT_EQ(big.SecondsRemaining(), 40.f);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Powerup_BigBlade"), 3);
    EXPECT_TRUE(big.HasBeenActivated());
    EXPECT_EQ(mower.player->PowerupActiveCount(), 1);
}

TEST_F(PowerUpTest, APowerUpRunsOutTheFrameAfterItReachesZeroAndOnlyWhileTheBladeIsOn) {
    WithPowerups();
    PowerUp& big = Get(PowerUpType::BigBlade);
    // Less than one frame's worth of time, so a single frame of countdown takes it to zero or
    // below.
    big.Activate(0.01f);
    mower.player->SetBladeActiveSystem(false);
    Frames(10);
    EXPECT_EQ(big.SecondsRemaining(), 0.01f) << "standing still on the ship";
    mower.player->SetBladeActiveSystem(true);
    Frames(1);
    EXPECT_LE(big.SecondsRemaining(), 0.f);
    // The countdown and the switch-off fall in different frames: the first takes the time to zero
    // or below, and the next one finds it used up and ends the power-up.
    EXPECT_TRUE(big.IsActive());
    Frames(1);
    EXPECT_FALSE(big.IsActive());
}

TEST_F(PowerUpTest, ANewPowerUpRefreshesTheRunningOnesToThirtySeconds) {
    auto* screens = engine::GameObject::Create("UICanvasManager")->AddComponent<UICanvasManager>();
    auto* screen = engine::GameObject::Create("InGameCanvas")->AddComponent<InGameCanvas>();
    screens->allCanvases.emplace_back(screen);
    WithPowerups();
    Frames(300);  // past the first 5 s
    Get(PowerUpType::BigBlade).Activate(12.f);
    // Goes through the player rather than the power-up itself, because it is the player's call
    // that lifts BigBlade from 12 seconds to 30 and queues the refresh popup.
    mower.player->ActivatePowerup(PowerUpType::Magnet, 30.f);
    EXPECT_EQ(Get(PowerUpType::BigBlade).SecondsRemaining(), 30.f);
    EXPECT_EQ(Get(PowerUpType::Magnet).SecondsRemaining(), 30.f);
    ASSERT_EQ(screen->PopupQueue().size(), 1u);
    EXPECT_EQ(screen->PopupQueue().front(), InGameCanvas::TextPopup::PowerupRefresh);
    // The magnet widens the pickup reach while it runs.
    EXPECT_EQ(sphere->transform().LocalScale(), engine::Vector3(400.f));
    // These frames have to outlast the 30 seconds, so one frame must be at least 30 / 1600 = 18.75
    // ms long; a shorter step would need more frames. The blade must also stay on, since power-ups
    // count down only then.
    Frames(1600);
    EXPECT_EQ(sphere->transform().LocalScale(), engine::Vector3(12.f));
}

}  // namespace
}  // namespace mower_testing
