/*
 * Carries the player from island to island and keeps the counters that decide which one comes
 * next. The counters live in the preference store behind static caches, so they can be used
 * without a GameManager. SpawnLevel reads them to pick, check and create an island, WinGame
 * advances them, and TravelToNewIsland stores the chosen index before it plays the journey.
 * Progress events from the grass trigger saves and ads on the way. The long steps are coroutines
 * or tasks that wait across frames, so singletons are looked up again after a wait.
 */
#include "game/world/game_manager.h"

#include <algorithm>
#include <string>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/singleton.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/camera.h"
#include "engine/tween/tweens.h"
#include "game/progression/ad_manager.h"
#include "game/progression/game_analytics_event_manager.h"
#include "game/progression/haptic_manager.h"
#include "game/progression/review_utility.h"
#include "game/world/camera_control.h"
#include "game/world/drone_target_zone_controller.h"
#include "game/world/frame_condition.h"
#include "game/world/game_save_manager.h"
#include "game/world/gift_screen.h"
#include "game/world/grass_section_controller.h"
#include "game/world/instanced_indirect_grass_renderer.h"
#include "game/world/player_controller.h"
#include "game/world/player_ship_control.h"
#include "game/world/scene_load_manager.h"

engine::RuntimeField<engine::Ref<GameManager>> GameManager::Instance;
engine::RuntimeField<int> GameManager::UnadjustedGlobalLevelOn = 0;

namespace {

constexpr const char* kGlobalLevelKey = "Level";
constexpr const char* kLevelOnCurrentKey = "LevelOnCurrent";
constexpr const char* kLevelPlayedCounterKey = "LevelPlayedCounter";
constexpr const char* kLevelStartedKey = "LevelStarted";
constexpr const char* kBonusLevelOnKey = "BonusLevelOn";
constexpr const char* kWorldOnKey = "WorldOn";
constexpr const char* kLastShownMapLevelKey = "LastShownMapLevel";
constexpr const char* kLastPresentLevelKey = "LastPresentLevel";
constexpr const char* kLastDroneLevelKey = "LastDroneLevel";
constexpr const char* kDidRateKey = "DidRate";
constexpr const char* kAskedForRatingKey = "AskedForRating";
// With nothing stored yet, the last gift or drone counts as far in the past: even at global level
// 0 the gap is 50.
constexpr int kSpacingDefault = -50;
constexpr int kPresentPicks = 100;
constexpr float kPresentMinZ = 750.f;
constexpr float kPresentMinDistance = 100.f;
constexpr int kTweenCapacity = 1500;
constexpr int kDockedWaitMilliseconds = 750;

// -1 marks a counter not read yet. ReadCounter's default lower bound of 0 keeps a stored value
// from being mistaken for that mark.
engine::RuntimeField<int> globalLevel = -1;
engine::RuntimeField<int> levelOnCurrent = -1;
engine::RuntimeField<int> levelPlayedCounter = -1;
engine::RuntimeField<int> levelStarted = -1;
engine::RuntimeField<int> bonusLevelOn = -1;

constexpr int kMaxCounter = 1'000'000;

// The level flow adds to its counters (the label's level + 1, gaps between levels); a damaged
// stored counter is read within bounds, so that arithmetic cannot overflow.
int ReadCounter(const char* key, int defaultValue, int min = 0) {
    const int stored = engine::PlayerPrefs::GetInt(key, defaultValue);
    const int clamped = std::clamp(stored, min, kMaxCounter);
    if (clamped != stored)
        engine::Debug::LogError(std::string("Stored ") + key + " " + std::to_string(stored) + " is outside " +
                                std::to_string(min) + "..1000000; reading it as " + std::to_string(clamped));
    return clamped;
}

// A counter with no conversion: read once, then cached.
int ReadCached(int& cache, const char* key, int defaultValue) {
    if (cache == -1) cache = ReadCounter(key, defaultValue);
    return cache;
}

// Cache and store change together, so a getter sees the new value at once. The value is stored as
// given; the bounds apply when it is next read from the store.
void WriteCached(int& cache, const char* key, int value) {
    cache = value;
    engine::PlayerPrefs::SetInt(key, value);
}

void SetCamera(CameraControl::CameraState state) {
    if (CameraControl* cameras = CameraControl::Instance.Get()) cameras->SetCameraState(state);
}

CharacterMovementHandler* MowerMovement() {
    PlayerController* player = PlayerController::Instance.Get();
    return player ? player->GetCharacterMovementHandler() : nullptr;
}

void EnableMowerMovement(bool enabled) {
    if (CharacterMovementHandler* handler = MowerMovement()) handler->SetEnabled(enabled);
}

}  // namespace

