#pragma once
// The level flow. It owns the level counters in the preference store (the unlocked frontier,
// the island in play, the levels played, the next bonus island), decides whether the next island
// is a bonus island, spawns the island from its addressable template with its environment theme
// and unloads the previous one, runs the journey to another island, counts a level as won at its
// first star, and turns the island's cut progress into snapshot saves and interstitial triggers.
//
// Counters are read from the store once and cached for the process (a cache of -1 is "not read
// yet"); setters write the cache and the store at once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime_state.h"
#include "engine/core/task.h"
#include "game/progression/powerup_details.h"
#include "game/progression/skin.h"
#include "game/world/world_environment_manager.h"

class GameManager : public engine::Component {
public:
    enum class GameState { InGame = 0, WorldTransition = 1 };

    // One island, in island order.
    struct LevelDetail {
        WorldEnvironmentManager::WorldEnvironmentTag environment =
            WorldEnvironmentManager::WorldEnvironmentTag::Basic;
        std::string level;  // the island's addressable template
    };

    static constexpr float vibeDelayMax = 0.1f;

    static engine::RuntimeField<engine::Ref<GameManager>> Instance;

    // "Level": the highest unlocked island. Its first reading converts a legacy "WorldOn" save.
    static int GlobalLevel();
    static void SetGlobalLevel(int value);
    // "LevelOnCurrent": the island in play; seeded from GlobalLevel (with "LastShownMapLevel")
    // when missing. Setting it raises OnLevelChanged while the level manager exists.
    static int LevelOnCurrent();
    static void SetLevelOnCurrent(int value);
    // "LevelPlayedCounter": levels played.
    static int LevelPlayedCounter();
    static void SetLevelPlayedCounter(int value);
    // "LevelStarted": one more than the highest frontier level whose start went to analytics.
    static int LevelStarted();
    static void SetLevelStarted(int value);
    // "BonusLevelOn": the next bonus island, taken modulo their number.
    static int BonusLevelOn();
    static void SetBonusLevelOn(int value);
    // GlobalLevel when the current island was spawned; not stored.
    static engine::RuntimeField<int> UnadjustedGlobalLevelOn;
    // Forgets the cached counters, so the next readings go to the store (a fresh process).
    static void ForgetCachedCounters();

    engine::Event<int> OnLevelChanged;
    engine::Event<GameState> OnGameStateChanged;

    // Authored.
    engine::Ref<::WorldEnvironmentManager> worldEnvironmentManager;
    std::vector<LevelDetail> allLevels;
    std::vector<std::string> bonusLevels;  // addressable templates of the bonus islands
    // Reads the island behind a template ahead of its spawn: why it cannot be played (its file
    // named), empty when it can. Absent, every island is ready.
    std::function<std::string(const std::string& level)> readLevel;
    std::string giftBoxTemplate;     // empty while no gift box is authored
    std::string bonusDroneTemplate;  // empty while no bonus drone is authored
    std::string presentObject;       // the gift shown when a skin is won
    // The delivery drone's power-up (authored; read by the drone zone through DronePowerup()).
    std::shared_ptr<PowerupDetails> dronePowerup;
    int LevelsBetweenBonusLevels = 6;  // 0 switches the periodic bonus off
    int FirstBonusLevel = 3;

    bool IsRunningLevelTransition = false;
    bool IsSpawningLevel = false;

    ~GameManager() override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    bool IsBonusLevel() const;
    int LevelCount() const { return static_cast<int>(allLevels.size()); }
    int NumLevels() const { return LevelCount(); }
    engine::GameObject* CurrentLevelOn() const { return currentLevelOn.Get(); }
    GameState CurrentGameState() const { return currentGameState; }
    // Raises OnGameStateChanged, also when the state does not change.
    void SetCurrentGameState(GameState state);
    ::WorldEnvironmentManager* WorldEnvironmentManager() const { return worldEnvironmentManager.Get(); }
    const std::shared_ptr<PowerupDetails>& DronePowerup() const { return dronePowerup; }

    // Replaces the island; started by the ship when it starts entering.
    engine::Routine SpawnLevel();
    // The journey to island `levelIndex` (inside allLevels), by ship or by rocket.
    engine::Task<> TravelToNewIsland(int levelIndex, int delayLeaveMilliseconds);
    // The island's first star.
    void WinGame();
    void TriggerPopups();
    // Stops the mower at once and enables or disables its movement handler.
    void SetPlayerMovementStatus(bool status);
    // Shows the gift of a won skin on the gift screen, its camera stacked on the main camera.
    void ActivateSkinUnlock(std::shared_ptr<Skin> skin);
    // A light haptic, at most once per vibeDelayMax.
    void TryVibeLight();
    // The leave button: the mower goes to the island's exit.
    void OnLeaveButtonPressed();
    void SetWorldDesign(WorldEnvironmentManager::WorldEnvironmentTag tag);
    void UnloadAsset();
    void SpawnPresent();
    void SpawnDrone();
    // For a debug button: deletes "LevelOnCurrent", then every preference key.
    void ClearPlayerPrefs();

    // The handler of the grass field's progress event.
    void OnLevelProgressChanged(float progress);
    float LastCheckedProgress() const { return lastCheckedProgress; }

private:
    engine::Routine CheckRateMe();

    engine::Ref<engine::GameObject> currentLevelOn;
    GameState currentGameState = GameState::InGame;
    float vibeDelay = 0.f;
    float lastCheckedProgress = 0.f;
    engine::Subscription progressSubscription;
};
