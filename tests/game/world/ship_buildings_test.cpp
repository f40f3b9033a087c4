// The ship's buildings: their content file, locking by level and the unlock show, the locked
// sign, and the mower's way into a building and out again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/core/task.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/camera_brain.h"
#include "engine/render/virtual_camera.h"
#include "game/world/barn_controller.h"
#include "game/world/camera_control.h"
#include "game/world/farm_controller.h"
#include "game/world/player_ship_interaction_control.h"
#include "game/world/robot_controller.h"
#include "game/world/ship_building_builder.h"
#include "game/world/ship_building_catalog.h"
#include "game/world/store_controller.h"
#include "game/world/upgrade_section.h"
#include "game/world/world_layers.h"
#include "tests/game/world/world_test_support.h"

namespace world_testing {
namespace {

using Building = InGameHud::BuildingType;
using State = CameraControl::CameraState;
using engine::Vector3;

// The screen's side: the panels opened and closed in order, and an unlock overlay the test closes.
class BuildingHud final : public NullInGameHud {
public:
    // Kept in call order with duplicates, so a panel opened twice shows in the size and not just
    // in the last entry.
    std::vector<std::pair<std::string, bool>> panels;
    std::vector<Building> unlocks;
    // The unlock show waits on this source's task until a test calls SetResult, so a test can hold
    // the show at the overlay for as many frames as it likes. One source serves all the unlocks of
    // a test.
    engine::TaskCompletionSource<void> overlayClosed;

    void SetUpgradeStatus(bool s) override { panels.emplace_back("Upgrade", s); }
    void SetRobotStatus(bool s) override { panels.emplace_back("Robot", s); }
    void SetBarnStatus(bool s) override { panels.emplace_back("Barn", s); }
    void SetFarmStatus(bool s) override { panels.emplace_back("Farm", s); }
    void SetStoreStatus(bool s) override { panels.emplace_back("Store", s); }
    // The building is recorded before the task is returned, so a test sees the request in the
    // frame it is made, while the caller still waits for the overlay.
    engine::Task<> ActivateBuildingUnlock(BuildingType building) override {
        unlocks.push_back(building);
        return overlayClosed.GetTask();
    }
};

// The shipped default of one type.
const ShipBuildingDefinition& Default(Building type) {
    // Built once and kept for the whole run, because callers hold references into it. The type
    // must have an entry in Defaults(), as the result of Find is used without a null check.
    static const ShipBuildingCatalog defaults = ShipBuildingCatalog::Defaults();
    return *defaults.Find(type);
}

// Each box is given by its centre and full size, and two boxes are apart as soon as one axis
// separates them. Doubling the centre distance lets it be compared with the sum of the full sizes.
// With sizes 4 and 6 and centres 5 apart, 10 >= 10 holds, so boxes that just touch do not count as
// overlapping.
bool Overlaps(const Vector3& centreA, const Vector3& sizeA, const Vector3& centreB, const Vector3& sizeB) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(centreA[i] - centreB[i]) * 2.f >= sizeA[i] + sizeB[i]) return false;
    return true;
}

