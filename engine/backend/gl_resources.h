#pragma once
// The GPU copies of the render model's resources, each owning its GL objects. The render
// model's CPU side is the truth: Upload copies it whole (the version tells whether it moved).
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

private:
    unsigned vao = 0;
    unsigned streams[4] = {0, 0, 0, 0};
    unsigned indices = 0;
    std::vector<Part> parts;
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

    void Upload(const ComputeBuffer& buffer);
    unsigned Buffer() const { return buffer; }
    size_t Size() const { return size; }
    uint64_t Version() const { return version; }

private:
    unsigned buffer = 0;
    size_t size = 0;
    uint64_t version = 0;
};

}  // namespace engine::backend
