#include "game/world/grass_section_controller.h"

engine::Ref<GrassSectionController> GrassSectionController::Instance;
engine::Event<float> GrassSectionController::OnCurrentLevelProgressChanged;

GrassSectionController::~GrassSectionController() = default;

void GrassSectionController::Awake() {
    Instance = this;
}
