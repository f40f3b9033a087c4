#pragma once
// Geometry built in code and shared by every filter that points at it (std::shared_ptr).
// Vertex streams are whole arrays; each submesh is an index list with its topology. Indices
// that point past the vertices are refused with a logged error, as are triangle lists whose
// length is not a multiple of three. Setting vertices or indices recalculates the bounds.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/bounds.h"
#include "engine/core/color.h"
#include "engine/render/gpu_resource.h"

namespace engine {

enum class MeshTopology { Triangles, Lines, LineStrip, Points };

class Mesh : public GpuResource {
public:
    explicit Mesh(std::string name = "Mesh");

    std::string name;

    const std::vector<Vector3>& vertices() const { return positions; }
    const std::vector<Vector3>& normals() const { return normalStream; }
    const std::vector<Vector2>& uv() const { return uvStream; }
    const std::vector<Color>& colors() const { return colorStream; }
    int vertexCount() const { return static_cast<int>(positions.size()); }

    // Replacing the vertices keeps the submeshes only while their indices still fit.
    void SetVertices(std::vector<Vector3> vertices);
    // Normals, uvs and colours are either empty or one per vertex.
    bool SetNormals(std::vector<Vector3> normals);
    bool SetUVs(std::vector<Vector2> uvs);
    bool SetColors(std::vector<Color> colors);

    int subMeshCount() const { return static_cast<int>(submeshes.size()); }
    void SetSubMeshCount(int count);
    bool SetTriangles(std::vector<uint32_t> triangles, int submesh = 0);
    bool SetIndices(std::vector<uint32_t> indices, MeshTopology topology, int submesh = 0);
    // Empty for a submesh that does not exist.
    const std::vector<uint32_t>& GetIndices(int submesh) const;
    MeshTopology GetTopology(int submesh) const;
    uint32_t GetIndexCount(int submesh) const { return static_cast<uint32_t>(GetIndices(submesh).size()); }
    // Where the submesh's indices start in the mesh's one index list (the submeshes' lists one
    // after another), and the vertex its indices count from: what indirect draw arguments name.
    // Every submesh indexes the one vertex list from its start, so the base vertex is 0.
    uint32_t GetIndexStart(int submesh) const;
    uint32_t GetBaseVertex(int /*submesh*/) const { return 0; }
    // Every submesh's triangles, one list.
    std::vector<uint32_t> triangles() const;

    const Bounds& bounds() const { return meshBounds; }
    void SetBounds(const Bounds& b);
    void RecalculateBounds();
    // Area-weighted face normals averaged per vertex.
    void RecalculateNormals();
    void Clear();

    // A cube centred on the origin, 24 vertices so each face has its own normals.
    static std::shared_ptr<Mesh> CreateCube(float size = 1.f);
    // A flat quad on the x/z plane facing up, centred on the origin.
    static std::shared_ptr<Mesh> CreatePlane(float width = 1.f, float depth = 1.f);

private:
    struct SubMesh {
        std::vector<uint32_t> indices;
        MeshTopology topology = MeshTopology::Triangles;
    };
    bool CheckSubmesh(int submesh, const char* what) const;

    std::vector<Vector3> positions;
    std::vector<Vector3> normalStream;
    std::vector<Vector2> uvStream;
    std::vector<Color> colorStream;
    std::vector<SubMesh> submeshes{1};
    Bounds meshBounds;
};

}  // namespace engine
