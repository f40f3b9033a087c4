/*
 * Draws the current level of one upgrade and takes payment for the next. OnUpgraded is the full
 * redraw: Start calls it once, then the upgrade's event and a change in the first name's string
 * call it again. It passes through SetIsMaxLevel to OnGemsChanged, which picks the affordable or
 * the unaffordable object. The gem and video paths meet in DoUpgrade.
 */
#include "game/screens/pet_upgrade_ui_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/progression/currency_manager.h"
#include "game/progression/upgrade_information.h"

namespace {

// A level outside the list shows the nearest entry: with 3 sprites, level 5 gives index 2 and
// level -1 gives 0. The list must not be empty, since the upper bound would then be -1, below the
// lower one; both callers check this first.
size_t Clamped(int level, size_t count) {
    return static_cast<size_t>(std::clamp<long long>(level, 0, static_cast<long long>(count) - 1));
}

// The price as a plain number: whole gems without a fraction.
std::string CostText(float cost) {
    // The size bound keeps the cast within the range of long long.
    if (cost == std::floor(cost) && std::abs(cost) < 1e15f)
        return std::to_string(static_cast<long long>(cost));
    // std::to_string writes six decimals, so 2.5 arrives as "2.500000" and is cut to "2.5". The
    // decimal point stops the loop before it can eat zeros of the whole part.
    std::string text = std::to_string(cost);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

PetUpgradeUIController::~PetUpgradeUIController() = default;

float PetUpgradeUIController::Gems() {
    CurrencyManager* wallet = CurrencyManager::Instance.Get();
    return wallet ? wallet->Gem : 0.f;
}

void PetUpgradeUIController::Start() {
    if (!petUpgrade) return;
    upgradeSubscription = petUpgrade->OnUpgraded.Subscribe([this](int level) { OnUpgraded(level); });
    // The first name stands for all of them as the signal; the redraw then reads the name that
    // belongs to the current level.
    if (!petNames.empty() && petNames.front())
        localizationSubscription = petNames.front()->StringChanged.Subscribe(
            [this](const std::string&) { OnUpgraded(petUpgrade->CurrentLevel()); });
    OnUpgraded(petUpgrade->CurrentLevel());
}

void PetUpgradeUIController::OnEnable() {
    if (CurrencyManager* wallet = CurrencyManager::Instance.Get())
        gemSubscription = wallet->GemChanged.Subscribe([this](float gems) { OnGemsChanged(gems); });
}

void PetUpgradeUIController::OnDisable() {
    gemSubscription.Reset();
}

void PetUpgradeUIController::OnDestroy() {
    upgradeSubscription.Reset();
    localizationSubscription.Reset();
    gemSubscription.Reset();
}

void PetUpgradeUIController::OnUpgraded(int level) {
    if (!petUpgrade) return;
    const auto& sprites = petUpgrade->upgradeSprites;
    if (engine::ui::Image* image = petDisplayImage.Get(); image && !sprites.empty())
        image->SetSprite(sprites[Clamped(level, sprites.size())]);
    if (engine::ui::Text* name = petName.Get(); name && !petNames.empty())
        if (const auto& text = petNames[Clamped(level, petNames.size())])
            name->SetText(text->GetLocalizedString());
    SetIsMaxLevel(level == petUpgrade->MaxLevel());
    const std::string cost = CostText(petUpgrade->ReturnCurrentCost());
    for (auto& ref : gemCostText)
        if (engine::ui::Text* text = ref.Get()) text->SetText(cost);
}

void PetUpgradeUIController::OnGemsChanged(float gems) {
    // At the top level there is no next price to compare, so both objects stay as they are.
    if (isMaxLevel || !petUpgrade) return;
    const bool afford = gems >= petUpgrade->ReturnCurrentCost();
    if (engine::GameObject* can = gemCanAffordObject.Get()) can->SetActive(afford);
    if (engine::GameObject* cant = gemCantAffordObject.Get()) cant->SetActive(!afford);
}

void PetUpgradeUIController::SetIsMaxLevel(bool status) {
    isMaxLevel = status;
    for (auto& ref : canUpgradeObjects)
        if (engine::GameObject* object = ref.Get()) object->SetActive(!status);
    for (auto& ref : maxLevelObjects)
        if (engine::GameObject* object = ref.Get()) object->SetActive(status);
    // Runs after the flag is set, because OnGemsChanged reads it to decide whether a price still
    // matters.
    OnGemsChanged(Gems());
}

void PetUpgradeUIController::ActivateTutorial() {
    if (engine::GameObject* exit = exitButton.Get()) exit->SetActive(false);
    SetIsFreeStatus(true);
}

void PetUpgradeUIController::SetIsFreeStatus(bool status) {
    if (isMaxLevel) return;
    if (engine::GameObject* paid = isPaidParent.Get()) paid->SetActive(!status);
    if (engine::GameObject* free = isFreeParent.Get()) free->SetActive(status);
}

// Charges nothing itself: the gem path pays before calling. Showing the exit and the paid parent
// undoes what ActivateTutorial set.
void PetUpgradeUIController::DoUpgrade() {
    if (petUpgrade) petUpgrade->DoUpgrade(false);
    if (engine::GameObject* exit = exitButton.Get()) exit->SetActive(true);
    SetIsFreeStatus(false);
}

void PetUpgradeUIController::OnPayGemsButtonPressed() {
    CurrencyManager* wallet = CurrencyManager::Instance.Get();
    if (!wallet || !petUpgrade) return;
    // Read once before the upgrade, so the amount tested is the amount taken. Having exactly the
    // price is enough: 50 gems against a cost of 50 leaves 0.
    const float cost = petUpgrade->ReturnCurrentCost();
    if (wallet->Gem < cost) return;
    wallet->IncrementGem(-cost);
    DoUpgrade();
}

void PetUpgradeUIController::OnRewardedADCompleted() {
    DoUpgrade();
}
