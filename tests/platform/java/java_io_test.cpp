/*
 * Reads streaming assets the way Android code does, through a jar address that leads into an
 * application package, with the Java URL, stream and reader classes working on ordinary files. The
 * inner path of the address is looked up in the streaming folder below the engine's data root. The
 * fixture therefore builds that folder in a temporary directory and sets the data root before a
 * test opens a stream, and puts the old root back afterwards.
 */
#include "platform/java/java_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/application.h"

namespace platform::java {
namespace {

namespace fs = std::filesystem;

class JavaIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot = engine::Application::DataRoot();
        // The process id keeps test processes that run at the same time out of each other's files.
        root = fs::temp_directory_path() / ("java_io_test_" + std::to_string(::getpid()));
        // Has to come before the writes, because an ofstream does not create missing directories.
        fs::create_directories(root / "streaming" / "dir");
        engine::Application::SetDataRoot(root);
        Write("dir/a.txt", "one\r\ntwo\nthree");
        // The length is given because the data starts with a zero byte, which would otherwise end
        // the string at once.
        Write("blob.bin", std::string("\x00\x01\xff", 3));
        Write("empty.txt", "");
    }
    void TearDown() override {
        engine::Application::SetDataRoot(previousRoot);
        fs::remove_all(root);
    }
    void Write(const std::string& name, const std::string& content) {
        // Binary mode keeps the line endings as written, which the line splitting and byte count
        // tests depend on.
        std::ofstream(root / "streaming" / name, std::ios::binary) << content;
    }
    std::string Url(const std::string& inner, const std::string& package = "data") const {
        return "jar:file://" + (root / package).string() + "!/assets/" + inner;
    }

    fs::path previousRoot;
    fs::path root;
};

TEST_F(JavaIoTest, BinaryReadThroughAvailableAndRead) {
    JavaObject stream =
        JavaBridge::NewObject("java.net.URL", {Url("blob.bin")}).Call("openStream").AsObject();
    ASSERT_EQ(stream.Call("available").AsInt(), 3);
    // Smaller than the three-byte file, so the first read fills it and leaves one byte for the
    // single-byte read.
    auto buffer = std::make_shared<std::vector<uint8_t>>(2);
    EXPECT_EQ(stream.Call("read", {buffer}).AsInt(), 2);
    EXPECT_EQ(*buffer, (std::vector<uint8_t>{0x00, 0x01}));
    // Bytes come back unsigned, so 0xff reads as 255 and cannot be mistaken for the -1 that marks
    // the end.
    EXPECT_EQ(stream.Call("read").AsInt(), 0xff);
    EXPECT_EQ(stream.Call("read", {buffer}).AsInt(), -1);
    EXPECT_EQ(stream.Call("read").AsInt(), -1);
    stream.Call("close");
    EXPECT_THROW(stream.Call("read"), JavaException);
}

TEST_F(JavaIoTest, BufferedReaderSplitsEveryLineEndingAndEndsWithNull) {
    JavaObject stream =
        JavaBridge::NewObject("java.net.URL", {Url("dir/a.txt")}).Call("openStream").AsObject();
    JavaObject reader = JavaBridge::NewObject("java.io.BufferedReader",
                                              {JavaBridge::NewObject("java.io.InputStreamReader", {stream})});
    EXPECT_EQ(reader.Call("readLine").AsString(), "one");
    EXPECT_EQ(reader.Call("readLine").AsString(), "two");
    // The last line has no line ending and still counts as a line.
    EXPECT_EQ(reader.Call("readLine").AsString(), "three");
    EXPECT_TRUE(reader.Call("readLine").IsNull());
}

TEST_F(JavaIoTest, BasePackageNameBesideTheDataPathReadsTheSameAssets) {
    JavaObject url = JavaBridge::NewObject("java.net.URL", {Url("dir/a.txt", "base.apk")});
    // The 14 bytes are 5 for "one" with its two-character ending, 4 for "two" with its newline and
    // 5 for "three".
    EXPECT_EQ(url.Call("openStream").AsObject().Call("available").AsInt(), 14);
}

TEST_F(JavaIoTest, RefusedOrMissingAddressesRaise) {
    // Placed beside the streaming folder, so both addresses that climb out of it point at a file
    // that exists.
    Write("../outside.txt", "secret");
    for (const std::string& url :
         {Url("missing.txt"), Url("../outside.txt"), Url("dir/../../outside.txt"),
          Url("dir/a.txt", "other.apk"), Url("dir"), std::string("http://x/a.txt")}) {
        // These addresses are well formed, so the URL is built without complaint and the refusal
        // comes on opening. Only text without a protocol fails in the constructor.
        JavaObject object = JavaBridge::NewObject("java.net.URL", {url});
        EXPECT_THROW(object.Call("openStream"), JavaException) << url;
    }
    EXPECT_THROW(JavaBridge::NewObject("java.net.URL", {"no protocol"}), JavaException);
    EXPECT_THROW(JavaBridge::NewObject("java.io.BufferedReader", {JavaValue()}), JavaException);
}

}  // namespace
}  // namespace platform::java
