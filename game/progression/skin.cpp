/*
 * Reads and writes a skin's unlock and active state in the preference store and puts a chosen skin
 * on the mower. SetAsActiveSkin waits for the mower, shows the skin on it, then calls
 * SetActiveSkin, which stores the choice and announces it through SkinManager.
 */
#include "game/progression/skin.h"

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/prefs/player_prefs.h"
#include "game/progression/player_skin_controller.h"
#include "game/progression/skin_manager.h"
#include "game/world/frame_condition.h"
#include "game/world/player_controller.h"
#include "game/world/robot_controller.h"

std::string Skin::KindName(SkinType type) {
    switch (type) {
        case SkinType::Hat:
            return "Hat";
        case SkinType::Vehicle:
            return "Vehicle";
        case SkinType::Color:
            return "Color";
    }
    return "Color";
}

bool Skin::IsUnlocked() const {
    // A skin with cost 0 counts as unlocked with nothing stored, unless mustBuyEvenIfFree is set;
    // then it needs the stored 1 like a priced one.
    return engine::PlayerPrefs::GetInt(UnlockKey(), 0) == 1 || (cost == 0 && !mustBuyEvenIfFree);
}

void Skin::SetIsUnlocked(bool unlocked) {
    if (unlocked) engine::PlayerPrefs::SetInt(UnlockKey(), 1);
}

bool Skin::IsActive() const {
    return engine::PlayerPrefs::GetString(ActiveKey(), kDefaultTag) == skinTag;
}

void Skin::SetIsActive(bool active) {
    if (active) engine::PlayerPrefs::SetString(ActiveKey(), skinTag);
}

void Skin::Unlock(bool setAsActive) {
    SetIsUnlocked(true);
    if (setAsActive) SetAsActiveSkin();
}

bool Skin::IsBlockedByRobot() const {
    return skinType == SkinType::Vehicle && RobotController::IsRobotActive();
}

engine::Task<> Skin::SetAsActiveSkin() {
    FrameCondition ready([] {
        PlayerController* mower = PlayerController::Instance.Get();
        return mower && mower->gameObject().GetComponent<PlayerSkinController>();
    });
    co_await ready;
    // Tested after the wait, because the robot may have started meanwhile. The mower is fetched
    // again below for the same reason: it may have gone.
    if (IsBlockedByRobot()) co_return;
    PlayerController* mower = PlayerController::Instance.Get();
    if (!mower) co_return;
    if (PlayerSkinController* display = mower->gameObject().GetComponent<PlayerSkinController>())
        display->SetSkin(*this);
    SetActiveSkin();
}

void Skin::SetActiveSkin() {
    if (IsBlockedByRobot()) return;
    // With the flag off the skin is still announced, but the stored choice stays as it was.
    if (doSetAsActiveSkinForSkinManager) SetIsActive(true);
    SkinManager::InvokeSkinChange(*this);
}

void Skin::LockThisSkin() {
    // A free skin that need not be bought still counts as unlocked after this.
    engine::PlayerPrefs::DeleteKey(UnlockKey());
}
