// The mower's trailer: accepting a roll into a slot and layer, handing the top rolls over to a
// drop-off, the capacity and the full state, and the capacity bar.
#include <algorithm>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/progression/audio_manager.h"
#include "game/progression/upgrade_information.h"
#include "game/world/grass_dropoff.h"
#include "game/world/grass_section_type.h"
#include "game/world/in_game_hud.h"
#include "game/world/player_controller.h"
#include "game/world/robot_controller.h"

namespace {

constexpr float kAuraPerRoll = 1.65f;
constexpr float kAuraBase = 1.87f;
constexpr uint8_t kPremiumIndex = 1;
constexpr uint8_t kSecondPremiumIndex = 2;

}  // namespace

// Returning the largest int lets the capacity checks elsewhere work without a special case for
// unlimited capacity. maxCount itself stays unchanged and remains the figure the bar shows.
int PlayerController::AdjustedMaxCount() const {
    if (IsPowerupActive(PowerUpType::InfiniteCapacity) || RobotController::IsRobotActive())
        return std::numeric_limits<int>::max();
    return maxCount;
}

// A refused roll gets a default target and changes nothing. Forcing skips the capacity check and
// the sound, but a null roll or one already held is still turned away.
GrassRollTarget PlayerController::TryCollectGrassRoll(GrassRoll* roll, bool forced, bool showFullPopup) {
    if (!roll || (CurrentCount() >= AdjustedMaxCount() && !forced)) return {};
    // A roll already on the trailer is not stacked twice.
    if (std::any_of(allHeldGrassRolls.begin(), allHeldGrassRolls.end(),
                    [roll](const engine::Ref<GrassRoll>& held) { return held.Get() == roll; }))
        return {};
    if (!forced)
        if (AudioManager* audio = AudioManager::Instance.Get()) audio->AddSoundToQueue("Collect");

    // The roll is added before the count is read, so n includes it and n - 1 is its index in the
    // placement below.
    allHeldGrassRolls.emplace_back(roll);
    const int n = CurrentCount();
    OnNumRollsHeldChanged.Invoke(n);
    UpdateDisplayPercents();
    // Equality makes this fire on the roll that reaches capacity: with room for 20, the 20th sets
    // the full state and a forced 21st does not set it again.
    if (n == AdjustedMaxCount()) SetIsFullStatus(true, showFullPopup);

    GrassRollTarget target;
    target.accepted = true;
    // Fills the slots in turn, then starts a new layer. With 4 slots, index 9 goes to slot 1 (9 %
    // 4) with an offset of 2 layers (9 / 4). The list must not be empty, since its length is the
    // divisor; callers check that first.
    auto place = [&](const std::vector<engine::Ref<engine::GameObject>>& slots, int index) {
        const int length = static_cast<int>(slots.size());
        target.slot = slots[static_cast<size_t>(index % length)];
        target.yOffset = grassRollOffsetY * static_cast<float>(index / length);
    };
    bool placed = false;
    // Override slots win over both the colour-reserved and the ordinary ones.
    if (!GrassRollCollectedPositionsOverride.empty()) {
        place(GrassRollCollectedPositionsOverride, n - 1);
        placed = true;
    } else {
        // The first entry with slots and a matching colour takes the roll, so the list order
        // decides between entries of the same colour. Each entry places by its own counter instead
        // of n - 1.
        for (GrassRollCollectionOverrideDetails& reserved : grassRollCollectedPositionOverrideSorted) {
            if (!reserved.typeForce || reserved.transform.empty() ||
                reserved.typeForce->referenceColor != roll->GrassColor)
                continue;
            place(reserved.transform, reserved.NumIndexHeld++);
            placed = true;
            break;
        }
    }
    if (!placed) {
        if (!grassRollCollectedPosition.empty()) {
            place(grassRollCollectedPosition, n - 1);
        } else {
            // A trailer without slots stacks on the mower itself, in one column.
            target.slot = &gameObject();
            target.yOffset = grassRollOffsetY * static_cast<float>(n - 1);
        }
    }
    // With stacking off the roll keeps its slot but loses its layer height, so later layers share
    // the position of the first.
    if (!DoStackRolls) target.yOffset = 0.f;
    // While the robot works the rolls vanish into the trailer.
    roll->DoCollect(target, RobotController::IsRobotActive());
    return target;
}