// SetUp makes the screen, the cameras and a bare ship, but neither buildings nor mower, since the
// tests differ in catalog and started level. A test calls Build first and then MakeMower; the
// members MakeMower fills stay null until then.
class ShipBuildingsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        WorldLayers::ApplyCollisionMatrix();
        screens = engine::GameObject::Create("Screens");
        // The hud has to answer before the level flow and the buildings start, otherwise their
        // first calls would reach the null screen and go unrecorded.
        InGameHudHook::Register(*screens, hud);
        MakeGameManager();
        BuildCameras();
        Step();  // the level flow starts: the first level started
        ship = engine::GameObject::Create("Ship");
        ship->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    }
    void TearDown() override {
        // Ended by hand while the screens object still exists, before the base class takes the
        // world down, so the hook stops pointing at hud, which is a member of this fixture.
        InGameHudHook::Unregister(*screens);
        WorldTest::TearDown();
    }

    // Makes a virtual camera for each state from 0 up to OpenCameraSlot, so On can ask for any of
    // them without meeting a missing camera. A state numbered above OpenCameraSlot would get none.
    void BuildCameras() {
        engine::GameObject* rig = engine::GameObject::Create("Cameras");
        engine::GameObject* main = engine::GameObject::Create("Main Camera");
        main->transform().SetParent(&rig->transform());
        main->SetTag("MainCamera");
        main->AddComponent<engine::Camera>();
        main->AddComponent<engine::CameraBrain>();
        cameras = rig->AddComponent<CameraControl>();
        for (int s = 0; s <= static_cast<int>(State::OpenCameraSlot); ++s) {
            auto* vc = engine::GameObject::Create("cam")->AddComponent<engine::VirtualCamera>();
            // They start disabled, so an enabled camera is one that CameraControl has switched on.
            vc->SetEnabled(false);
            cameras->allDetails.push_back({static_cast<State>(s), vc});
        }
    }
    // Reads the switch, not the picture: it is true from the frame the state is set, even while
    // the blend towards that camera still runs.
    bool On(State state) const { return cameras->GetCamera(state)->Enabled(); }

    void Build(const ShipBuildingCatalog& catalog = ShipBuildingCatalog::Defaults()) {
        game::BuildShipBuildings(*ship, catalog, {});
        Step();
    }
    template <typename T>
    T* Zone() const {
        return engine::FindObjectOfType<T>();
    }

    // A mower on the ship with its probe; placed in the ship's coordinates.
    void MakeMower(const Vector3& at) {
        engine::GameObject* root = engine::GameObject::Create("Player");
        // The object stays inactive while it is put together, so its components wake up with the
        // probe in place and interaction->controller already set.
        root->SetActive(false);
        root->transform().SetParent(&ship->transform(), false);
        root->transform().SetLocalPosition(at);
        root->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        handler = root->AddComponent<CharacterMovementHandler>();
        interaction = root->AddComponent<PlayerShipInteractionControl>();
        player = root->AddComponent<PlayerController>();
        interaction->controller = player;
        engine::GameObject* probe = engine::GameObject::Create("Probe");
        probe->transform().SetParent(&root->transform(), false);
        probe->SetLayer(WorldLayers::ShipZoneProbe);
        probe->AddComponent<engine::SphereCollider>(0.5f)->SetIsTrigger(true);
        // The pickup sphere, grown as the magnet grows it: no building reacts to it.
        engine::GameObject* pickup = engine::GameObject::Create("Pickup");
        pickup->transform().SetParent(&root->transform(), false);
        pickup->SetTag("Player");
        // At radius 200 the sphere reaches from the spawn across the deck. If a building reacted
        // to it, the sign of a locked one would show with the mower still outside.
        pickup->AddComponent<engine::SphereCollider>(200.f)->SetIsTrigger(true);
        root->SetActive(true);
        Step();
        // The tests start from a mower that is allowed to drive, so a disabled handler later on
        // can be put down to the building it entered.
        GameManager::Instance->SetPlayerMovementStatus(true);
        mower = root;
    }
    void MoveTo(const Vector3& local) {
        // The mower jumps to the place instead of driving there, and the one step lets the physics
        // notice it. That step is the frame of the entry from which the tests count their waits.
        mower->transform().SetLocalPosition(local);
        Step();
    }
    // Uses the default position, so it fits a catalog that leaves the buildings where Defaults()
    // puts them. The point lies 2 above the building's origin.
    static Vector3 Inside(Building type) { return Default(type).position + Vector3{0.f, 2.f, 0.f}; }
    static constexpr Vector3 kOutside{0.f, 3.f, -20.f};  // the mower's spawn

    BuildingHud hud;
    engine::GameObject* screens = nullptr;
    engine::GameObject* ship = nullptr;
    CameraControl* cameras = nullptr;
    engine::GameObject* mower = nullptr;
    PlayerController* player = nullptr;
    CharacterMovementHandler* handler = nullptr;
    PlayerShipInteractionControl* interaction = nullptr;
};

// ---- The content file.

