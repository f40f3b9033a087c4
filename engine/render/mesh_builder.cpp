/*
 * Assembles flat-shaded, coloured meshes by appending shapes to four parallel arrays of positions,
 * normals, uvs and colours. Every shape ends in Triangle, the one place that applies the
 * transform, settles the winding, computes the normal and writes the arrays. Triangles share no
 * vertices, which keeps edges hard and lets each face have its own colour at three vertices
 * apiece. The Add methods return the builder for chaining, and Build copies the arrays into a Mesh
 * without emptying them, so more shapes can be added and built again.
 */
#include "engine/render/mesh_builder.h"

#include <array>
#include <map>
#include <numeric>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/debug.h"

namespace engine {

namespace {
// A count outside the limits is moved to the nearer one without a log.
int Segments(int segments) {
    return std::clamp(segments, MeshBuilder::kMinSegments, MeshBuilder::kMaxSegments);
}

// Points on a circle of `radius` in the x/z plane at height y, `segments` + 1 of them so the
// last closes the ring.
std::vector<Vector3> Ring(float radius, float y, int segments) {
    std::vector<Vector3> ring;
    ring.reserve(static_cast<size_t>(segments) + 1);
    for (int i = 0; i <= segments; ++i) {
        // The remainder sends the last point back to angle 0, so it equals the first exactly; the
        // sine of a rounded 2 * PI would leave a hairline gap. Four segments give 0, 90, 180, 270
        // and 0 degrees.
        float angle = 2.f * Mathf::PI * static_cast<float>(i % segments) / static_cast<float>(segments);
        ring.emplace_back(radius * std::cos(angle), y, radius * std::sin(angle));
    }
    return ring;
}

Vector2 CapUv(const Vector3& p, float radius) {
    // Fits the circle into the unit square: a point at x = radius, z = 0 maps to (1, 0.5). A zero
    // radius takes the middle instead of dividing by zero.
    return radius > 0.f ? Vector2(p.x / radius * 0.5f + 0.5f, p.z / radius * 0.5f + 0.5f) : Vector2(0.5f);
}
}  // namespace

Matrix4x4 MeshBuilder::Place(const Vector3& position, const Vector3& eulerDegrees, const Vector3& scale) {
    // The rightmost factor acts first: scale, then rotation, then move. Without rotation, scale 2
    // and position (5, 0, 0) take (1, 0, 0) to (7, 0, 0).
    return glm::translate(Matrix4x4(1.f), position) * glm::mat4_cast(Quat::Euler(eulerDegrees)) *
           glm::scale(Matrix4x4(1.f), scale);
}

// Callers give the corners clockwise as seen from the visible side.
void MeshBuilder::Triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Color& color,
                           const Vector2& ua, const Vector2& ub, const Vector2& uc,
                           const Matrix4x4& transform) {
    Vector3 wa(transform * Vector4(a, 1.f)), wb(transform * Vector4(b, 1.f)), wc(transform * Vector4(c, 1.f));
    // Taken from the transformed corners, so an uneven scale needs no separate matrix for normals.
    Vector3 n = glm::cross(wb - wa, wc - wa);
    // A mirroring transform turns the winding inside out: flip it back so the face still
    // shows outward.
    bool mirrored = glm::determinant(glm::mat3(transform)) < 0.f;
    Vector2 ta = ua, tb = ub, tc = uc;
    // A scale of (-1, 1, 1) has a negative determinant and is flipped here; (-1, -1, 1) is only a
    // half turn, has a positive one and is left alone. The uvs swap along with their corners, and
    // n is negated because exchanging two corners reverses the cross product. The colour is the
    // same at all three, so it needs no swap.
    if (mirrored) {
        std::swap(wb, wc);
        std::swap(tb, tc);
        n = -n;
    }
    Vector3 normal = Normalized(n);
    // Degenerate faces (a zero radius, a zero scale) add nothing visible.
    if (normal == Vec3::zero) return;
    // All four arrays grow by three together; Mesh refuses a stream whose length differs from the
    // vertex count.
    positions.insert(positions.end(), {wa, wb, wc});
    normals.insert(normals.end(), 3, normal);
    uvs.insert(uvs.end(), {ta, tb, tc});
    colors.insert(colors.end(), 3, color);
}

void MeshBuilder::Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                       const Color& color, const Matrix4x4& transform) {
    // Both halves share the diagonal a-c and run in the same direction, so the corners must come
    // in order around the quad: bottom-left, top-left, top-right, bottom-right.
    Triangle(a, b, c, color, {0.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}, transform);
    Triangle(a, c, d, color, {0.f, 0.f}, {1.f, 1.f}, {1.f, 0.f}, transform);
}

