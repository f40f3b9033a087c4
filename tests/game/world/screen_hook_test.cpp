// The game's calls up to a screen: with none registered they reach the null screen; a
// registration answers for as long as the object that made it and ends with it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/world/in_game_hud.h"

namespace {

// Counts the popups it is asked to show.
class RecordingHud final : public NullInGameHud {
public:
    int popups = 0;
    void EnqueueTextPopup(TextPopup) override { ++popups; }
};

class ScreenHookTest : public ::testing::Test {
protected:
    std::unique_ptr<engine::Runtime> runtime = std::make_unique<engine::Runtime>();
};

TEST_F(ScreenHookTest, ARegistrationLastsAsLongAsItsObjectAndTheNullScreenAnswersOtherwise) {
    EXPECT_FALSE(InGameHudHook::IsRegistered());
    EXPECT_NE(dynamic_cast<NullInGameHud*>(&InGameHud::Current()), nullptr);

    RecordingHud first, second;
    engine::GameObject* owner = engine::GameObject::Create("Screens");
    InGameHudHook::Register(*owner, first);
    InGameHud::Current().EnqueueTextPopup(InGameHud::TextPopup::Full);
    EXPECT_EQ(first.popups, 1);

    // A later registry takes over; the earlier one leaving does not end the later one's.
    engine::GameObject* later = engine::GameObject::Create("More screens");
    InGameHudHook::Register(*later, second);
    InGameHudHook::Unregister(*owner);
    InGameHud::Current().EnqueueTextPopup(InGameHud::TextPopup::Full);
    EXPECT_EQ(second.popups, 1);

    engine::DestroyImmediate(later);
    EXPECT_FALSE(InGameHudHook::IsRegistered());
    InGameHud::Current().EnqueueTextPopup(InGameHud::TextPopup::Full);
    EXPECT_EQ(first.popups + second.popups, 2);
}

TEST_F(ScreenHookTest, ARegistrationEndsWithItsRuntime) {
    RecordingHud hud;
    InGameHudHook::Register(*engine::GameObject::Create("Screens"), hud);
    ASSERT_TRUE(InGameHudHook::IsRegistered());
    runtime.reset();
    EXPECT_FALSE(InGameHudHook::IsRegistered());
}

}  // namespace
