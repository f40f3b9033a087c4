/*
 * Keeps the application's and the device's settings behind static accessors, in two stores.
 * Identity, paths, load hooks and similar settings sit in one process-wide object reached through
 * F(); the platform and screen values sit in an object that R() fetches from RuntimeState. Setters
 * take effect on the next read, and the storage paths are joined from the root on each call.
 * Nothing here takes a lock, so threads that share these settings must order their own calls.
 */
#include "engine/core/application.h"

#include <cstdlib>
#include <map>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/core/runtime_state.h"

namespace engine {

namespace {
// Set once by the program before its runtime starts: paths, identity, the device's settings.
struct Facts {
    bool playing = true;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string identifier = "com.veldane.mower";
    std::string version = "1.0.0";
    int targetFrameRate = -1;
    std::string language = "English";
    std::filesystem::path root = std::filesystem::temp_directory_path() / "mower";
    std::filesystem::path content;
    std::map<LoadHook, std::vector<std::function<void()>>> hooks;
};
Facts& F() {
    // Built on first use, so code that adds hooks or sets paths during static initialisation finds
    // it constructed.
    static Facts facts;
    return facts;
}
// What a run may change: the platform flag and the screen.
struct RunFacts {
    RuntimePlatform platform = RuntimePlatform::Android;
    int width = 1080, height = 1920, refresh = 60;
    float dpi = 420.f;
};
RunFacts& R() {
    return RuntimeState<RunFacts>();
}
}  // namespace

RuntimePlatform Application::Platform() {
    return R().platform;
}
void Application::SetPlatform(RuntimePlatform p) {
    R().platform = p;
}
bool Application::IsMobilePlatform() {
    return R().platform == RuntimePlatform::Android;
}
bool Application::IsEditor() {
    return R().platform == RuntimePlatform::LinuxEditor;
}
bool Application::IsPlaying() {
    return F().playing;
}
void Application::SetPlaying(bool playing) {
    F().playing = playing;
}
NetworkReachability Application::InternetReachability() {
    return F().reachability;
}
void Application::SetInternetReachability(NetworkReachability v) {
    F().reachability = v;
}
// The reference points into the shared settings: a later SetIdentity changes the text a caller
// still holds.
const std::string& Application::Identifier() {
    return F().identifier;
}
const std::string& Application::Version() {
    return F().version;
}
void Application::SetIdentity(std::string identifier, std::string version) {
    F().identifier = std::move(identifier);
    F().version = std::move(version);
}
int Application::TargetFrameRate() {
    return F().targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    F().targetFrameRate = fps;
}
const std::string& Application::SystemLanguage() {
    return F().language;
}
void Application::SetSystemLanguage(std::string language) {
    F().language = std::move(language);
}

void Application::SetDataRoot(const std::filesystem::path& root) {
    F().root = root;
}
const std::filesystem::path& Application::DataRoot() {
    return F().root;
}
// With the root /srv/run this gives /srv/run/persistent. Only the path is formed; the directory is
// not created here.
std::filesystem::path Application::PersistentDataPath() {
    return F().root / "persistent";
}
std::filesystem::path Application::DataPath() {
    return F().root / "data";
}
std::filesystem::path Application::TemporaryCachePath() {
    return F().root / "cache";
}
std::filesystem::path Application::StreamingAssetsPath() {
    return F().root / "streaming";
}

// The first source that is set wins: SetContentPath, then the environment variable, then the path
// compiled in as a macro of the same name. A variable that is set but empty counts as unset.
std::filesystem::path Application::ContentPath() {
    if (!F().content.empty()) return F().content;
    if (const char* env = std::getenv("MOWER_CONTENT_DIR"); env && *env) return env;
    return MOWER_CONTENT_DIR;
}
void Application::SetContentPath(const std::filesystem::path& path) {
    F().content = path;
}

void Application::AddLoadHook(LoadHook when, std::function<void()> hook) {
    F().hooks[when].push_back(std::move(hook));
}
void Application::RunLoadHooks(LoadHook when) {
    // Runs a copy, so a hook may add or clear hooks without breaking this loop; one added
    // meanwhile waits for the next run. Hooks stay registered, so a second call runs them again.
    auto hooks = F().hooks[when];
    for (auto& h : hooks) h();
}
void Application::ClearLoadHooks() {
    F().hooks.clear();
}

void Application::Quit() {
    if (Runtime* r = Runtime::Current()) r->SendApplicationQuit();
}

int Screen::Width() {
    return R().width;
}
int Screen::Height() {
    return R().height;
}
int Screen::RefreshRate() {
    return R().refresh;
}
float Screen::Dpi() {
    return R().dpi;
}
// Leaving out the last two arguments resets them to 60 and 420, it does not keep the current
// values.
void Screen::Set(int width, int height, int refreshRate, float dpi) {
    R().width = width;
    R().height = height;
    R().refresh = refreshRate;
    R().dpi = dpi;
}

}  // namespace engine
