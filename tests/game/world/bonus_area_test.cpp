// The rewarded bonus area: its entrance and fly-over, the offer's callback opening it, its
// animals ending it, the chest and its payout, the level bar's blocker going with the island, and
// the bonus island as the game builds it from the island format.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/camera_brain.h"
#include "engine/render/virtual_camera.h"
#include "game/progression/currency_manager.h"
#include "game/world/activatable_rv_level.h"
#include "game/world/animal_grass_dropoff.h"
#include "game/world/camera_control.h"
#include "game/world/chest_payout.h"
#include "game/world/in_game_hud.h"
#include "game/world/island_catalog.h"
#include "game/world/rv_level_entrance_trigger.h"
#include "game/world/rv_level_payout_trigger_handler.h"
#include "tests/game/world/grass_test_support.h"

namespace world_testing {
namespace {

using ::testing::ElementsAre;
using State = CameraControl::CameraState;

// The in-game screen's side of the area: what it was asked, and the offer's callback.
class AreaScreen : public NullInGameHud {
public:
    // Each call is appended instead of overwriting a flag, so a test can check the whole sequence
    // of hiding and showing, and an extra call fails it too.
    void SetInGameScreenStatus(bool shown) override { screen.push_back(shown); }
    void OpenRewardedLevelOffer(const std::string& sprite, const std::string& text,
                                const std::string& placement, ActivatableRVLevel&,
                                std::function<void()> callback) override {
        // The three strings become one entry, so a single comparison covers them all; an empty
        // text leaves two bars side by side, as in "BonusArea||BonusArea".
        offers.push_back(sprite + "|" + text + "|" + placement);
        // The callback is stored and not run, which lets a test decide when the video counts as
        // watched and call it a second time.
        offerCallback = std::move(callback);
    }
    std::function<void(engine::Object*)> AddLevelBarBlocker(engine::Object* blocker) override {
        blockers.push_back(blocker);
        // The returned function writes to this screen through its captured pointer, so the screen
        // must outlive whoever holds it. The parameter hides the member of the same name, hence
        // the explicit this.
        return [this](engine::Object* removed) { this->removed.push_back(removed); };
    }
    void AddArrowTargetToQueue(ArrowTarget target, bool) override { arrows.push_back(target); }

    std::vector<bool> screen;
    std::vector<std::string> offers;
    std::function<void()> offerCallback;
    std::vector<engine::Object*> blockers, removed;
    std::vector<ArrowTarget> arrows;
};

// Declares just the parameters the area sets. No transition is added to the one state, so a test
// reads an effect from the parameter's value and not from a change of state.
std::shared_ptr<const engine::RuntimeAnimatorController> Controller(std::vector<const char*> bools,
                                                                    std::vector<const char*> triggers = {}) {
    auto c = std::make_shared<engine::RuntimeAnimatorController>("Test");
    for (const char* b : bools) c->AddParameter(b, engine::AnimatorControllerParameterType::Bool);
    for (const char* t : triggers) c->AddParameter(t, engine::AnimatorControllerParameterType::Trigger);
    c->AddState("Idle", 1.f, true);
    return c;
}

class BonusAreaTest : public GrassTest {
protected:
    // The screen is registered before a test builds its area, so whatever the area asks of the
    // in-game screen lands in hud.
    void SetUp() override {
        GrassTest::SetUp();
        game = &MakeGameManager();
        InGameHudHook::Register(*engine::GameObject::Create("Screen"), hud);
    }
    // The fixture's members are destroyed after this returns, so hud can still take calls made
    // while the base class tears the world down.
    void TearDown() override { GrassTest::TearDown(); }

    // Called just by the test that checks the fly-over's view. The others leave cameras null, and
    // the area must open and end without a camera controller.
    void MakeCameras() {
        auto* rig = engine::GameObject::Create("Cameras");
        auto* main = engine::GameObject::Create("Main Camera");
        main->transform().SetParent(&rig->transform());
        main->AddComponent<engine::Camera>();
        main->AddComponent<engine::CameraBrain>();
        cameras = rig->AddComponent<CameraControl>();
        // The slot state gets a placeholder camera here; the entrance test expects the area's own
        // fly-over camera in its place once the mower has entered.
        for (State state : {State::InGame, State::OpenCameraSlot}) {
            auto* vc = engine::GameObject::Create(CameraControl::StateName(state))
                           ->AddComponent<engine::VirtualCamera>();
            vc->SetEnabled(false);
            cameras->allDetails.push_back({state, vc});
        }
    }

