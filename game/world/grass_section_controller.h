#pragma once
// The island's grass field. Its grass is cut in square blocks, laid out per island as authored
// data (allColliderPositions, whose index is a block's identity everywhere, the snapshot
// included). When the field starts it creates one ChopIndicator trigger per uncut block, skipping
// the blocks a snapshot of this island records as cut, and from then on it counts blocks and
// reports the island's cut progress after every removed one (OnCurrentLevelProgressChanged and
// the level bar).
//
// Health adjustment: the kind of the block nearest the start (smallest z) must be cuttable by
// the blade the mower has now, so when that kind is stronger every block's health is lowered by
// the difference.
//
// Progress is 1 - uncut / counted. Blocks removed by the spawn-time rule leave the count, so an
// island whose every block was removed that way, or one with no block at all, stands at 1.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime_state.h"
#include "game/world/grass_section_type.h"

class ChopIndicator;

class GrassSectionController : public engine::Component {
public:
    // One block, authored.
    struct ColliderPositionDetails {
        engine::Vector3 worldPosition{0.f};
        engine::Vector3 size{1.f};                         // the block trigger's scale
        uint8_t referenceSectionTypeIndex = 0;             // into allSectionReferences
        std::vector<engine::Vector3> additionalPositions;  // more ground painted when it is cut
    };

    // The snapshot's record of the uncut blocks, as JSON {"allIndices":[...]}.
    struct SavableChops {
        std::vector<int> allIndices;

        std::string ToJson() const;
        // Nothing (logged) for text that is not such an object; indices that are not whole
        // numbers in int range are refused the same way.
        static std::optional<SavableChops> FromJson(std::string_view text);
    };

    // The island's field; set when a field is created (an island has one).
    static engine::RuntimeField<engine::Ref<GrassSectionController>> Instance;
    // The island's cut progress, 0 to 1, after every removed block.
    static engine::RuntimeField<engine::Event<float>> OnCurrentLevelProgressChanged;

    // Authored.
    std::vector<ColliderPositionDetails> allColliderPositions;
    std::vector<std::shared_ptr<const GrassSectionType>> allSectionReferences;
    std::string cutableObjectCollider;  // the block's template: a trigger box with a ChopIndicator
    bool runWithoutPlayer = false;      // start without waiting for the mower, no health adjustment
    bool forceNoGrassRolls = false;     // blocks of this field drop no rolls

    ~GrassSectionController() override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    float CurrentLevelProgress() const;
    // One block is gone: a player's cut counts for progress, any other removal leaves the count.
    void ChopSection(bool isPlayer, bool pay);
    // The summed value of the uncut blocks of health at most `bladeLevel`.
    float GetRemainingValueInCutableGrass(int bladeLevel) const;
    // The uncut blocks' indices, in the order of the field's children.
    SavableChops GetCurrentSave() const;
    // The x size of the first block; 0 for a field without blocks.
    float BlockSize() const;

    float MaxChopSectionHealth() const { return maxChopSectionHealth; }
    float TotalPayoutForLevel() const { return totalPayoutForLevel; }
    double SpawnTime() const { return spawnTime; }
    const std::vector<ColliderPositionDetails>& AllColliderPositions() const { return allColliderPositions; }
    int NumColliders() const { return static_cast<int>(allColliderPositions.size()); }
    const std::vector<std::shared_ptr<const GrassSectionType>>& AllSectionReferences() const {
        return allSectionReferences;
    }
    int CurrentIndicators() const { return currentIndicators; }
    int TotalIndicators() const { return totalIndicators; }
    // The blocks exist (the start has run to its end).
    bool HasSpawnedBlocks() const { return spawnedBlocks; }
    // The field started while saving was off and has not been restored since: a snapshot found
    // once saving is on still applies.
    bool NeedsLateRestore() const { return spawnedBlocks && !readSaveAtStart && !lateRestored; }
    // Removes the uncut blocks the snapshot has as cut, repaints their ground and sets the level
    // bar once, unpaid, as a start with the snapshot does.
    void RestoreLateSave(const SavableChops& saved);
    // The health offset the start applied (0 or negative).
    float HealthOffset() const { return healthOffset; }

private:
    engine::Routine StartField();
    void SpawnBlocks(float offset, const std::optional<SavableChops>& saved);

    int currentIndicators = 0;
    int totalIndicators = 0;
    double spawnTime = -1.0;
    float maxChopSectionHealth = -1.f;
    float totalPayoutForLevel = 25.f;
    float healthOffset = 0.f;
    bool spawnedBlocks = false;
    bool readSaveAtStart = false;
    bool lateRestored = false;
};
