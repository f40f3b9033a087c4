#pragma once
// Values one renderer (or one indirect draw) gives its material's properties on top of the
// material, without touching the shared material. Renderers copy the block they are given.
#include "engine/render/shader_properties.h"

namespace engine {

class MaterialPropertyBlock : public ShaderProperties {
public:
    void Clear() { sheet.Clear(); }
    bool IsEmpty() const { return sheet.Empty(); }
};

}  // namespace engine