    // An area of `pens` animals over a field of two blocks, woken with its fields set.
    ActivatableRVLevel& Area(int pens) {
        engine::GameObject* object = engine::GameObject::Create("RewardedArea");
        // An inactive object does not wake the components added to it. The area therefore wakes at
        // the SetActive(true) below, when its fields are filled; without this it would wake with
        // them empty.
        object->SetActive(false);
        GrassSectionController* field = MakeField(2, {Kind(1.f, 0.f)});
        field->transform().SetParent(&object->transform());
        auto* area = object->AddComponent<ActivatableRVLevel>();
        // The number of pens is the number of completions the area waits for, so it decides which
        // animal is the last one.
        for (int i = 0; i < pens; ++i) {
            engine::GameObject* pen = engine::GameObject::Create("Pen");
            pen->transform().SetParent(&object->transform());
            area->allDropoffs.emplace_back(pen->AddComponent<AnimalGrassDropoff>());
        }
        // The gate's "Activate" is a Bool that stays set, while the chest's parameter of the same
        // name is a Trigger. Swapping the two lists would give each animator a parameter of the
        // wrong type.
        area->activationAnim =
            engine::GameObject::Create("Gate")->AddComponent<engine::Animator>(Controller({"Activate"}));
        auto* floor =
            engine::GameObject::Create("Floor")->AddComponent<engine::BoxCollider>(engine::Vector3(10.f));
        // The floor starts disabled so that a test can tell that activation enabled it.
        floor->SetEnabled(false);
        area->moveCollider = floor;
        // The entrance, gate, floor, chest and cameras are objects of their own and not children
        // of the area. Just the field and the pens are parented to it and go with it when it is
        // destroyed.
        engine::GameObject* entrance = engine::GameObject::Create("Entrance");
        area->activateTriggerCollider = entrance->AddComponent<engine::BoxCollider>(engine::Vector3(10.f));
        entrance->AddComponent<RVLevelEntranceTrigger>()->area = area;
        engine::GameObject* chest = engine::GameObject::Create("Chest");
        area->chestAnimator = chest->AddComponent<engine::Animator>(Controller({}, {"Activate"}));
        engine::GameObject* chestTrigger = engine::GameObject::Create("ChestTrigger");
        area->payoutTriggerCollider = chestTrigger->AddComponent<engine::BoxCollider>(engine::Vector3(10.f));
        chestTrigger->AddComponent<RVLevelPayoutTriggerHandler>();
        // The chest's trigger starts inactive, so finding it active later proves that the end of
        // the area switched it on. Tests call its handler directly, which works on an inactive
        // object too.
        chestTrigger->SetActive(false);
        area->displaySprite = "BonusArea";
        area->rvButtonString = "BonusArea";
        area->displayCamera = engine::GameObject::Create("Fly-over")->AddComponent<engine::VirtualCamera>();
        area->finalDisplayCamera = engine::GameObject::Create("Final")->AddComponent<engine::VirtualCamera>();
        object->SetActive(true);
        return *area;
    }

    // The collider sits on a child of the mower, so the trigger handlers have to find the player
    // from a collider below it. Making the mower also provides the PlayerController::Instance that
    // tests dereference.
    engine::Collider& MowerCollider() {
        PlayerController& mower = MakeMower();
        engine::GameObject* pickup = engine::GameObject::Create("Pickup");
        pickup->transform().SetParent(&mower.transform(), false);
        return *pickup->AddComponent<engine::SphereCollider>(5.f);
    }

    // Passing true includes inactive objects; the field is inactive until the area opens, and a
    // plain search would miss it.
    static GrassSectionController* Field(ActivatableRVLevel& area) {
        return area.gameObject().GetComponentInChildren<GrassSectionController>(true);
    }
    // Raises the pen's completion event directly, with no grass mown or delivered. The index is
    // not checked, so it must be below the number of pens given to Area.
    static void Complete(ActivatableRVLevel& area, int pen) {
        AnimalGrassDropoff* animals = area.allDropoffs[static_cast<size_t>(pen)].Get();
        animals->OnCompleted.Invoke(animals);
    }
    // Runs exactly the given number of frames without looking for an early end, so the count must
    // cover the longest sequence under test.
    void RunUntilIdle(int frames = 100) {
        for (int i = 0; i < frames; ++i) Step();
    }