int GameManager::GlobalLevel() {
    if (globalLevel != -1) return globalLevel;
    // A save from the days of worlds: each world stood for a run of islands.
    const int world = engine::PlayerPrefs::GetInt(kWorldOnKey, 0);
    if (world > 0) {
        // Raised and deleted together: a kill in between must not raise it twice.
        engine::PlayerPrefs::Batch migration;
        // World 2 with a stored level of 3 becomes 12. A stored level of 8 or more is dropped to 0
        // and replaced by 7 extra, so world 2 with level 9 becomes 16.
        int add = world == 1 ? 4 : 9;
        if (ReadCounter(kGlobalLevelKey, 0) >= 8) {
            engine::PlayerPrefs::SetInt(kGlobalLevelKey, 0);
            add += 7;
        }
        engine::PlayerPrefs::SetInt(kGlobalLevelKey, ReadCounter(kGlobalLevelKey, 0) + add);
        // Removing the key is what marks the conversion as done; while it stays above 0, the next
        // launch would add the levels again.
        engine::PlayerPrefs::DeleteKey(kWorldOnKey);
    }
    globalLevel = ReadCounter(kGlobalLevelKey, 0);
    return globalLevel;
}

void GameManager::SetGlobalLevel(int value) {
    WriteCached(globalLevel, kGlobalLevelKey, value);
}

// Without a stored island the player starts at the furthest level reached, and the map's last
// shown level is set to match. A stored index is returned as it is, so it may lie behind
// GlobalLevel while an older island is replayed.
int GameManager::LevelOnCurrent() {
    if (levelOnCurrent != -1) return levelOnCurrent;
    const int stored =
        engine::PlayerPrefs::HasKey(kLevelOnCurrentKey) ? ReadCounter(kLevelOnCurrentKey, 0) : -1;
    const int frontier = GlobalLevel();
    if (stored == -1 && stored < frontier) {
        levelOnCurrent = frontier;
        engine::PlayerPrefs::Batch first;
        engine::PlayerPrefs::SetInt(kLastShownMapLevelKey, frontier);
        engine::PlayerPrefs::SetInt(kLevelOnCurrentKey, frontier);
    } else {
        levelOnCurrent = stored;
    }
    return levelOnCurrent;
}

// The value is stored before the event is raised, so listeners that call LevelOnCurrent get the
// new island. Without a GameManager it is still stored, but nobody is told.
void GameManager::SetLevelOnCurrent(int value) {
    WriteCached(levelOnCurrent, kLevelOnCurrentKey, value);
    if (GameManager* game = Instance.Get()) game->OnLevelChanged.Invoke(value);
}

int GameManager::LevelPlayedCounter() {
    return ReadCached(levelPlayedCounter, kLevelPlayedCounterKey, 0);
}
void GameManager::SetLevelPlayedCounter(int value) {
    WriteCached(levelPlayedCounter, kLevelPlayedCounterKey, value);
}
int GameManager::LevelStarted() {
    return ReadCached(levelStarted, kLevelStartedKey, 0);
}
void GameManager::SetLevelStarted(int value) {
    WriteCached(levelStarted, kLevelStartedKey, value);
}
int GameManager::BonusLevelOn() {
    return ReadCached(bonusLevelOn, kBonusLevelOnKey, 0);
}
void GameManager::SetBonusLevelOn(int value) {
    WriteCached(bonusLevelOn, kBonusLevelOnKey, value);
}

// Makes the next call of each getter read the store again, which is needed once the preferences
// have changed behind the caches.
void GameManager::ForgetCachedCounters() {
    globalLevel = levelOnCurrent = levelPlayedCounter = levelStarted = bonusLevelOn = -1;
    UnadjustedGlobalLevelOn = 0;
}

GameManager::~GameManager() = default;

void GameManager::Awake() {
    // A duplicate manager leaves before subscribing; otherwise each progress step would be handled
    // twice, with its saves and ads.
    if (!engine::RegisterSingleton(Instance, this)) return;
    progressSubscription = GrassSectionController::OnCurrentLevelProgressChanged.Subscribe(
        [this](float p) { OnLevelProgressChanged(p); });
}

