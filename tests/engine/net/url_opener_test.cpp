/*
 * Checks which links UrlOpener accepts, what it logs and remembers, and how it starts the desktop
 * opener. The first fixture replaces the launcher with a lambda that records each URL, so nothing
 * leaves the process; the second keeps the default launcher and changes PATH, so a real child
 * process runs. The launcher and the list of opened links belong to UrlOpener itself rather than
 * to an instance, so the first fixture resets both around each test.
 */
#include "engine/net/url_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/debug.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        UrlOpener::ClearOpenedUrls();
        // The lambda holds `this`, so it must not outlive the fixture. TearDown replaces it with
        // an empty launcher before the object goes away.
        UrlOpener::SetLauncher([this](const std::string& url) {
            launched.push_back(url);
            return launcherResult;
        });
    }
    void TearDown() override {
        UrlOpener::SetLauncher({});
        UrlOpener::ClearOpenedUrls();
    }

    std::vector<std::string> launched;
    bool launcherResult = true;
};

TEST_F(UrlOpenerTest, AllowedSchemesReachTheLauncherExactly) {
    const std::vector<std::string> accepted = {
        "https://example.com/page",
        "http://example.com",
        "HTTPS://Example.com/A?b=c&d=%20e#frag",
        "HtTp://example.com/",
        "market://details?id=com.example.game",
        "MARKET://details?id=com.example.game&referrer=a%3Db",
        "https://example.com/$(id);`id`|'\"",
    };
    for (const std::string& url : accepted) {
        SCOPED_TRACE(url);
        LogCapture log;
        // `launched` is emptied for each URL so that the size and index checks below concern this
        // call alone, while UrlOpener's own list keeps growing.
        launched.clear();
        EXPECT_TRUE(UrlOpener::IsAllowed(url));
        EXPECT_TRUE(UrlOpener::Open(url));
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_EQ(launched[0], url);
        EXPECT_TRUE(log.Contains("Opening URL: " + url));
        EXPECT_EQ(log.Count(LogType::Error), 0);
    }
    EXPECT_EQ(UrlOpener::OpenedUrls(), accepted);
}

TEST_F(UrlOpenerTest, OtherLinksAreRefusedAndLogged) {
    // Covers wrong schemes, missing hosts, blanks, control bytes and excess length. The string
    // with a NUL needs its explicit length of 25: 20 characters up to the slash, the NUL, then 4
    // more. Built from a plain literal it would end at the NUL and become an acceptable link.
    const std::vector<std::string> refused = {
        "",
        "example.com",
        "ftp://example.com/file",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "intent://scan/#Intent;scheme=zxing;end",
        "mailto:someone@example.com",
        "data:text/html,<b>hi</b>",
        "httpx://example.com",
        "http:",
        "http://",
        "https:///path",
        "market:///details?id=x",
        "https:example.com",
        "market:details?id=com.example.game",
        " https://example.com",
        "https://exa mple.com",
        "https://example.com/\n--new-window",
        "https://example.com/\t",
        "https://example.com/\x1b[2J",
        "https://example.com/\x7f",
        std::string("https://example.com/\0evil", 25),
        "https://example.com/" + std::string(9000, 'a'),
    };
    for (const std::string& url : refused) {
        // The last entry is 9020 characters long, so the trace shows only the first 60.
        SCOPED_TRACE(url.substr(0, 60));
        LogCapture log;
        EXPECT_FALSE(UrlOpener::IsAllowed(url));
        EXPECT_FALSE(UrlOpener::Open(url));
        // IsAllowed and Open both run before this check, yet one error is expected: only one of
        // the two calls may log.
        EXPECT_EQ(log.Count(LogType::Error), 1);
        EXPECT_TRUE(log.ContainsSubstring("UrlOpener: refused"));
        EXPECT_FALSE(log.ContainsSubstring("Opening URL"));
        for (const LogMessage& message : log.Messages()) {
            // Refused links contain newlines, tabs and escapes, so the log text must not repeat
            // them raw. The cast to unsigned keeps bytes from 0x80 up, negative where char is
            // signed, from counting as control bytes.
            for (char c : message.text)
                EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << "raw control byte logged";
        }
    }
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(UrlOpener::OpenedUrls().empty());
}