MeshBuilder& MeshBuilder::AddBox(const Vector3& size, const Color& color, const Matrix4x4& transform) {
    Vector3 h = size * 0.5f;
    // Normal, right and up as seen from outside the face; cross(up, right) is the normal, which
    // makes bottom-left, top-left, top-right, bottom-right clockwise from outside.
    const Vector3 faces[6][3] = {
        {Vec3::forward, Vec3::left, Vec3::up},  {Vec3::back, Vec3::right, Vec3::up},
        {Vec3::right, Vec3::forward, Vec3::up}, {Vec3::left, Vec3::back, Vec3::up},
        {Vec3::up, Vec3::right, Vec3::forward}, {Vec3::down, Vec3::right, Vec3::back},
    };
    for (const auto& f : faces) {
        // The products are per component, so each axis picks its own half size. For size (2, 4, 6)
        // the right face has its centre at (1, 0, 0), with r = (0, 0, 3) and u = (0, 2, 0).
        Vector3 c = f[0] * h, r = f[1] * h, u = f[2] * h;
        Quad(c - r - u, c - r + u, c + r + u, c + r - u, color, transform);
    }
    return *this;
}

MeshBuilder& MeshBuilder::AddCylinder(float radius, float height, int segments, const Color& color,
                                      const Matrix4x4& transform) {
    segments = Segments(segments);
    float h = height * 0.5f;
    std::vector<Vector3> bottom = Ring(radius, -h, segments), top = Ring(radius, h, segments);
    for (int i = 0; i < segments; ++i) {
        float u0 = static_cast<float>(i) / static_cast<float>(segments);
        // Computed from i + 1 without wrapping, so the last of four sides runs from 0.75 to 1
        // rather than back to 0.
        float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        // Angles grow toward the right as seen from outside (cross(up, right) = outward).
        Triangle(bottom[i], top[i], top[i + 1], color, {u0, 0.f}, {u0, 1.f}, {u1, 1.f}, transform);
        Triangle(bottom[i], top[i + 1], bottom[i + 1], color, {u0, 0.f}, {u1, 1.f}, {u1, 0.f}, transform);
        Vector3 upCentre(0.f, h, 0.f), downCentre(0.f, -h, 0.f);
        // Each cap is a fan around its centre. The two take the ring in opposite order because
        // they are seen from opposite sides.
        Triangle(upCentre, top[i + 1], top[i], color, {0.5f, 0.5f}, CapUv(top[i + 1], radius),
                 CapUv(top[i], radius), transform);
        Triangle(downCentre, bottom[i], bottom[i + 1], color, {0.5f, 0.5f}, CapUv(bottom[i], radius),
                 CapUv(bottom[i + 1], radius), transform);
    }
    return *this;
}

MeshBuilder& MeshBuilder::AddCone(float radius, float height, int segments, const Color& color,
                                  const Matrix4x4& transform) {
    segments = Segments(segments);
    float h = height * 0.5f;
    std::vector<Vector3> base = Ring(radius, -h, segments);
    Vector3 tip(0.f, h, 0.f), baseCentre(0.f, -h, 0.f);
    for (int i = 0; i < segments; ++i) {
        float u0 = static_cast<float>(i) / static_cast<float>(segments);
        float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        // One triangle per side is enough, as the top edge shrinks to the tip. Each side has its
        // own tip vertex with u halfway along: 0.125 for the first of four.
        Triangle(base[i], tip, base[i + 1], color, {u0, 0.f}, {(u0 + u1) * 0.5f, 1.f}, {u1, 0.f}, transform);
        Triangle(baseCentre, base[i], base[i + 1], color, {0.5f, 0.5f}, CapUv(base[i], radius),
                 CapUv(base[i + 1], radius), transform);
    }
    return *this;
}

