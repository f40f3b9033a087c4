#pragma once
// The description on a vehicle model: its renderers to colour, its own cutting points, roll
// slots, wheels and blade animators, and the animator that shows it red or aboard the rocket.
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

class Skin;

class PlayerSkinObject : public engine::Component {
public:
    // One material slot of one renderer to colour.
    struct RendererDetails {
        engine::Ref<engine::MeshRenderer> renderer;
        int index = 0;
    };

    // Authored.
    engine::Ref<engine::GameObject> hatTransform;
    bool doStackRolls = true;
    std::vector<RendererDetails> skinMeshRenderers;
    std::vector<engine::Ref<engine::GameObject>> overrideCutters;
    std::vector<engine::Ref<engine::GameObject>> overrideTrailerPositions;
    std::vector<engine::Ref<engine::GameObject>> wheels;
    bool useBaseBlade = true;
    std::vector<engine::Ref<engine::ParticleSystem>> overrideGrassSystems;
    std::vector<engine::Ref<engine::Animator>> additionalBladeAnims;
    engine::Ref<engine::Animator> skinAnimator;  // bools "InShip" and "IsRed"
    bool useColorValueForDarkness = true;

    engine::Ref<engine::GameObject> currentHat;

    ~PlayerSkinObject() override;

    // Colours every listed slot; the "Default" colour clears them.
    void SetColor(const Skin& colorSkin);
    // The hat on `hatTransform` (none takes no hat); an empty template only removes the old one.
    void SpawnHat(const std::string& hatTemplate);
    void ClearAllBlocks();
    void OnRedStatusChanged(bool status);
    void OnRocketShipStatusChanged(bool status);
};
