// The asset service against a loopback server: the cache layout and sidecars, versions, the
// start-up clean-up, texture and bundle loads, cancelling, and hostile names.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stb/stb_image_write.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <limits>
#include <mutex>

#include "engine/core/asset_bundle.h"
#include "framework/assets/assets_service.h"
#include "framework/assets/assets_utility.h"
#include "framework/assets/cache.h"
#include "tests/framework/assets/assets_environment.h"

namespace Veldane::Assets {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Builds an opaque white image in memory: every RGBA byte is 255 and a row is width * 4 bytes. The
// writer hands its output to the callback, which appends to the string passed as context, so the
// result is right even if the data comes in several pieces.
std::string Png(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 255);
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), size);
        },
        &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

// Runs the asset service against routes that each stand for one kind of answer: a normal image, a
// misleading type, an oversized image, a bundle, a stalled transfer and an error. A second, raw
// socket server covers the answer without a content type and is started only by the tests that ask
// for its URL.
class AssetsServiceTest : public testing::AssetsEnvironment {
protected:
    void SetUp() override {
        AssetsEnvironment::SetUp();
        // The handler reads contentType at the time of the request, so a test can serve the same
        // URL as another type later on.
        server.Get("/img/banner.png", [this](const httplib::Request&, httplib::Response& res) {
            ++bannerHits;
            res.set_content(Png(4, 2), contentType);
        });
        server.Get("/typed/page.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<p>", "image/png; charset=utf-8");
        });
        server.Get("/img/huge.png", [](const httplib::Request&, httplib::Response& res) {
            std::string png = Png(1, 1);
            // In a PNG the width is a big-endian number in bytes 16 to 19, after the 8-byte
            // signature and the 4-byte length and 4-byte name of the first chunk. The image is 1
            // wide, so bytes 16 and 17 are already 0, and 0x2328 is 9000. The pixel data stays
            // that of a 1 by 1 image.
            png[18] = 0x23, png[19] = 0x28;  // announces 9000 pixels across
            res.set_content(png, "image/png");
        });
        server.Get("/pack/skins.bundle", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(engine::AssetBundle::Pack("skins", {{"hat", "H"}}), "application/octet-stream");
        });
        // Holds the answer back until TearDown sets the flag, so a test can act while the download
        // is certainly under way. The 10 s limit keeps a handler from waiting for good if the flag
        // is never set.
        server.Get("/slow/banner.png", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            released.wait_for(lock, 10s, [this] { return release; });
            res.set_content(Png(1, 1), "image/png");
        });
        server.Get("/missing.png", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        StartServer();
    }
    // The stalled route has to be let go before the base class stops the server, because that
    // joins the server thread. The flag is set under the mutex so that a handler about to wait
    // cannot miss it.
    void TearDown() override {
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
        // Loaded bundles outlive the service, and a bundle that is still loaded refuses a second
        // load, so they are dropped before the next test.
        engine::AssetBundle::UnloadAllAssetBundles(true);
        // The raw server's thread sits in accept; shutting its socket down makes accept fail,
        // which ends the loop and lets the join return. Tests that never asked for RawUrl have no
        // thread here.
        if (raw.joinable()) {
            ::shutdown(rawSocket, SHUT_RDWR);
            ::close(rawSocket);
            raw.join();
        }
        AssetsEnvironment::TearDown();
    }

    // Starts the framework with the given config nodes and returns the concrete service. The cast
    // gives null if another implementation was registered, so callers that depend on it can
    // assert.
    std::shared_ptr<AssetsService> Launch(const std::string& nodes = "") {
        Start(nodes);
        EXPECT_EQ(started, 1);
        return std::dynamic_pointer_cast<AssetsService>(Service<IAssetsService>());
    }

    // Both callbacks set done, but success is set by the success callback alone, so a failed
    // download ends as done without success.
    struct Outcome {
        bool done = false;
        bool success = false;
        std::shared_ptr<IAssetFileDownloadRequest> request;
        std::vector<float> progress;
    };
    Outcome Download(IAssetsService& assets, const std::string& url, uint32_t version) {
        // Shared with the callbacks, so one that arrives after the wait has given up still writes
        // to live memory. The caller receives a copy of the state at that moment.
        auto outcome = std::make_shared<Outcome>();
        assets.DownloadTemporaryResource(
            url, version, [outcome](float p) { outcome->progress.push_back(p); },
            [outcome](std::shared_ptr<IAssetFileDownloadRequest> r) {
                outcome->done = outcome->success = true;
                outcome->request = std::move(r);
            },
            [outcome](std::shared_ptr<IAssetFileDownloadRequest> r) {
                outcome->done = true;
                outcome->request = std::move(r);
            });
        EXPECT_TRUE(PumpNetwork([outcome] { return outcome->done; }));
        return *outcome;
    }
    fs::path Persistent() const { return engine::Application::PersistentDataPath(); }
    // A file that cannot be opened reads as an empty string, so a missing sidecar shows up as a
    // text mismatch.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void SetAccessTime(const fs::path& path, std::chrono::hours age) {
        const auto when = std::chrono::system_clock::now() - age;
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
        // The first entry is the access time and the second the modification time. UTIME_OMIT
        // leaves the latter alone, so only the age since last use changes.
        struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {0, UTIME_OMIT}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    // A server that answers every request with a body and no content type (the HTTP library
    // of the other routes always sends one).
    std::string RawUrl() {
        // Started on first use; later calls reuse the same port, so the URL and its hash stay the
        // same within a test.
        if (!raw.joinable()) {
            rawSocket = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::bind(rawSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
            ::listen(rawSocket, 8);
            // The address was bound with port 0, which lets the system choose a free one;
            // getsockname reads back which one it chose.
            socklen_t length = sizeof address;
            ::getsockname(rawSocket, reinterpret_cast<sockaddr*>(&address), &length);
            rawPort = ntohs(address.sin_port);
            raw = std::thread([socket = rawSocket] {
                for (;;) {
                    const int client = ::accept(socket, nullptr, nullptr);
                    if (client < 0) return;
                    char buffer[4096];
                    (void)::recv(client, buffer, sizeof buffer, 0);
                    const std::string reply =
                        "HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\nraw bytes";
                    (void)::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
                    ::close(client);
                }
            });
        }
        return "http://127.0.0.1:" + std::to_string(rawPort) + "/raw/plain";
    }

    std::string contentType = "image/png";
    int rawSocket = -1;
    int rawPort = 0;
    std::thread raw;
    // Counts real fetches of the banner, which is how tests tell a download from an answer out of
    // the cache.
    int bannerHits = 0;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
};

