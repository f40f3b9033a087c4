/*
 * Switches the scene between themes by writing the chosen record into the global render settings,
 * the main light and the music player, then swapping the visible objects. ActivateEnvironment
 * first applies the look from one record, then handles objects across all records. TagName and
 * ParseTag convert between tags and text through one shared table.
 */
#include "game/world/world_environment_manager.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/render/render_settings.h"
#include "game/progression/audio_manager.h"

namespace {
using Tag = WorldEnvironmentManager::WorldEnvironmentTag;
// Both conversions read this table, so each name parses back to its own tag. A new tag needs an
// entry and a larger array size; without the entry it would print as a number and could not be
// parsed.
constexpr std::array<std::pair<Tag, const char*>, 9> kTagNames = {{
    {Tag::Basic, "Basic"},
    {Tag::Clouds, "Clouds"},
    {Tag::Space, "Space"},
    {Tag::Candy, "Candy"},
    {Tag::Desert, "Desert"},
    {Tag::Winter, "Winter"},
    {Tag::DarkForest, "DarkForest"},
    {Tag::Sunset, "Sunset"},
    {Tag::None, "None"},
}};
}  // namespace

WorldEnvironmentManager::~WorldEnvironmentManager() = default;

std::string WorldEnvironmentManager::TagName(WorldEnvironmentTag tag) {
    for (auto& [value, name] : kTagNames)
        if (value == tag) return name;
    return std::to_string(static_cast<int>(tag));
}

std::optional<WorldEnvironmentManager::WorldEnvironmentTag> WorldEnvironmentManager::ParseTag(
    std::string_view name) {
    for (auto& [value, text] : kTagNames)
        if (name == text) return value;
    return std::nullopt;
}

void WorldEnvironmentManager::ActivateEnvironment(WorldEnvironmentTag tag) {
    if (allEnvironments.empty()) return;
    // Set even when no record matches, so the reported theme can change while sky, light and music
    // stay as they were.
    currentEnvironment = tag;

    // If several records share the tag, the first decides sky, light and music, but the objects of
    // all of them are shown.
    auto first = std::find_if(allEnvironments.begin(), allEnvironments.end(),
                              [tag](const WorldEnvironment& e) { return e.environment == tag; });
    if (first != allEnvironments.end()) {
        engine::RenderSettings::skybox = first->skyboxMaterial;
        engine::RenderSettings::ambientLight = first->ambientColor;
        if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlayMusic(first->gameMusic, false);
        if (engine::Light* light = mainLight.Get()) {
            light->color = first->lightColor;
            light->intensity = first->lightIntensity;
        }
    }

    // Objects shared with a record of the new theme stay on rather than blinking off and on.
    std::vector<engine::GameObject*> keep;
    for (auto& e : allEnvironments)
        if (e.environment == tag)
            for (auto& ref : e.objects)
                if (engine::GameObject* go = ref.Get()) keep.push_back(go);
    // An object listed under both Basic and Winter is in the keep list when Winter starts, so this
    // pass leaves it on.
    for (auto& e : allEnvironments) {
        if (e.environment == tag) continue;
        for (auto& ref : e.objects) {
            engine::GameObject* go = ref.Get();
            if (go && std::find(keep.begin(), keep.end(), go) == keep.end()) go->SetActive(false);
        }
    }
    // Runs last, and also turns on objects that were hidden under the previous theme.
    for (engine::GameObject* go : keep) go->SetActive(true);
}
