// The robot panel: the cooldown of 5 minutes of device time from the last start, its time left,
// the start button once it has passed, and the stored start read against the device clock.
#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/core/runtime.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/text.h"
#include "game/progression/device_clock_text.h"
#include "game/screens/robot_ui_control.h"
#include "tests/game/progression/progression_test_support.h"

namespace {

using namespace std::chrono_literals;

// Tests the robot panel against a device clock that stands still at this moment until a test moves
// it. Opening the panel compares the stored start with that clock and shows either the start
// button or the time left. Day 25 cannot be a month, so texts with day and month in different
// orders stay unambiguous.
const auto kNow = std::chrono::sys_days{std::chrono::year{2026} / 12 / 25} + 10h;

class RobotPanelTest : public progression::testing::ProgressionTest {
protected:
    RobotPanelTest() {
        // The clock reads the member on each call, so a test moves device time by assigning to it.
        runtime->SetDeviceClock([this] { return deviceNow; });
        engine::GameObject* object = Dormant("RobotPanel");
        panel = object->AddComponent<RobotUIControl>();
        panel->canActivateParent = engine::GameObject::Create("Start");
        panel->cantActivateParent = engine::GameObject::Create("Cooldown");
        panel->timerText = engine::GameObject::Create("Timer")->AddComponent<engine::ui::Text>();
        object->SetActive(true);
    }

    // Also checks that exactly one of the two parts is on, so each use guards against both or
    // neither showing.
    bool ShowsStart() const {
        EXPECT_NE(panel->canActivateParent->ActiveSelf(), panel->cantActivateParent->ActiveSelf());
        return panel->canActivateParent->ActiveSelf();
    }

    std::chrono::system_clock::time_point deviceNow = kNow;
    RobotUIControl* panel = nullptr;
};

TEST_F(RobotPanelTest, TwoMinutesFiveSecondsAfterAStartShowTwoFiftyFiveThenTheStartButtonAtFiveMinutes) {
    panel->OnActivationStatusChanged(true);
    EXPECT_TRUE(ShowsStart()) << "a first opening, with no start stored";
    panel->OnRobotActivated();
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("LastRobotTime"));
    panel->OnActivationStatusChanged(false);

    // The panel was closed meanwhile and the cooldown still went on: 300 s less 125 s leaves 175
    // s, which is 2:55.
    deviceNow += 2min + 5s;
    panel->OnActivationStatusChanged(true);
    EXPECT_FALSE(ShowsStart());
    EXPECT_EQ(panel->timerText->GetText(), "2:55");
    // Exactly five minutes is already enough. The frame below lasts only 0.1 s, so it is the
    // device clock and not frame time that ends the cooldown.
    deviceNow = kNow + 5min;
    Frames(1, 0.1f);
    EXPECT_TRUE(ShowsStart()) << "while the panel stays open";
}

TEST_F(RobotPanelTest, TheStoredStartAgainstTheDeviceClock) {
    UErrorCode status = U_ZERO_ERROR;
    // Locale and time zone defaults hold for the whole process, so both are kept and put back at
    // the end. German and UTC make the stored text predictable.
    const icu::Locale savedLocale = icu::Locale::getDefault();
    std::unique_ptr<icu::TimeZone> savedZone(icu::TimeZone::createDefault());
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
    // A start in the future counts as made just now: the full 5:00 is shown and the stored text is
    // replaced. Unreadable text allows a start, while 9:58 in American form is still read as two
    // minutes ago, leaving 3:00. The last flag is checked only where it is true.
    struct Case {
        const char* what;
        std::string stored;
        bool start;
        const char* timer;  // when cooling down
        bool rewrittenAsNow;
    } cases[] = {
        {"two hours ago", DeviceClockText::Format(kNow - 2h), true, "", false},
        {"two minutes ago", DeviceClockText::Format(kNow - 2min), false, "3:00", false},
        {"ten minutes ahead", DeviceClockText::Format(kNow + 10min), false, "5:00", true},
        {"a year ahead", DeviceClockText::Format(kNow + 24h * 365), false, "5:00", true},
        {"1999", "31.12.1999 23:00:00", true, "", false},
        {"unreadable", "soon", true, "", false},
        {"another culture's text", "12/25/2026 9:58:00 AM", false, "3:00", false},
    };
    for (const Case& c : cases) {
        engine::PlayerPrefs::SetString("LastRobotTime", c.stored);
        panel->OnActivationStatusChanged(true);
        EXPECT_EQ(ShowsStart(), c.start) << c.what;
        if (!c.start) {
            EXPECT_EQ(panel->timerText->GetText(), c.timer) << c.what;
        }
        if (c.rewrittenAsNow) {
            EXPECT_EQ(engine::PlayerPrefs::GetString("LastRobotTime"), "25.12.2026 10:00:00") << c.what;
        }
        // Closing the panel makes the next case begin with a fresh opening that reads its own
        // stored text.
        panel->OnActivationStatusChanged(false);
    }
    icu::Locale::setDefault(savedLocale, status);
    // adoptDefault takes ownership of the zone, so the pointer has to give it up to avoid a second
    // delete.
    icu::TimeZone::adoptDefault(savedZone.release());
}

}  // namespace