TEST(AssetsUtilityTest, HashesUtf16UnitsAndStopsAtNul) {
    // The string with the embedded NUL is built with its length, 27, because a plain literal would
    // end at the NUL. It must hash like the address that stops after "a", which is why both rows
    // carry the same number.
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"https://cdn.example/banner.png", 1750251994},
        {"https://cdn.example/\xC3\xBC"
         "ber/bild.png",
         -1095768349},
        {"https://cdn.example/\xF0\x9F\x98\x80.mp4", 1031702095},
        {std::string("https://cdn.example/a\0b.png", 27), -1852692640},
        {"https://cdn.example/a", -1852692640},
        {"", 371857150},
    };
    for (const auto& [url, hash] : cases) EXPECT_EQ(AssetsUtility::HashForUrl(url), hash) << url;
    // HashText drops the minus sign, so file names hold digits only. The smallest int32 is the
    // exception: its positive value does not fit in 32 bits, so the sign stays.
    EXPECT_EQ(AssetsUtility::HashText(-1095768349), "1095768349");
    EXPECT_EQ(AssetsUtility::HashText(std::numeric_limits<int32_t>::min()), "-2147483648");
}

TEST(AssetsUtilityTest, NamesFromOutsideStayInsideTheCache) {
    // Percent escapes are not decoded: the "%" itself becomes "_", so "%2F" can never turn into a
    // separator. The part from the last dot is cut as the extension first, so ".." leaves "." and
    // gives "_", and "..." gives "__". Long names are cut to 64 characters.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"https://x.example/img/banner.png?v=2", "banner"},
        {"https://x.example/a/..", "_"},
        {"https://x.example/../../etc/passwd", "passwd"},
        {"https://x.example/..%2F..%2Fevil.png", ".._2F.._2Fevil"},
        {"https://x.example/a%2Fb", "a_2Fb"},
        {"https://x.example/tab\there\x01.png", "tab_here_"},
        {"https://x.example/" + std::string(300, 'n') + ".mp4", std::string(64, 'n')},
        {"https://x.example/...", "__"},
    };
    for (const auto& [url, name] : names) {
        const std::string got = AssetsUtility::NameForUrl(url);
        EXPECT_EQ(got, name) << url;
        const std::string path = AssetsUtility::GetTemporarySavePathForUrl(url);
        EXPECT_EQ(path.rfind("Temp/", 0), 0u) << url;
        // "Temp/" is 5 characters long, so the search starts right after it; another slash would
        // mean that the name opened a subdirectory.
        EXPECT_EQ(path.find('/', 5), std::string::npos) << url;
    }
    // Bundle paths may have subdirectories, so slashes are kept here. Empty segments disappear and
    // a ".." segment becomes "__" instead of climbing up.
    EXPECT_EQ(AssetsUtility::GetFilePathInCache("//skins/../hd"), "AssetBundles/skins/__/hd");
}

