/*
 * Shows the player's active skins and keeps the display in step with later changes. Start
 * subscribes SetSkin to the skin-change event and then shows the current skins, so the first
 * display and every later change pass through the same switch. A vehicle is the large case:
 * SetVehicle swaps model and trailer, rewrites the mower's settings that depend on the vehicle,
 * then puts the rolls and the hat back. Hats and colours reach the model through playerSkin, so
 * that reference has to point at the new model before either is applied.
 */
#include "game/progression/player_skin_controller.h"

#include "engine/core/runtime.h"
#include "engine/core/templates.h"
#include "game/progression/player_skin_object.h"
#include "game/progression/skin.h"
#include "game/progression/skin_manager.h"
#include "game/world/player_controller.h"
#include "game/world/scene_load_manager.h"
#include "game/world/trailer_colorizer.h"

PlayerSkinController::~PlayerSkinController() = default;

// Records the blade's resting place before any vehicle has moved it. AddOffset returns to this
// position each time; without a mower or scaler it stays zero.
void PlayerSkinController::Awake() {
    if (PlayerController* mower = gameObject().GetComponent<PlayerController>())
        if (engine::GameObject* scaler = mower->bladeScaler.Get())
            startingLocalPositionBlade = scaler->transform().LocalPosition();
}

void PlayerSkinController::Start() {
    StartCoroutine(StartDisplay());
}

engine::Routine PlayerSkinController::StartDisplay() {
    // Subscribed before the first display, so a change raised while the routine is still waiting
    // below also reaches SetSkin. The callback holds this controller's address, which is why
    // OnDestroy drops the subscription.
    if (SkinManager* manager = SkinManager::Instance.Get())
        skinSubscription = manager->OnSkinChanged.Subscribe([this](Skin& skin) { SetSkin(skin); });
    ActivateCurrentSkins();
    while (SceneLoadManager::Instance) co_await engine::NextFrame{};
    // Set only once the scene loader is gone: a vehicle placed before this moment shifts the whole
    // mower in AddOffset, a later one does not.
    HasInitialized = true;
}

void PlayerSkinController::OnDestroy() {
    skinSubscription.Reset();
}

void PlayerSkinController::ActivateCurrentSkins() {
    // Without a manager nothing is shown, and the colour check at the end is skipped too.
    SkinManager* manager = SkinManager::Instance.Get();
    if (!manager) return;
    for (const auto& skin : manager->GetAllActiveSkins()) SetSkin(*skin);
    manager->CheckForPastColors();
}

void PlayerSkinController::SetSkin(const Skin& skin) {
    switch (skin.skinType) {
        case Skin::SkinType::Color: {
            SkinManager* manager = SkinManager::Instance.Get();
            // The skin passed in only signals that a colour changed; the colour applied is the
            // manager's current one. Without a manager or a current colour the display stays as it
            // is.
            std::shared_ptr<Skin> color = manager ? manager->GetCurrentColor() : nullptr;
            if (color) SetSkinColor(*color);
            break;
        }
        case Skin::SkinType::Hat:
            // Remembered even when no model is there yet, so a hat that comes before its vehicle
            // is put on by the last step of SetVehicle. Only the address is kept, so the Skin must
            // outlive its use here.
            hatSkinOn = &skin;
            if (PlayerSkinObject* model = playerSkin.Get()) model->SpawnHat(skin.skinTemplate);
            break;
        case Skin::SkinType::Vehicle:
            // With no parent to spawn under, the vehicle skin is ignored and the active vehicle
            // stays the former one.
            if (skinSpawnTransform) SetVehicle(skin);
            break;
    }
}

void PlayerSkinController::SetSkinColor(const Skin& colorSkin) {
    if (engine::GameObject* trailer = spawnedTrailerSkin.Get())
        if (auto* colorizer = trailer->GetComponentInChildren<TrailerColorizer>(true))
            colorizer->SetColor(colorSkin);
    if (PlayerSkinObject* model = playerSkin.Get()) model->SetColor(colorSkin);
}