MeshBuilder& MeshBuilder::AddSphere(float radius, int subdivisions, const Color& color,
                                    const Matrix4x4& transform) {
    subdivisions = std::clamp(subdivisions, 0, kMaxSubdivisions);
    // The golden ratio, about 1.618, makes these twelve points the corners of a regular
    // icosahedron. They are kept at length 1 while subdividing, and the radius is applied at the
    // end.
    const float t = (1.f + std::sqrt(5.f)) * 0.5f;
    std::vector<Vector3> points = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                   {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (Vector3& p : points) p = glm::normalize(p);
    std::vector<std::array<uint32_t, 3>> faces = {
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    // Each round splits every face into four: 20, 80, 320 and so on, which is why the depth is
    // clamped.
    for (int s = 0; s < subdivisions; ++s) {
        // Two neighbouring faces meet at each edge; the map lets them share one middle point. The
        // smaller index leads the key, so 5-11 and 11-5 find the same entry.
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        auto middle = [&](uint32_t a, uint32_t b) {
            auto key = std::minmax(a, b);
            // size() is read before the push_back, so it is the index the new point will get.
            // Normalising then lifts that point from the edge onto the sphere.
            auto [it, added] = middles.try_emplace(key, static_cast<uint32_t>(points.size()));
            if (added) points.push_back(glm::normalize(points[a] + points[b]));
            return it->second;
        };
        std::vector<std::array<uint32_t, 3>> next;
        next.reserve(faces.size() * 4);
        for (const auto& f : faces) {
            uint32_t ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
            // Three corner triangles and the one between the middles, all turning the same way as
            // the face they replace.
            next.push_back({f[0], ab, ca});
            next.push_back({f[1], bc, ab});
            next.push_back({f[2], ca, bc});
            next.push_back({ab, bc, ca});
        }
        faces = std::move(next);
    }
    auto uv = [](const Vector3& p) {
        return Vector2(0.5f + std::atan2(p.z, p.x) / (2.f * Mathf::PI),
                       0.5f + std::asin(Mathf::Clamp(p.y, -1.f, 1.f)) / Mathf::PI);
    };
    for (const auto& f : faces) {
        Vector3 a = points[f[0]] * radius, b = points[f[1]] * radius, c = points[f[2]] * radius;
        // Pick the order whose (b - a) x (c - a) points away from the centre: outward.
        if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0.f) std::swap(b, c);
        Triangle(a, b, c, color, uv(a), uv(b), uv(c), transform);
    }
    return *this;
}

MeshBuilder& MeshBuilder::AddPlane(float width, float depth, const Color& color, const Matrix4x4& transform) {
    float x = width * 0.5f, z = depth * 0.5f;
    // Seen from above: right is +x, up (in the picture) is +z.
    Quad({-x, 0.f, -z}, {-x, 0.f, z}, {x, 0.f, z}, {x, 0.f, -z}, color, transform);
    return *this;
}

MeshBuilder& MeshBuilder::AddGround(float width, float depth, int cellsX, int cellsZ,
                                    const std::function<float(float, float)>& height, const Color& color,
                                    const std::function<Color(const Vector3&)>& colorAt,
                                    const Matrix4x4& transform) {
    // Written as a negated test so that NaN is refused too; `width <= 0` would let it through.
    if (!(width > 0.f) || !(depth > 0.f)) {
        Debug::LogError("MeshBuilder.AddGround: the size must be positive");
        return *this;
    }
    cellsX = std::clamp(cellsX, 1, kMaxGroundCells);
    cellsZ = std::clamp(cellsZ, 1, kMaxGroundCells);
    float x0 = -width * 0.5f, z0 = -depth * 0.5f;
    // A width of 10 in 5 cells starts at x = -5 and steps by 2, ending at 5.
    float cw = width / static_cast<float>(cellsX), cd = depth / static_cast<float>(cellsZ);
    // Cells that meet compute their common corners from the same i and j, so `height` must return
    // the same value for the same x and z or the surface tears. It runs four times per cell. A NaN
    // or infinite height counts as 0.
    auto corner = [&](int i, int j) {
        float x = x0 + cw * static_cast<float>(i), z = z0 + cd * static_cast<float>(j);
        float y = height ? height(x, z) : 0.f;
        return Vector3(x, std::isfinite(y) ? y : 0.f, z);
    };
    auto uvOf = [&](const Vector3& p) { return Vector2((p.x - x0) / width, (p.z - z0) / depth); };
    auto tri = [&](const Vector3& a, const Vector3& b, const Vector3& c) {
        // `colorAt` is asked once per triangle, at its middle, in coordinates from before
        // `transform`.
        Color tint = colorAt ? colorAt((a + b + c) / 3.f) : color;
        Triangle(a, b, c, tint, uvOf(a), uvOf(b), uvOf(c), transform);
    };
    for (int j = 0; j < cellsZ; ++j) {
        for (int i = 0; i < cellsX; ++i) {
            Vector3 a = corner(i, j), b = corner(i, j + 1), c = corner(i + 1, j + 1), d = corner(i + 1, j);
            // Seen from above: a bottom-left, b top-left, c top-right, d bottom-right.
            tri(a, b, c);
            tri(a, c, d);
        }
    }
    return *this;
}

std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) const {
    auto mesh = std::make_shared<Mesh>(std::move(name));
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetUVs(uvs);
    mesh->SetColors(colors);
    // Vertices already lie in triangle order, so the indices just count 0, 1, 2 and up. Their
    // number is a multiple of three because Triangle adds three or none.
    std::vector<uint32_t> indices(positions.size());
    std::iota(indices.begin(), indices.end(), 0u);
    mesh->SetTriangles(std::move(indices));
    return mesh;
}

// A fresh builder for each call means the mesh holds this shape alone; the other shapes below work
// alike.
std::shared_ptr<Mesh> MeshBuilder::Box(const Vector3& size, const Color& color) {
    return MeshBuilder().AddBox(size, color).Build("Box");
}

std::shared_ptr<Mesh> MeshBuilder::Cylinder(float radius, float height, int segments, const Color& color) {
    return MeshBuilder().AddCylinder(radius, height, segments, color).Build("Cylinder");
}

std::shared_ptr<Mesh> MeshBuilder::Cone(float radius, float height, int segments, const Color& color) {
    return MeshBuilder().AddCone(radius, height, segments, color).Build("Cone");
}

std::shared_ptr<Mesh> MeshBuilder::Sphere(float radius, int subdivisions, const Color& color) {
    return MeshBuilder().AddSphere(radius, subdivisions, color).Build("Sphere");
}

std::shared_ptr<Mesh> MeshBuilder::Plane(float width, float depth, const Color& color) {
    return MeshBuilder().AddPlane(width, depth, color).Build("Plane");
}

}  // namespace engine