TEST_F(UrlOpenerTest, LauncherFailureIsReported) {
    // The launcher lambda reads this member when it is called, so changing it after SetUp still
    // takes effect.
    launcherResult = false;
    EXPECT_FALSE(UrlOpener::Open("https://example.com/"));
    // One recorded launch shows that the false result came from the launcher and not from a
    // refusal beforehand.
    EXPECT_EQ(launched.size(), 1u);
}

TEST_F(UrlOpenerTest, RemembersOnlyTheMostRecentLinks) {
    for (std::size_t i = 0; i < UrlOpener::kMaxRemembered + 5; ++i)
        UrlOpener::Open("https://example.com/" + std::to_string(i));
    std::vector<std::string> opened = UrlOpener::OpenedUrls();
    ASSERT_EQ(opened.size(), UrlOpener::kMaxRemembered);
    // Links 0 to 4 have been pushed out by the five extra opens, so the oldest one left is 5.
    EXPECT_EQ(opened.front(), "https://example.com/5");
    EXPECT_EQ(opened.back(), "https://example.com/" + std::to_string(UrlOpener::kMaxRemembered + 4));
}

// The desktop launcher against a stand-in `xdg-open` placed first on PATH, which writes its
// argument count and first argument to a file beside itself.
class SystemOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running at the same time out of each
        // other's directory.
        directory =
            std::filesystem::temp_directory_path() / ("url_opener_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory);
        const char* path = std::getenv("PATH");
        // Copied into a string because a later setenv may invalidate the pointer from getenv. An
        // unset PATH is null and becomes an empty string.
        oldPath = path ? path : "";
    }
    void TearDown() override {
        ::setenv("PATH", oldPath.c_str(), 1);
        std::filesystem::remove_all(directory);
    }

    void InstallFakeOpener() {
        std::filesystem::path script = directory / "xdg-open";
        // The script writes to a .tmp file and then renames it, so a reader polling for the .args
        // file finds it complete. The stream is a temporary, closed at the end of this statement,
        // before anything can run the script.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "printf '%s\\n' \"$#\" > \"$0.tmp\"\n"
                                 "printf '%s' \"$1\" >> \"$0.tmp\"\n"
                                 "mv \"$0.tmp\" \"$0.args\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    std::filesystem::path directory;
    std::string oldPath;
};

TEST_F(SystemOpenerTest, StartsXdgOpenWithTheUrlAsOneArgument) {
    InstallFakeOpener();
    ::setenv("PATH", (directory.string() + ":" + oldPath).c_str(), 1);
    // Shell syntax that would split, substitute or background if a shell ever saw it.
    const std::string url = "https://example.com/a?b=1&c=$(touch%20pwned);d=`id`|e='q'\"";
    ASSERT_TRUE(UrlOpener::Open(url));

    // A real child process: wait for it, bounded.
    std::filesystem::path args = directory / "xdg-open.args";
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists(args) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(std::filesystem::exists(args));
    std::stringstream written;
    written << std::ifstream(args).rdbuf();
    // The count comes first, then the URL without a trailing newline. A URL split into words would
    // change the 1.
    EXPECT_EQ(written.str(), "1\n" + url);
    EXPECT_FALSE(std::filesystem::exists(directory / "pwned"));
}

TEST_F(SystemOpenerTest, MissingOpenerFailsWithAnError) {
    ::setenv("PATH", directory.string().c_str(), 1);
    // InstallFakeOpener was not called, so PATH now names just one empty directory and the lookup
    // has nothing to find.
    LogCapture log;
    EXPECT_FALSE(UrlOpener::Open("https://example.com/"));
    EXPECT_TRUE(log.ContainsSubstring("UrlOpener: could not start xdg-open"));
}

}  // namespace
}  // namespace engine
