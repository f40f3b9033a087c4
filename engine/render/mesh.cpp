/*
 * Stores a mesh's vertex streams and index lists so that each stored index names an existing
 * vertex and each stream is empty or holds one value per vertex. The bool setters check before
 * they store, so a refused call changes nothing. Vertices have to be set first, because the other
 * setters check against their count; setting them again drops whatever no longer fits. Setters end
 * in Touch(), inherited from GpuResource, and the ready-made shapes at the end go through the same
 * setters.
 */
#include "engine/render/mesh.h"

#include <algorithm>

#include "engine/core/debug.h"

namespace engine {

namespace {
// GetIndices returns a reference, so its answer for a missing submesh must outlive the call.
const std::vector<uint32_t> kNoIndices;

template <typename T>
bool CheckStream(const std::vector<T>& stream, size_t vertexCount, const char* what) {
    // An empty stream passes: that is how a caller removes normals, uvs or colours.
    if (stream.empty() || stream.size() == vertexCount) return true;
    Debug::LogError(std::string("Mesh.") + what + ": " + std::to_string(stream.size()) + " values for " +
                    std::to_string(vertexCount) + " vertices");
    return false;
}
}  // namespace

Mesh::Mesh(std::string name) : GpuResource(ResourceKind::Mesh), name(std::move(name)) {}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    positions = std::move(vertices);
    uint32_t count = static_cast<uint32_t>(positions.size());
    for (SubMesh& s : submeshes) {
        // One index past the end empties the whole list, since taking out single indices would
        // regroup the rest into other triangles. With 4 vertices left, {0, 1, 2, 0, 2, 4} is
        // cleared. The submesh itself stays, so the numbers of later submeshes do not shift.
        if (std::any_of(s.indices.begin(), s.indices.end(), [count](uint32_t i) { return i >= count; })) {
            Debug::LogError("Mesh.SetVertices: " + name + " lost indices past its new " +
                            std::to_string(count) + " vertices");
            s.indices.clear();
        }
    }
    // Only the length is compared: a stream that still matches is kept, so normals of the old
    // shape remain until they are set or recalculated.
    auto fit = [count](auto& stream) {
        if (stream.size() != count) stream.clear();
    };
    fit(normalStream);
    fit(uvStream);
    fit(colorStream);
    RecalculateBounds();
    Touch();
}

bool Mesh::SetNormals(std::vector<Vector3> values) {
    if (!CheckStream(values, positions.size(), "SetNormals")) return false;
    normalStream = std::move(values);
    Touch();
    return true;
}

bool Mesh::SetUVs(std::vector<Vector2> values) {
    if (!CheckStream(values, positions.size(), "SetUVs")) return false;
    uvStream = std::move(values);
    Touch();
    return true;
}

bool Mesh::SetColors(std::vector<Color> values) {
    if (!CheckStream(values, positions.size(), "SetColors")) return false;
    colorStream = std::move(values);
    Touch();
    return true;
}

void Mesh::SetSubMeshCount(int count) {
    // Shrinking discards submeshes from the end; added ones are empty triangle lists. A negative
    // count becomes 0.
    submeshes.resize(static_cast<size_t>(std::max(count, 0)));
    Touch();
}

bool Mesh::CheckSubmesh(int submesh, const char* what) const {
    if (submesh >= 0 && submesh < subMeshCount()) return true;
    Debug::LogError(std::string("Mesh.") + what + ": submesh " + std::to_string(submesh) + " out of range (" +
                    std::to_string(subMeshCount()) + " submeshes)");
    return false;
}

bool Mesh::SetTriangles(std::vector<uint32_t> triangles, int submesh) {
    if (triangles.size() % 3 != 0) {
        Debug::LogError("Mesh.SetTriangles: the number of indices (" + std::to_string(triangles.size()) +
                        ") is not a multiple of 3");
        return false;
    }
    return SetIndices(std::move(triangles), MeshTopology::Triangles, submesh);
}

bool Mesh::SetIndices(std::vector<uint32_t> indices, MeshTopology topology, int submesh) {
    if (!CheckSubmesh(submesh, "SetIndices")) return false;
    uint32_t count = static_cast<uint32_t>(positions.size());
    // On a mesh without vertices the count is 0, so every index is refused and only an empty list
    // gets through.
    auto bad = std::find_if(indices.begin(), indices.end(), [count](uint32_t i) { return i >= count; });
    if (bad != indices.end()) {
        Debug::LogError("Mesh.SetIndices: index " + std::to_string(*bad) + " is out of bounds (" +
                        std::to_string(count) + " vertices)");
        return false;
    }
    if (topology == MeshTopology::Lines && indices.size() % 2 != 0) {
        Debug::LogError("Mesh.SetIndices: a line list needs an even number of indices");
        return false;
    }
    submeshes[submesh] = {std::move(indices), topology};
    RecalculateBounds();
    Touch();
    return true;
}

