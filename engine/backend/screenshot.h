#pragma once
// PNG files of the screen (stb_image_write).
#include <cstdint>
#include <filesystem>
#include <span>

namespace engine::backend {

// Writes RGBA8 pixels whose rows start at the bottom (as GL reads them) as a PNG with the top
// row first, as pictures are viewed. False, logged, when the size does not match the pixels or
// the file cannot be written.
bool WritePng(const std::filesystem::path& file, int width, int height,
              std::span<const uint8_t> rgbaFromBottom);

}  // namespace engine::backend
