/*
 * Turns the authored block positions into live blocks and keeps two counts over them, the uncut
 * and the counted ones. Start launches a coroutine that works out a health offset, fetches the
 * snapshot and hands both to SpawnBlocks, which creates the blocks and sets the counts. From then
 * on ChopSection lowers the counts and sends the new progress to the event first and the level bar
 * second. The value and snapshot queries walk the child objects instead of the counts, so they
 * mean something only once the blocks exist.
 */
#include "game/world/grass_section_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/json_reader.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/world/chop_indicator.h"
#include "game/world/game_save_manager.h"
#include "game/world/in_game_hud.h"
#include "game/world/player_controller.h"

engine::RuntimeField<engine::Ref<GrassSectionController>> GrassSectionController::Instance;
engine::RuntimeField<engine::Event<float>> GrassSectionController::OnCurrentLevelProgressChanged;

namespace {

constexpr float kStartingPayout = 25.f;
// Checked before the list is reserved, so an oversized record is refused without allocating for
// it.
constexpr size_t kMaxSavedIndices = 10'000'000;

}  // namespace

std::string GrassSectionController::SavableChops::ToJson() const {
    return nlohmann::json{{"allIndices", allIndices}}.dump();
}

std::optional<GrassSectionController::SavableChops> GrassSectionController::SavableChops::FromJson(
    std::string_view text) {
    const nlohmann::json root = engine::JsonReader::Parse(text);
    const auto refuse = [] {
        engine::Debug::LogError("SavedChops is not a record of uncut blocks ({\"allIndices\":[...]})");
        return std::nullopt;
    };
    if (root.is_discarded() || !root.is_object()) return refuse();
    auto it = root.find("allIndices");
    if (it == root.end() || !it->is_array() || it->size() > kMaxSavedIndices) return refuse();
    SavableChops out;
    out.allIndices.reserve(it->size());
    for (const nlohmann::json& v : *it) {
        // One bad entry refuses the whole record. A number written as 3.0 is a float to the JSON
        // library and fails here too.
        if (!v.is_number_integer()) return refuse();
        const auto value = v.get<int64_t>();
        // The range is tested in 64 bits before narrowing, so 2147483648 is refused instead of
        // becoming a negative index. Negative indices pass, but match no block.
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return refuse();
        out.allIndices.push_back(static_cast<int>(value));
    }
    return out;
}

GrassSectionController::~GrassSectionController() = default;

void GrassSectionController::Awake() {
    Instance = this;
    spawnTime = engine::Time::GameTime();
}

void GrassSectionController::Start() {
    StartCoroutine(StartField());
}

void GrassSectionController::OnDestroy() {
    // A field created later may already have taken Instance; only the field still registered
    // clears it.
    if (Instance.Get() == this) Instance.Reset();
}

float GrassSectionController::CurrentLevelProgress() const {
    // A field with nothing left to count is done.
    if (totalIndicators <= 0) return 1.f;
    // With 200 counted and 150 uncut this gives 1 - 0.75 = 0.25.
    return 1.f - static_cast<float>(currentIndicators) / static_cast<float>(totalIndicators);
}

engine::Routine GrassSectionController::StartField() {
    // A sorted copy, because blocks name their kind by its place in allSectionReferences; sorting
    // that list itself would give blocks other kinds.
    std::vector<std::shared_ptr<const GrassSectionType>> kinds;
    for (const auto& kind : allSectionReferences)
        if (kind) kinds.push_back(kind);
    // Weakest first, which sets the order of the bar's three colours. Kinds of equal health keep
    // their authored order, and a field with only two kinds gets white as the third colour.
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](const auto& a, const auto& b) { return a->health < b->health; });
    auto colour = [&kinds](size_t i) {
        return i < kinds.size() ? kinds[i]->referenceColor : engine::Colors::white;
    };

    // The mower's chop strength is needed below, so the start is held frame by frame until there
    // is a mower. HasSpawnedBlocks stays false meanwhile.
    if (!runWithoutPlayer)
        while (!PlayerController::Instance) co_await engine::NextFrame{};

    InGameHud::Current().InitializeBar(colour(0), colour(1), colour(2));

    // The block nearest the start decides the offset.
    float offset = 0.f;
    if (!runWithoutPlayer && !allColliderPositions.empty()) {
        const auto nearest = std::min_element(
            allColliderPositions.begin(), allColliderPositions.end(),
            [](const auto& a, const auto& b) { return a.worldPosition.z < b.worldPosition.z; });
        const size_t kind = nearest->referenceSectionTypeIndex;
        const PlayerController* player = PlayerController::Instance.Get();
        // Strength 3 against a nearest kind of health 5 gives an offset of -2, so a kind of health
        // 8 spawns with 6. The offset stays 0 when the nearest block's kind is missing or already
        // weak enough.
        if (player && kind < allSectionReferences.size() && allSectionReferences[kind] &&
            allSectionReferences[kind]->health > player->ChopStrength())
            offset = player->ChopStrength() - allSectionReferences[kind]->health;
    }

    std::optional<SavableChops> saved;
    // Noted at the moment the snapshot is asked for, since NeedsLateRestore uses it later to
    // decide whether a snapshot may still be applied.
    readSaveAtStart = GameSaveManager::IsSavingEnabled;
    if (const GameSaveManager* saves = GameSaveManager::Instance.Get()) saved = saves->GetSavedChop();
    SpawnBlocks(offset, saved);
}

