#pragma once
// What every drawn component shares: material slots, a per-renderer property block, shadow
// flags and the sorting order. Slot i draws submesh i.
//
// sharedMaterial is the material as assigned, possibly shared with other renderers; material()
// is this renderer's own copy, cloned from the shared one the first time it is asked for (the
// write path) and kept from then on, so sharedMaterial reads the copy afterwards while the
// original stays untouched. A property block overrides values without any copy.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/bounds.h"
#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/material_property_block.h"

namespace engine {

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Component {
public:
    ~Renderer() override;

    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return slots; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

    // This renderer's own material for slot 0 (a "Standard" one when the slot is empty).
    Material& material();
    // Own copies for every slot.
    const std::vector<std::shared_ptr<Material>>& materials();

    void SetPropertyBlock(const MaterialPropertyBlock& block);
    // Clears `out` when the renderer has no block.
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    bool HasPropertyBlock() const { return block.has_value(); }
    void ClearPropertyBlock() { block.reset(); }
    const PropertySheet* PropertyBlock() const { return block ? &block->Properties() : nullptr; }

    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    int sortingOrder = 0;

    // World-space bounds used for culling.
    virtual Bounds bounds() const;
    // Seen by at least one camera in the last rendered frame.
    bool IsVisible() const { return visible; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    std::shared_ptr<Material>& OwnSlot(size_t index);

    std::vector<std::shared_ptr<Material>> slots;
    std::vector<bool> owned;
    std::optional<MaterialPropertyBlock> block;
    bool visible = false;
};

}  // namespace engine
