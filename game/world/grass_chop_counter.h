#pragma once
// The mower's per-kind cut counts and the roll drops they cause: every N-th cut of one grass
// kind (N = numCutsBeforeDroppingGrassRoll, 5 by default, 0 for never) drops a grass roll worth
// N times the value of the first block of that kind cut on the island.
//
// A component of the mower. The cutting rule (PlayerController::TryChop) calls CountCut for each
// block it cuts; the counts are per island and cleared whenever the ship's status changes.
// Kinds are told apart by their colour, exactly; the records stay sorted by value, cheapest
// first, and a record's Index is its place in that order (the trailer's bar reads index 1 as
// premium and 2 as second premium).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"

class ChopIndicator;
class GrassRoll;

class GrassChopCounter : public engine::Component {
public:
    struct GrassChopDetails {
        engine::Color Color = engine::Colors::white;
        int Number = 0;            // cuts of this colour on this island
        uint8_t Index = 0;         // place in allGrass
        float ValuePerUnit = 0.f;  // the Value of the first block of this colour cut here
    };

    // Scales every roll made from now on (half size on a planet island).
    static engine::RuntimeField<float> GrassRollGlobalScaler;
    // The counter of the mower in play, or empty.
    static engine::RuntimeField<engine::Ref<GrassChopCounter>> Instance;

    // Authored.
    uint8_t numCutsBeforeDroppingGrassRoll = 5;
    bool spawnGrassUp = true;
    float spawnGrassUpDistance = 20.f;
    std::string grassRollTemplate = "GrassRoll";

    ~GrassChopCounter() override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Counts one cut of the block's kind and drops a roll at every N-th (when the block may).
    // True when the cut completes a multiple of the cuts between rolls of its kind.
    bool CountCut(const ChopIndicator& block);
    // A roll of the record's kind at `position` (raised by spawnGrassUpDistance when spawnGrassUp),
    // or null when the roll template cannot be made.
    GrassRoll* DropGrass(const GrassChopDetails& record, const engine::Vector3& position);
    GrassRoll* DropGrass(const GrassChopDetails& record, const engine::Transform& at);
    void ClearCounts() { allGrass.clear(); }

    const std::vector<GrassChopDetails>& AllGrass() const { return allGrass; }
    uint8_t NumCutsBeforeDroppingGrassRoll() const { return numCutsBeforeDroppingGrassRoll; }

private:
    std::vector<GrassChopDetails> allGrass;
    engine::Subscription shipStatusSubscription;
};
