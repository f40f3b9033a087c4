#pragma once
// One cosmetic (a hat, a vehicle or a colour): an authored data asset that knows its own unlock
// and active state, kept in the preference store under keys made of its tag and kind (tag Cap of
// a hat unlocks under "Cap_Hat"; the active hat's tag is "ActiveSkin_Hat", "Default" when
// absent). A vehicle chosen while the robot runs is ignored: the mower is the robot then.
#include <cstdint>
#include <string>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/core/task.h"

class Skin {
public:
    enum class SkinType { Hat = 0, Vehicle = 1, Color = 2 };

    static constexpr const char* kDefaultTag = "Default";
    static constexpr const char* kActiveKeyPrefix = "ActiveSkin_";

    // Authored.
    std::string skinTag = kDefaultTag;
    bool isDailyReward = false;
    int dayUnlocked = 0;
    bool isExcludedFromPresent = false;
    SkinType skinType = SkinType::Color;
    engine::Color color = engine::Colors::white;
    float metalic = 0.f;
    float specular = 0.5f;
    std::string skinTemplate;           // the vehicle, or the hat
    std::string skinTemplateSecondary;  // the vehicle's trailer; may be empty
    std::uint32_t cost = 0;             // gems; 0 is free
    engine::Vector3 skinOffset{0.f};
    engine::Vector3 shipOffset{0.f};
    engine::Vector3 shipLocalOffset{0.f};
    engine::Vector3 skinOffsetUpgradeStation{0.f};
    bool mustBuyEvenIfFree = false;
    bool doSetAsActiveSkinForSkinManager = true;

    static std::string KindName(SkinType type);
    std::string UnlockKey() const { return skinTag + "_" + KindName(skinType); }
    std::string ActiveKey() const { return kActiveKeyPrefix + KindName(skinType); }

    // Stored as unlocked, or free and not to be taken in the store.
    bool IsUnlocked() const;
    // True stores the unlock; false does nothing.
    void SetIsUnlocked(bool unlocked);
    // Its tag is its kind's active one.
    bool IsActive() const;
    // True stores its tag as its kind's active one; false does nothing.
    void SetIsActive(bool active);

    void Unlock(bool setAsActive);
    // Once the mower and its display exist: shown on the mower and made active.
    engine::Task<> SetAsActiveSkin();
    // Made active (when it is stored as the choice) and announced to the skin display.
    void SetActiveSkin();
    // Tester operation.
    void LockThisSkin();

    // A vehicle skin while the robot runs.
    bool IsBlockedByRobot() const;
};