// Hands over rolls from the end of the list, newest first, up to the drop-off's limit. The result
// is the count held beforehand, not the number handed over: with 12 held and a limit of 5 it
// returns 12 and 7 stay.
int PlayerController::EmptyContainer(GrassDropoff& dropoff) {
    ++numDropoffs;
    const int before = CurrentCount();
    const int total = std::min(before, dropoff.MaxDropoff());
    for (int index = 1; index <= total; ++index) {
        engine::Ref<GrassRoll> top = allHeldGrassRolls.back();
        allHeldGrassRolls.pop_back();
        // A roll destroyed while carried is dropped without a sale.
        if (GrassRoll* roll = top.Get()) roll->Deposit(&dropoff, index, total, true);
    }
    OnNumRollsHeldChanged.Invoke(CurrentCount());
    // A partial drop-off can leave the trailer at or above capacity. The full state then stays and
    // only the aura is resized; otherwise the chop count behind the capacity power-up starts again
    // from 0.
    if (CurrentCount() < AdjustedMaxCount()) {
        SetIsFullStatus(false, true);
        numChopsSinceFull = 0;
    } else {
        ActivateFullAura();
    }
    UpdateDisplayPercents();
    return before;
}

// Destroys the carried rolls without calling Deposit. The count event, the full state and the bar
// are not touched here.
void PlayerController::ClearAllRollsInstant() {
    for (auto& ref : allHeldGrassRolls)
        if (GrassRoll* roll = ref.Get()) engine::Destroy(&roll->gameObject());
    allHeldGrassRolls.clear();
}

// The popup flag matters only when turning full; leaving the full state always notifies the HUD.
void PlayerController::SetIsFullStatus(bool full, bool showPopup) {
    engine::Animator* trailer = trailerAnimator.Get();
    if (full) {
        if (trailer) trailer->SetBool("IsFull", true);
        if (showPopup) InGameHud::Current().OnFull();
        ActivateFullAura();
    } else {
        if (trailer) trailer->SetBool("IsFull", false);
        InGameHud::Current().OnEmpty();
    }
}

void PlayerController::ActivateFullAura() {
    engine::GameObject* aura = fullAuraTransform.Get();
    if (!aura) return;
    engine::GameObject* firstSlot =
        grassRollCollectedPosition.empty() ? nullptr : grassRollCollectedPosition[0].Get();
    const int children = firstSlot ? firstSlot->transform().ChildCount() : 0;
    engine::Vector3 scale = aura->transform().LocalScale();
    // Height follows the number of children under the first slot, not the total carried: 5
    // children give 4 * 1.65 + 1.87 = 8.47. With none, or without slots, 0.22 remains.
    scale.y = static_cast<float>(children - 1) * kAuraPerRoll + kAuraBase;
    aura->transform().SetLocalScale(scale);
}

// Both values lose their fraction before the sum: a base of 10.5 and 2.5 per level give 10 + 3 * 2
// = 16 at level 3, not 18. Without upgrade data the capacity stays as it was.
void PlayerController::OnCapacityUpgradeSet(int level) {
    if (capacityUpgrade)
        maxCount = static_cast<int>(capacityUpgrade->displayValueBase) +
                   level * static_cast<int>(capacityUpgrade->displayValuePerLevel);
    // The shares change with the capacity too, so the whole bar is redrawn, not only its text.
    UpdateDisplayPercents();
}

// Shares are taken of maxCount, not of the adjusted maximum, so they can add up to more than 1
// while capacity is unlimited: 30 rolls on a capacity of 20 make 1.5.
void PlayerController::UpdateDisplayPercents() {
    int premium = 0, secondPremium = 0, normal = 0;
    for (const auto& ref : allHeldGrassRolls) {
        const GrassRoll* roll = ref.Get();
        // A destroyed roll counts as normal grass, which keeps the three groups adding up to the
        // list's size.
        const uint8_t index = roll ? roll->GrassIndex : 0;
        if (index == kPremiumIndex)
            ++premium;
        else if (index == kSecondPremiumIndex)
            ++secondPremium;
        else
            ++normal;
    }
    // A capacity of 0 would divide by zero: the bar then shows what is carried as all of it.
    const int count = CurrentCount();
    const float denominator =
        maxCount > 0 ? static_cast<float>(maxCount) : static_cast<float>(std::max(count, 1));
    InGameHud::Current().SetBar(static_cast<float>(premium) / denominator,
                                static_cast<float>(normal) / denominator,
                                static_cast<float>(secondPremium) / denominator, count, maxCount);
}
