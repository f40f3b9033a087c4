// The desktop game drawn off screen (EGL; on CI Mesa's software renderer) on the shipped content:
// a replayed drag takes the mower off the bridge and up the first island, and the program writes
// a PNG of the last frame. The near camera looks at the mower, so it is drawn at the middle of the
// screen, with the uncut island ahead of it (up the screen) and its cut trail behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sprite_library.h"
#include "engine/render/texture.h"
#include "game/world/island_catalog.h"
#include "tests/e2e/mower_run.h"
#include "tests/support/temp_dir.h"

namespace {

using Rgb = std::array<float, 3>;

constexpr const char* kFrames = "1300";
// Off the bridge at 11 s and straight up the island at a quarter of full speed until 20 s.
constexpr const char* kDrag =
    "11.0 0 began 540 1400\n"
    "11.1 0 moved 540 1386\n"
    "20.0 0 ended 540 1386\n";

Rgb Of(const engine::Color& c) {
    return {c.r * 255.f, c.g * 255.f, c.b * 255.f};
}

float Distance(const Rgb& a, const Rgb& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// How far a colour is from every colour of the sky's gradient.
float FromSky(const Rgb& c, const Rgb& top, const Rgb& bottom) {
    float best = 1e9f;
    for (int i = 0; i <= 32; ++i) {
        const float t = static_cast<float>(i) / 32.f;
        best =
            std::min(best, Distance(c, {top[0] + (bottom[0] - top[0]) * t, top[1] + (bottom[1] - top[1]) * t,
                                        top[2] + (bottom[2] - top[2]) * t}));
    }
    return best;
}

float Brightness(const Rgb& c) {
    return c[0] + c[1] + c[2];
}

class ScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = std::make_unique<engine::testing::TempDir>();
        dir->Write("drag.txt", kDrag);
        shot = dir->path() / "frame.png";
        run = std::make_unique<mower::e2e::Launched>(mower::e2e::RunMower(
            dir->path() / "data", dir->path() / "output.txt",
            {kFrames, {"--input", (dir->path() / "drag.txt").string(), "--screenshot", shot.string()}}));
        picture = engine::backend::SpriteLibrary::LoadPng(shot);
    }
    static void TearDownTestSuite() {
        picture.reset();
        run.reset();
        dir.reset();
    }

    // The picture's colour at a point given as fractions of its width and height from the top
    // left, as the median of a 5 x 5 patch so one stray blade does not decide.
    static Rgb At(float fx, float fy) {
        const int cx = static_cast<int>(fx * static_cast<float>(picture->width()));
        const int cy = picture->height() - 1 - static_cast<int>(fy * static_cast<float>(picture->height()));
        std::array<std::vector<float>, 3> channels;
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 2; x <= cx + 2; ++x) {
                const engine::Color32 p = picture->GetPixel32(std::clamp(x, 0, picture->width() - 1),
                                                              std::clamp(y, 0, picture->height() - 1));
                channels[0].push_back(p.r);
                channels[1].push_back(p.g);
                channels[2].push_back(p.b);
            }
        Rgb out{};
        for (size_t i = 0; i < 3; ++i) {
            std::nth_element(channels[i].begin(), channels[i].begin() + 12, channels[i].end());
            out[i] = channels[i][12];
        }
        return out;
    }

    static std::unique_ptr<engine::testing::TempDir> dir;
    static std::filesystem::path shot;
    static std::unique_ptr<mower::e2e::Launched> run;
    static std::shared_ptr<engine::Texture2D> picture;
};

std::unique_ptr<engine::testing::TempDir> ScreenshotTest::dir;
std::filesystem::path ScreenshotTest::shot;
std::unique_ptr<mower::e2e::Launched> ScreenshotTest::run;
std::shared_ptr<engine::Texture2D> ScreenshotTest::picture;

TEST_F(ScreenshotTest, TheMowerTheGrassAndTheCutTrailAreDrawn) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    ASSERT_TRUE(picture) << "no screenshot\n" << run->output;
    EXPECT_EQ(run->LogPosition("no program for instanced draws"), std::string::npos) << run->log;

    const IslandCatalog catalog = IslandCatalog::Load(std::filesystem::path(MOWER_CONTENT_DIR) / "islands");
    ASSERT_FALSE(catalog.islands.empty());
    const auto theme =
        std::find_if(catalog.environments.begin(), catalog.environments.end(),
                     [&](const auto& e) { return e.environment == catalog.islands.front().environment; });
    ASSERT_NE(theme, catalog.environments.end());
    const Rgb skyTop = Of(theme->skyTopColor);
    const Rgb skyBottom = Of(theme->skyBottomColor);

    const Rgb mower = At(0.5f, 0.48f);
    const Rgb grassAhead = At(0.5f, 0.25f);
    EXPECT_GT(FromSky(mower, skyTop, skyBottom), 40.f);
    EXPECT_GT(FromSky(grassAhead, skyTop, skyBottom), 40.f);
    EXPECT_GT(Distance(mower, grassAhead), 40.f);
    // Grass is green.
    EXPECT_GT(grassAhead[1], grassAhead[0]);
    EXPECT_GT(grassAhead[1], grassAhead[2]);

    // Behind the mower and its trailer lies the cut trail: the painted ground, lighter than the
    // uncut grass beside it on the same rows. A dropped roll may lie on the trail, so most of the
    // samples are enough.
    int cut = 0;
    for (float fy : {0.72f, 0.78f, 0.84f, 0.9f, 0.95f}) {
        const Rgb trail = At(0.5f, fy);
        const Rgb beside = At(0.15f, fy);
        if (Brightness(trail) > Brightness(beside) + 40.f && trail[1] > trail[2]) ++cut;
    }
    EXPECT_GE(cut, 3) << "the trail behind the mower does not show cut ground";
}

}  // namespace
