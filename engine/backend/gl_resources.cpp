/*
 * Turns the engine's CPU-side meshes, textures and compute buffers into OpenGL objects that are
 * filled on demand and deleted with their wrapper. Uploading creates the GL objects the first time
 * and refills them afterwards, then records the source's version; the buffer code compares that
 * number itself to skip needless work, while the mesh and texture uploads always send. Drawing a
 * mesh relies on the part table its last upload built. All of it, destructors included, needs the
 * owning GL context to be current, and it changes GL bindings as it goes.
 */
#include "engine/backend/gl_resources.h"

#include <epoxy/gl.h>

#include "engine/render/render_texture.h"

namespace engine::backend {

uint32_t GlPrimitive(MeshTopology topology) {
    switch (topology) {
        case MeshTopology::Triangles:
            return GL_TRIANGLES;
        case MeshTopology::Lines:
            return GL_LINES;
        case MeshTopology::LineStrip:
            return GL_LINE_STRIP;
        case MeshTopology::Points:
            return GL_POINTS;
    }
    // Reached only for a value outside the four cases, which then draws as triangles.
    return GL_TRIANGLES;
}

namespace {

// Fills one buffer and ties it to a vertex attribute. The attribute setup is stored in the bound
// vertex array, so the mesh's own must be bound first. T has to begin with the given number of
// floats, because sizeof(T) is used as the stride.
template <typename T>
void Stream(GLuint buffer, GLuint location, int components, const std::vector<T>& data) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, sizeof(T), nullptr);
}

// The storage format on the GPU, paired with the channel layout passed along with the pixel data.
struct Format {
    GLint internal;
    GLenum format;
};

Format FormatOf(RenderTextureFormat f) {
    switch (f) {
        case RenderTextureFormat::ARGB32:
            return {GL_RGBA8, GL_RGBA};
        case RenderTextureFormat::ARGBHalf:
            return {GL_RGBA16F, GL_RGBA};
        case RenderTextureFormat::ARGBFloat:
            return {GL_RGBA32F, GL_RGBA};
        case RenderTextureFormat::R8:
            return {GL_R8, GL_RED};
        // Depth is kept as an ordinary one-channel float colour texture, not as a GL depth format.
        case RenderTextureFormat::RFloat:
        case RenderTextureFormat::Depth:
            return {GL_R32F, GL_RED};
    }
    return {GL_RGBA8, GL_RGBA};
}
}  // namespace

// The vertex array and index buffer are tested first; the four streams need no test, since
// glDeleteBuffers ignores zero names.
GlMesh::~GlMesh() {
    if (vao) glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(4, streams);
    if (indices) glDeleteBuffers(1, &indices);
}

// Can be called again for a changed mesh: the GL names are kept and their contents replaced, so
// the vertex array stays valid.
void GlMesh::Upload(const Mesh& mesh) {
    if (!vao) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(4, streams);
        glGenBuffers(1, &indices);
    }
    glBindVertexArray(vao);
    const size_t n = mesh.vertices().size();
    Stream(streams[0], 0, 3, mesh.vertices());
    // An optional stream whose length differs from the vertex count is replaced by a default of
    // full length (zero normals, zero uv, white). Every attribute array thus covers the same n
    // vertices, and no index valid for positions reads past another stream.
    Stream(streams[1], 1, 3,
           mesh.normals().size() == n ? mesh.normals() : std::vector<Vector3>(n, Vec3::zero));
    Stream(streams[2], 2, 2, mesh.uv().size() == n ? mesh.uv() : std::vector<Vector2>(n, Vector2(0.f)));
    Stream(streams[3], 3, 4,
           mesh.colors().size() == n ? mesh.colors() : std::vector<Color>(n, Colors::white));

    // All submeshes share one index buffer. With lists of 6 and 3 indices, the parts become first
    // 0, count 6 and first 6, count 3. Index values are copied unchanged, because the submeshes
    // also share the vertices.
    std::vector<uint32_t> all;
    parts.clear();
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto& list = mesh.GetIndices(s);
        parts.push_back({GlPrimitive(mesh.GetTopology(s)), static_cast<uint32_t>(all.size()),
                         static_cast<uint32_t>(list.size())});
        all.insert(all.end(), list.begin(), list.end());
    }
    // The element buffer binding belongs to the vertex array, so this must happen before the
    // vertex array is unbound below.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(uint32_t)), all.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    indexCount = static_cast<uint32_t>(all.size());
    vertexCount = static_cast<uint32_t>(n);
    version = mesh.Version();
}

// A submesh out of range, an empty one or an instance count below 1 draws nothing. The mesh's
// vertex array stays bound afterwards.
void GlMesh::Draw(int submesh, int instances) const {
    if (submesh < 0 || submesh >= static_cast<int>(parts.size())) return;
    const Part& p = parts[submesh];
    if (p.count == 0 || instances <= 0) return;
    glBindVertexArray(vao);
    // GL takes the start as a byte offset: a part whose first index is 6 starts at byte 24.
    const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(p.first) * sizeof(uint32_t));
    if (instances == 1)
        glDrawElements(p.mode, static_cast<GLsizei>(p.count), GL_UNSIGNED_INT, offset);
    else
        glDrawElementsInstanced(p.mode, static_cast<GLsizei>(p.count), GL_UNSIGNED_INT, offset, instances);
}

