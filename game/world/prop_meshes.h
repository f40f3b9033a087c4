#pragma once
// Low-poly meshes of the island's props, made in code to fit an authored box: a tree is a trunk
// under a two-tier crown, a rock a squat faceted boulder. The box stays the prop's collider, so
// the parts the mower can run into (trunk, boulder) fill it; a crown may spread wider overhead.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace prop_meshes {

enum class Shape { Box, Tree, Rock, Animal };

// "box", "tree", "rock", "animal"; anything else is empty.
std::optional<Shape> ParseShape(const std::string& name);

// A mesh centred on a box of `size`, in `color` (a tree's crown is green whatever its trunk; an
// animal stands on four legs and faces +x).
std::shared_ptr<engine::Mesh> Build(Shape shape, const engine::Vector3& size, const engine::Color& color,
                                    const std::string& name);

}  // namespace prop_meshes
