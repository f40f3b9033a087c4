#pragma once
// The scene's environment, as static settings game code writes directly
// (RenderSettings::fog = true). The sky is the skybox material when there is one, otherwise a
// vertical gradient between the two colours. Each frame carries a copy. The settings are the
// current runtime's.
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/color.h"
#include "engine/core/runtime_state.h"
#include "engine/render/material.h"

namespace engine {

template <auto Member>
struct RenderSetting;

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

// One setting, read and written as the plain static was.
template <typename V, typename T, T V::*Member>
struct RenderSetting<Member> {
    static T& Value();
    operator T&() const { return Value(); }
    RenderSetting& operator=(T value) {
        Value() = std::move(value);
        return *this;
    }
    template <typename U>
    friend auto operator==(const RenderSetting&, const U& other)
        -> decltype(std::declval<const T&>() == other) {
        return Value() == other;
    }
    explicit operator bool() const requires(!std::is_arithmetic_v<T>) { return static_cast<bool>(Value()); }
};

struct RenderSettings {
    // One runtime's; a fresh runtime starts from the defaults above.
    static inline RuntimeField<RenderSettingsValues> values;

    static inline RenderSetting<&RenderSettingsValues::skybox> skybox;
    static inline RenderSetting<&RenderSettingsValues::skyTopColor> skyTopColor;
    static inline RenderSetting<&RenderSettingsValues::skyBottomColor> skyBottomColor;
    static inline RenderSetting<&RenderSettingsValues::ambientLight> ambientLight;
    static inline RenderSetting<&RenderSettingsValues::ambientIntensity> ambientIntensity;
    static inline RenderSetting<&RenderSettingsValues::fog> fog;
    static inline RenderSetting<&RenderSettingsValues::fogColor> fogColor;
    static inline RenderSetting<&RenderSettingsValues::fogMode> fogMode;
    static inline RenderSetting<&RenderSettingsValues::fogDensity> fogDensity;
    static inline RenderSetting<&RenderSettingsValues::fogStartDistance> fogStartDistance;
    static inline RenderSetting<&RenderSettingsValues::fogEndDistance> fogEndDistance;
};

template <typename V, typename T, T V::*Member>
T& RenderSetting<Member>::Value() {
    return RenderSettings::values.Value().*Member;
}

}  // namespace engine
