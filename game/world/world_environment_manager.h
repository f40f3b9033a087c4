#pragma once
// The scene's environment theme: the theme's own objects, the skybox, the ambient and main
// light, and the theme's music. The level flow switches it when it spawns an island; a journey
// goes by rocket exactly when the next island's theme differs from the current one.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/light.h"
#include "engine/render/material.h"

class WorldEnvironmentManager : public engine::Component {
public:
    enum class WorldEnvironmentTag {
        Basic = 0,
        Clouds = 1,
        Space = 2,
        Candy = 3,
        Desert = 4,
        Winter = 5,
        DarkForest = 6,
        Sunset = 7,
        None = 99,
    };

    // One authored theme.
    struct WorldEnvironment {
        WorldEnvironmentTag environment = WorldEnvironmentTag::Basic;
        std::vector<engine::Ref<engine::GameObject>> objects;  // shown while the theme is active
        std::shared_ptr<engine::Material> skyboxMaterial;
        engine::Color ambientColor{0.2f, 0.2f, 0.2f, 1.f};
        engine::Color lightColor = engine::Colors::white;
        float lightIntensity = 1.f;
        engine::AudioClipPtr gameMusic;
    };

    // Authored.
    std::vector<WorldEnvironment> allEnvironments;
    engine::Ref<engine::Light> mainLight;

    ~WorldEnvironmentManager() override;

    WorldEnvironmentTag CurrentEnvironment() const { return currentEnvironment; }

    // Switches to the theme; `None` hides every theme object and keeps sky, lights and music.
    // With no authored theme at all nothing changes.
    void ActivateEnvironment(WorldEnvironmentTag tag);

    // The member name ("DarkForest"); the number for a value that names no member.
    static std::string TagName(WorldEnvironmentTag tag);
    // The exact member name; nothing for any other text.
    static std::optional<WorldEnvironmentTag> ParseTag(std::string_view name);

private:
    WorldEnvironmentTag currentEnvironment = WorldEnvironmentTag::Basic;
};
