#include "engine/core/application.h"

#include <cstdlib>
#include <map>
#include <vector>

#include "engine/core/runtime.h"

namespace engine {

namespace {
struct Facts {
    RuntimePlatform platform = RuntimePlatform::Android;
    bool playing = true;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string identifier = "com.veldane.mower";
    std::string version = "1.0.0";
    int targetFrameRate = -1;
    std::string language = "English";
    std::filesystem::path root = std::filesystem::temp_directory_path() / "mower";
    std::filesystem::path content;
    std::map<LoadHook, std::vector<std::function<void()>>> hooks;
    int width = 1080, height = 1920, refresh = 60;
    float dpi = 420.f;
};
Facts& F() {
    static Facts facts;
    return facts;
}
}  // namespace

RuntimePlatform Application::Platform() {
    return F().platform;
}
void Application::SetPlatform(RuntimePlatform p) {
    F().platform = p;
}
bool Application::IsMobilePlatform() {
    return F().platform == RuntimePlatform::Android;
}
bool Application::IsEditor() {
    return F().platform == RuntimePlatform::LinuxEditor;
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
    return F().width;
}
int Screen::Height() {
    return F().height;
}
int Screen::RefreshRate() {
    return F().refresh;
}
float Screen::Dpi() {
    return F().dpi;
}
void Screen::Set(int width, int height, int refreshRate, float dpi) {
    F().width = width;
    F().height = height;
    F().refresh = refreshRate;
    F().dpi = dpi;
}

}  // namespace engine
