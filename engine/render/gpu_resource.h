#pragma once
// The base of everything a backend keeps a copy of (meshes, textures, compute buffers).
//
// The CPU side is the truth. Every change bumps a version; the render system creates the
// backend's copy the first time a frame uses the resource, updates it when the version moved
// since the last upload (that is the "dirty" flag), and destroys it once the resource is
// released or goes away. A resource no backend ever saw costs nothing to drop.
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

using ResourceId = uint64_t;

enum class ResourceKind { Mesh, Texture, Buffer };

class GpuResource {
public:
    GpuResource(const GpuResource&) = delete;
    GpuResource& operator=(const GpuResource&) = delete;
    virtual ~GpuResource();

    ResourceId Id() const { return id; }
    ResourceKind Kind() const { return kind; }
    uint64_t Version() const { return version; }
    // Changed since a backend last took the contents (or never taken).
    bool IsDirty() const { return version != uploadedVersion; }

protected:
    explicit GpuResource(ResourceKind kind);
    void Touch() { ++version; }
    // Asks the backend to drop its copy (the next frame does it); the resource may be used again.
    void ReleaseBackendCopy();

private:
    friend class RenderSystem;
    void MarkUploaded() {
        uploadedVersion = version;
        knownToBackend = true;
    }

    ResourceId id;
    ResourceKind kind;
    uint64_t version = 1;
    uint64_t uploadedVersion = 0;
    bool knownToBackend = false;
};

// Resources released since the last call, for the render system to destroy on its backend.
std::vector<std::pair<ResourceKind, ResourceId>> TakeReleasedResources();

}  // namespace engine