void GameManager::Start() {
    if (Instance.Get() != this) return;  // a second manager, on its way out
    engine::Application::SetTargetFrameRate(engine::Screen::RefreshRate());
    engine::Tweens::SetCapacity(kTweenCapacity, kTweenCapacity);
}

void GameManager::Update() {
    if (vibeDelay > 0.f) vibeDelay -= engine::Time::DeltaTime();
}

void GameManager::OnDestroy() {
    progressSubscription.Reset();
    engine::ReleaseSingleton(Instance, this);
}

// With 5 levels between bonuses, played counts of 5, 10 and 15 are bonus turns, and so is
// FirstBonusLevel. A spacing of 0 turns the periodic ones off and must be tested before the
// modulo. The answer changes as soon as the played counter does.
bool GameManager::IsBonusLevel() const {
    const int played = LevelPlayedCounter();
    const bool periodic =
        played > 0 && LevelsBetweenBonusLevels != 0 && played % LevelsBetweenBonusLevels == 0;
    return periodic || played == FirstBonusLevel;
}

void GameManager::SetCurrentGameState(GameState state) {
    currentGameState = state;
    OnGameStateChanged.Invoke(state);
}

void GameManager::SetWorldDesign(WorldEnvironmentManager::WorldEnvironmentTag tag) {
    if (::WorldEnvironmentManager* environments = worldEnvironmentManager.Get())
        environments->ActivateEnvironment(tag);
}

void GameManager::UnloadAsset() {
    engine::GameObject* island = currentLevelOn.Get();
    if (!island) return;
    for (engine::Transform* child : island->transform().Children()) engine::Destroy(&child->gameObject());
    // An island that Addressables does not release as its own instance is destroyed as an ordinary
    // object.
    if (!engine::Addressables::ReleaseInstance(island)) engine::Destroy(island);
    currentLevelOn.Reset();
}

