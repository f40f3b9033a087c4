// The older progression map: entries without stored keys, the dots' waits, and the map's wait for
// its animation's event.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/image.h"
#include "game/screens/progression_bar_sub_world.h"
#include "game/screens/progression_map_controller.h"
#include "game/screens/progression_map_item.h"
#include "game/screens/required_map_element_controller.h"
#include "game/screens/world_map_rocket.h"
#include "game/screens/world_progression_canvas.h"
#include "game/screens/world_progression_display.h"
#include "game/world/level_deail_controller.h"
#include "tests/game/progression/progression_test_support.h"

namespace progression::testing {
namespace {

using State = RequiredMapElementController::ControllerState;

// Builds small map entries in memory and checks which images are on, and when, after the whole map
// or a single entry is activated. The helpers make an entry with its star, dot and lock images,
// and a level record to pair it with. Activation hands back a handle, and the tests run frames by
// hand to see when it reports done. Stored progress has to be in the preferences before the map is
// activated, because the images are checked straight afterwards with no frame in between.
class OlderMapTest : public ProgressionTest {
protected:
    // An entry of `stars` star images and `dots` dot images, all off, with a grey background.
    ProgressionMapItem& Item(int stars, int dots) {
        // The object stays off until its background, child element and images are in place, so
        // whatever the entry does on becoming active finds it complete. The images start disabled,
        // so one that is later counted as shown was turned on by the code under test.
        engine::GameObject* object = engine::GameObject::Create("Item");
        object->SetActive(false);
        auto* item = object->AddComponent<ProgressionMapItem>();
        item->backgroundImage = object->AddComponent<engine::ui::Image>();
        item->backgroundImage->SetColor(engine::Color(0.5f, 0.5f, 0.5f, 1.f));
        engine::GameObject* child = engine::GameObject::Create("Required");
        child->transform().SetParent(&object->transform());
        auto* element = child->AddComponent<RequiredMapElementController>();
        auto image = [&](const char* name) {
            auto* i = engine::GameObject::Create(name)->AddComponent<engine::ui::Image>();
            i->SetEnabled(false);
            return engine::Ref<engine::ui::Image>(i);
        };
        for (int i = 0; i < stars; ++i) element->allStars.push_back(image("Star"));
        for (int i = 0; i < dots; ++i) element->allDots.push_back(image("Dot"));
        element->lockImage = image("Lock");
        object->SetActive(true);
        return *item;
    }
    static engine::GameObject& Level(const std::string& name) {
        engine::GameObject* object = engine::GameObject::Create("Level " + name);
        // Stored keys go by this bare name and not by the object's name: the level "Meadow"
        // belongs to the keys Meadow_Stars and Meadow_Anim.
        object->AddComponent<LevelDeailController>()->levelName = name;
        return *object;
    }
    static int Shown(const std::vector<engine::Ref<engine::ui::Image>>& images) {
        int n = 0;
        for (const auto& i : images) n += i->Enabled() ? 1 : 0;
        return n;
    }
};

TEST_F(OlderMapTest, WithoutStoredKeysEveryEntryShowsNoStarsNoDotsUnlockedAndTurnsWhiteAtOnce) {
    // The object's name matters, because the animation event further down is sent to "Map" by
    // name.
    auto* mapObject = engine::GameObject::Create("Map");
    auto* map = mapObject->AddComponent<ProgressionMapController>();
    map->anim = mapObject->AddComponent<engine::Animator>(ParameterController({}, {"Active"}));
    std::vector<ProgressionMapItem*> items;
    for (const char* name : {"Meadow", "Orchard"}) {
        items.push_back(&Item(3, 4));
        map->progressionMapItems.push_back({&Level(name), items.back()});
    }
    EXPECT_EQ(map->progressionMapItems[0].GetNumStars(), 0);
    EXPECT_FALSE(map->progressionMapItems[0].IsCompleted());
    EXPECT_FALSE(map->progressionMapItems[0].HasRanUnlockAnimation());

    auto shown = map->Activate();
    EXPECT_TRUE(map->anim->GetBool("Active"));
    for (ProgressionMapItem* item : items) {
        RequiredMapElementController* element = item->RequiredMapElement();
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(Shown(element->allStars), 0);
        EXPECT_EQ(Shown(element->allDots), 0);
        EXPECT_EQ(element->State(), State::Unlocked);
        EXPECT_FALSE(element->lockImage->Enabled());
        // No frame has run since Activate, so going from grey to exact white here rules out a fade
        // over time.
        EXPECT_EQ(item->backgroundImage->GetColor(), engine::Colors::white);
    }
    // Ten frames of 0.1 s make a full second, which shows that passing time alone does not finish
    // the activation.
    Frames(10, 0.1f);
    EXPECT_FALSE(shown.IsDone());  // waits for the animation's event
    engine::SendMessage("Map", "OnAnimationCompleted", "");
    Frames(1, 0.1f);
    EXPECT_TRUE(shown.IsDone());
}

TEST_F(OlderMapTest, StoredStarsAndTheUnlockAnimationShowOnTheirEntryAndInstantDotsNeverWait) {
    engine::PlayerPrefs::SetInt("Meadow_Stars", 2);
    engine::PlayerPrefs::SetInt("Meadow_Anim", 1);
    // This map is given no animator, unlike the one in the test above, and must still activate and
    // finish.
    auto* map = engine::GameObject::Create("Map")->AddComponent<ProgressionMapController>();
    ProgressionMapItem& item = Item(3, 4);
    map->progressionMapItems.push_back({&Level("Meadow"), &item});
    // Two stars out of three are enough to count as completed; a full set is not needed.
    EXPECT_TRUE(map->progressionMapItems[0].IsCompleted());
    auto shown = map->Activate();
    RequiredMapElementController& element = *item.RequiredMapElement();
    EXPECT_EQ(Shown(element.allStars), 2);
    EXPECT_EQ(Shown(element.allDots), 4);  // all at once
    EXPECT_EQ(element.State(), State::Here);
    // The event arrives before any frame has run since Activate, and the activation must still
    // take notice of it.
    map->OnAnimationCompleted();
    Frames(1, 0.1f);
    EXPECT_TRUE(shown.IsDone());
}

TEST_F(OlderMapTest, FourDotsNotInstantWaitAQuarterSecondAfterEach) {
    ProgressionMapItem& item = Item(1, 4);
    auto activating = item.ActivateThis(false, false, 1);
    RequiredMapElementController& element = *item.RequiredMapElement();
    // The first sample is taken before any frame and already finds one dot. Samples at 0.25, 0.5
    // and 0.75 s find 2, 3 and 4. The fourth dot has its wait too, so the activation ends at about
    // 1 s, and the fifth frame leaves room for that.
    std::vector<int> dots{Shown(element.allDots)};
    for (int i = 0; i < 5; ++i) {
        Frames(1, 0.25f);
        dots.push_back(Shown(element.allDots));
    }
    EXPECT_THAT(dots, ::testing::ElementsAre(1, 2, 3, 4, 4, 4));
    EXPECT_TRUE(activating.IsDone());
    // Only leaving the starting grey is required, not reaching a particular colour.
    EXPECT_NE(item.backgroundImage->GetColor(), engine::Color(0.5f, 0.5f, 0.5f, 1.f));
}

TEST_F(OlderMapTest, ALockedEntryShowsItsLockAndTheLastRecordIsTheInstance) {
    RequiredMapElementController& element = *Item(3, 4).RequiredMapElement();
    auto locked = element.SetState(State::Locked, false);
    // Locking completes within the call, so the handle is done although no frame was run.
    EXPECT_TRUE(locked.IsDone());
    EXPECT_TRUE(element.lockImage->Enabled());
    Level("A");
    LevelDeailController* last = Level("B").GetComponent<LevelDeailController>();
    EXPECT_EQ(LevelDeailController::Instance.Get(), last);
    EXPECT_EQ(last->LevelName(), "B");
    // The family's field-only classes exist for authored screens.
    auto* object = engine::GameObject::Create("Family");
    object->AddComponent<WorldMapRocket>();
    object->AddComponent<WorldProgressionCanvas>();
    object->AddComponent<WorldProgressionDisplay>();
    // The three classes before this one only have to attach; this one must also start out not
    // awaiting an animation.
    EXPECT_FALSE(object->AddComponent<ProgressionBarSubWorld>()->isAwaitingAnimation);
}

}  // namespace
}  // namespace progression::testing
