/*
 * Checks a link, remembers it and passes it to the installed launcher, or to the system opener
 * when none is set. The launcher, the remembered links and the started child processes share one
 * state behind one mutex. That mutex is not recursive, so Open releases it before launching, and
 * LaunchSystemOpener then takes it again itself.
 */
#include "engine/net/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

#include "engine/core/debug.h"
#include "engine/net/url_check.h"

extern char** environ;

namespace engine {
namespace {

struct OpenerState {
    std::mutex mutex;
    UrlOpener::Launcher launcher;
    std::deque<std::string> opened;
    // Openers we started and have not reaped yet; reaped without blocking on the next launch.
    std::vector<pid_t> children;
};

OpenerState& GetState() {
    // Built on first use, and C++ makes that initialisation thread-safe, so callers need no setup
    // step.
    static OpenerState state;
    return state;
}

std::string Refusal(std::string_view url) {
    return net::UrlRefusal(url, {"http", "https", "market"});
}

}  // namespace

bool UrlOpener::IsAllowed(std::string_view url) {
    return Refusal(url).empty();
}

bool UrlOpener::Open(std::string url) {
    std::string why = Refusal(url);
    if (!why.empty()) {
        Debug::LogError("UrlOpener: refused " + net::QuoteForLog(url) + ": " + why);
        return false;
    }
    Debug::Log("Opening URL: " + url);
    OpenerState& state = GetState();
    Launcher launcher;
    {
        std::lock_guard lock(state.mutex);
        // Copied so that SetLauncher on another thread can't replace the function while it runs.
        launcher = state.launcher;
        state.opened.push_back(url);
        // The 257th link pushes out the oldest. A link is remembered before the launch, so it
        // stays listed even if the launcher then fails.
        if (state.opened.size() > kMaxRemembered) state.opened.pop_front();
    }
    // Outside the lock: a launcher may log or open another link.
    return launcher ? launcher(url) : LaunchSystemOpener(url);
}

void UrlOpener::SetLauncher(Launcher launcher) {
    OpenerState& state = GetState();
    std::lock_guard lock(state.mutex);
    state.launcher = std::move(launcher);
}

std::vector<std::string> UrlOpener::OpenedUrls() {
    OpenerState& state = GetState();
    std::lock_guard lock(state.mutex);
    return {state.opened.begin(), state.opened.end()};
}

void UrlOpener::ClearOpenedUrls() {
    OpenerState& state = GetState();
    std::lock_guard lock(state.mutex);
    state.opened.clear();
}

bool UrlOpener::LaunchSystemOpener(const std::string& url) {
    OpenerState& state = GetState();
    std::lock_guard lock(state.mutex);
    // waitpid returns 0 while the child still runs, its pid once reaped, and -1 when there is no
    // such child to wait for. The last two leave the list; without this, finished openers would
    // remain zombies.
    std::erase_if(state.children, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });

    std::string program = "xdg-open";
    std::string argument = url;
    // argv needs writable char pointers, hence the local string copies.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // Returns the error number directly instead of setting errno. Success means the process
    // started, not that the link opened.
    int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        Debug::LogError("UrlOpener: could not start " + program + ": " + std::strerror(error));
        return false;
    }
    state.children.push_back(child);
    return true;
}

}  // namespace engine