engine::Routine GameManager::SpawnLevel() {
    if (IsSpawningLevel) co_return;
    // Keeps a second call from spawning another island during the waits below. Each exit from here
    // on must clear it, or no further level could be spawned.
    IsSpawningLevel = true;

    ADManager* ads = ADManager::Instance.Get();
    // A played count of 1 means the second level. The reset comes before the trigger below, so the
    // trigger already sees the restarted timer.
    if (LevelPlayedCounter() == 1 && ads && ADManager::resetADTriggerLevel2) ads->ResetADTriggerTimer();
    if (ads && ADManager::hasADShipEnteringNewZone) {
        ads->OnInterstitialTrigger("default");
        // The old island stays in place until the ad has closed. The manager is looked up in each
        // test, so its removal ends the wait instead of hanging it.
        co_await engine::Until{[] {
            ADManager* a = ADManager::Instance.Get();
            return !a || !a->FullScreenADShowing();
        }};
    }

    UnloadAsset();

    // Waits for the scene loader and the previous grass renderer to be gone and for this scene to
    // be the active one. A grass renderer found after the spawn, as in SpawnPresent, is then not a
    // leftover of the last island.
    co_await engine::Until{[this] {
        return !SceneLoadManager::Instance && engine::Scenes().GetActiveScene() == gameObject().scene() &&
               !InstancedIndirectGrassRenderer::Instance;
    }};

    GameAnalyticsEventManager::StartLevel(LevelPlayedCounter());
    // Reports each new level once. With current, global and started all at 4 the event is sent and
    // started becomes 5; a relaunch on 4 is then below it and stays silent.
    if (LevelOnCurrent() >= LevelStarted()) {
        if (LevelStarted() == 0) GameAnalyticsEventManager::FirstGameLaunch();
        GameAnalyticsEventManager::StartLevelGlobal(GlobalLevel());
        SetLevelStarted(GlobalLevel() + 1);
    }
    // A snapshot for the progress handler: WinGame may raise GlobalLevel while this island is
    // still in play, and the thresholds must keep judging the level it began with.
    UnadjustedGlobalLevelOn = GlobalLevel();

    if (allLevels.empty()) {
        engine::Debug::LogError("No islands are authored; there is nothing to spawn", this);
        IsSpawningLevel = false;
        co_return;
    }
    // Past the last island the last one is played again: with 25 islands, index 30 becomes 24. A
    // bonus island replaces just the asset, so the environment still comes from this entry.
    const LevelDetail detail = allLevels[std::clamp(LevelOnCurrent(), 0, LevelCount() - 1)];
    std::string asset = detail.level;
    if (IsBonusLevel()) {
        if (bonusLevels.empty()) {
            // Without bonus islands the bonus turn plays the regular island instead.
            engine::Debug::LogError("A bonus level is due but no bonus island is authored", this);
        } else {
            const int count = static_cast<int>(bonusLevels.size());
            // Cycles through the bonus islands: with 3 of them, 7 gives index 1. The added count
            // keeps a negative value in range too, so -1 gives 2.
            asset = bonusLevels[((BonusLevelOn() % count) + count) % count];
        }
    }

    // The check runs before anything is created, so a broken island leaves nothing to clean up.
    // When no readLevel is set, the island goes ahead unchecked.
    if (std::string problem = readLevel ? readLevel(asset) : std::string(); !problem.empty()) {
        // Another island in its place would leave the player's index meaning another island; the
        // content is broken, and the program says so with its exit code.
        engine::Debug::LogError("The island '" + asset + "' cannot be played: " + problem, this);
        IsSpawningLevel = false;
        if (engine::Runtime* runtime = engine::Runtime::Current()) runtime->RequestQuit(1);
        co_return;
    }
    engine::InstantiateHandle spawning = engine::Addressables::InstantiateAsync(asset);
    // The environment is switched while the island is still loading, so the change does not add to
    // the wait.
    SetWorldDesign(detail.environment);
    co_await spawning;
    if (spawning->Failed() || !spawning->Result) {
        engine::Debug::LogError("The island '" + asset + "' could not be spawned: " + spawning->Error(),
                                this);
        IsSpawningLevel = false;
        co_return;
    }

    if (LevelPlayedCounter() > 2 && !IsBonusLevel() && !giftBoxTemplate.empty()) {
        // Seeding with the played counter makes the draws repeatable: spawning the same level
        // again after a relaunch starts from the same random sequence, including the picks for the
        // gift's place.
        engine::Random::InitState(static_cast<uint64_t>(LevelPlayedCounter()));
        const int gap = GlobalLevel() - ReadCounter(kLastPresentLevelKey, kSpacingDefault, kSpacingDefault);
        if (gap >= 3 && engine::Random::Value() > 0.2f - 0.1f * static_cast<float>(gap)) SpawnPresent();
    }
    PlayerController* player = PlayerController::Instance.Get();
    if (LevelPlayedCounter() > 3 && player && player->PowerupActiveCount() <= 1 &&
        !bonusDroneTemplate.empty()) {
        engine::Random::InitState(static_cast<uint64_t>(LevelPlayedCounter()));
        const int gap = GlobalLevel() - ReadCounter(kLastDroneLevelKey, kSpacingDefault, kSpacingDefault);
        if (gap >= 2 && engine::Random::Value() > 0.2f - 0.1f * static_cast<float>(gap)) SpawnDrone();
    }

    currentLevelOn = spawning->Result;
    IsSpawningLevel = false;
}

void GameManager::SpawnPresent() {
    InstancedIndirectGrassRenderer* grass = InstancedIndirectGrassRenderer::Instance.Get();
    if (!grass || grass->allGrassPos.empty()) {
        // The gift box stands on a blade position; an island without grass has none.
        engine::Debug::LogWarning("No grass positions to place the gift box on", this);
        return;
    }
    engine::PlayerPrefs::SetInt(kLastPresentLevelKey, LevelPlayedCounter());
    engine::GameObject* present = engine::Templates::Instantiate(giftBoxTemplate);
    if (!present) return;
    DroneTargetZoneController* zone = engine::FindObjectOfType<DroneTargetZoneController>();
    const auto& positions = grass->allGrassPos;
    engine::Vector3 chosen{0.f};
    // Up to 99 picks are tested for being far enough along z and away from the drone zone. The
    // loop is bounded because an island may have no such blade; without a drone zone no pick
    // passes and the hundredth is used.
    for (int pick = 1; pick <= kPresentPicks; ++pick) {
        chosen = positions[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(positions.size())))];
        if (pick == kPresentPicks) break;  // the last pick is used untested
        if (zone && chosen.z >= kPresentMinZ &&
            engine::Distance(chosen, zone->transform().Position()) >= kPresentMinDistance)
            break;
    }
    present->transform().SetPosition(chosen);
}