TEST_F(AssetsServiceTest, DownloadsLeaveTheFileItsSidecarAndTheExtensionOfTheContentType) {
    auto assets = Launch();
    ASSERT_NE(assets, nullptr);
    struct Case {
        const char* path;
        std::string file;  // relative to Temp, "" when the name is the save path
        std::string sidecar;
    };
    // The file name contains the hash of the whole URL, port included, and the port is chosen at
    // run time, so the expected names can only be computed once the servers are running.
    const std::string banner =
        "banner_" + AssetsUtility::HashText(AssetsUtility::HashForUrl(Url("/img/banner.png")));
    const std::string plain = "plain_" + AssetsUtility::HashText(AssetsUtility::HashForUrl(RawUrl()));
    const std::string page =
        "page_" + AssetsUtility::HashText(AssetsUtility::HashForUrl(Url("/typed/page.html")));
    const std::vector<Case> cases = {
        {"/img/banner.png", banner + ".png",
         R"({"fileVersion":1,"mimeType":"image/png","fileExtension":".png"})"},
        {"raw", plain, R"({"fileVersion":1,"mimeType":null,"fileExtension":""})"},
        {"/typed/page.html", page,
         R"({"fileVersion":1,"mimeType":"image/png; charset=utf-8","fileExtension":""})"},
    };
    for (const auto& c : cases) {
        const std::string url = std::string(c.path) == "raw" ? RawUrl() : Url(c.path);
        auto outcome = Download(*assets, url, 1);
        ASSERT_TRUE(outcome.success) << c.path;
        EXPECT_EQ(outcome.request->StatusCode(), 0);
        EXPECT_EQ(outcome.request->DestinationPath(), (Persistent() / "Temp" / c.file).string()) << c.path;
        EXPECT_EQ(outcome.request->DownloadedFileLocation(), "Temp/" + c.file);
        EXPECT_TRUE(fs::exists(Persistent() / "Temp" / c.file)) << c.path;
        // The sidecar drops the extension of the file and takes ".meta" instead. Cutting at the
        // first dot is enough because these stems contain none.
        const std::string stem = c.file.substr(0, c.file.find('.'));
        EXPECT_EQ(Read(Persistent() / "Temp" / (stem + ".meta")), c.sidecar) << c.path;
        EXPECT_EQ(assets->GetCachedTemporaryResourcePath(url), (Persistent() / "Temp" / c.file).string());
    }
}

