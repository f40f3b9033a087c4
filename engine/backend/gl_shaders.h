#pragma once
// The renderer's own GLSL programs.
//   Surface   meshes: flat-lit, toon or unlit (u_Mode), base colour times vertex colour times
//             the main texture, emission, up to kMaxLights lights, ambient and fog. A mesh
//             without normals is shaded by its faces.
//   Sky       the gradient behind a camera that clears to the skybox: bottom colour at the
//             horizon and below, top colour straight up, by the view ray's height.
//   Billboard particles and ribbons: world-space vertices with colours, optionally masked to a
//             soft disc, tinted by the material colour and texture.
namespace engine::backend::shaders {

inline constexpr int kMaxLights = 4;

struct Source {
    const char* vertex;
    const char* fragment;
};

Source Surface();
Source Sky();
Source Billboard();

}  // namespace engine::backend::shaders