TEST_F(ShipBuildingsTest, TheShippedFileHoldsTheDesignersValuesAndReadsWithoutAnError) {
    std::ifstream in(std::filesystem::path(MOWER_SOURCE_DIR) / "content/resources/ship_buildings.json");
    ASSERT_TRUE(in);
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const ShipBuildingCatalog shipped = ShipBuildingCatalog::Parse(text);
    // Parse falls back on the defaults when an entry is bad, so a broken file would still give
    // five buildings. The empty log is what shows that the file itself was read in full.
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
    EXPECT_EQ(log.Count(engine::LogType::Warning), 0);
    ASSERT_EQ(shipped.buildings.size(), 5u);
    // The levels are written out here instead of taken from the defaults, so changing the file and
    // the defaults together still fails the test. A level of -1 means open from the start.
    const std::pair<Building, int> levels[] = {{Building::Upgrade, -1},
                                               {Building::Store, 1},
                                               {Building::Farm, 2},
                                               {Building::Barn, 3},
                                               {Building::Robot, 4}};
    for (const auto& [type, level] : levels) {
        const ShipBuildingDefinition* b = shipped.Find(type);
        ASSERT_NE(b, nullptr) << ShipBuildingCatalog::TypeName(type);
        EXPECT_EQ(b->levelToEnable, level) << b->name;
        // The file and the defaults in the code have to be changed together. Of the model, just
        // the number of parts is compared.
        EXPECT_EQ(b->position, Default(type).position) << b->name;
        EXPECT_EQ(b->trigger.size, Default(type).trigger.size) << b->name;
        EXPECT_EQ(b->model.size(), Default(type).model.size()) << b->name;
    }
    // The station stands under the upgrade arrow's target, at (-20, 20) on the deck.
    EXPECT_FLOAT_EQ(shipped.Find(Building::Upgrade)->position.x, -20.f);
    EXPECT_FLOAT_EQ(shipped.Find(Building::Upgrade)->position.z, 20.f);

    // No volume touches the spawned mower's pickup sphere (reach 12) or its straight drive to the
    // bridge along x 0, and none overlaps another.
    for (const ShipBuildingDefinition& b : shipped.buildings) {
        const Vector3 centre = b.position + b.trigger.position;
        // The sphere is replaced by the cube around it: reach 12 gives a side of 24, so x runs
        // from -12 to 12 and z from -32 to -8. That is stricter than the sphere at the corners.
        EXPECT_FALSE(Overlaps(centre, b.trigger.size, {0.f, 5.f, -20.f}, Vector3(24.f))) << b.name;
        // A lane 1 wide and 84 long around z 22, so it runs from the spawn at z -20 to z 64.
        EXPECT_FALSE(Overlaps(centre, b.trigger.size, {0.f, 3.f, 22.f}, {1.f, 1.f, 84.f})) << b.name;
        for (const ShipBuildingDefinition& other : shipped.buildings) {
            if (&other == &b) continue;
            EXPECT_FALSE(
                Overlaps(centre, b.trigger.size, other.position + other.trigger.position, other.trigger.size))
                << b.name << " and " << other.name;
        }
    }
}

