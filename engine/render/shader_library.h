#pragma once
// GLSL programs for materials, by shader name, for the backends that compile programs (the
// OpenGL one; the null backend draws without them). Game code registers a program once, at
// start-up or before its first draw, in any order with the backend's creation: the backend
// compiles it the first time a material of that shader name is drawn, and again after the name
// is registered anew. See engine/backend/gl_program.h for what a program is fed.
//
// A name may carry variants for different OpenGL versions. A backend takes the first variant
// whose minimum version its context meets, so a program that reads instance data from storage
// buffers (4.3) can stand beside one that reads the same buffers as buffer textures (3.3), for
// contexts without compute shaders.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ShaderVariant {
    int minimumGlVersion = 33;  // major * 10 + minor
    std::string vertex;
    std::string fragment;
};

struct ShaderProgramSource {
    std::string shaderName;
    std::vector<ShaderVariant> variants;
    uint64_t serial = 0;  // unique to each registration, for backends' caches

    // The first variant a context of `glVersion` can run, or null.
    const ShaderVariant* Pick(int glVersion) const;
};

class ShaderLibrary {
public:
    // A fragment stage (GLSL 3.30) that writes the vertex stage's `out vec3 v_Color` opaque: for
    // programs whose look is all computed per vertex.
    static constexpr const char* kVertexColorFragment = R"(#version 330 core
in vec3 v_Color;
out vec4 o_Color;
void main() { o_Color = vec4(v_Color, 1.0); }
)";

    // Adds or replaces the program of `shaderName`; false (logged, nothing changed) for an empty
    // name, no variant, or a variant with an empty stage.
    static bool Register(std::string shaderName, std::vector<ShaderVariant> variants);
    static bool Register(std::string shaderName, std::string vertex, std::string fragment);
    static void Unregister(std::string_view shaderName);
    // Null when the name has no program.
    static std::shared_ptr<const ShaderProgramSource> Find(std::string_view shaderName);
};

}  // namespace engine
