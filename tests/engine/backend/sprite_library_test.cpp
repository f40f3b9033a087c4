#include "engine/backend/sprite_library.h"

#include <gtest/gtest.h>

#include "engine/backend/screenshot.h"
#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "tests/support/temp_dir.h"

namespace engine::backend {
namespace {

class SpriteLibraryTest : public ::testing::Test {
protected:
    SpriteLibraryTest() {
        Application::SetContentPath(dir.path());
        SpriteLibrary::Clear();
    }
    ~SpriteLibraryTest() override {
        SpriteLibrary::Clear();
        Application::SetContentPath({});
    }
    engine::testing::TempDir dir;
};

// A picture written by the screenshot writer (rows from the bottom) comes back from the sprite
// loader with the same texel at the same place: both keep row 0 at the bottom.
TEST_F(SpriteLibraryTest, PngRoundTripKeepsOrientation) {
    // 3 x 2: bottom row red, green, blue; top row white, black, half-transparent grey.
    const std::vector<uint8_t> pixels = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                                         255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 128};
    ASSERT_TRUE(WritePng(dir.path() / "sprites" / "icons" / "coin.png", 3, 2, pixels));
    auto sprite = SpriteLibrary::Find("icons/coin");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->width(), 3);
    EXPECT_EQ(sprite->height(), 2);
    EXPECT_EQ(sprite->GetPixel(0, 0), Colors::red);
    EXPECT_EQ(sprite->GetPixel(2, 0), Colors::blue);
    EXPECT_EQ(sprite->GetPixel(0, 1), Colors::white);
    EXPECT_EQ(ToColor32(sprite->GetPixel(2, 1)), (Color32{128, 128, 128, 128}));
    EXPECT_EQ(SpriteLibrary::Find("icons/coin"), sprite);  // decoded once
}

TEST_F(SpriteLibraryTest, BadNamesAndFilesAreRefusedOnce) {
    LogCapture log;
    EXPECT_EQ(SpriteLibrary::Find(""), nullptr);
    EXPECT_EQ(SpriteLibrary::Find("../secret"), nullptr);
    EXPECT_EQ(SpriteLibrary::Find("/etc/passwd"), nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 2);
    // No file: a plain fill, not an error (most panels have no picture).
    EXPECT_EQ(SpriteLibrary::Find("panel"), nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 2);
    dir.Write("sprites/broken.png", "\x89PNG not really");
    EXPECT_EQ(SpriteLibrary::Find("broken"), nullptr);
    EXPECT_EQ(SpriteLibrary::Find("broken"), nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 3);
    EXPECT_TRUE(log.ContainsSubstring("is not a PNG picture"));
}

TEST_F(SpriteLibraryTest, RegisteredTexturesWinAndCanBeRemoved) {
    ASSERT_TRUE(WritePng(dir.path() / "sprites" / "promo.png", 1, 1, std::vector<uint8_t>{1, 2, 3, 255}));
    auto video = std::make_shared<Texture2D>(4, 4);
    SpriteLibrary::Register("promo", video);
    EXPECT_EQ(SpriteLibrary::Find("promo"), video);
    SpriteLibrary::Register("promo", nullptr);
    auto file = SpriteLibrary::Find("promo");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->width(), 1);
}

TEST(ScreenshotTest, RefusesPixelsThatDoNotMatchTheSize) {
    engine::testing::TempDir dir;
    LogCapture log;
    EXPECT_FALSE(WritePng(dir.path() / "a.png", 2, 2, std::vector<uint8_t>(15)));
    EXPECT_FALSE(WritePng(dir.path() / "b.png", 0, 0, {}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.png"));
    EXPECT_EQ(log.Count(LogType::Error), 2);
}

}  // namespace
}  // namespace engine::backend