TEST_F(ShipBuildingsTest, BrokenEntriesAreLoggedAndKeepTheirDefaults) {
    struct Case {
        const char* json;
        const char* logged;
    };
    // The large level is 2^64 - 1, which would turn into -1, a valid level, if it were narrowed to
    // an int before the range check. The level -2 lies just below the lowest valid one.
    const Case cases[] = {
        {R"([1, 2])", "is not a JSON object"},
        {R"({"buildings": 7})", "buildings must be a list"},
        {R"({"buildings": [{"type": "Shed"}]})", "needs a type of Upgrade, Store, Farm, Barn or Robot"},
        {R"({"buildings": [{"name": "x"}]})", "needs a type"},
        {R"({"buildings": [{"type": "Farm", "levelToEnable": "two"}]})", "levelToEnable must be"},
        {R"({"buildings": [{"type": "Farm", "levelToEnable": -2}]})", "levelToEnable must be"},
        {R"({"buildings": [{"type": "Farm", "levelToEnable": 18446744073709551615}]})",
         "levelToEnable must be"},
        {R"({"buildings": [{"type": "Farm", "position": [1, 2]}]})", "position must be [x, y, z]"},
        {R"({"buildings": [{"type": "Farm", "position": [1e9, 0, 0]}]})", "position must be between"},
        {R"({"buildings": [{"type": "Farm", "trigger": {"size": [0, 1, 1]}}]})",
         "trigger.size must be between"},
        {R"({"buildings": [{"type": "Farm", "model": [{"color": [2, 0, 0]}]}]})",
         "model[0].color must be between"},
        {R"({"buildings": [{"type": "Farm", "name": 5}]})", "name must be a text"},
        {R"({"buildings": [{"type": "Farm", "roof": true}]})", "roof is not a field of a building"},
    };
    for (const Case& c : cases) {
        // Without this an earlier case could answer for a later one: the message for the type Shed
        // also contains the "needs a type" expected of the case after it.
        log.Clear();
        const ShipBuildingCatalog read = ShipBuildingCatalog::Parse(c.json);
        EXPECT_TRUE(log.ContainsSubstring(c.logged)) << c.json;
        ASSERT_EQ(read.buildings.size(), 5u) << c.json;
        const ShipBuildingDefinition* farm = read.Find(Building::Farm);
        EXPECT_EQ(farm->levelToEnable, 2) << c.json;
        EXPECT_EQ(farm->position, Default(Building::Farm).position) << c.json;
        EXPECT_EQ(farm->trigger.size, Default(Building::Farm).trigger.size) << c.json;
        EXPECT_EQ(farm->model.size(), Default(Building::Farm).model.size()) << c.json;
    }

    // A second entry of a type is skipped; the first one counts.
    const ShipBuildingCatalog twice = ShipBuildingCatalog::Parse(
        R"({"buildings": [{"type": "Barn", "levelToEnable": 7}, {"type": "Barn", "levelToEnable": 9}]})");
    EXPECT_EQ(twice.Find(Building::Barn)->levelToEnable, 7);
    EXPECT_TRUE(log.ContainsSubstring("is a second Barn; skipped"));
}

// ---- Locking by level and the unlock show.

TEST_F(ShipBuildingsTest, AnOpenFromTheStartBuildingShowsNothingAndALockedOneDimsItsName) {
    ShipBuildingCatalog catalog = ShipBuildingCatalog::Defaults();
    // One building is opened from the start and the store keeps its level 1, so a single build
    // shows both states side by side.
    for (auto& b : catalog.buildings)
        if (b.type == Building::Farm) b.levelToEnable = -1;
    Build(catalog);
    auto* farm = Zone<FarmController>();
    auto* store = Zone<StoreController>();
    ASSERT_TRUE(farm && store);
    EXPECT_TRUE(farm->IsActive());
    EXPECT_TRUE(farm->scalerObjectForActivation->ActiveSelf());
    EXPECT_FLOAT_EQ(farm->nameText->GetColor().a, 1.f);
    EXPECT_TRUE(hud.unlocks.empty()) << "an unlock at the start shows nothing";

    EXPECT_FALSE(store->IsActive());
    EXPECT_FLOAT_EQ(store->nameText->GetColor().a, 0.7f);
    EXPECT_FALSE(store->scalerObjectForActivation->ActiveSelf());
    // The two ground lists are opposites: the first is shown while the building is locked, the
    // second once it opens.
    EXPECT_TRUE(store->groundDisableObjects[0]->ActiveSelf());
    EXPECT_FALSE(store->groundEnableObjects[0]->ActiveSelf());
}

