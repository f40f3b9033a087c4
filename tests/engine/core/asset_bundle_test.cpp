/*
 * Packs small bundles in memory, writes them to a temporary directory and loads them back, by a
 * polled request or in one call. Loaded bundles are found through static functions, so that state
 * is shared between tests and the fixture empties it after each one. A load that fails gives a
 * null bundle, which is what the refusal and damage checks look for.
 */
#include "engine/core/asset_bundle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/debug.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

class AssetBundleTest : public ::testing::Test {
protected:
    void SetUp() override { Debug::SetEchoToStderr(false); }
    void TearDown() override {
        // Without this, a "skins" bundle left loaded by one test would make a later load of that
        // name be refused.
        AssetBundle::UnloadAllAssetBundles(true);
        Debug::SetEchoToStderr(true);
    }
    // Polls as a frame loop would, bounded.
    static std::shared_ptr<AssetBundle> Await(const std::shared_ptr<AssetBundle::CreateRequest>& request) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!request->IsDone() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Not fatal: after ten seconds the test is marked failed but still goes on to read the
        // bundle.
        EXPECT_TRUE(request->IsDone());
        return request->Bundle();
    }
    testing::TempDir dir;
    LogCapture log;
};

TEST_F(AssetBundleTest, LoadsNamedResourcesAndRefusesASecondCopy) {
    const auto file =
        dir.Write("skins.bundle", AssetBundle::Pack("skins", {{"hat.png", "PNG!"}, {"empty", ""}}));
    auto request = AssetBundle::LoadFromFileAsync(file);
    auto bundle = Await(request);
    ASSERT_NE(bundle, nullptr);
    EXPECT_FLOAT_EQ(request->Progress(), 1.0f);
    EXPECT_EQ(bundle->Name(), "skins");
    // Names come back sorted, not in packing order: "hat.png" was packed first.
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"empty", "hat.png"}));
    EXPECT_EQ(bundle->LoadAsset("hat.png"), "PNG!");
    EXPECT_FALSE(bundle->LoadAsset("missing").has_value());
    EXPECT_EQ(AssetBundle::FindLoaded("skins"), bundle);

    // The same bundle again, even from another file, is refused while the first is loaded.
    const auto copy = dir.Write("copy.bundle", AssetBundle::Pack("skins", {}));
    EXPECT_EQ(Await(AssetBundle::LoadFromFileAsync(copy)), nullptr);
    // Unloaded without its objects, its bytes stay readable and the name is free again.
    bundle->Unload(false);
    EXPECT_EQ(bundle->LoadAsset("hat.png"), "PNG!");
    // Nothing here keeps this second "skins"; TearDown unloads it.
    EXPECT_NE(Await(AssetBundle::LoadFromFileAsync(copy)), nullptr);
}

TEST_F(AssetBundleTest, DamagedFilesLoadAsNoBundle) {
    std::string good = AssetBundle::Pack("b", {{"x", "12345"}});
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not a bundle", "hello world, not a bundle"},
        {"cut in an entry", good.substr(0, good.size() - 2)},
        {"trailing bytes", good + "!"},
        {"empty", ""},
    };
    for (const auto& [name, bytes] : cases) {
        const auto file = dir.Write("case.bundle", bytes);
        EXPECT_EQ(AssetBundle::LoadFromFile(file), nullptr) << name;
    }
    EXPECT_EQ(AssetBundle::LoadFromFile(dir.path() / "missing.bundle"), nullptr);
    // A failed load must not leave a half-read bundle registered.
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

}  // namespace
}  // namespace engine