void PlayerSkinController::SetVehicle(const Skin& skin) {
    PlayerController* mower = gameObject().GetComponent<PlayerController>();
    SkinManager* manager = SkinManager::Instance.Get();
    // Looked up once for both the trailer and the model, which are new objects and carry no colour
    // yet. When it is null they keep their authored look.
    const std::shared_ptr<Skin> color = manager ? manager->GetCurrentColor() : nullptr;

    // 1. The carried rolls come off the old vehicle.
    std::vector<engine::Ref<GrassRoll>> rolls;
    if (mower) rolls = mower->ReleaseHeldGrassRolls();
    for (auto& ref : rolls)
        if (GrassRoll* roll = ref.Get()) {
            // Each roll is marked uncollected and loses its parent before the old model is
            // destroyed, so it is free to be offered to TryCollectGrassRoll again in step 8.
            roll->HasCollected = false;
            roll->transform().SetParent(nullptr, true);
        }

    // 2. The new vehicle model.
    if (engine::GameObject* old = spawnedSkin.Get()) engine::Destroy(old);
    activeVehicleSkin = &skin;
    // An empty template gives no model. The steps below then run with a null description and put
    // the mower back on its defaults.
    engine::GameObject* model =
        skin.skinTemplate.empty()
            ? nullptr
            : engine::Templates::Instantiate(skin.skinTemplate, &skinSpawnTransform->transform());
    spawnedSkin = engine::Ref<engine::GameObject>(model);
    if (model) AddOffset(skin.skinOffset, skin.shipOffset, skin.shipLocalOffset, *model);

    // 3. Its trailer under every trailer position.
    if (!trailerSpawnPositions.empty()) {
        if (engine::GameObject* old = spawnedTrailerSkin.Get()) engine::Destroy(old);
        spawnedTrailerSkin.Reset();
        if (!skin.skinTemplateSecondary.empty())
            for (auto& position : trailerSpawnPositions)
                if (engine::GameObject* at = position.Get())
                    spawnedTrailerSkin = engine::Ref<engine::GameObject>(
                        engine::Templates::Instantiate(skin.skinTemplateSecondary, &at->transform()));
        if (color)
            if (engine::GameObject* trailer = spawnedTrailerSkin.Get())
                if (auto* colorizer = trailer->GetComponentInChildren<TrailerColorizer>(true))
                    colorizer->SetColor(*color);
    }

    // 4. The model's description, coloured.
    PlayerSkinObject* description = model ? model->GetComponentInChildren<PlayerSkinObject>(true) : nullptr;
    // Replaced even when no description was found, so that later colours and hats cannot go to the
    // old model.
    playerSkin = engine::Ref<PlayerSkinObject>(description);
    if (description && color) description->SetColor(*color);

    if (mower) {
        // 5. The base trailers, unless the model brings its own roll slots.
        for (auto& position : trailerSpawnPositions)
            if (engine::GameObject* at = position.Get(); at && !at->transform().Children().empty())
                at->transform().Children().front()->gameObject().SetActive(true);
        // Each setting is written whether or not there is a description, so nothing of the former
        // vehicle lingers. Without one, rolls stack, the base blade is on, and the override lists
        // and wheels are empty.
        mower->DoStackRolls = description ? description->doStackRolls : true;
        // Cleared first because it is filled only when the model lists slots of its own. In the
        // same way the base trailers were switched on above and are switched off again only in
        // that case.
        mower->GrassRollCollectedPositionsOverride.clear();
        if (description && !description->overrideTrailerPositions.empty()) {
            for (auto& position : trailerSpawnPositions)
                if (engine::GameObject* at = position.Get(); at && !at->transform().Children().empty())
                    at->transform().Children().front()->gameObject().SetActive(false);
            mower->GrassRollCollectedPositionsOverride = description->overrideTrailerPositions;
        }
        // 6. Its blade animators, blade, grass effects and wheels.
        mower->AdditionalBladeAnimators =
            description ? description->additionalBladeAnims : std::vector<engine::Ref<engine::Animator>>{};
        mower->SetBladeEnabled(description ? description->useBaseBlade : true);
        mower->GrassSystemOverrides = description ? description->overrideGrassSystems
                                                  : std::vector<engine::Ref<engine::ParticleSystem>>{};
        std::vector<engine::GameObject*> wheels;
        if (description)
            for (auto& wheel : description->wheels)
                if (engine::GameObject* w = wheel.Get()) wheels.push_back(w);
        mower->SetWheels(wheels);
    }

    // 7. Every animator of the model.
    currentSkinAnimators.clear();
    // The list was emptied above, so the three relay methods below address the new model alone, or
    // nothing when there is none.
    if (model)
        for (engine::Animator* animator : model->GetComponentsInChildren<engine::Animator>(true))
            currentSkinAnimators.emplace_back(animator);

    // 8. The rolls go onto the new vehicle's slots.
    if (mower)
        for (auto& ref : rolls)
            if (GrassRoll* roll = ref.Get()) mower->TryCollectGrassRoll(roll, true, true);

    // 9. The hat moves to the new model; the cutters follow the new cutting points.
    if (hatSkinOn) SetSkin(*hatSkinOn);
    if (mower) mower->SetBladeUpgrade();
}

void PlayerSkinController::AddOffset(const engine::Vector3& offset,
                                     const engine::Vector3& worldPositionOffset,
                                     const engine::Vector3& startPositionLocalOffset,
                                     engine::GameObject& skinTransform) {
    PlayerController* mower = gameObject().GetComponent<PlayerController>();
    engine::GameObject* scaler = mower ? mower->bladeScaler.Get() : nullptr;
    // Back to the recorded position first, otherwise the shifts of successive vehicles would add
    // up.
    if (scaler) scaler->transform().SetLocalPosition(startingLocalPositionBlade);
    const engine::Vector3 before = skinTransform.transform().Position();
    skinTransform.transform().SetLocalPosition(skinTransform.transform().LocalPosition() + offset);
    // The offset is local to the model's parent, so the shift is measured in world space and the
    // blade moved by the same amount. Under an unrotated parent of scale 2, an offset of 0.5 in y
    // moves both up by 1.
    const engine::Vector3 moved = skinTransform.transform().Position() - before;
    if (scaler) scaler->transform().SetPosition(scaler->transform().Position() + moved);
    if (!HasInitialized) transform().SetPosition(transform().Position() + worldPositionOffset);
    if (mower) mower->AdditionalStartingLocationOffset = startPositionLocalOffset;
}

void PlayerSkinController::FlashRed() {
    // Each reference is checked, because an animator can be gone before SetVehicle rebuilds the
    // list.
    for (auto& ref : currentSkinAnimators)
        if (engine::Animator* a = ref.Get()) a->SetTrigger("FlashRed");
}

void PlayerSkinController::SetDrivingSpeed(float speed) {
    // The speed is passed on unscaled and not stored, so a newly shown vehicle learns it with the
    // next call.
    for (auto& ref : currentSkinAnimators)
        if (engine::Animator* a = ref.Get()) a->SetFloat("MovementSpeed", speed);
}

void PlayerSkinController::SetIsMowingStatus(bool status) {
    for (auto& ref : currentSkinAnimators)
        if (engine::Animator* a = ref.Get()) a->SetBool("IsCutting", status);
}
