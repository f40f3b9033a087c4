/*
 * Sets the application's target frame rate once, when the component wakes.
 */
#include "game/world/application_fps60.h"

#include "engine/core/application.h"

ApplicationFPS60::~ApplicationFPS60() = default;

void ApplicationFPS60::Awake() {
    engine::Application::SetTargetFrameRate(kFrameRate);
}
