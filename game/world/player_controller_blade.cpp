// The mower's blade: the cutting rule, the cutters by blade level, the blade size, the red
// state, the cut effects and the warning that asks for a stronger blade.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/tween/tweens.h"
#include "game/progression/ad_manager.h"
#include "game/progression/currency_manager.h"
#include "game/progression/player_skin_controller.h"
#include "game/progression/player_skin_object.h"
#include "game/progression/upgrade_information.h"
#include "game/world/blade_graphics_controller.h"
#include "game/world/chop_indicator.h"
#include "game/world/frame_condition.h"
#include "game/world/game_manager.h"
#include "game/world/grass_chop_counter.h"
#include "game/world/grass_section_controller.h"
#include "game/world/in_game_hud.h"
#include "game/world/player_controller.h"
#include "game/world/robot_controller.h"

namespace {

// Upper limit on the factor for blocks the blade can cut easily: 1 would mean no slowdown, so even
// the weakest grass passes on at most 0.85.
constexpr float kSlowCap = 0.85f;
constexpr float kSuperBladeSlowCap = 0.9f;
constexpr float kRedFloorFactor = 1.35f;  // of SlowdownWhenRed: the slowest a strong block gets
constexpr int kBigBladeMinLevel = 20;
constexpr float kFullFrameRate = 30.f;
constexpr int kMaxWarningLevels = 10;
constexpr float kPunchScale = 1.25f;

// The offset that keeps odd cutter counts looking even around the hub.
float CutterOffset(int count) {
    // The cutters stand 360/count degrees apart, starting at this offset: three of them land at
    // -30, 90 and 210 degrees.
    if (count == 7) return -15.f;
    if (count == 3 || count == 6) return -30.f;
    return 0.f;
}

void SetActive(engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

// Full-rate animation at 30 frames per second or more, slower below.
float FrameRateFactor() {
    const float dt = engine::Time::DeltaTime();
    // A zero frame time counts as full rate, which also avoids dividing by zero. At 15 frames per
    // second the factor is 0.5; at 60 it stays 1.
    const float fps = dt > 0.f ? 1.f / dt : kFullFrameRate;
    return std::min(fps, kFullFrameRate) / kFullFrameRate;
}

}  // namespace

float PlayerController::AdjustedChopStrength() const {
    // Infinity passes every health comparison in TryChop without a special case there. An active
    // robot gives the same strength as the super blade.
    if (IsPowerupActive(PowerUpType::SuperBlade) || RobotController::IsRobotActive())
        return std::numeric_limits<float>::infinity();
    return chopStrength + (IsPowerupActive(PowerUpType::BigBlade) ? 1.f : 0.f);
}

float PlayerController::AdjustedBladeSpeed() const {
    return baseBladeSpeed * FrameRateFactor();
}

bool PlayerController::TryChop(ChopIndicator& block, const engine::Collider& collider) {
    const float strength = AdjustedChopStrength();
    const float health = block.Health;
    // The collider is recognised by identity, not by a tag. This branch returns before the
    // effects, the cut count and the drops, so touching a block ahead of the blade has no result
    // but the slowdown.
    if (&collider == slowDownCollider.Get()) {
        ::CharacterMovementHandler* handler = characterMovementHandler.Get();
        // Asks for the power-up itself, not for infinite strength, so an active robot alone still
        // gets the 0.85 cap.
        const float cap = IsPowerupActive(PowerUpType::SuperBlade) ? kSuperBladeSlowCap : kSlowCap;
        // The loss grows by one SlowdownPerLevelOff for each point the block is above strength -
        // 1. Health 5 against strength 5 costs one step, against strength 6 none, and against
        // strength 3 three steps.
        float factor = 1.f - (health - strength + 1.f) * ADManager::SlowdownPerLevelOff;
        const bool big = strength < health;
        if (big) {
            if (handler) handler->LastBigSlowTime = engine::Time::GameTime();
            // Only a block stronger than the blade can be several steps off, so only this case
            // needs a floor; without it a large gap could push the factor to zero or below.
            factor = std::max(ADManager::SlowdownWhenRed * kRedFloorFactor, factor);
        }
        // Applied after the floor, so the cap has the last word. It also brings the infinite
        // factor of an infinitely strong blade back to a usable number.
        factor = std::min(factor, cap);
        if (handler) handler->TryAddSlowdown(health, factor, big);
        return false;
    }
    TryAddChopEmit(health, block.Color, block.transform().Position());
    bool completedKind = false;
    // Without a counter the cut still succeeds, but no kind is reported as completed to the drop
    // rules.
    if (GrassChopCounter* counter = ChopCounter()) completedKind = counter->CountCut(block);
    // The reminder comes on the 500th, 1000th and so on of these cuts, so mowing on with a full
    // trailer does not raise a popup for each block.
    if (CurrentCount() == AdjustedMaxCount()) {
        ++numChopsSinceFull;
        if (numChopsSinceFull % kFullReminderEvery == 0) InGameHud::Current().OnFull();
    }
    TryDropPowerupsAfterCut(block, completedKind);
    return true;
}

void PlayerController::TryAddChopEmit(float health, const engine::Color& color,
                                      const engine::Vector3& position) {
    engine::ParticleSystem* system = nullptr;
    if (GrassSystemOverrides.empty()) {
        system = choppingSystem.Get();
    } else {
        // Squared distances are enough to find the nearest system and save the root. If every
        // override is gone, system stays null; the record is still added but emits nothing.
        float nearest = std::numeric_limits<float>::infinity();
        for (auto& ref : GrassSystemOverrides) {
            engine::ParticleSystem* candidate = ref.Get();
            if (!candidate) continue;
            const float d = engine::SqrMagnitude(candidate->transform().Position() - position);
            if (d < nearest) {
                nearest = d;
                system = candidate;
            }
        }
    }
    const double now = engine::Time::GameTime();
    // One record exists per health and system. Another cut of that pair only restarts its 0.3 s,
    // so steady mowing keeps one effect running instead of piling up records; the record keeps the
    // colour of its first cut.
    for (ChopEmit& record : allChopEmitters)
        if (record.health == health && record.emitterSystem.Get() == system) {
            record.timeStart = now;
            return;
        }
    allChopEmitters.push_back({health, now, color, system});
}

void PlayerController::UpdateChopEmitters() {
    if (allChopEmitters.empty()) return;
    if (GameManager* game = GameManager::Instance.Get()) game->TryVibeLight();
    const double now = engine::Time::GameTime();
    // Walks backwards so that erasing a record does not shift one that is still to be visited.
    for (size_t i = allChopEmitters.size(); i-- > 0;) {
        ChopEmit& record = allChopEmitters[i];
        if (now - record.timeStart > ChopEmitterRunTime) {
            allChopEmitters.erase(allChopEmitters.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (engine::ParticleSystem* system = record.emitterSystem.Get()) {
            // Set again before each emit because records of different health can share one system,
            // and each must emit in its own colour.
            system->main.startColor = record.color;
            system->Emit(kChopEmitParticles);
        }
    }
}

void PlayerController::UpdateRedState() {
    const ::CharacterMovementHandler* handler = characterMovementHandler.Get();
    const bool red = handler && handler->IsBigSlowed();
    // The setters below run only when the state flips. UpdateBladeAnimation reads the remembered
    // state too, so it follows what was last found here.
    if (red == lastCheckedRedStatus) return;
    lastCheckedRedStatus = red;
    if (engine::Animator* a = anim.Get()) a->SetBool("BladeDamage", red);
    for (auto& ref : AdditionalBladeAnimators)
        if (engine::Animator* a = ref.Get()) a->SetBool("BladeDamage", red);
    if (allBlades.empty()) return;
    for (auto& ref : allBlades)
        if (BladeGraphicsController* blade = ref.Get()) blade->SetRedGlowStatus(red);
    if (PlayerSkinController* skin = playerSkinController.Get())
        if (PlayerSkinObject* model = skin->PlayerSkin()) model->OnRedStatusChanged(red);
}

void PlayerController::UpdateBladeAnimation() {
    const ::CharacterMovementHandler* handler = characterMovementHandler.Get();
    const float r = FrameRateFactor();
    // Red halves the speed and ignores the slowdown, whose share is never below 0.75, so red stays
    // the slower look. With a base of 0.75 at full frame rate, red gives 0.375 and a multiplier of
    // 0.5 gives 0.5625.
    const float speed =
        lastCheckedRedStatus
            ? r * baseBladeSpeed * 0.5f
            : baseBladeSpeed * r * std::clamp(handler ? handler->SlowDownMultiplier : 1.f, 0.75f, 1.f);
    if (engine::Animator* a = anim.Get()) a->SetFloat("BladeSpeed", speed);
    const engine::Color tint = lastCheckedRedStatus ? engine::Colors::red : engine::Colors::white;
    for (auto& ref : allTrails)
        if (engine::TrailRenderer* trail = ref.Get()) {
            // Only the hue changes; each end keeps its own alpha, so the trail's fade survives the
            // tint.
            trail->startColor = {tint.r, tint.g, tint.b, trail->startColor.a};
            trail->endColor = {tint.r, tint.g, tint.b, trail->endColor.a};
        }
}

void PlayerController::SetBladeActiveSystem(bool on) {
    // Raised before bladeActive changes, so a listener that asks BladeActive() still gets the old
    // value and should use the argument. It is raised even when the state stays the same, as after
    // each rebuild of the cutters.
    OnBladeActiveChanged.Invoke(on);
    bladeActive = on;
    if (engine::Animator* a = anim.Get()) a->SetBool("BladeActive", on);
    for (auto& ref : AdditionalBladeAnimators)
        if (engine::Animator* a = ref.Get()) a->SetBool("BladeActive", on);
    if (PlayerSkinController* skin = playerSkinController.Get()) skin->SetIsMowingStatus(on);
    // A vehicle with its own cutting points keeps the sphere off even while the blade runs.
    if (engine::PaintSphere* sphere = paintingSphere.Get())
        sphere->gameObject().SetActive(on && !forceNoPaintSphere);
    if (engine::Collider* slow = slowDownCollider.Get()) slow->gameObject().SetActive(on);
    for (auto& ref : allTrails)
        if (engine::TrailRenderer* trail = ref.Get()) trail->emitting = on;
}

// Picks the stage and cutter count from the level, throws away the old cutters, builds new ones on
// each hub, then sets the strength and reapplies the active state. It can be called again at any
// level, since nothing of the previous build is kept.
void PlayerController::SetBladeUpgrade() {
    const int templates = static_cast<int>(bladeTemplates.size());
    const int level = bladeUpgrade ? bladeUpgrade->CurrentLevel() : 0;
    int count = 0;
    int stage = 0;
    if (templates > 0) {
        const int max = bladeUpgrade ? bladeUpgrade->MaxLevel() : 0;
        // With 30 levels and 3 templates each stage has 10: level 9 is stage 0 with 11 cutters,
        // level 10 is stage 1 with 2.
        const float perStage = static_cast<float>(max) / static_cast<float>(templates);
        // With no levels to split every level falls in the last stage.
        stage = perStage > 0.f ? static_cast<int>(std::floor(static_cast<float>(level) / perStage))
                               : templates - 1;
        // The top level divides out to one past the end: level 30 of 30 with 3 templates gives 3,
        // which must become 2 to index the last template.
        stage = std::clamp(stage, 0, templates - 1);
        // Rounded up to the first whole level of the stage. With 10 levels and 4 templates stage 1
        // begins at 2.5, so level 3 is its first and gets 2 cutters.
        const int stageStart = static_cast<int>(std::ceil(perStage * static_cast<float>(stage)));
        count = std::max(level - stageStart + 2, 0);
    }

    for (auto& cutter : cutterObjects)
        if (engine::GameObject* object = cutter.Get()) engine::Destroy(object);
    cutterObjects.clear();
    allBlades.clear();
    allTrails.clear();

    std::vector<engine::GameObject*> hubs;
    if (engine::GameObject* hub = bladeSpawnTransform.Get()) hubs.push_back(hub);
    // Back to the default look first, so that leaving a vehicle with its own cutting points
    // restores the sphere and the spray.
    if (engine::PaintSphere* sphere = paintingSphere.Get()) sphere->gameObject().SetActive(true);
    SetActive(choppingSystem ? &choppingSystem->gameObject() : nullptr, true);
    forceNoPaintSphere = false;
    PlayerSkinController* skin = playerSkinController.Get();
    PlayerSkinObject* model = skin ? skin->PlayerSkin() : nullptr;
    if (model && !model->overrideCutters.empty()) {
        if (engine::PaintSphere* sphere = paintingSphere.Get()) sphere->gameObject().SetActive(false);
        SetActive(choppingSystem ? &choppingSystem->gameObject() : nullptr, false);
        forceNoPaintSphere = true;
        // The vehicle's points replace the mower's own hub, and each one receives the full cutter
        // count.
        hubs.clear();
        for (auto& ref : model->overrideCutters)
            if (engine::GameObject* hub = ref.Get()) hubs.push_back(hub);
    }

    if (templates > 0) {
        const std::string& stageTemplate = bladeTemplates[static_cast<size_t>(stage)];
        const engine::Quaternion facingBack = engine::Quat::LookRotation(engine::Vec3::back);
        for (engine::GameObject* hub : hubs)
            for (int i = 0; i < count; ++i) {
                engine::GameObject* cutter = engine::Templates::Instantiate(stageTemplate, &hub->transform());
                // Gives up on this hub only; the next hub is still tried.
                if (!cutter) break;
                const float angle =
                    static_cast<float>(i) * 360.f / static_cast<float>(count) + CutterOffset(count);
                cutter->transform().SetLocalPosition(engine::Vec3::zero);
                cutter->transform().SetLocalRotation(engine::Quat::AngleAxis(angle, engine::Vec3::forward) *
                                                     facingBack);
                cutterObjects.emplace_back(cutter);
                BladeGraphicsController* graphics =
                    cutter->GetComponentInChildren<BladeGraphicsController>(true);
                // A cutter without the component adds an empty entry, here and in allTrails, so
                // both lists stay in step with cutterObjects and their readers test each entry.
                allBlades.emplace_back(graphics);
                allTrails.emplace_back(graphics ? graphics->Trail() : nullptr);
            }
    }
    for (auto& ref : allTrails)
        if (engine::TrailRenderer* trail = ref.Get()) trail->emitting = bladeActive;
    chopStrength = (bladeUpgrade ? bladeUpgrade->relativePowerMultiplier : 1.f) * static_cast<float>(level);
    // Must come last: it needs the new trails and forceNoPaintSphere, and it switches the sphere
    // enabled above off again when the blade is inactive.
    SetBladeActiveSystem(bladeActive);
}

int PlayerController::GetAdjustedBladeLevel() const {
    const int level = bladeScaleUpgrade ? bladeScaleUpgrade->CurrentLevel() : 0;
    // Level 5 becomes 40 and level 25 becomes 50, so the power-up is a clear gain even on a small
    // blade.
    if (IsPowerupActive(PowerUpType::BigBlade)) return 2 * std::max(level, kBigBladeMinLevel);
    return level;
}

void PlayerController::OnBladeScaleUpgradeSet(int level) {
    PunchBlade();
    // During the power-up the argument gives way to the adjusted level, so buying a size upgrade
    // meanwhile does not shrink the blade.
    if (IsPowerupActive(PowerUpType::BigBlade)) level = GetAdjustedBladeLevel();
    engine::PaintSphere* sphere = paintingSphere.Get();
    // The authored radius is taken once, a negative value meaning not yet. The last line
    // overwrites the radius, so reading it again would multiply the scale with every upgrade.
    if (sphere && paintSizeDefault < 0.f) paintSizeDefault = sphere->radius;
    appliedBladeLevel = level;
    // Reads appliedBladeLevel, so that must be set first. Level 40 gives 1.25 + 0.03 * 40 = 2.45.
    const float a = BladeScale();
    if (engine::GameObject* scaler = bladeScaler.Get()) scaler->transform().SetLocalScale(engine::Vector3(a));
    // Cancels the blade's scale, for objects under both transforms that must keep their size.
    if (engine::GameObject* inverse = bladeScalerInverse.Get())
        inverse->transform().SetLocalScale(engine::Vector3(1.f / a));
    // The engine's particles have one start size: the cut spray keeps its 2-unit width.
    auto resize = [a](engine::ParticleSystem* system) {
        if (system) system->main.startSize = 2.f / a;
    };
    resize(choppingSystem.Get());
    for (auto& ref : GrassSystemOverrides) resize(ref.Get());
    if (sphere) sphere->radius = a * paintSizeDefault;
}

void PlayerController::PunchBlade() {
    engine::GameObject* object = bladePunchTransform.transform.Get();
    if (!object) return;
    // Kept from the first punch, because a later one may start while the object is still swollen
    // and would take that as its normal size.
    if (!bladePunchTransform.startingScale)
        bladePunchTransform.startingScale = object->transform().LocalScale();
    Punch(bladePunchTransform, *bladePunchTransform.startingScale * kPunchScale);
}

// The level argument is not needed, as the calls below read the current level from the upgrade.
void PlayerController::OnBladeUpgradeSet(int) {
    PunchBlade();
    UpdateUpgradeWarningIndicator();
    SetBladeUpgrade();
}

void PlayerController::SetBladeEnabled(bool enabled) {
    SetActive(requiredGameComponentParent.Get(), enabled);
}

void PlayerController::TrySetCartBladeActivationStatus(bool status) {
    if (engine::Animator* trailer = trailerAnimator.Get()) trailer->gameObject().SetActive(status);
    SetActive(bladeScaler.Get(), status);
}

void PlayerController::UpdateUpgradeWarningIndicator() {
    // A request during a running refresh is dropped. The flag stays set through the wait for the
    // field, so several upgrades before the field is ready start one refresh.
    if (isRefreshingWarningIndicator) return;
    isRefreshingWarningIndicator = true;
    RefreshWarningIndicator();
}

engine::Task<> PlayerController::RefreshWarningIndicator() {
    // The task can outlive the mower while it waits, so it holds a reference it can test instead
    // of relying on this.
    engine::Ref<PlayerController> self(this);
    const int level = bladeUpgrade ? bladeUpgrade->CurrentLevel() : 0;
    const float power =
        (bladeUpgrade ? bladeUpgrade->relativePowerMultiplier : 1.f) * static_cast<float>(level);
    // Shown in tenths, the power rounded down and the needed health up: 3.27 shows as 32 and 3.21
    // as 33, so rounding cannot make a short blade look sufficient.
    const int shownPower = static_cast<int>(std::floor(power * 10.f));
    // Named, not a temporary: GCC 12 destroys temporaries of a co_await operand twice.
    FrameCondition fieldReady([self] {
        GrassSectionController* field = GrassSectionController::Instance.Get();
        // Also true once the mower is gone, so the wait ends and the task can leave instead of
        // polling on.
        return !self || (field && field->MaxChopSectionHealth() != -1.f);
    });
    co_await fieldReady;
    if (!self) co_return;
    GrassSectionController* field = GrassSectionController::Instance.Get();
    const float maxHealth = field->MaxChopSectionHealth();
    InGameHud& screen = InGameHud::Current();
    screen.UpdateTotalPowerDisplay(shownPower, static_cast<int>(std::ceil(maxHealth * 10.f)));

    bool anyStronger = false;
    bool wanted = false;
    for (const auto& kind : field->AllSectionReferences()) {
        // Only the first kind the blade cannot match is worked through before the loop breaks; the
        // arrow decision then uses the field's highest health, not this kind's.
        if (!kind || kind->health <= self->chopStrength) continue;
        anyStronger = true;
        // How many successive blade levels the cash buys, each at its own price.
        float cash = CurrencyManager::Instance ? CurrencyManager::Instance->Cash : 0.f;
        const auto& table = UpgradeInformation::LevelCostDict();
        int k = 0;
        while (k < kMaxWarningLevels) {
            // Level 3 starts at entry 4, the price of the next level. Past the end of the table
            // the last price repeats.
            const size_t key = std::min(table.size() - 1, static_cast<size_t>(std::max(level + k + 1, 0)));
            if (cash < table[key]) break;
            // Spent from a local copy, so the player's cash is untouched. Cash 100 against prices
            // 30, 50 and 40 gives k = 2.
            cash -= table[key];
            ++k;
        }
        // The arrow appears only if the affordable levels, counted as one point of power each,
        // close the whole gap. Power 6 against health 8 needs k = 2; with k = 1 the player is not
        // sent to the shop yet.
        wanted = k >= 1 && power < maxHealth && maxHealth - power <= static_cast<float>(k);
        screen.SetCuttingPowerInSufficentStatus(power < maxHealth);
        break;
    }
    // The blade matches every kind, so an arrow or warning left from an earlier refresh is taken
    // down.
    if (!anyStronger) {
        screen.RemoveArrowTargetFromQueue(InGameHud::ArrowTarget::Upgrade);
        screen.SetCuttingPowerInSufficentStatus(false);
    } else if (wanted) {
        screen.AddArrowTargetToQueue(InGameHud::ArrowTarget::Upgrade, false);
    } else {
        screen.RemoveArrowTargetFromQueue(InGameHud::ArrowTarget::Upgrade);
    }
    self->isRefreshingWarningIndicator = false;
}
