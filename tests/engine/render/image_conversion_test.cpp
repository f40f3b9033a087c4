/*
 * Encodes small pictures in memory and decodes them into a 2 x 2 texture, which takes the
 * picture's size on success and keeps its own on failure. The bad inputs are made by damaging
 * valid PNG bytes, and a refusal must also give a reason.
 */
#include "engine/render/image_conversion.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace {

std::vector<std::uint8_t> Encode(bool jpeg, int width, int height) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    // Top-left texel red, the rest opaque blue.
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i + 2] = rgba[i + 3] = 255;
    rgba[0] = 255, rgba[2] = 0;
    std::vector<std::uint8_t> out;
    // The encoder may hand over its output in several pieces, so the callback appends to the
    // vector instead of replacing it.
    auto write = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data),
                      static_cast<std::uint8_t*>(data) + size);
    };
    if (jpeg)
        stbi_write_jpg_to_func(write, &out, width, height, 4, rgba.data(), 100);
    else
        stbi_write_png_to_func(write, &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

TEST(ImageConversionTest, DecodesPngAndJpegWithTheirSizeAndRowsFromTheBottom) {
    for (bool jpeg : {false, true}) {
        Texture2D texture(2, 2);
        ASSERT_TRUE(ImageConversion::LoadImage(texture, Encode(jpeg, 16, 8))) << jpeg;
        EXPECT_EQ(texture.width(), 16);
        EXPECT_EQ(texture.height(), 8);
        // The picture's first row is the texture's top row.
        const Color32 corner = texture.GetPixel32(0, 7);
        EXPECT_GT(corner.r, 200) << jpeg;
        // JPEG is lossy, hence limits instead of exact values. Column 8 begins the second 8-texel
        // block, away from the red corner.
        EXPECT_LT(texture.GetPixel32(8, 0).r, 60) << jpeg;
        EXPECT_GT(texture.GetPixel32(8, 0).b, 200) << jpeg;
    }
}

TEST(ImageConversionTest, RefusesOtherBytesAndOversizedPicturesLeavingTheTexture) {
    auto huge = Encode(false, 1, 1);
    // The header announces 9000 x 1; the pixels are never decoded.
    huge[16] = 0, huge[17] = 0, huge[18] = 0x23, huge[19] = 0x28;
    auto cut = Encode(false, 4, 4);
    // Twenty bytes end right after the width, before the height.
    cut.resize(20);
    auto bmp = Encode(false, 1, 1);
    bmp[0] = 'B', bmp[1] = 'M';
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"text", {'h', 'i'}},
        {"another format", bmp},
        {"cut png", cut},
        {"past the texture limit", huge},
    };
    for (const auto& [name, bytes] : cases) {
        Texture2D texture(2, 2);
        std::string why;
        EXPECT_FALSE(ImageConversion::LoadImage(texture, bytes, &why)) << name;
        EXPECT_FALSE(why.empty()) << name;
        EXPECT_EQ(texture.width(), 2) << name;
    }
}

}  // namespace
}  // namespace engine
