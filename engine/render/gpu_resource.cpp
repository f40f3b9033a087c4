#include "engine/render/gpu_resource.h"

#include <atomic>
#include <mutex>

namespace engine {

namespace {
std::atomic<ResourceId> nextId{1};
// Resources may be dropped by whichever thread held the last reference, and as late as the
// destruction of statics at exit (a function-local mesh made once): the registry is never
// destroyed, so it outlives every resource whatever the order of static destruction.
struct Registry {
    std::mutex mutex;
    std::vector<std::pair<ResourceKind, ResourceId>> released;
};
Registry& Released() {
    static Registry* registry = new Registry;
    return *registry;
}
}  // namespace

GpuResource::GpuResource(ResourceKind kind) : id(nextId.fetch_add(1)), kind(kind) {}

GpuResource::~GpuResource() {
    ReleaseBackendCopy();
}

void GpuResource::ReleaseBackendCopy() {
    if (!knownToBackend) return;
    knownToBackend = false;
    uploadedVersion = 0;
    Registry& registry = Released();
    std::lock_guard lock(registry.mutex);
    registry.released.emplace_back(kind, id);
}

std::vector<std::pair<ResourceKind, ResourceId>> TakeReleasedResources() {
    Registry& registry = Released();
    std::lock_guard lock(registry.mutex);
    return std::exchange(registry.released, {});
}

}  // namespace engine