TEST_F(AssetsServiceTest, VersionsDecideWhetherTheCacheServes) {
    auto assets = Launch();
    const std::string url = Url("/img/banner.png");
    ASSERT_TRUE(Download(*assets, url, 3).success);
    EXPECT_EQ(bannerHits, 1);

    // Version 2 of a file cached as 3: served at once, inside the call, with a warning.
    std::vector<std::string> order;
    // The callbacks can capture locals by reference because a cache hit calls them before this
    // function returns. The list compared below proves both that and the order, progress before
    // success, with no frame run in between.
    assets->DownloadTemporaryResource(
        url, 2, [&](float p) { order.push_back("progress " + std::to_string(static_cast<int>(p))); },
        [&](std::shared_ptr<IAssetFileDownloadRequest> r) {
            order.push_back("ok " + std::to_string(r->StatusCode()));
        },
        [&](std::shared_ptr<IAssetFileDownloadRequest>) { order.push_back("failed"); });
    EXPECT_EQ(order, (std::vector<std::string>{"progress 1", "ok 0"}));
    EXPECT_TRUE(log.ContainsSubstring("version is higher than required"));
    // A cached version counts as up to date when it is at least the requested one: 3 serves 3 and
    // 2, but not 4.
    EXPECT_TRUE(assets->IsTemporaryResourceUpToDate(url, 3));
    EXPECT_FALSE(assets->IsTemporaryResourceUpToDate(url, 4));

    // Version 4 downloads again and replaces file and sidecar in place, even as another type.
    contentType = "image/gif";
    auto again = Download(*assets, url, 4);
    ASSERT_TRUE(again.success);
    EXPECT_EQ(bannerHits, 2);
    const std::string stem = "banner_" + AssetsUtility::HashText(AssetsUtility::HashForUrl(url));
    // The new type changes the extension, so the old .png has to be removed explicitly; writing
    // the .gif would not overwrite it. The ".png.png" check catches an extension appended to a
    // path that already has one.
    EXPECT_TRUE(fs::exists(Persistent() / "Temp" / (stem + ".gif")));
    EXPECT_FALSE(fs::exists(Persistent() / "Temp" / (stem + ".png")));
    EXPECT_FALSE(fs::exists(Persistent() / "Temp" / (stem + ".png.png")));
    EXPECT_EQ(Read(Persistent() / "Temp" / (stem + ".meta")),
              R"({"fileVersion":4,"mimeType":"image/gif","fileExtension":".gif"})");
    EXPECT_TRUE(assets->IsTemporaryResourceUpToDate(url, 4));
}

TEST_F(AssetsServiceTest, InvalidAddressesAndFailedDownloadsLeaveNothing) {
    auto assets = Launch();
    std::vector<std::string> order;
    assets->DownloadTemporaryResource(
        "", 1, [&](float) { order.push_back("progress"); }, [&](auto) { order.push_back("ok"); },
        [&](std::shared_ptr<IAssetFileDownloadRequest> r) {
            order.push_back(r ? "failed" : "failed without request");
        });
    // Even a refused address reports progress once, and the failure callback gets a null request,
    // so handlers must check the pointer before using it.
    EXPECT_EQ(order, (std::vector<std::string>{"progress", "failed without request"}));
    EXPECT_TRUE(log.Contains("Invalid url ``."));

    auto missing = Download(*assets, Url("/missing.png"), 1);
    EXPECT_FALSE(missing.success);
    // The server's 404 is not passed on: the request reports 400. The cache directory must not
    // appear either when nothing was stored.
    EXPECT_EQ(missing.request->StatusCode(), 400);
    EXPECT_FALSE(fs::exists(Persistent() / "Temp"));
}

