/*
 * Checks a bottom-up RGBA8 image, flips its rows and writes it as a PNG, creating the target
 * folder first.
 */
#include "engine/backend/screenshot.h"

#include <algorithm>
#include <vector>

#include <stb_image_write.h>

#include "engine/core/debug.h"

namespace engine::backend {

bool WritePng(const std::filesystem::path& file, int width, int height, std::span<const uint8_t> pixels) {
    // The sign checks come first because a negative size would turn huge in the casts. A 2x2
    // picture needs exactly 16 bytes.
    if (width < 1 || height < 1 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4u) {
        Debug::LogError("Screenshot: " + std::to_string(pixels.size()) + " bytes do not make a " +
                        std::to_string(width) + "x" + std::to_string(height) + " picture");
        return false;
    }
    // The error code is not read: if the folder could not be made, the write below fails and is
    // logged.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const size_t row = static_cast<size_t>(width) * 4u;
    std::vector<uint8_t> topFirst(pixels.size());
    // For height 3, output rows 0, 1, 2 come from input rows 2, 1, 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.data() + static_cast<size_t>(height - 1 - y) * row, row,
                    topFirst.data() + static_cast<size_t>(y) * row);
    if (!stbi_write_png(file.string().c_str(), width, height, 4, topFirst.data(), static_cast<int>(row))) {
        Debug::LogError("Screenshot: could not write " + file.string());
        return false;
    }
    return true;
}

}  // namespace engine::backend