    GameManager* game = nullptr;
    CameraControl* cameras = nullptr;
    AreaScreen hud;
};

TEST_F(BonusAreaTest, ItsGrassWaitsForTheVideoAndTheEntranceFliesOverOnceThenOffers) {
    MakeCameras();
    ActivatableRVLevel& area = Area(2);
    engine::Collider& mower = MowerCollider();
    EXPECT_EQ(ActivatableRVLevel::Instance.Get(), &area);
    EXPECT_FALSE(Field(area)->gameObject().ActiveSelf());

    auto* entrance = area.activateTriggerCollider->gameObject().GetComponent<RVLevelEntranceTrigger>();
    entrance->OnTriggerEnter(mower);
    // The entrance goes inactive on the first contact, before the fly-over has run, so driving
    // over it again cannot start a second one.
    EXPECT_FALSE(area.activateTriggerCollider->gameObject().ActiveSelf());
    EXPECT_THAT(hud.screen, ElementsAre(false));
    EXPECT_EQ(cameras->GetCamera(State::OpenCameraSlot), area.displayCamera.Get());
    area.OnEntranceTriggerEnter(*PlayerController::Instance);  // again: nothing more
    EXPECT_TRUE(hud.offers.empty());                           // not before the fly-over is over
    RunUntilIdle(60);
    // One hide and one show in total: had the repeated entrance call started another fly-over,
    // further entries would follow.
    EXPECT_THAT(hud.screen, ElementsAre(false, true));
    EXPECT_THAT(hud.offers, ElementsAre("BonusArea||BonusArea"));
    EXPECT_FALSE(area.IsActive());

    // The offer's callback opens the area once: gate, floor, painting, grass and the bar's blocker.
    hud.offerCallback();
    // The second call stands for a callback delivered twice. The single entry expected in blockers
    // below shows that it did not open the area again.
    hud.offerCallback();
    EXPECT_TRUE(area.IsActive());
    EXPECT_TRUE(area.activationAnim->GetBool("Activate"));
    EXPECT_TRUE(area.moveCollider->Enabled());
    EXPECT_TRUE(Field(area)->gameObject().ActiveSelf());
    EXPECT_THAT(hud.blockers, ElementsAre(&area.gameObject()));
}

TEST_F(BonusAreaTest, TheLastAnimalEndsTheAreaAndOnlyThenTheChestOpensOnce) {
    ActivatableRVLevel& area = Area(2);
    engine::Collider& mower = MowerCollider();
    auto* chestTrigger = area.payoutTriggerCollider->gameObject().GetComponent<RVLevelPayoutTriggerHandler>();
    // Activated directly, skipping the entrance and the offer, so the screen calls checked later
    // come from the area's end and not from a fly-over.
    area.Activate();
    chestTrigger->OnTriggerEnter(mower);  // before the end
    // The flag reads true while the area is unfinished, false once the last animal has ended it,
    // and true again after the chest opens. A true value therefore means that the chest cannot be
    // opened now, and not that it has been.
    EXPECT_TRUE(area.HasSpawnedChest());
    Complete(area, 0);
    // With two pens, counting this repeat would give 2 of 2 and end the area while the second
    // animal is still waiting.
    Complete(area, 0);  // an animal counts once
    Step();
    EXPECT_EQ(area.NumCompleted(), 1);
    EXPECT_FALSE(area.IsLevelCompleted);

    Complete(area, 1);
    RunUntilIdle(10);
    EXPECT_TRUE(area.IsLevelCompleted);
    EXPECT_FALSE(area.HasSpawnedChest());
    EXPECT_TRUE(area.payoutTriggerCollider->gameObject().ActiveSelf());
    EXPECT_THAT(hud.arrows, ElementsAre(InGameHud::ArrowTarget::Leave));
    EXPECT_THAT(hud.screen, ElementsAre(false, true));

    // The same contact that did nothing earlier now opens the chest, because the flag was cleared
    // at the end of the area.
    chestTrigger->OnTriggerEnter(mower);
    EXPECT_TRUE(area.HasSpawnedChest());
    EXPECT_FALSE(area.payoutTriggerCollider->gameObject().ActiveSelf());
    area.OnChestTriggerEnter(*PlayerController::Instance);  // not twice
    EXPECT_TRUE(area.HasSpawnedChest());
}

// The smallest area: the first completion is also the last, so the count must be compared after it
// is raised.
TEST_F(BonusAreaTest, AnAreaOfOneAnimalEndsWithIt) {
    ActivatableRVLevel& area = Area(1);
    area.Activate();
    Complete(area, 0);
    RunUntilIdle(10);
    EXPECT_TRUE(area.IsLevelCompleted);
}

TEST_F(BonusAreaTest, TheLevelBarsBlockerGoesWithTheIsland) {
    ActivatableRVLevel& area = Area(1);
    area.Activate();
    // The address is taken before the object is destroyed and is afterwards compared but not
    // dereferenced.
    engine::Object* object = &area.gameObject();
    engine::Destroy(&area.gameObject());
    // Destroy takes effect at the end of a frame, so the blocker's removal and the cleared
    // Instance show after a step.
    Step();
    EXPECT_THAT(hud.removed, ElementsAre(object));
    EXPECT_FALSE(ActivatableRVLevel::Instance);
}

TEST_F(BonusAreaTest, TheChestPaysATenthOfTheBladePriceAndFourteenGemsAsItLands) {
    // A tenth of 1234 is 123.4, which rounds to 123.
    EXPECT_FLOAT_EQ(ChestPayout::CashFor(1234.f), 123.f);
    EXPECT_FLOAT_EQ(ChestPayout::CashFor(1225.f), 122.f);  // 122.5: halves go to even
    // 123.5 goes up to 124 while 122.5 above goes down to 122. Both cases are needed: always
    // rounding halves down would pass the first, and always rounding them up would pass this one.
    EXPECT_FLOAT_EQ(ChestPayout::CashFor(1235.f), 124.f);

    // Without a blade to price there is no cash; the gems come all the same. No top bar: credited at once.
    auto* wallet = engine::GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
    // The balances are read first because the wallet may start with something in it; the checks
    // are on the change.
    const float cash = wallet->Cash, gems = wallet->Gem;
    auto* chest = engine::GameObject::Create("Chest")->AddComponent<ChestPayout>();
    chest->OnChestLanded();
    EXPECT_FLOAT_EQ(wallet->Cash, cash);
    EXPECT_FLOAT_EQ(wallet->Gem - gems, 14.f);
    // The payout belongs to the landing and the clean-up to the end of the leaving animation,
    // which removes the whole chest object one step later.
    chest->OnLeaveCompleted();
    Step();
    EXPECT_EQ(engine::GameObject::Find("Chest"), nullptr);
}

TEST_F(BonusAreaTest, TheShippedBonusIslandIsAnAreaOverItsPensAndGrass) {
    IslandCatalog catalog = IslandCatalog::Load(previousContent / "islands");
    // Stops the test here when there is no bonus island, since front() on an empty vector is
    // undefined.
    ASSERT_FALSE(catalog.bonusIslands.empty());
    const IslandDefinition& bonus = catalog.bonusIslands.front();
    ASSERT_TRUE(bonus.rewardedArea);
    // Instantiate finds the island by its template name, so the templates must be registered
    // first.
    catalog.RegisterTemplates();
    engine::GameObject* island = engine::Templates::Instantiate(IslandCatalog::TemplateName(bonus.name));
    ASSERT_NE(island, nullptr);
    Step();
    ActivatableRVLevel* area = ActivatableRVLevel::Instance.Get();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->allDropoffs.size(), bonus.animals.size());
    EXPECT_FALSE(area->IsShredderActive());
    GrassSectionController* field = Field(*area);
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->gameObject().ActiveSelf());
    EXPECT_EQ(area->rvButtonString, "BonusArea");
    EXPECT_TRUE(area->displayCamera);
    EXPECT_TRUE(area->finalDisplayCamera);
    EXPECT_FALSE(area->payoutTriggerCollider->gameObject().ActiveSelf());
    // Further frames are run so that a component which enables the painting late, after its first
    // frame, would be caught as well.
    Steps(5);
    EXPECT_FALSE(area->paintable->Enabled());  // the painting waits for the video
    area->Activate();
    EXPECT_TRUE(area->paintable->Enabled());
    EXPECT_TRUE(field->gameObject().ActiveSelf());
    // Covers the loading, building and activation together: an error logged at any of these points
    // fails the test.
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

}  // namespace
}  // namespace world_testing