TEST_F(ShipBuildingsTest, AnUnlockInPlayShowsTheOverlayThenTheCameraShowWithTheGrowInThenTheOpaqueName) {
    Build();
    auto* store = Zone<StoreController>();
    ASSERT_FALSE(store->IsActive());
    // Read before the show begins, because the grow-in changes the scale and has to end on this
    // value.
    const Vector3 authored = store->scalerObjectForActivation->transform().LocalScale();

    // The event is raised by hand with the level as its argument, so the test needs no real change
    // of level.
    GameManager::Instance->OnLevelChanged.Invoke(0);
    EXPECT_TRUE(hud.unlocks.empty()) << "level 0 is below the store's 1";
    GameManager::Instance->OnLevelChanged.Invoke(1);
    ASSERT_EQ(hud.unlocks, std::vector<Building>{Building::Store});
    // Eight frames are 1 s, longer than the 0.75 s of blend and hold, so a show that did not wait
    // for the overlay would already have its model out.
    Steps(8);
    EXPECT_FALSE(On(State::ShowShop)) << "the camera waits for the overlay";
    EXPECT_FALSE(store->scalerObjectForActivation->ActiveSelf());

    hud.overlayClosed.SetResult();
    Step();
    EXPECT_TRUE(On(State::ShowShop));
    engine::GameObject* model = store->scalerObjectForActivation.Get();
    EXPECT_FALSE(model->ActiveSelf()) << "the grow-in follows the blend and the hold";
    // Starts at 1 for the step above, which switched the camera. The expected 0.75 s is 6 frames,
    // and the tolerance allows one frame either way, 5 to 7. The limit of 20 ends the loop if the
    // model does not appear.
    int frames = 1;
    for (; frames < 20 && !model->ActiveSelf(); ++frames) Step();
    EXPECT_NEAR(frames * 0.125, 0.75, 0.126) << "the 0.5 s blend and the 0.25 s hold";
    EXPECT_TRUE(store->groundEnableObjects[0]->ActiveSelf())
        << "the ground objects swap when the grow-in starts";
    EXPECT_FALSE(store->groundDisableObjects[0]->ActiveSelf());
    EXPECT_TRUE(store->confettiExplodeSystem->IsPlaying());
    // The building counts as open, and its name turns opaque, at the end of the grow-in and not at
    // its start.
    EXPECT_FLOAT_EQ(store->nameText->GetColor().a, 0.7f);
    EXPECT_FALSE(store->IsActive());

    for (int i = 0; i < 40 && store->IsShowingUnlock(); ++i) Step();
    EXPECT_FALSE(store->IsShowingUnlock());
    EXPECT_TRUE(store->IsActive());
    EXPECT_FLOAT_EQ(store->nameText->GetColor().a, 1.f);
    EXPECT_NEAR(model->transform().LocalScale().x, authored.x, 1e-4f);
    EXPECT_TRUE(On(State::InGame)) << "the show returns to the mower";

    // Once open, the store no longer follows the level changes; the farm opens at 2.
    GameManager::Instance->OnLevelChanged.Invoke(0);
    GameManager::Instance->OnLevelChanged.Invoke(2);
    EXPECT_EQ(hud.unlocks, (std::vector<Building>{Building::Store, Building::Farm}));
    EXPECT_TRUE(store->IsActive());
}

// ---- The mower in and out.

TEST_F(ShipBuildingsTest, ALockedBuildingShowsItsSignOnlyWhileTheMowerIsInside) {
    Build();
    MakeMower(kOutside);
    auto* farm = Zone<FarmController>();
    EXPECT_FALSE(farm->lockedAnim->GetBool("Active"))
        << "the magnet-sized pickup sphere reaches it, and counts not";
    MoveTo(Inside(Building::Farm));
    EXPECT_TRUE(farm->lockedAnim->GetBool("Active"));
    // A locked building does not become the current one, so the mower is not parked and no panel
    // opens.
    EXPECT_EQ(interaction->CurrentBuilding(), Building::None);
    EXPECT_TRUE(hud.panels.empty());
    MoveTo(kOutside);
    EXPECT_FALSE(farm->lockedAnim->GetBool("Active"));
}

TEST_F(ShipBuildingsTest, TheMowerDrivingBackToItsStartNeverEnters) {
    Build();
    MakeMower(kOutside);
    // The station is open from the start, so this flag alone keeps the mower out of it.
    player->IsMovingToStart = true;
    MoveTo(Inside(Building::Upgrade));
    EXPECT_EQ(interaction->CurrentBuilding(), Building::None);
    EXPECT_TRUE(handler->Enabled());
    EXPECT_TRUE(hud.panels.empty());
}

