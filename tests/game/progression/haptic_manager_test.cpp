/*
 * Drives the haptic manager through hand-stepped frames and reads back the calls recorded by the
 * platform haptics library. The fixture fills a manager while its object is inactive and then
 * activates it, which is when the clips load; requests go through static functions, so the tests
 * need no pointer to the manager. The wait between plays runs on frame time, so each test steps
 * half a second before its first request, and the steps between requests decide which ones play.
 */
#include "game/progression/haptic_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "game/screens/ui_canvas_manager.h"
#include "tests/game/progression/progression_test_support.h"

namespace progression::testing {
namespace {

using engine::GameObject;
using Preset = platform::haptics::HapticPreset;
using platform::haptics::Haptics;

const std::string kPattern = R"({"version": 1})";

class HapticManagerTest : public ProgressionTest {
protected:
    // The base constructor runs first, so a fresh preference store and runtime already exist when
    // the settings initialise.
    HapticManagerTest() { WorldGameSettingsHandler::Initialize(); }

    HapticManager* MakeManager(std::vector<HapticManager::HapticType> haptics) {
        GameObject* go = Dormant("Haptics");
        auto* manager = go->AddComponent<HapticManager>();
        // Has to come before SetActive: the clips are loaded as the manager wakes, so a list
        // assigned afterwards would come too late.
        manager->allHaptics = std::move(haptics);
        go->SetActive(true);
        return manager;
    }
    HapticManager* MakeDefaultManager() {
        return MakeManager(
            {{Preset::Selection, {"selection", kPattern}}, {Preset::SoftImpact, {"soft", kPattern}}});
    }

    // The presets the device played, in order.
    static std::vector<std::string> Played() {
        // Argument 1 of a recorded Play call is the preset's name; argument 0 is the clip's name.
        std::vector<std::string> out;
        for (const auto& call : Haptics::Calls().CallsTo("Play")) out.push_back(call.args.at(1).AsString());
        return out;
    }
};

TEST_F(HapticManagerTest, RequestsWithinATenthOfASecondOfTheLastPlayAreDropped) {
    MakeDefaultManager();
    Frames(25, 0.02f);  // 0.5 s in
    HapticManager::PlayHaptic(Preset::SoftImpact);
    Frames(2, 0.025f);
    HapticManager::PlayHaptic(Preset::SoftImpact);  // 0.05 s later: dropped, not queued
    Frames(2, 0.025f);
    HapticManager::PlayHaptic(Preset::Selection);  // 0.1 s after the first: still too soon
    Frames(1, 0.025f);
    // Now 0.125 s after the play but just 0.025 s after the last dropped request, so this plays
    // because the wait counts from plays, not from requests.
    HapticManager::PlayHaptic(Preset::Selection);
    // Leaves 0.4 s in which a queued request would surface if dropped ones were kept.
    Frames(20, 0.02f);
    EXPECT_EQ(Played(), (std::vector<std::string>{"SoftImpact", "Selection"}));
    EXPECT_TRUE(log.Contains("Haptics: playing SoftImpact (clip soft)"));
}

TEST_F(HapticManagerTest, NothingPlaysWhileEitherSwitchIsOffOrWithoutAClip) {
    MakeDefaultManager();
    Frames(25, 0.02f);
    HapticManager::PlayHaptic(Preset::MediumImpact);  // no clip authored for it
    // The two switches go off one at a time, the other being on, so each is shown to silence the
    // device by itself.
    WorldGameSettingsHandler::SetHapticActivationStatus(false);
    EXPECT_FALSE(HapticManager::IsActive());
    HapticManager::PlayHaptic(Preset::SoftImpact);
    WorldGameSettingsHandler::SetHapticActivationStatus(true);
    HapticManager::SetHapticActiveStatus(false);
    HapticManager::PlayHaptic(Preset::SoftImpact);
    EXPECT_TRUE(Played().empty());

    HapticManager::SetHapticActiveStatus(true);
    HapticManager::PlayHaptic(Preset::SoftImpact);
    EXPECT_EQ(Played(), std::vector<std::string>{"SoftImpact"})
        << "ignored requests did not start the 0.1 s wait";
}

TEST_F(HapticManagerTest, OnlyClipsTheLibraryLoadedAreUsedAndTheFirstClipOfAPresetWins) {
    MakeManager({{Preset::SoftImpact, {"soft", kPattern}},
                 {Preset::SoftImpact, {"soft again", kPattern}},
                 {Preset::MediumImpact, {"broken", "not a pattern"}},
                 {Preset::Selection, {}}});
    EXPECT_TRUE(HapticManager::HasClip(Preset::SoftImpact));
    EXPECT_FALSE(HapticManager::HasClip(Preset::MediumImpact));
    EXPECT_FALSE(HapticManager::HasClip(Preset::Selection));
    EXPECT_EQ(Haptics::Calls().Count("Load"), 2) << "the duplicate and the empty entry are not loaded";
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1);

    Frames(25, 0.02f);
    // Both requests fall in the same instant: had the preset without a usable clip started the
    // wait, SoftImpact would be dropped and no play recorded.
    HapticManager::PlayHaptic(Preset::MediumImpact);
    HapticManager::PlayHaptic(Preset::SoftImpact);
    const auto plays = Haptics::Calls().CallsTo("Play");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].args.at(0).AsString(), "soft");
}

TEST_F(HapticManagerTest, EveryButtonAndToggleOfTheScreensGivesTheSelectionBuzz) {
    GameObject* screens = GameObject::Create("Screens");
    screens->AddComponent<UICanvasManager>();
    auto add = [&](const char* name, bool active) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(&screens->transform());
        go->SetActive(active);
        return go;
    };
    auto* shown = add("Play", true)->AddComponent<engine::ui::Button>();
    // Inactive while the manager starts, so its button is found just if the search under the
    // screens includes hidden objects.
    GameObject* hiddenObject = add("Store", false);
    auto* hidden = hiddenObject->AddComponent<engine::ui::Button>();
    auto* toggle = add("Sound", true)->AddComponent<engine::ui::Toggle>();
    // Has no parent under the screens, so its click must stay silent; that is why four presses
    // give three buzzes.
    auto* outside = GameObject::Create("Elsewhere")->AddComponent<engine::ui::Button>();
    MakeDefaultManager();
    Frames(25, 0.02f);  // Start has run

    for (auto press : std::vector<std::function<void()>>{
             [&] { shown->onClick(); }, [&] { hidden->onClick(); }, [&] { toggle->SetIsOn(!toggle->IsOn()); },
             [&] { outside->onClick(); }}) {
        press();
        // 0.2 s between presses, longer than the 0.1 s wait; otherwise a missing buzz could mean a
        // dropped request instead of an unconnected control.
        Frames(10, 0.02f);
    }
    EXPECT_EQ(Played(), (std::vector<std::string>{"Selection", "Selection", "Selection"}));
}

}  // namespace
}  // namespace progression::testing