GlTexture::~GlTexture() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (depth) glDeleteRenderbuffers(1, &depth);
    if (texture) glDeleteTextures(1, &texture);
}

// Sets up sampling for either kind of texture, but storage only for render textures; other
// textures get theirs in Upload. Leaves the texture bound and framebuffer 0 bound if it made a
// framebuffer.
void GlTexture::Allocate(const Texture& source) {
    glGenTextures(1, &texture);
    width = source.width();
    height = source.height();
    const auto* target = dynamic_cast<const RenderTexture*>(&source);
    renderTarget = target != nullptr;
    glBindTexture(GL_TEXTURE_2D, texture);
    // Render textures get no mip chain here, and a mipmap filter without one would make the
    // texture incomplete for sampling.
    bool mipmaps = source.filterMode == FilterMode::Trilinear && !renderTarget;
    GLint filter = source.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    GLint wrap = source.wrapMode == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (!renderTarget) return;
    Format f = FormatOf(target->format());
    glTexImage2D(GL_TEXTURE_2D, 0, f.internal, width, height, 0, f.format, GL_FLOAT, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // A depth request above zero always gets the same 24-bit depth and 8-bit stencil buffer,
    // whatever the number.
    if (target->depth() > 0) {
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlTexture::Upload(const Texture& source) {
    if (!texture) Allocate(source);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are read as tightly packed, whatever alignment was set earlier.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (const auto* t2d = dynamic_cast<const Texture2D*>(&source)) {
        // A painted mask goes up again after every change: into the storage it already has.
        if (version == 0)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         t2d->GetPixels32().data());
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                            t2d->GetPixels32().data());
        // Only level 0 was replaced, so the smaller levels must be rebuilt to match.
        if (source.filterMode == FilterMode::Trilinear) glGenerateMipmap(GL_TEXTURE_2D);
    } else if (const auto* target = dynamic_cast<const RenderTexture*>(&source)) {
        // Written on the CPU (a blit, pixels set by code): the CPU copy replaces what the GPU drew.
        if (target->IsCreated() && target->Pixels().size() == static_cast<size_t>(width) * height) {
            // The float RGBA pixels are converted by GL to the target's own format, so a
            // one-channel target keeps just red.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT,
                            target->Pixels().data());
        }
    }
    version = source.Version();
}

// The texture views go before the buffer they read from.
GlBuffer::~GlBuffer() {
    for (const auto& [format, texture] : views) glDeleteTextures(1, &texture);
    if (counter) glDeleteBuffers(1, &counter);
    if (buffer) glDeleteBuffers(1, &buffer);
}

// Brings data and counter up to date independently, each by its own version, and returns true if
// either was sent.
bool GlBuffer::Sync(const ComputeBuffer& source) {
    bool uploaded = false;
    if (!buffer || version != source.Version()) {
        if (!buffer) glGenBuffers(1, &buffer);
        auto bytes = source.HostBytes();
        // The copy-write target is used because binding it disturbs neither the vertex array nor
        // the array buffer binding.
        glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
        if (bytes.size() == size)
            glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(bytes.size()), bytes.data());
        else
            glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(),
                         GL_DYNAMIC_DRAW);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        size = bytes.size();
        version = source.Version();
        // The host bytes have just overwritten the GPU contents, so notes about what was written
        // there no longer apply.
        kernelWrote = false;
        copiedWords.clear();
        ++dataUploads;
        uploaded = true;
    }
    bool counted = HasFlag(source.type(), ComputeBufferType::Append) ||
                   HasFlag(source.type(), ComputeBufferType::Counter);
    // The counter lives in a separate four-byte buffer, so resetting it does not resend the data.
    // It is not included in dataUploads.
    if (counted && (!counter || counterVersion != source.CounterVersion())) {
        uint32_t value = source.HostCounter();
        if (!counter) {
            glGenBuffers(1, &counter);
            glBindBuffer(GL_COPY_WRITE_BUFFER, counter);
            glBufferData(GL_COPY_WRITE_BUFFER, sizeof value, &value, GL_DYNAMIC_DRAW);
        } else {
            glBindBuffer(GL_COPY_WRITE_BUFFER, counter);
            glBufferSubData(GL_COPY_WRITE_BUFFER, 0, sizeof value, &value);
        }
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        counterVersion = source.CounterVersion();
        uploaded = true;
    }
    return uploaded;
}

// Creates one view per format and reuses it until destruction. Sync keeps the buffer's name even
// when its size changes, so cached views go on reading the current data. Returns 0 before the
// first Sync.
unsigned GlBuffer::TextureView(unsigned internalFormat) {
    for (const auto& [format, texture] : views)
        if (format == internalFormat) return texture;
    if (!buffer) return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_BUFFER, texture);
    glTexBuffer(GL_TEXTURE_BUFFER, internalFormat, buffer);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    views.emplace_back(internalFormat, texture);
    return texture;
}

}  // namespace engine::backend
