/*
 * Checks that files under the data root's streaming folder can be read both through FileUtility
 * and by package address. The fixture builds a temporary data root with one text file and one
 * binary file and installs the reader, so both routes reach the same files. Text comes back with
 * its line ends normalised, bytes come back unchanged, and an address that can't be resolved gives
 * an empty optional.
 */
#include "framework/native/streaming_assets_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/application.h"
#include "framework/utilities/application.h"
#include "framework/utilities/file_utility.h"

namespace Veldane::Utility {
namespace {

namespace fs = std::filesystem;

class StreamingAssetsReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot = engine::Application::DataRoot();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        root = fs::temp_directory_path() / ("streaming_reader_test_" + std::to_string(::getpid()));
        fs::create_directories(root / "streaming" / "Core");
        engine::Application::SetDataRoot(root);
        Orvin::Application::CacheRuntimeValues();
        // Binary mode keeps the \r\n as written. The mixed line ends and the missing final line
        // break are what the text tests expect to see normalised.
        std::ofstream(root / "streaming" / "Core" / "config.json", std::ios::binary) << "{\r\n  \"a\": 1\n}";
        // The length is given because the first byte is zero; without it the string would end
        // there and be empty.
        std::ofstream(root / "streaming" / "blob.bin", std::ios::binary) << std::string("\x00\xfe\x01", 3);
        InstallStreamingAssetsReader();
    }
    void TearDown() override {
        FileUtility::SetStreamingAssetsReader({});
        engine::Application::SetDataRoot(previousRoot);
        Orvin::Application::CacheRuntimeValues();
        fs::remove_all(root);
    }
    fs::path previousRoot, root;
};

TEST_F(StreamingAssetsReaderTest, FileUtilityReadsPackageFilesThroughTheBridge) {
    EXPECT_EQ(FileUtility::ReadTextFile("Core/config.json", TargetDirectory::StreamingAssets),
              "{\n  \"a\": 1\n}\n");
    EXPECT_EQ(FileUtility::ReadBinaryFile("blob.bin", TargetDirectory::StreamingAssets),
              (std::vector<uint8_t>{0x00, 0xfe, 0x01}));
    EXPECT_TRUE(FileUtility::FileExists("blob.bin", TargetDirectory::StreamingAssets));
    EXPECT_FALSE(FileUtility::FileExists("missing.bin", TargetDirectory::StreamingAssets));
    EXPECT_FALSE(FileUtility::ReadTextFile("missing.txt", TargetDirectory::StreamingAssets).has_value());
}

TEST_F(StreamingAssetsReaderTest, TextReaderEndsEveryLineWithALineBreak) {
    const std::string url = "jar:file://" + (root / "data").string() + "!/assets/Core/config.json";
    EXPECT_EQ(ReadStreamingAssetText(url), "{\n  \"a\": 1\n}\n");
}

TEST_F(StreamingAssetsReaderTest, PackageUnderAnotherNameIsRetriedAsBase) {
    const std::string url = "jar:file://" + (root / "game_1.apk").string() + "!/assets/blob.bin";
    EXPECT_EQ(ReadStreamingAssetBytes(url), (std::vector<uint8_t>{0x00, 0xfe, 0x01}));
    EXPECT_TRUE(ReadStreamingAssetText(url).has_value());
}

TEST_F(StreamingAssetsReaderTest, EscapingOrUnknownAddressesReadNothing) {
    // The file exists, so an empty result below means the path was refused, not that nothing was
    // there.
    std::ofstream(root / "secret.txt") << "secret";
    const std::string data = "jar:file://" + (root / "data").string();
    EXPECT_FALSE(ReadStreamingAssetBytes(data + "!/assets/../secret.txt").has_value());
    EXPECT_FALSE(ReadStreamingAssetText(data + "!/assets/../secret.txt").has_value());
    EXPECT_FALSE(ReadStreamingAssetBytes("jar:file:///elsewhere/x.apk!/assets/blob.bin").has_value());
}

}  // namespace
}  // namespace Veldane::Utility
