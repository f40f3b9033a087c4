#pragma once
// The mid-level snapshot of the island in play, kept in the preference store so that a restart
// does not lose the cut grass: which blocks are still uncut, and the value of the rolls on the
// trailer (the rolls are not restored; their value is paid at the next start). Written at the
// level flow's progress points and at each new star, at most once every 5 s of game time, only
// while remote configuration has switched saving on; read when the island's grass field starts;
// deleted when the ship leaves the island.
//
// The manager is made with the game scene, before the remote values arrive. So that a saved
// payout is neither lost nor paid twice, it is credited once, when saving is first on in this
// process (at creation or when the remote values switch it on), always before this process's
// first save; with saving off it stays stored. A grass field that started while saving was off
// is restored the same way once saving is switched on.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"
#include "game/world/grass_section_controller.h"

class GameSaveManager : public engine::Component {
public:
    static constexpr double kSaveInterval = 5.0;
    static constexpr const char* kPayoutItem = "SavedPayout";

    static engine::RuntimeField<engine::Ref<GameSaveManager>> Instance;
    static engine::RuntimeField<bool> IsSavingEnabled;
    // What the remote values call: sets IsSavingEnabled, and when it is on, credits a waiting
    // payout and restores a field that started without its snapshot.
    static void SetSavingEnabled(bool enabled);

    // Authored: the template of the object that repaints cut ground (a PaintSphere).
    std::string paintSphereObject;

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
    // The stored payout has been looked at (credited, refused or found absent) in this process.
    bool HasCheckedSavedPayout() const { return checkedSavedPayout; }

private:
    // Once per process, while saving is on: credits a valid "SavedPayout" and deletes it.
    void TryCreditSavedPayout();

    double lastSaveTime = 0.0;
    bool checkedSavedPayout = false;
};