// Each position ends in one of three ways: recorded as cut (counted, no object), skipped for want
// of a kind, template or object (not counted), or created and counted. An absent snapshot means
// all blocks are uncut, while a snapshot with an empty list means all are cut.
void GrassSectionController::SpawnBlocks(float offset, const std::optional<SavableChops>& saved) {
    healthOffset = offset;
    std::vector<int> uncut;
    if (saved) {
        uncut = saved->allIndices;
        // Sorting allows a binary search per block. Duplicates and indices beyond the field change
        // nothing.
        std::sort(uncut.begin(), uncut.end());
    }
    // Without a template the loop still runs, so that cut blocks are counted and unknown kinds
    // reported.
    const bool haveTemplate = engine::Templates::Has(cutableObjectCollider);
    if (!haveTemplate)
        engine::Debug::LogError("The grass field's block template '" + cutableObjectCollider + "' is unknown",
                                this);

    std::vector<engine::Vector3> cutSpots;
    int restored = 0;
    int badKinds = 0;
    for (size_t i = 0; i < allColliderPositions.size(); ++i) {
        const ColliderPositionDetails& details = allColliderPositions[i];
        const int index = static_cast<int>(i);
        if (saved && !std::binary_search(uncut.begin(), uncut.end(), index)) {
            // Restored blocks stay in the count, or progress would start again from zero on the
            // remaining grass. Their value is not added to totalPayoutForLevel.
            ++totalIndicators;
            cutSpots.push_back(details.worldPosition);
            ++restored;
            continue;
        }
        const size_t kindIndex = details.referenceSectionTypeIndex;
        const GrassSectionType* kind =
            kindIndex < allSectionReferences.size() ? allSectionReferences[kindIndex].get() : nullptr;
        if (!kind) {
            ++badKinds;
            continue;
        }
        if (!haveTemplate) continue;
        engine::GameObject* block = engine::Templates::Instantiate(
            cutableObjectCollider, details.worldPosition, engine::Quat::identity, &transform());
        if (!block) continue;
        block->transform().SetLocalScale(details.size);
        ChopIndicator* indicator = block->GetComponent<ChopIndicator>();
        if (!indicator) indicator = block->AddComponent<ChopIndicator>();
        indicator->ParentGrassSection = this;
        indicator->CanDropGrassRolls = !forceNoGrassRolls;
        // This is the authored index, not the order of creation; the snapshot depends on it to
        // find the same block again.
        indicator->IndicatorLinkIndex = index;
        indicator->Color = kind->referenceColor;
        indicator->AdditionalClearAreas = details.additionalPositions;
        indicator->Health = offset + kind->health;
        indicator->Value = kind->AdjustedValue();
        totalPayoutForLevel += kind->AdjustedValue();
        ++totalIndicators;
        maxChopSectionHealth = std::max(maxChopSectionHealth, indicator->Health);
    }
    // An island restored with every block cut still has a strongest grass for the blade warning.
    if (maxChopSectionHealth == -1.f && restored > 0)
        for (const ColliderPositionDetails& details : allColliderPositions)
            if (details.referenceSectionTypeIndex < allSectionReferences.size())
                if (const GrassSectionType* kind =
                        allSectionReferences[details.referenceSectionTypeIndex].get())
                    maxChopSectionHealth = std::max(maxChopSectionHealth, offset + kind->health);
    if (badKinds > 0)
        engine::Debug::LogError(
            std::to_string(badKinds) + " grass blocks name a grass kind the field does not have", this);
    // The triggers were placed in the physics world before their scale was set.
    engine::Physics::SyncTransforms();
    // Set before progress goes out, so a listener called from the event already sees the blocks as
    // spawned.
    spawnedBlocks = true;

    if (!cutSpots.empty())
        if (GameSaveManager* saves = GameSaveManager::Instance.Get())
            saves->PaintInAllCutChops(cutSpots, std::sqrt(BlockSize() * BlockSize()));

    currentIndicators = totalIndicators;
    if (restored == 0) {
        OnCurrentLevelProgressChanged.Invoke(0.f);
        return;
    }
    // One more than restored, then one non-player removal: the level bar is set once, unpaid.
    currentIndicators = totalIndicators - restored + 1;
    // With 100 counted and 30 restored the call starts at 71 uncut and leaves 70 of 99, a progress
    // of about 0.293. With all 100 restored it leaves 0 of 99, which is exactly 1.
    ChopSection(false, false);
}

