#pragma once
// The pictures behind the interface's sprite names. A name resolves to a texture registered by
// code (a render texture a video plays into, a picture made at run time) or else to the PNG
// content/sprites/<name>.png, decoded once. A name that fails (missing, corrupt, not a plain
// name) is remembered, so its error is logged once. An image whose sprite is empty or does not
// resolve is drawn as a plain fill of its colour, which is how most of the game's panels look.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/texture.h"

namespace engine::backend {

class SpriteLibrary {
public:
    // PNG files larger than this are refused: a sprite that big is a mistake in the content.
    static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

    // Replaces a file or an earlier registration of the name; a null texture unregisters.
    static void Register(const std::string& name, std::shared_ptr<Texture> texture);
    // Null for an empty name or one that does not resolve.
    static std::shared_ptr<Texture> Find(std::string_view name);
    // Decodes a PNG into a texture (rows turned to start at the bottom); null, logged, on failure.
    static std::shared_ptr<Texture2D> LoadPng(const std::filesystem::path& file);
    // Forgets every sprite; for tests and content reloads.
    static void Clear();
};

}  // namespace engine::backend