void GameManager::SpawnDrone() {
    engine::PlayerPrefs::SetInt(kLastDroneLevelKey, LevelPlayedCounter());
    engine::Templates::Instantiate(bonusDroneTemplate);
}

void GameManager::OnLevelProgressChanged(float progress) {
    // Global level 0 gets neither these saves nor these ads, and lastCheckedProgress stays
    // untouched there.
    if (UnadjustedGlobalLevelOn <= 0) return;
    // A threshold fires when progress crosses it, so going from 0.14 to 0.16 saves once and
    // staying at 0.16 does not save again. A crossing in the first five seconds of game time is
    // passed over for good, since the last progress is still recorded below.
    if (engine::Time::GameTime() > 5.0)
        for (float threshold : {0.15f, 0.25f, 0.9f})
            if (progress >= threshold && lastCheckedProgress < threshold)
                if (GameSaveManager* saves = GameSaveManager::Instance.Get()) saves->SaveGame();
    ADManager* ads = ADManager::Instance.Get();
    if (ads && progress >= 0.45f && ADManager::hasFirstADTrigger && lastCheckedProgress < 0.45f)
        ads->OnInterstitialTrigger("default");
    // The second trigger also needs a high enough level. One jump from 0.4 to 0.85 crosses both
    // marks and calls the trigger twice.
    if (ads && ADManager::hasTwoADTriggers && progress >= 0.8f &&
        UnadjustedGlobalLevelOn >= ADManager::startingLevelForTwoADTriggers && lastCheckedProgress < 0.8f)
        ads->OnInterstitialTrigger("default");
    // Must stay last, as the tests above compare against the previous value. It follows progress
    // downwards too, so a new island that starts at 0 arms the thresholds again.
    lastCheckedProgress = progress;
}

void GameManager::WinGame() {
    // The level and the played counter move together (and with the star of a caller's batch).
    engine::PlayerPrefs::Batch win;
    // Just a regular win at the frontier opens the next level: with GlobalLevel at 4, winning
    // island 4 makes it 5 and replaying island 2 leaves it. The bonus test must come before the
    // played counter is raised, because it depends on that counter.
    if (LevelOnCurrent() >= GlobalLevel() && !IsBonusLevel()) {
        GameAnalyticsEventManager::WinLevelGlobal(GlobalLevel());
        SetGlobalLevel(LevelOnCurrent() + 1);
    }
    GameAnalyticsEventManager::WinLevel(LevelPlayedCounter());
    SetLevelPlayedCounter(LevelPlayedCounter() + 1);
}

