/*
 * Turns encoded picture bytes into texels through checks that run from cheap to costly: length,
 * signature, header size, then the full decode. The texture is first touched after the last check
 * that can fail, so every early return leaves it as it was.
 */
#include "engine/render/image_conversion.h"

#include <stb/stb_image.h>

#include <limits>
#include <memory>

namespace engine {

namespace {

// Compares leading bytes only, with the length tested first so that a short or empty span is never
// read past its end.
bool IsPngOrJpeg(std::span<const std::uint8_t> data) {
    static constexpr std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data.size() >= sizeof png && std::equal(std::begin(png), std::end(png), data.begin())) return true;
    return data.size() >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff;
}

bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

}  // namespace

bool ImageConversion::LoadImage(Texture2D& texture, std::span<const std::uint8_t> data, std::string* error) {
    // stb takes the length as an int, so a larger span would not survive the cast below.
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return Fail(error, "the picture is too large");
    // stb reads other formats too; only these two are promised, so only these two pass.
    if (!IsPngOrJpeg(data)) return Fail(error, "the bytes are not a PNG or JPEG picture");
    const int length = static_cast<int>(data.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data.data(), length, &width, &height, &channels))
        return Fail(error, std::string("the picture cannot be read: ") + stbi_failure_reason());
    if (width < 1 || height < 1 || width > Texture::kMaxSize || height > Texture::kMaxSize)
        return Fail(error, "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                               ", past the texture limit of " + std::to_string(Texture::kMaxSize));
    // The final 4 makes stb expand every picture to RGBA, whatever `channels` reports, so the copy
    // can step four bytes per pixel. The deleter frees the buffer on each way out.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data.data(), length, &width, &height, &channels, 4), stbi_image_free);
    if (!pixels) return Fail(error, std::string("the picture cannot be decoded: ") + stbi_failure_reason());
    texture.Reinitialize(width, height);
    auto out = texture.MutablePixels();
    // stb gives rows from the top; textures count rows from the bottom.
    for (int y = 0; y < height; ++y) {
        // With height 4, y = 0 reads stb's row 3. The cast comes first so the product is not
        // worked out in int.
        const stbi_uc* row = pixels.get() + static_cast<std::size_t>(height - 1 - y) * width * 4u;
        for (int x = 0; x < width; ++x) {
            const stbi_uc* p = row + static_cast<std::size_t>(x) * 4u;
            out[static_cast<std::size_t>(y) * width + x] = Color32{p[0], p[1], p[2], p[3]};
        }
    }
    texture.Apply();
    return true;
}

}  // namespace engine