const std::vector<uint32_t>& Mesh::GetIndices(int submesh) const {
    if (submesh < 0 || submesh >= subMeshCount()) return kNoIndices;
    return submeshes[submesh].indices;
}

// Submeshes of 6, 3 and 12 indices start at 0, 6 and 9. A negative submesh gives 0, one past the
// end gives the total, here 21.
uint32_t Mesh::GetIndexStart(int submesh) const {
    uint32_t start = 0;
    for (int s = 0; s < submesh && s < subMeshCount(); ++s)
        start += static_cast<uint32_t>(submeshes[s].indices.size());
    return start;
}

MeshTopology Mesh::GetTopology(int submesh) const {
    if (submesh < 0 || submesh >= subMeshCount()) return MeshTopology::Triangles;
    return submeshes[submesh].topology;
}

std::vector<uint32_t> Mesh::triangles() const {
    std::vector<uint32_t> out;
    for (const SubMesh& s : submeshes)
        if (s.topology == MeshTopology::Triangles) out.insert(out.end(), s.indices.begin(), s.indices.end());
    return out;
}

void Mesh::SetBounds(const Bounds& b) {
    // The given box lasts until the next SetVertices, SetIndices, RecalculateBounds or Clear
    // replaces it.
    meshBounds = b;
    Touch();
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        meshBounds = {};
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box of a mesh that
    // lies away from it. All vertices count, including those no submesh uses.
    Vector3 lo = positions.front(), hi = positions.front();
    for (const Vector3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    meshBounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> sums(positions.size(), Vec3::zero);
    for (const SubMesh& s : submeshes) {
        if (s.topology != MeshTopology::Triangles) continue;
        // The bound stops before a trailing group of fewer than three indices.
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            uint32_t a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
            // Clockwise front faces in a left-handed world: (b - a) x (c - a) points out.
            Vector3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
            // The cross product is left unnormalised because its length is twice the triangle's
            // area, which gives the weighting: a right triangle with legs of 2 adds a vector of
            // length 4, one with legs of 1 adds length 1.
            sums[a] += n;
            sums[b] += n;
            sums[c] += n;
        }
    }
    for (Vector3& n : sums) n = Normalized(n);
    normalStream = std::move(sums);
    Touch();
}

void Mesh::Clear() {
    positions.clear();
    normalStream.clear();
    uvStream.clear();
    colorStream.clear();
    // One empty submesh remains, as in a new mesh, so SetTriangles with its default submesh works
    // straight away.
    submeshes.assign(1, {});
    meshBounds = {};
    Touch();
}

std::shared_ptr<Mesh> Mesh::CreateCube(float size) {
    auto mesh = std::make_shared<Mesh>("Cube");
    float h = size * 0.5f;
    const Vector3 faces[6][3] = {
        // normal, right, up as seen from outside the face
        {Vec3::forward, Vec3::left, Vec3::up},  {Vec3::back, Vec3::right, Vec3::up},
        {Vec3::right, Vec3::forward, Vec3::up}, {Vec3::left, Vec3::back, Vec3::up},
        {Vec3::up, Vec3::right, Vec3::forward}, {Vec3::down, Vec3::right, Vec3::back},
    };
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<uint32_t> tris;
    for (const auto& f : faces) {
        uint32_t base = static_cast<uint32_t>(v.size());
        Vector3 c = f[0] * h, r = f[1] * h, u = f[2] * h;
        // Bottom-left, top-left, top-right, bottom-right: clockwise from outside, matching the uvs
        // below.
        v.insert(v.end(), {c - r - u, c - r + u, c + r + u, c + r - u});
        n.insert(n.end(), 4, f[0]);
        uv.insert(uv.end(), {{0.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}});
        // `base` is the face's first vertex, so the second face gets 4, 5, 6 and 4, 6, 7.
        tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    mesh->SetUVs(std::move(uv));
    mesh->SetTriangles(std::move(tris));
    return mesh;
}

std::shared_ptr<Mesh> Mesh::CreatePlane(float width, float depth) {
    auto mesh = std::make_shared<Mesh>("Plane");
    float x = width * 0.5f, z = depth * 0.5f;
    // Clockwise from above: the edges (0, 0, depth) and (width, 0, depth) cross to (0, width *
    // depth, 0), which points up.
    mesh->SetVertices({{-x, 0.f, -z}, {-x, 0.f, z}, {x, 0.f, z}, {x, 0.f, -z}});
    mesh->SetNormals(std::vector<Vector3>(4, Vec3::up));
    mesh->SetUVs({{0.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
}

}  // namespace engine