engine::Task<> GameManager::TravelToNewIsland(int levelIndex, int delayLeaveMilliseconds) {
    if (levelIndex < 0 || levelIndex >= LevelCount()) {
        // Storing an index past the islands would strand every later launch on a clamped island.
        engine::Debug::LogError("TravelToNewIsland: no island " + std::to_string(levelIndex), this);
        co_return;
    }
    engine::Ref<GameManager> self(this);
    IsRunningLevelTransition = true;
    // Stored before the first wait, so quitting during the journey resumes on the new island.
    SetLevelOnCurrent(levelIndex);
    ::WorldEnvironmentManager* environments = worldEnvironmentManager.Get();
    // An island in another environment is reached by rocket, one in the same environment by
    // sailing. Without an environment manager the ship sails.
    const bool fly = environments && allLevels[static_cast<size_t>(levelIndex)].environment !=
                                         environments->CurrentEnvironment();
    PlayerShipControl* ship = PlayerShipControl::Instance.Get();
    if (ship) ship->CloseBridge();

    if (!fly) {
        SetCamera(CameraControl::CameraState::FullIsland);
        co_await engine::Delay(std::max(delayLeaveMilliseconds, 0));
        if (!self) co_return;
        engine::Ref<PlayerShipControl> shipRef(PlayerShipControl::Instance.Get());
        // Must come before the wait for Idle below: a ship still lying idle would end that wait at
        // once and skip the crossing.
        if (shipRef) shipRef->SetMovementStatus(PlayerShipControl::CurrentMovementStatus::Leaving);
        // Kept and awaited after docking, so the ship does not have to wait for the mower to reach
        // its start.
        engine::Task<> moving;
        if (PlayerController* player = PlayerController::Instance.Get())
            moving = player->MoveToStartPosition();
        EnableMowerMovement(false);
        // Named, not a temporary: GCC 12 destroys temporaries of a co_await operand twice.
        FrameCondition docked([shipRef] {
            return !shipRef || shipRef->CurrentMovement() == PlayerShipControl::CurrentMovementStatus::Idle;
        });
        co_await docked;
        if (!self) co_return;
        co_await engine::Delay(kDockedWaitMilliseconds);
        if (moving.Valid()) co_await moving;
        if (!self) co_return;
        SetCamera(CameraControl::CameraState::InGameFar);
    } else {
        EnableMowerMovement(false);
        SetCurrentGameState(GameState::WorldTransition);
        // The old island's grass is switched off before the rocket starts, so it is not drawn
        // during the flight.
        if (InstancedIndirectGrassRenderer* grass = InstancedIndirectGrassRenderer::Instance.Get())
            grass->SetEnabled(false);
        if (PlayerShipControl* s = PlayerShipControl::Instance.Get()) co_await s->ActivateRocket();
        if (!self) co_return;
        if (PlayerController* player = PlayerController::Instance.Get()) {
            player->DelayLeaveLevel = 1.f;
            co_await player->MoveToStartPosition();
        }
        if (!self) co_return;
        SetCurrentGameState(GameState::InGame);
    }
    IsRunningLevelTransition = false;
    // Both routes switched the mower's movement off, and this is where it comes back. An earlier
    // return after a wait means the manager itself is gone.
    EnableMowerMovement(true);
}

void GameManager::TriggerPopups() {
    StartCoroutine(CheckRateMe());
}

engine::Routine GameManager::CheckRateMe() {
    if (!ADManager::Instance || !ADManager::rateMeEnabled || engine::PlayerPrefs::GetInt(kDidRateKey, 0) == 1)
        co_return;
    // Lets a running interstitial finish first, so the rating request does not appear together
    // with it. The played counter is read after this wait.
    co_await engine::Until{[] {
        ADManager* ads = ADManager::Instance.Get();
        return !ads || !ads->InterstitialShowing;
    }};
    if (engine::PlayerPrefs::GetInt(kAskedForRatingKey, 0) != 0) co_return;
    // Asks at exactly one played count: with a value of 5, a call at 4 or 6 does nothing.
    if (ADManager::rateMeFirstShowIntervalValue != LevelPlayedCounter()) co_return;
    gameObject().AddComponent<ReviewUtility>();
    // Both marks are set on asking, whatever the player answers, so neither a later call nor a
    // relaunch asks again.
    engine::PlayerPrefs::SetInt(kDidRateKey, 1);
    engine::PlayerPrefs::SetInt(kAskedForRatingKey, 1);
}

void GameManager::ActivateSkinUnlock(std::shared_ptr<Skin> skin) {
    if (!skin) {
        // An empty box would open a gift screen with nothing to give.
        engine::Debug::LogError("ActivateSkinUnlock: no skin to show", this);
        return;
    }
    engine::GameObject* gift = engine::Templates::Instantiate(presentObject);
    if (!gift) {
        engine::Debug::LogError("The gift of a won skin could not be created from '" + presentObject + "'",
                                this);
        return;
    }
    GiftScreen::Current().ShowSkinUnlock(*gift, std::move(skin), this);
}

void GameManager::SetPlayerMovementStatus(bool status) {
    if (CharacterMovementHandler* handler = MowerMovement()) {
        handler->SetMovementStatus(false);
        handler->SetEnabled(status);
    }
}

void GameManager::OnLeaveButtonPressed() {
    if (PlayerController* mower = PlayerController::Instance.Get()) mower->TeleportToLeave();
}

// Limits the haptics to one per vibeDelayMax seconds, counted down in Update. Calls in between are
// dropped, not queued.
void GameManager::TryVibeLight() {
    if (vibeDelay > 0.f) return;
    vibeDelay = vibeDelayMax;
    HapticManager::PlayHaptic(HapticManager::Preset::SoftImpact);
}

void GameManager::ClearPlayerPrefs() {
    engine::PlayerPrefs::DeleteKey(kLevelOnCurrentKey);
    engine::PlayerPrefs::DeleteAll();
}
