/*
 * Forwards static input queries to the current runtime's InputSystem, looked up on each call.
 * Queries use Find and fall back to zero, false or an empty list when there is no system; setters
 * use Get, which can add one. Edge queries such as GetKeyDown therefore change only when the
 * system begins a frame.
 */
#include "engine/input/input.h"

#include <string>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/input/input_system.h"

namespace engine {

int Input::TouchCount() {
    auto* s = InputSystem::Find();
    return s ? s->TouchCount() : 0;
}

Touch Input::GetTouch(int index) {
    auto* s = InputSystem::Find();
    // Checked against this frame's count, so with two touches the valid indexes are 0 and 1. A
    // missing system takes the same path and logs too.
    if (!s || index < 0 || index >= s->TouchCount()) {
        Debug::LogError("Input::GetTouch: index " + std::to_string(index) + " out of bounds");
        return {};
    }
    return s->Touches()[index];
}

std::vector<Touch> Input::Touches() {
    auto* s = InputSystem::Find();
    return s ? s->Touches() : std::vector<Touch>{};
}

bool Input::TouchSupported() {
    // Decided by the platform alone, so it does not show whether touches are being simulated from
    // the mouse.
    return Application::IsMobilePlatform();
}

bool Input::GetMouseButton(int button) {
    auto* s = InputSystem::Find();
    return s && s->GetMouseButton(button);
}
bool Input::GetMouseButtonDown(int button) {
    auto* s = InputSystem::Find();
    return s && s->GetMouseButtonDown(button);
}
bool Input::GetMouseButtonUp(int button) {
    auto* s = InputSystem::Find();
    return s && s->GetMouseButtonUp(button);
}

Vector3 Input::MousePosition() {
    auto* s = InputSystem::Find();
    Vector2 p = s ? s->MousePosition() : Vector2(0.f);
    return {p.x, p.y, 0.f};
}

bool Input::GetKey(KeyCode key) {
    auto* s = InputSystem::Find();
    return s && s->GetKey(key);
}
bool Input::GetKeyDown(KeyCode key) {
    auto* s = InputSystem::Find();
    return s && s->GetKeyDown(key);
}
bool Input::GetKeyUp(KeyCode key) {
    auto* s = InputSystem::Find();
    return s && s->GetKeyUp(key);
}
bool Input::AnyKey() {
    auto* s = InputSystem::Find();
    return s && s->AnyKey();
}
bool Input::AnyKeyDown() {
    auto* s = InputSystem::Find();
    return s && s->AnyKeyDown();
}

bool Input::SimulateMouseWithTouches() {
    auto* s = InputSystem::Find();
    return s && s->SimulateMouseWithTouches();
}
void Input::SetSimulateMouseWithTouches(bool value) {
    // Without a runtime Get gives null and the value is dropped.
    if (auto* s = InputSystem::Get()) s->SetSimulateMouseWithTouches(value);
}
bool Input::SimulateTouchWithMouse() {
    auto* s = InputSystem::Find();
    return s && s->SimulateTouchWithMouse();
}
void Input::SetSimulateTouchWithMouse(bool value) {
    if (auto* s = InputSystem::Get()) s->SetSimulateTouchWithMouse(value);
}

}  // namespace engine
