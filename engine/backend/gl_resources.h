#pragma once
// The GPU copies of the render model's resources, each owning its GL objects. The render
// model's CPU side is the truth: Upload copies it whole (the version tells whether it moved).
//
// Buffers hold the data and, for Append and Counter buffers, a second 4-byte buffer with the
// counter (an atomic counter buffer for kernels). Each part goes up only when the CPU's version
// of it moved since, so contents a GPU kernel wrote are never overwritten by an older CPU copy.
//
// Meshes always carry all four vertex streams (position 0, normal 1, uv 2, colour 3), filling
// absent ones with zero normals (programs then shade by the face), zero uvs and white, so every
// program can read every stream. Render textures get a framebuffer with their colour texture
// and, when they ask for one, a depth buffer.
#include <cstdint>
#include <vector>

#include "engine/render/compute_buffer.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace engine::backend {

// The GL primitive of a mesh topology (a GLenum).
uint32_t GlPrimitive(MeshTopology topology);

class GlMesh {
public:
    struct Part {
        unsigned mode = 0;   // GL_TRIANGLES, GL_LINES, ...
        uint32_t first = 0;  // in indices
        uint32_t count = 0;
    };

    GlMesh() = default;
    ~GlMesh();
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;

    void Upload(const Mesh& mesh);
    // Binds the vertex array and draws one submesh (nothing for one that does not exist).
    void Draw(int submesh, int instances = 1) const;
    uint64_t Version() const { return version; }
    unsigned VertexArray() const { return vao; }
    // Null for a submesh that does not exist.
    const Part* GetPart(int submesh) const {
        return submesh >= 0 && submesh < static_cast<int>(parts.size()) ? &parts[submesh] : nullptr;
    }
    // Indices of all submeshes, one after another, and the vertices they index.
    uint32_t IndexCount() const { return indexCount; }
    uint32_t VertexCount() const { return vertexCount; }

private:
    unsigned vao = 0;
    unsigned streams[4] = {0, 0, 0, 0};
    unsigned indices = 0;
    std::vector<Part> parts;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    uint64_t version = 0;
};

class GlTexture {
public:
    GlTexture() = default;
    ~GlTexture();
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    void Upload(const Texture& texture);
    unsigned Handle() const { return texture; }
    // 0 unless this is a render texture.
    unsigned Framebuffer() const { return framebuffer; }
    int Width() const { return width; }
    int Height() const { return height; }
    uint64_t Version() const { return version; }

private:
    void Allocate(const Texture& source);

    unsigned texture = 0, framebuffer = 0, depth = 0;
    int width = 0, height = 0;
    bool renderTarget = false;
    uint64_t version = 0;
};

class GlBuffer {
public:
    GlBuffer() = default;
    ~GlBuffer();
    GlBuffer(const GlBuffer&) = delete;
    GlBuffer& operator=(const GlBuffer&) = delete;

    // Uploads the data and the counter where the CPU's versions moved (or nothing is here yet);
    // true when anything went up.
    bool Sync(const ComputeBuffer& buffer);
    unsigned Buffer() const { return buffer; }
    // 0 unless the buffer is an Append or Counter buffer.
    unsigned Counter() const { return counter; }
    size_t Size() const { return size; }
    uint64_t Version() const { return version; }
    // Times the data went up (the counter not included).
    int64_t DataUploads() const { return dataUploads; }
    // A buffer texture over the data with texels of `internalFormat` (GL_R32F, ...), made on
    // first use.
    unsigned TextureView(unsigned internalFormat);

    // What the GPU wrote since the data last went up: anything (a kernel had it bound), or the
    // 32-bit words a counter was copied into. Argument checks trust the CPU copy for the rest.
    bool kernelWrote = false;
    std::vector<uint32_t> copiedWords;

private:
    unsigned buffer = 0;
    unsigned counter = 0;
    size_t size = 0;
    uint64_t version = 0;
    uint64_t counterVersion = 0;
    int64_t dataUploads = 0;
    std::vector<std::pair<unsigned, unsigned>> views;  // internal format, texture
};

}  // namespace engine::backend
