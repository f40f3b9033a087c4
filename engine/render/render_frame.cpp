#include "engine/render/render_frame.h"

namespace engine {

void RenderFrame::Clear() {
    // Keep the capacity: a frame is rebuilt every frame with much the same sizes.
    cameras.clear();
    meshDraws.clear();
    instancedDraws.clear();
    proceduralDraws.clear();
    particleDraws.clear();
    polylineDraws.clear();
    lights.clear();
    environment = {};
    globals.Clear();
}

const PropertyValue* ResolveProperty(int id, const PropertySheet* block, const Material* material,
                                     const PropertySheet& globals) {
    if (block)
        if (const PropertyValue* v = block->Find(id)) return v;
    if (material)
        if (const PropertyValue* v = material->Properties().Find(id)) return v;
    return globals.Find(id);
}

}  // namespace engine