TEST_F(AssetsServiceTest, ATamperedSidecarSteersNothing) {
    const std::string url = "https://cdn.example/img/banner.png";
    const std::string stem = "Temp/banner_" + AssetsUtility::HashText(AssetsUtility::HashForUrl(url));
    auto assets = Launch();
    fs::create_directories(Persistent() / "Temp");
    // The sidecar claims version 9, which would satisfy the request for version 1, so the
    // extension alone must make the entry unusable. Deleting still clears the file and its sidecar
    // from Temp.
    std::ofstream(Persistent() / stem) << "x";
    std::ofstream(Persistent() / (stem + ".meta"))
        << R"({"fileVersion":9,"mimeType":"x","fileExtension":"/../../../victim"})";
    std::ofstream(Persistent() / "victim") << "keep me";
    EXPECT_EQ(assets->GetCachedTemporaryResourcePath(url), std::nullopt);
    EXPECT_FALSE(assets->IsTemporaryResourceUpToDate(url, 1));
    assets->DeleteTemporaryResource(url);
    EXPECT_TRUE(fs::exists(Persistent() / "victim"));
    EXPECT_TRUE(Cache::GetFilesInDirectory("Temp").empty());
}

TEST_F(AssetsServiceTest, StartUpCleansUnusedTemporaryFilesAndUnownedBundles) {
    auto first = Launch();
    ASSERT_TRUE(Download(*first, Url("/img/banner.png"), 1).success);
    ASSERT_TRUE(Download(*first, RawUrl(), 1).success);
    // These downloads are answered from the cache and serve only to learn the stored paths. They
    // come before the ages are set, and the ages then lie 8 and 6 days back, on either side of
    // what the clean-up keeps.
    const auto banner = fs::path(Download(*first, Url("/img/banner.png"), 1).request->DestinationPath());
    const auto plain = fs::path(Download(*first, RawUrl(), 1).request->DestinationPath());
    SetAccessTime(banner, std::chrono::hours(24 * 8));
    SetAccessTime(plain, std::chrono::hours(24 * 6));
    // Bundles: one configured (with its extension), one nobody owns two directories down.
    for (const char* path : {"AssetBundles/skins/hd", "AssetBundles/old/deep/thing"}) {
        fs::create_directories((Persistent() / path).parent_path());
        std::ofstream(Persistent() / path) << "b";
        std::ofstream(Persistent() / (std::string(path) + ".meta"))
            << R"({"fileVersion":1,"mimeType":null,"fileExtension":""})";
    }

    // A bundle's path is made of the resource identifier and the variant identifier, so this node
    // owns "skins/hd" and nothing owns "old/deep/thing".
    Relaunch(R"("CoreAssets": {"resources": [{"identifier": "skins", "variants": [{"identifier": "hd"}]}]})");
    EXPECT_FALSE(fs::exists(banner));
    EXPECT_FALSE(fs::exists(banner.parent_path() / (banner.stem().string() + ".meta")));
    EXPECT_TRUE(fs::exists(plain));
    EXPECT_TRUE(fs::exists(Persistent() / "Temp"));
    EXPECT_TRUE(log.ContainsSubstring("Removed unused assets temporary file from the cache: Temp/banner_"));
    EXPECT_TRUE(fs::exists(Persistent() / "AssetBundles/skins/hd"));
    // Removing the file leaves "deep" and then "old" empty, and the clean-up takes these
    // directories too.
    EXPECT_FALSE(fs::exists(Persistent() / "AssetBundles/old"));
    EXPECT_TRUE(
        log.Contains("Removed undefined assets resource from the cache: AssetBundles/old/deep/thing"));

    // With nothing configured the last bundle goes, and "AssetBundles" with it.
    Relaunch("");
    EXPECT_FALSE(fs::exists(Persistent() / "AssetBundles"));
}

