#include "engine/render/gpu_resource.h"

#include <atomic>
#include <mutex>

namespace engine {

namespace {
std::atomic<ResourceId> nextId{1};
// Resources may be dropped by whichever thread held the last reference.
std::mutex releasedMutex;
std::vector<std::pair<ResourceKind, ResourceId>>& Released() {
    static std::vector<std::pair<ResourceKind, ResourceId>> list;
    return list;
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
    std::lock_guard lock(releasedMutex);
    Released().emplace_back(kind, id);
}

std::vector<std::pair<ResourceKind, ResourceId>> TakeReleasedResources() {
    std::lock_guard lock(releasedMutex);
    return std::exchange(Released(), {});
}

}  // namespace engine
