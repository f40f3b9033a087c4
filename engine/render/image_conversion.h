#pragma once
// Decoding pictures into textures: PNG and JPEG bytes (stb_image). The size is read from the
// header first and a picture past Texture::kMaxSize on either side is refused before any pixel is
// decoded, so a hostile file announcing a huge picture costs nothing.
#include <cstdint>
#include <span>
#include <string>

#include "engine/render/texture.h"

namespace engine {

class ImageConversion {
public:
    // Decodes into `texture`, which takes the picture's size. False (texture unchanged, reason in
    // `error` when given) for bytes that are not a PNG or JPEG, or a picture that is too large.
    static bool LoadImage(Texture2D& texture, std::span<const std::uint8_t> data,
                          std::string* error = nullptr);
};

}  // namespace engine