TEST_F(AssetsServiceTest, TexturesAndBundlesLoadFromTheCacheOrRefuseWithStatus200) {
    auto assets = Launch();
    struct Result {
        bool done = false;
        bool success = false;
        int status = -1;
        std::string error;
    };
    // Accepts a route path or a complete URL; only the former gets the server's address put in
    // front. It returns the request as well as the outcome, so a test can look at the loaded
    // texture.
    auto texture = [&](const std::string& path) {
        auto result = std::make_shared<Result>();
        auto request = assets->LoadTemporaryTexture(
            path.rfind("http", 0) == 0 ? path : Url(path), 1, [result](std::shared_ptr<ITextureRequest> r) {
                *result = {true, r->IsSuccessful(), r->StatusCode(), r->Error()};
            });
        EXPECT_TRUE(PumpNetwork([result] { return result->done; }));
        return std::make_pair(*result, request);
    };
    auto [loaded, request] = texture("/img/banner.png");
    EXPECT_TRUE(loaded.success);
    EXPECT_EQ(request->LoadedTexture()->width(), 4);
    // The second load reads the cache.
    EXPECT_TRUE(texture("/img/banner.png").first.success);
    EXPECT_EQ(bannerHits, 1);

    // Both transfers succeed, hence status 200, and the refusal comes afterwards: one image
    // announces too many pixels, the other is no image. Callers must check IsSuccessful, not the
    // status.
    for (const std::string& refused : {Url("/img/huge.png"), RawUrl()}) {
        auto [result, ignored] = texture(refused);
        EXPECT_FALSE(result.success) << refused;
        EXPECT_EQ(result.status, 200) << refused;
        EXPECT_EQ(result.error, "Requested texture cannot be loaded. Make sure it is encoded as jpg or png.");
    }

    auto bundle = [&] {
        auto result = std::make_shared<Result>();
        assets->LoadTemporaryBundle(
            Url("/pack/skins.bundle"), 1, [result](std::shared_ptr<IBundleRequest> r) {
                *result = {true, r->IsSuccessful() && r->Bundle() != nullptr, r->StatusCode(), r->Error()};
            });
        EXPECT_TRUE(PumpNetwork([result] { return result->done; }));
        return *result;
    };
    // The first load leaves the bundle loaded although its result is dropped here, so the second
    // one finds the file in order but cannot load the same bundle again.
    EXPECT_TRUE(bundle().success);
    const Result second = bundle();
    EXPECT_FALSE(second.success);
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.error,
              "Requested asset bundle cannot be loaded. Make sure it has not been loaded already.");
}

TEST_F(AssetsServiceTest, CancellingADownloadingLoadFinishesWith499ThenWith401) {
    auto assets = Launch();
    std::vector<int> statuses;
    auto request = assets->LoadTemporaryTexture(
        Url("/slow/banner.png"), 1,
        [&](std::shared_ptr<ITextureRequest> r) { statuses.push_back(r->StatusCode()); });
    // The load is already downloading when the call returns, and the route is still holding its
    // answer, so the cancel below cannot come too late.
    EXPECT_EQ(request->State(), AssetRequestState::Downloading);
    request->CancelDownload();
    // The callback runs inside CancelDownload with 499. It runs again with 401 in a later frame,
    // once the aborted download itself has ended, so a handler must cope with being called twice
    // for one request.
    EXPECT_EQ(statuses, std::vector<int>{499});
    EXPECT_EQ(request->Error(), "Client closed the request.");
    EXPECT_EQ(request->State(), AssetRequestState::Idle);
    EXPECT_TRUE(PumpNetwork([&] { return statuses.size() == 2; }));
    EXPECT_EQ(statuses, (std::vector<int>{499, 401}));
    EXPECT_FALSE(request->IsSuccessful());
    // Not downloading any more: a second cancel only warns.
    request->CancelDownload();
    EXPECT_TRUE(log.Contains("Cannot cancel request which is currently not downloading file."));
}

}  // namespace
}  // namespace Veldane::Assets