TEST_F(ShipBuildingsTest, TheStationParksTheMowerAndOpensItsPanelAfterTheTurn) {
    Build();
    MakeMower(kOutside);
    std::vector<std::pair<Building, bool>> heard;
    // The event is static and the handler writes to heard by reference. The subscription is
    // declared after heard, so it is gone before the vector is.
    auto subscription = PlayerShipInteractionControl::OnActivationStatusChanged.Subscribe(
        [&](Building b, bool in) { heard.emplace_back(b, in); });

    // Entering 3 and 6 units off the building's origin gives the parking a way to go, so the final
    // position shows that the mower was really moved.
    MoveTo(Inside(Building::Upgrade) + Vector3{3.f, 0.f, -6.f});
    EXPECT_EQ(interaction->CurrentBuilding(), Building::Upgrade);
    EXPECT_EQ(heard, (std::vector<std::pair<Building, bool>>{{Building::Upgrade, true}}));
    EXPECT_FALSE(handler->Enabled());
    EXPECT_TRUE(On(State::Upgrade));
    EXPECT_TRUE(hud.panels.empty()) << "the panel waits for the parking";
    Steps(3);  // 0.5 s with the frame of the entry: the move is done, the turn is not
    EXPECT_TRUE(hud.panels.empty());
    Step();
    EXPECT_EQ(hud.panels, (std::vector<std::pair<std::string, bool>>{{"Upgrade", true}}));
    const Vector3 parked = mower->transform().LocalPosition();
    const ShipBuildingDefinition& station = Default(Building::Upgrade);
    // The parking place is relative to the building, and the mower is a child of the ship, so both
    // sides are in the ship's coordinates.
    EXPECT_NEAR(parked.x, station.position.x + station.parkingPosition.x, 1e-3f);
    EXPECT_NEAR(parked.z, station.position.z + station.parkingPosition.z, 1e-3f);

    // Another building's entry while inside does nothing.
    interaction->OnFarmSectionEntered();
    EXPECT_EQ(interaction->CurrentBuilding(), Building::Upgrade);
    EXPECT_EQ(hud.panels.size(), 1u);

    interaction->ExitUpgrade();
    EXPECT_EQ(interaction->CurrentBuilding(), Building::None);
    EXPECT_TRUE(handler->Enabled());
    EXPECT_TRUE(On(State::InGameFar));
    EXPECT_EQ(heard.back(), std::make_pair(Building::Upgrade, false));
    // Parked inside and turning on the spot, the mower never enters again.
    mower->transform().Rotate({0.f, 90.f, 0.f});
    Steps(3);
    EXPECT_EQ(interaction->CurrentBuilding(), Building::None);
    MoveTo(kOutside);
    // The exit was already reported by ExitUpgrade, so leaving the volume later must not raise the
    // event again.
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ShipBuildingsTest, EachBuildingOpensItsPanelAtOnceOrAfterTheParking) {
    // Set before Build, so the controllers find the level passed when they start and open without
    // an unlock show. The highest level any of them needs is 4.
    GameManager::SetLevelStarted(10);  // every building open
    Build();
    struct Case {
        Building type;
        const char* panel;
        State camera;
        int framesToPanel;  // after the frame of the entry; 0: at once
    };
    const Case cases[] = {{Building::Farm, "Farm", State::Farm, 0},
                          {Building::Barn, "Barn", State::Barn, 0},
                          {Building::Robot, "Robot", State::Robot, 0},
                          {Building::Store, "Store", State::Store, 4}};
    MakeMower(kOutside);
    for (const Case& c : cases) {
        hud.panels.clear();
        MoveTo(Inside(c.type));
        EXPECT_EQ(interaction->CurrentBuilding(), c.type) << c.panel;
        EXPECT_TRUE(On(c.camera)) << c.panel;
        // Stops one frame short of the panel. For the store that is 3 of its 4 frames, with
        // nothing open yet; for the others no frame passes and the panel is already there.
        Steps(c.framesToPanel > 0 ? c.framesToPanel - 1 : 0);
        EXPECT_EQ(hud.panels.size(), c.framesToPanel > 0 ? 0u : 1u) << c.panel;
        // Brings the store's panel, and for the others shows that a further frame does not open
        // the panel a second time.
        Steps(1);
        ASSERT_EQ(hud.panels.size(), 1u) << c.panel;
        EXPECT_EQ(hud.panels[0], std::make_pair(std::string(c.panel), true));
        switch (c.type) {
            case Building::Farm:
                interaction->ExitFarm();
                break;
            case Building::Barn:
                interaction->ExitBarn();
                break;
            case Building::Robot:
                interaction->ExitRobot();
                break;
            default:
                interaction->ExitStore();
                break;
        }
        EXPECT_EQ(interaction->CurrentBuilding(), Building::None) << c.panel;
        EXPECT_TRUE(handler->Enabled()) << c.panel;
        // The mower has to leave the volume before the next round, so that each building is
        // reached by a fresh entry from outside.
        MoveTo(kOutside);
    }
}

}  // namespace
}  // namespace world_testing
