#pragma once
// Opens a link outside the game: the system's browser or store. Only http, https and market
// links pass (scheme compared without case, no spaces or control characters); anything else is
// refused and logged, since links reach here from servers and configuration. Every accepted
// link is logged as "Opening URL: <url>".
//
// On a desktop the default launcher starts `xdg-open` with the link as its one argument (no
// shell), without waiting for it. Tests and the simulated phone install their own launcher.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UrlOpener {
public:
    // Returns whether the link was handed over.
    using Launcher = std::function<bool(const std::string& url)>;

    // False when the link is refused or the launcher fails.
    static bool Open(std::string url);
    static bool IsAllowed(std::string_view url);

    // An empty launcher puts the system opener back.
    static void SetLauncher(Launcher launcher);
    // Links handed to the launcher, oldest first (the most recent kMaxRemembered).
    static std::vector<std::string> OpenedUrls();
    static void ClearOpenedUrls();

    // The desktop launcher: `xdg-open <url>` through posix_spawnp.
    static bool LaunchSystemOpener(const std::string& url);

    static constexpr std::size_t kMaxRemembered = 256;
};

}  // namespace engine
