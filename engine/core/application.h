#pragma once
// Facts about the application and the device it runs on, and its storage paths. The desktop
// and headless programs fill them at start; tests set what they need.
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };
enum class RuntimePlatform { LinuxPlayer, Android, LinuxEditor };
enum class LoadHook { AfterAssembliesLoaded, BeforeSceneLoad, AfterSceneLoad };

class Application {
public:
    static RuntimePlatform Platform();
    static void SetPlatform(RuntimePlatform platform);
    static bool IsMobilePlatform();
    static bool IsEditor();
    static bool IsPlaying();
    static void SetPlaying(bool playing);

    static NetworkReachability InternetReachability();
    static void SetInternetReachability(NetworkReachability value);

    static const std::string& Identifier();  // the package name
    static const std::string& Version();
    static void SetIdentity(std::string identifier, std::string version);

    static int TargetFrameRate();  // -1: as fast as the display allows
    static void SetTargetFrameRate(int fps);

    static const std::string& SystemLanguage();  // an English language name, e.g. "English"
    static void SetSystemLanguage(std::string language);

    // All storage lives under one root: persistent data, data, cache and streaming assets.
    static void SetDataRoot(const std::filesystem::path& root);
    static const std::filesystem::path& DataRoot();
    static std::filesystem::path PersistentDataPath();
    static std::filesystem::path DataPath();
    static std::filesystem::path TemporaryCachePath();
    static std::filesystem::path StreamingAssetsPath();
    // Authored content (resources, islands, tables); MOWER_CONTENT_DIR overrides the built-in path.
    static std::filesystem::path ContentPath();
    static void SetContentPath(const std::filesystem::path& path);

    // Load hooks, run by the program in this order: after code load, before the first scene,
    // after the first scene.
    static void AddLoadHook(LoadHook when, std::function<void()> hook);
    static void RunLoadHooks(LoadHook when);
    static void ClearLoadHooks();

    static void Quit();
};

class Screen {
public:
    static int Width();
    static int Height();
    static int RefreshRate();
    static float Dpi();
    static void Set(int width, int height, int refreshRate = 60, float dpi = 420.f);
};

}  // namespace engine
