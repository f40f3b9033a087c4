#pragma once
// The scene's environment, as static settings game code writes directly
// (RenderSettings::fog = true). The sky is the skybox material when there is one, otherwise a
// vertical gradient between the two colours. Each frame carries a copy.
#include <memory>

#include "engine/core/color.h"
#include "engine/render/material.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettingsValues {
    std::shared_ptr<Material> skybox;
    Color skyTopColor{0.35f, 0.6f, 0.95f, 1.f};
    Color skyBottomColor{0.85f, 0.9f, 1.f, 1.f};
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.f};
    float ambientIntensity = 1.f;
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStartDistance = 0.f;
    float fogEndDistance = 300.f;
};

struct RenderSettings {
    static inline RenderSettingsValues values;

    static inline std::shared_ptr<Material>& skybox = values.skybox;
    static inline Color& skyTopColor = values.skyTopColor;
    static inline Color& skyBottomColor = values.skyBottomColor;
    static inline Color& ambientLight = values.ambientLight;
    static inline float& ambientIntensity = values.ambientIntensity;
    static inline bool& fog = values.fog;
    static inline Color& fogColor = values.fogColor;
    static inline FogMode& fogMode = values.fogMode;
    static inline float& fogDensity = values.fogDensity;
    static inline float& fogStartDistance = values.fogStartDistance;
    static inline float& fogEndDistance = values.fogEndDistance;

    // Back to the defaults; for tests and scene resets.
    static void Reset() { values = {}; }
};

}  // namespace engine
