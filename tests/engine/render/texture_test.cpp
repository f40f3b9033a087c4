/*
 * Checks how textures store, address and filter pixels on the CPU, and how blits scale and tint
 * them into a render texture through the null backend.
 */
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include "engine/core/debug.h"
#include "engine/render/graphics.h"
#include "engine/render/render_texture.h"
#include "tests/engine/render/render_fixture.h"

namespace engine {
namespace {

using engine::testing::RenderTest;

TEST(TextureTest, PixelsAreRgba8WrappedOrClampedAndSizesAreChecked) {
    Texture2D t(4, 2);
    t.SetPixel(0, 0, {1.f, 0.5f, 0.f, 1.f});
    // Channels are rounded to bytes: 0.5 x 255 = 127.5 becomes 128, which later reads back as 128
    // / 255.
    EXPECT_EQ(t.GetPixel32(0, 0), (Color32{255, 128, 0, 255}));
    t.SetPixel(9, 9, Colors::white);                // ignored
    EXPECT_EQ(t.GetPixel(4, 0), t.GetPixel(0, 0));  // repeat
    t.wrapMode = TextureWrapMode::Clamp;
    // Clamping gives column 0, where repeating would have wrapped -3 to column 1.
    EXPECT_EQ(t.GetPixel(-3, 0), t.GetPixel(0, 0));
    EXPECT_EQ(t.GetPixel(-3, 0).g, 128.f / 255.f);
    // Bilinear halfway between two texel centres.
    t.SetPixel(1, 0, {0.f, 0.5f, 0.f, 1.f});
    // On 4 texels, u = 0.25 is position 1.0, midway between the centres at 0.5 and 1.5; v = 0.25
    // of 2 rows is the centre of row 0.
    EXPECT_NEAR(t.GetPixelBilinear(0.25f, 0.25f).r, 0.5f, 1e-5f);

    LogCapture log;
    Texture2D bad(0, 100000);
    EXPECT_EQ(bad.width(), 1);
    EXPECT_EQ(bad.height(), Texture::kMaxSize);
    // One error for each dimension that had to be corrected.
    EXPECT_EQ(log.Count(LogType::Error), 2);
    // The texture has 4 x 2 = 8 pixels, so an array of 3 is refused.
    EXPECT_FALSE(t.SetPixels32(std::vector<Color32>(3)));
}

class BlitTest : public RenderTest {};

TEST_F(BlitTest, BlitCopiesScaledAndFillsWithTheMaterialColour) {
    Texture2D source(2, 2);
    source.SetPixel(0, 0, Colors::red);
    source.SetPixel(1, 0, Colors::green);
    source.SetPixel(0, 1, Colors::blue);
    source.SetPixel(1, 1, Colors::white);
    RenderTexture target(4, 4);
    EXPECT_FALSE(target.IsCreated());
    Graphics::Blit(&source, &target);
    EXPECT_TRUE(target.IsCreated());
    EXPECT_EQ(target.GetPixel(1, 1), Colors::red);
    // Each source texel covers a 2 x 2 block, so column 2 is the first to read source column 1.
    EXPECT_EQ(target.GetPixel(2, 1), Colors::green);
    EXPECT_EQ(target.GetPixel(3, 3), Colors::white);

    Material tint;
    tint.SetColor(Color(0.5f, 0.5f, 0.5f, 1.f));
    Graphics::Blit(&source, &target, &tint);
    EXPECT_EQ(target.GetPixel(0, 0), Color(0.5f, 0.f, 0.f, 1.f));
    // Without a source, the material's colour fills the target.
    Graphics::Blit(nullptr, &target, &tint);
    EXPECT_EQ(target.GetPixel(3, 0), tint.color());
    EXPECT_EQ(backend->Counters().blits, 3);

    target.Release();
    EXPECT_FALSE(target.IsCreated());
    EXPECT_EQ(target.GetPixel(0, 0), Colors::clear);
}

}  // namespace
}  // namespace engine
