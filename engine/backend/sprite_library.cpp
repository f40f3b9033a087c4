/*
 * Resolves sprite names to textures through one process-wide map that both registered textures and
 * decoded files share. Find answers from the map first and goes to the content folder only for a
 * name it has not met, then stores the result, null included. Register writes straight into the
 * same map, so it also overrides a remembered failure.
 */
#include "engine/backend/sprite_library.h"

#include <fstream>
#include <map>
#include <vector>

#include <stb_image.h>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/log_text.h"
#include "engine/core/resources.h"

namespace engine::backend {

namespace {
std::map<std::string, std::shared_ptr<Texture>, std::less<>>& Sprites() {
    // Built on first use, so it is ready however early a caller registers a sprite. The
    // transparent comparator lets Find search by string_view without building a string.
    static std::map<std::string, std::shared_ptr<Texture>, std::less<>> sprites;
    return sprites;
}

}  // namespace

void SpriteLibrary::Register(const std::string& name, std::shared_ptr<Texture> texture) {
    if (!texture) {
        // Erasing, rather than storing null, makes the next Find look for the file again; a stored
        // null would count as a remembered failure.
        Sprites().erase(name);
        return;
    }
    Sprites()[name] = std::move(texture);
}

std::shared_ptr<Texture> SpriteLibrary::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    auto& sprites = Sprites();
    // The stored pointer may be null: that name failed before, and neither the disk nor the log is
    // touched again.
    if (auto it = sprites.find(name); it != sprites.end()) return it->second;
    std::shared_ptr<Texture> texture;
    if (!Resources::IsContentName(name)) {
        Debug::LogError("Sprites: '" + LogText::Cut(name) + "' is not a sprite name");
    } else {
        auto path = Application::ContentPath() / "sprites" / (std::string(name) + ".png");
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) texture = LoadPng(path);
        // A missing file is the usual case (the panel is a plain fill): not worth a log line.
    }
    sprites.emplace(std::string(name), texture);
    return texture;
}

std::shared_ptr<Texture2D> SpriteLibrary::LoadPng(const std::filesystem::path& file) {
    std::error_code ec;
    auto bytes = std::filesystem::file_size(file, ec);
    // Checked before the buffer is allocated; the limit of 16 MiB also keeps the size within the
    // int that stb_image takes below.
    if (ec || bytes == 0 || bytes > kMaxFileBytes) {
        Debug::LogError("Sprites: " + file.string() + " is missing, empty or larger than " +
                        std::to_string(kMaxFileBytes) + " bytes");
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> data(static_cast<size_t>(bytes));
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()))) {
        Debug::LogError("Sprites: could not read " + file.string());
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, so the copy loop can step four bytes per
    // pixel; `channels` only receives the file's own count.
    stbi_uc* pixels = stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &w, &h, &channels, 4);
    if (!pixels) {
        Debug::LogError("Sprites: " + file.string() + " is not a PNG picture: " + stbi_failure_reason());
        return nullptr;
    }
    // Frees the decoded pixels on each return from here on, the size error included.
    std::unique_ptr<stbi_uc, void (*)(void*)> owner(pixels, stbi_image_free);
    if (w < 1 || h < 1 || w > Texture::kMaxSize || h > Texture::kMaxSize) {
        Debug::LogError("Sprites: " + file.string() + " is " + std::to_string(w) + "x" + std::to_string(h) +
                        ", outside 1.." + std::to_string(Texture::kMaxSize));
        return nullptr;
    }
    auto texture = std::make_shared<Texture2D>(w, h);
    texture->name = file.stem().string();
    texture->wrapMode = TextureWrapMode::Clamp;
    std::span<Color32> out = texture->MutablePixels();
    for (int y = 0; y < h; ++y) {
        // PNG rows run from the top, the texture's from the bottom: with h = 3, y = 0 reads source
        // row 2 and y = 2 reads row 0.
        const stbi_uc* row = pixels + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4u;
        for (int x = 0; x < w; ++x)
            out[static_cast<size_t>(y) * w + x] = {row[x * 4], row[x * 4 + 1], row[x * 4 + 2],
                                                   row[x * 4 + 3]};
    }
    texture->Apply();
    return texture;
}

void SpriteLibrary::Clear() {
    Sprites().clear();
}

}  // namespace engine::backend