// Call it once per removed block, after SpawnBlocks has set the counts. From 50 uncut of 100, a
// player's cut leaves 50 - 1 of 100, progress 0.51; any other removal leaves 49 of 99, about
// 0.505. The pay flag does not touch the counts and is only passed on to the level bar.
void GrassSectionController::ChopSection(bool isPlayer, bool pay) {
    --currentIndicators;
    if (!isPlayer) --totalIndicators;
    const float progress = CurrentLevelProgress();
    OnCurrentLevelProgressChanged.Invoke(progress);
    InGameHud::Current().SetTotalProgress(progress, pay, true);
}

float GrassSectionController::GetRemainingValueInCutableGrass(int bladeLevel) const {
    float sum = 0.f;
    // Health here already includes the start's offset: a kind of health 5 lowered by 2 is within
    // reach of blade level 3.
    for (engine::Transform* child : transform().Children())
        if (const ChopIndicator* block = child->gameObject().GetComponent<ChopIndicator>())
            if (!block->IsChopped() && block->Health <= static_cast<float>(bladeLevel)) sum += block->Value;
    return sum;
}

void GrassSectionController::RestoreLateSave(const SavableChops& saved) {
    if (!NeedsLateRestore()) return;
    // Marked before any work, so the restore happens once even if the snapshot removes nothing.
    lateRestored = true;
    std::vector<int> uncut = saved.allIndices;
    std::sort(uncut.begin(), uncut.end());
    std::vector<engine::Vector3> cutSpots;
    for (engine::Transform* child : transform().Children()) {
        ChopIndicator* block = child->gameObject().GetComponent<ChopIndicator>();
        // Blocks the player has cut since the start are passed over, as ChopSection has already
        // counted them.
        if (!block || block->IsChopped() ||
            std::binary_search(uncut.begin(), uncut.end(), block->IndicatorLinkIndex))
            continue;
        cutSpots.push_back(block->transform().Position());
        block->RemoveRestored();
    }
    if (cutSpots.empty()) return;
    if (GameSaveManager* saves = GameSaveManager::Instance.Get())
        saves->PaintInAllCutChops(cutSpots, std::sqrt(BlockSize() * BlockSize()));
    // All but one are subtracted here and ChopSection takes the last. With 90 uncut of 100 and 30
    // to remove, 90 - 29 = 61, then 60 of 99, about 0.394. This relies on RemoveRestored not
    // reporting its blocks to ChopSection itself.
    currentIndicators -= static_cast<int>(cutSpots.size()) - 1;
    ChopSection(false, false);
}

GrassSectionController::SavableChops GrassSectionController::GetCurrentSave() const {
    SavableChops save;
    // Take a snapshot only once HasSpawnedBlocks is true: before that the list is empty, which
    // reads back as a field cut completely.
    for (engine::Transform* child : transform().Children())
        if (const ChopIndicator* block = child->gameObject().GetComponent<ChopIndicator>())
            if (!block->IsChopped()) save.allIndices.push_back(block->IndicatorLinkIndex);
    return save;
}

float GrassSectionController::BlockSize() const {
    // The first block stands for the whole field, so the repainting of restored ground assumes
    // blocks of one size.
    return allColliderPositions.empty() ? 0.f : allColliderPositions.front().size.x;
}
