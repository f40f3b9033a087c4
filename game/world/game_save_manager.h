#pragma once
// The mid-level snapshot of the island in play, kept in the preference store so that a restart
// does not lose the cut grass. Saving is off until remote configuration switches it on.
//
// What is here: the switch, the save's gates (switch, bonus island, the 5 s throttle, an island
// with its grass renderer and grass field), reading whether a usable snapshot exists and its
// uncut blocks (which the grass field restores), repainting the cut ground of a restored island,
// and deleting the snapshot when the ship leaves. Writing the uncut blocks and the carried rolls'
// value needs the mower's trailer, and arrives with it.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/world/grass_section_controller.h"

class GameSaveManager : public engine::Component {
public:
    static engine::Ref<GameSaveManager> Instance;
    static bool IsSavingEnabled;

    ~GameSaveManager() override;
    void Awake() override;
    void OnDestroy() override;

    void SaveGame();
    // A complete snapshot of the island in play exists and may be used.
    bool HasSave() const;
    // The saved uncut blocks of the island in play: none without a usable snapshot, or when its
    // "SavedChops" text is not such a record (logged).
    std::optional<GrassSectionController::SavableChops> GetSavedChop() const;
    // Paints the ground at each spot with a disc of `radius`, each spot a stroke of its own.
    void PaintInAllCutChops(const std::vector<engine::Vector3>& spots, float radius);
    // Removes the snapshot; it only touches the preference store, so it needs no manager object.
    static void DeleteSave();

    // "LevelSave_" and the island index in five digits.
    static std::string LevelSaveName();
    // The island's grass renderer and grass field both exist.
    static bool DoesLevelExist();

    double LastSaveTime() const { return lastSaveTime; }

private:
    double lastSaveTime = 0.0;
};
