/*
 * Applies colours, hats and state flags to one vehicle model. SetColor overrides material values
 * through property blocks, leaving the shared materials untouched, so ClearAllBlocks is enough to
 * bring the authored look back. SpawnHat keeps at most one hat, tracked in currentHat.
 */
#include "game/progression/player_skin_object.h"

#include "engine/core/runtime.h"
#include "engine/core/templates.h"
#include "engine/render/material.h"
#include "engine/render/material_property_block.h"
#include "game/progression/skin.h"
#include "game/world/trailer_colorizer.h"

PlayerSkinObject::~PlayerSkinObject() = default;

void PlayerSkinObject::SetColor(const Skin& colorSkin) {
    if (colorSkin.skinTag == Skin::kDefaultTag) {
        ClearAllBlocks();
        return;
    }
    for (const auto& details : skinMeshRenderers) {
        engine::MeshRenderer* renderer = details.renderer.Get();
        if (!renderer) continue;
        engine::Color colour = colorSkin.color;
        const auto& slots = renderer->sharedMaterials();
        // The index picks the material whose own darkness is carried over to the skin's colour. An
        // index out of range or an empty slot falls through to the plain skin colour.
        if (useColorValueForDarkness && details.index >= 0 &&
            static_cast<size_t>(details.index) < slots.size() && slots[static_cast<size_t>(details.index)]) {
            const engine::Material& material = *slots[static_cast<size_t>(details.index)];
            const engine::Color own =
                material.HasProperty("_BaseColor") ? material.GetColor("_BaseColor") : material.color();
            colour = TrailerColorizer::KeepDarkness(colorSkin.color, own);
            colour.a = 1.f;
        }
        engine::MaterialPropertyBlock block;
        // The existing block is read first, so properties other than the four set here survive.
        renderer->GetPropertyBlock(block);
        block.SetColor("_BaseColor", colour);
        block.SetFloat("_Metallic", colorSkin.metalic);
        // The same value goes under both names, so a shader that reads either one picks it up.
        block.SetFloat("_Smoothness", colorSkin.specular);
        block.SetFloat("_Glossiness", colorSkin.specular);
        renderer->SetPropertyBlock(block);
    }
}

// Drops each block whole, including properties that SetColor would have preserved.
void PlayerSkinObject::ClearAllBlocks() {
    for (const auto& details : skinMeshRenderers)
        if (engine::MeshRenderer* renderer = details.renderer.Get()) renderer->ClearPropertyBlock();
}

void PlayerSkinObject::SpawnHat(const std::string& hatTemplate) {
    engine::GameObject* anchor = hatTransform.Get();
    if (!anchor) return;
    if (engine::GameObject* old = currentHat.Get()) engine::Destroy(old);
    // Reset at once, so an empty template or a failed spawn leaves no reference to the destroyed
    // hat.
    currentHat.Reset();
    if (hatTemplate.empty()) return;
    engine::GameObject* hat = engine::Templates::Instantiate(hatTemplate, &anchor->transform());
    if (!hat) return;
    // Overrides whatever placement the template's root carries, so the hat sits exactly on the
    // anchor with the anchor's scale.
    hat->transform().SetLocalScale(engine::Vec3::one);
    hat->transform().SetLocalPosition(engine::Vec3::zero);
    hat->transform().SetLocalRotation(engine::Quat::identity);
    currentHat = engine::Ref<engine::GameObject>(hat);
}

// The status is not stored; without an animator the call has no effect.
void PlayerSkinObject::OnRedStatusChanged(bool status) {
    if (engine::Animator* a = skinAnimator.Get()) a->SetBool("IsRed", status);
}

void PlayerSkinObject::OnRocketShipStatusChanged(bool status) {
    if (engine::Animator* a = skinAnimator.Get()) a->SetBool("InShip", status);
}
