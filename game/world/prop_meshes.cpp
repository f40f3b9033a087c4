/*
 * Build picks a shape function, which places a few primitives as fractions of the given size and
 * returns them as one mesh. Positions are relative to the box's centre, so the ground is at
 * -size.y / 2 and the top at +size.y / 2.
 */
#include "game/world/prop_meshes.h"

#include <algorithm>

#include "engine/render/mesh_builder.h"

namespace prop_meshes {
namespace {

using engine::MeshBuilder;
using engine::Vector3;

const engine::Color kCrownLow{0.24f, 0.56f, 0.2f, 1.f};
const engine::Color kCrownHigh{0.32f, 0.66f, 0.24f, 1.f};

// The clamp matters for factors above 1: 0.95 times 1.12 would be 1.064 and becomes 1. Alpha is
// left as it is.
engine::Color Shade(const engine::Color& c, float factor) {
    return {std::clamp(c.r * factor, 0.f, 1.f), std::clamp(c.g * factor, 0.f, 1.f),
            std::clamp(c.b * factor, 0.f, 1.f), c.a};
}

std::shared_ptr<engine::Mesh> Tree(const Vector3& size, const engine::Color& trunk, const std::string& name) {
    // The trunk fills the lower part of the box; the crown sits on it, two cones stacked.
    const float footprint = std::min(size.x, size.z);
    const float bottom = -size.y * 0.5f;
    // For a height of 10 the trunk spans -5 to -1, the low cone -1.5 to 3 and the high cone 1 to
    // 5. The overlaps hide the joints, and the top tip ends exactly at the top of the box.
    const float trunkHeight = size.y * 0.4f;
    // The smaller side sets the width: with a side of 4 the crown reaches 5.2 from the centre,
    // while the box reaches 2.
    const float crownRadius = footprint * 1.3f;
    const float lowCone = size.y * 0.45f;
    const float highCone = size.y * 0.4f;
    MeshBuilder b;
    b.AddCylinder(footprint * 0.3f, trunkHeight, 6, trunk,
                  MeshBuilder::Place({0.f, bottom + trunkHeight * 0.5f, 0.f}));
    b.AddCone(crownRadius, lowCone, 7, kCrownLow,
              MeshBuilder::Place({0.f, bottom + trunkHeight + lowCone * 0.5f - size.y * 0.05f, 0.f}));
    // The 25 degree turn keeps the facets of the two seven-sided cones from lining up.
    b.AddCone(crownRadius * 0.72f, highCone, 7, kCrownHigh,
              MeshBuilder::Place({0.f, size.y * 0.5f - highCone * 0.5f, 0.f}, {0.f, 25.f, 0.f}));
    return b.Build(name);
}

std::shared_ptr<engine::Mesh> Rock(const Vector3& size, const engine::Color& color, const std::string& name) {
    // A 20-face gem squashed into the box, with a smaller one leaning on it.
    MeshBuilder b;
    // A radius of 0.5 is a diameter of 1, so passing size as the scale gives the gem the authored
    // dimensions.
    b.AddSphere(0.5f, 0, color, MeshBuilder::Place(engine::Vec3::zero, {12.f, 30.f, 0.f}, size));
    const Vector3 small = size * Vector3(0.45f, 0.55f, 0.45f);
    // Half its own height above the bottom, so it rests on the ground: for a height of 4 it is 2.2
    // tall and centred at -0.9.
    b.AddSphere(0.5f, 0, Shade(color, 1.12f),
                MeshBuilder::Place({size.x * 0.32f, -size.y * 0.5f + small.y * 0.5f, -size.z * 0.28f},
                                   {0.f, 70.f, 18.f}, small));
    return b.Build(name);
}

std::shared_ptr<engine::Mesh> Animal(const Vector3& size, const engine::Color& color,
                                     const std::string& name) {
    // Legs under the back half of the box's height, the body over them, the head in front.
    const engine::Color dark = Shade(color, 0.35f);
    const float bottom = -size.y * 0.5f;
    const float legHeight = size.y * 0.4f;
    // Body and head share the length: for size.x = 8 the body spans -4 to 2 and the head 2 to 4.
    // For a height of 10 the legs span -5 to -1, the body -1 to 3.5 and the head 1.5 to 5.
    const Vector3 body(size.x * 0.75f, size.y * 0.45f, size.z);
    const float bodyY = bottom + legHeight + body.y * 0.5f;
    MeshBuilder b;
    b.AddBox(body, color, MeshBuilder::Place({-size.x * 0.125f, bodyY, 0.f}));
    // At a length of 8 the leg pairs stand at -3.2 and 1.6, both under the body.
    for (float lx : {-0.4f, 0.2f})
        for (float lz : {-0.35f, 0.35f})
            b.AddBox({size.x * 0.1f, legHeight, size.z * 0.18f}, dark,
                     MeshBuilder::Place({size.x * lx, bottom + legHeight * 0.5f, size.z * lz}));
    const Vector3 head(size.x * 0.25f, size.y * 0.35f, size.z * 0.55f);
    b.AddBox(head, color,
             MeshBuilder::Place({size.x * 0.5f - head.x * 0.5f, size.y * 0.5f - head.y * 0.5f, 0.f}));
    b.AddBox({size.x * 0.08f, head.y * 0.4f, head.z * 0.8f}, dark,
             MeshBuilder::Place({size.x * 0.5f - size.x * 0.04f, size.y * 0.5f - head.y * 0.7f, 0.f}));
    return b.Build(name);
}

}  // namespace

// The match is exact, so "Tree" with a capital is not recognised.
std::optional<Shape> ParseShape(const std::string& name) {
    if (name == "box") return Shape::Box;
    if (name == "tree") return Shape::Tree;
    if (name == "rock") return Shape::Rock;
    if (name == "animal") return Shape::Animal;
    return std::nullopt;
}

std::shared_ptr<engine::Mesh> Build(Shape shape, const Vector3& size, const engine::Color& color,
                                    const std::string& name) {
    switch (shape) {
        case Shape::Tree:
            return Tree(size, color, name);
        case Shape::Rock:
            return Rock(size, color, name);
        case Shape::Animal:
            return Animal(size, color, name);
        // Box leaves the switch for the plain box below, which also serves a value outside the
        // enum.
        case Shape::Box:
            break;
    }
    return MeshBuilder().AddBox(size, color).Build(name);
}

}  // namespace prop_meshes
