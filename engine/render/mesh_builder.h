#pragma once
// Low-poly meshes made in code: boxes, cylinders, cones, spheres and height-field ground, each
// in one flat colour, combined into one mesh so a game object (a tree: a trunk and a crown) is
// one draw.
//
// Every face gets its own vertices, so normals are per face and the shading is flat: the look
// of a casual game, readable from far away. Colours go into the mesh's vertex colours (the
// renderer multiplies them with the material's), so one plain white material serves every
// shape. Shapes are centred on the origin before `transform` places them (a cylinder and a cone
// stand along y, the cone's tip up); front faces wind clockwise seen from outside, as the rest
// of the render model does. Segment and subdivision counts are clamped to sane ranges.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshBuilder {
public:
    static constexpr int kMinSegments = 3;
    static constexpr int kMaxSegments = 256;
    static constexpr int kMaxSubdivisions = 4;
    static constexpr int kMaxGroundCells = 512;  // per side

    // Translation, then rotation by euler angles in degrees, then scale, as a transform does.
    static Matrix4x4 Place(const Vector3& position, const Vector3& eulerDegrees = Vec3::zero,
                           const Vector3& scale = Vec3::one);

    // `size` is the whole edge length on each axis.
    MeshBuilder& AddBox(const Vector3& size, const Color& color, const Matrix4x4& transform = Matrix4x4(1.f));
    // Along y, from -height/2 to height/2; capped at both ends.
    MeshBuilder& AddCylinder(float radius, float height, int segments, const Color& color,
                             const Matrix4x4& transform = Matrix4x4(1.f));
    // Base at -height/2, tip at height/2.
    MeshBuilder& AddCone(float radius, float height, int segments, const Color& color,
                         const Matrix4x4& transform = Matrix4x4(1.f));
    // An icosahedron split `subdivisions` times (0 is the 20-face gem, 2 is round enough).
    MeshBuilder& AddSphere(float radius, int subdivisions, const Color& color,
                           const Matrix4x4& transform = Matrix4x4(1.f));
    // A flat quad on the x/z plane facing up.
    MeshBuilder& AddPlane(float width, float depth, const Color& color,
                          const Matrix4x4& transform = Matrix4x4(1.f));
    // Ground over x in [-width/2, width/2] and z in [-depth/2, depth/2], cut into cellsX by
    // cellsZ squares, each corner raised by height(x, z); uv runs 0..1 over the whole area (so a
    // mask laid over the same rectangle lines up). `colorAt`, when given, colours each triangle
    // by its centre (sand near water, grass above). Only the top is built.
    MeshBuilder& AddGround(float width, float depth, int cellsX, int cellsZ,
                           const std::function<float(float x, float z)>& height, const Color& color,
                           const std::function<Color(const Vector3& center)>& colorAt = nullptr,
                           const Matrix4x4& transform = Matrix4x4(1.f));

    int VertexCount() const { return static_cast<int>(positions.size()); }
    // The shapes so far as one mesh (bounds, normals, uvs and colours set); the builder is left
    // as it was, so variants can be built from a common start.
    std::shared_ptr<Mesh> Build(std::string name = "Mesh") const;

    // One shape each, for the common case.
    static std::shared_ptr<Mesh> Box(const Vector3& size, const Color& color = Colors::white);
    static std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 12,
                                          const Color& color = Colors::white);
    static std::shared_ptr<Mesh> Cone(float radius, float height, int segments = 12,
                                      const Color& color = Colors::white);
    static std::shared_ptr<Mesh> Sphere(float radius, int subdivisions = 1,
                                        const Color& color = Colors::white);
    static std::shared_ptr<Mesh> Plane(float width, float depth, const Color& color = Colors::white);

private:
    // One flat triangle, given clockwise as seen from the side its normal should face.
    void Triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Color& color, const Vector2& ua,
                  const Vector2& ub, const Vector2& uc, const Matrix4x4& transform);
    void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Color& color,
              const Matrix4x4& transform);

    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
};

}  // namespace engine
