/*
 * Keeps a light in the shared InstanceList while it is enabled; enabling one also calls
 * RenderSystem::Ensure.
 */
#include "engine/render/light.h"

#include "engine/render/instance_list.h"
#include "engine/render/render_system.h"

namespace engine {

Light::~Light() {
    // Harmless after OnDisable: removing an absent item changes nothing.
    InstanceList<Light>::Remove(this);
}

void Light::OnEnable() {
    InstanceList<Light>::Add(this);
    RenderSystem::Ensure();
}

void Light::OnDisable() {
    InstanceList<Light>::Remove(this);
}

const std::vector<Light*>& Light::All() {
    return InstanceList<Light>::Items();
}

}  // namespace engine
