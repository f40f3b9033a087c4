/*
 * Turns raw events queued by a backend into per-frame touch, mouse and key state. The Queue
 * methods check and store events; BeginFrame clears last frame's edges, applies the queue, settles
 * touches with no state change and copies them to the list that queries read. A device that
 * changes state has its later events held for the next frame, so each edge is visible for one.
 * Touches can drive the left mouse button and the mouse can drive a touch; `leftOwner` records
 * which side holds the button, so neither feeds back into the other.
 */
#include "engine/input/input_system.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/debug.h"

namespace engine {

namespace {
// NaN or infinity would carry on through later position deltas, so such events are refused at the
// queue.
bool Finite(Vector2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}
}  // namespace

InputSystem::InputSystem() : simulateTouchWithMouse(Application::IsMobilePlatform()) {}

InputSystem* InputSystem::Get() {
    Runtime* runtime = Runtime::Current();
    if (!runtime) return nullptr;
    // Reuses the existing system and adds one only if there is none; Find never adds.
    if (auto* system = runtime->GetSystem<InputSystem>()) return system;
    return &runtime->AddSystem<InputSystem>();
}

InputSystem* InputSystem::Find() {
    Runtime* runtime = Runtime::Current();
    return runtime ? runtime->GetSystem<InputSystem>() : nullptr;
}

void InputSystem::QueueTouch(int fingerId, TouchPhase phase, Vector2 position) {
    if (fingerId < 0 || !Finite(position)) {
        Debug::LogError("Input: dropped a touch with finger " + std::to_string(fingerId) +
                        " or a bad position");
        return;
    }
    queue.push_back({Device::Touch, fingerId, phase, false, position});
}

void InputSystem::QueueMouseMove(Vector2 position) {
    if (!Finite(position)) {
        Debug::LogError("Input: dropped a mouse move to a bad position");
        return;
    }
    // Code -1 marks a plain move, which Apply tells from a button event by its sign.
    queue.push_back({Device::Mouse, -1, TouchPhase::Moved, false, position});
}

void InputSystem::QueueMouseButton(int button, bool pressed, Vector2 position) {
    if (button < 0 || button >= kMouseButtonCount || !Finite(position)) {
        Debug::LogError("Input: dropped an event for mouse button " + std::to_string(button));
        return;
    }
    queue.push_back({Device::Mouse, button, TouchPhase::Moved, pressed, position});
}

void InputSystem::QueueKey(KeyCode key, bool pressed) {
    if (!ValidKey(key)) {
        Debug::LogError("Input: dropped an event for unknown key " + std::to_string(static_cast<int>(key)));
        return;
    }
    // Mouse key codes become button events, so a button has one held state whichever way it is
    // reported.
    if (key >= KeyCode::Mouse0 && key <= KeyCode::Mouse2) {
        int button = static_cast<int>(key) - static_cast<int>(KeyCode::Mouse0);
        queue.push_back({Device::Mouse, button, TouchPhase::Moved, pressed, mousePosition});
        return;
    }
    queue.push_back({Device::Key, static_cast<int>(key), TouchPhase::Moved, pressed, {}});
}

bool InputSystem::ValidKey(KeyCode key) {
    int code = static_cast<int>(key);
    // The code indexes the key sets directly, so it has to be in range; zero is not accepted as a
    // key.
    return code > 0 && code < kKeyCodeLimit;
}

void InputSystem::BeginFrame() {
    Runtime* runtime = Runtime::Current();
    // Unscaled time keeps touch timing independent of the time scale.
    const double now = runtime ? runtime->GetTime().unscaledTime : 0.0;

    // Last frame's ended touches are gone; edges last one frame.
    std::erase_if(slots, [](const TouchSlot& s) {
        return s.touch.phase == TouchPhase::Ended || s.touch.phase == TouchPhase::Canceled;
    });
    for (TouchSlot& s : slots) {
        // Unsettled means this frame has not yet given the touch a final phase.
        s.settled = false;
        s.touch.deltaPosition = Vector2(0.f);
    }
    std::fill(std::begin(mouseDown), std::end(mouseDown), false);
    std::fill(std::begin(mouseUp), std::end(mouseUp), false);
    keyDown.reset();
    keyUp.reset();

    std::vector<RawEvent> pending;
    pending.swap(queue);
    std::vector<RawEvent> deferred;
    std::vector<std::pair<Device, int>> waiting;  // devices that changed state this frame
    for (const RawEvent& e : pending) {
        // All mouse events share one entry, so moves and buttons stay in order among themselves,
        // while each finger and each key waits on its own.
        std::pair<Device, int> device{e.device, e.device == Device::Mouse ? 0 : e.code};
        // Press and release of one key in the same batch: the press applies now and the release
        // waits for the next frame, so the key reads as held for a frame. Events after it from
        // that device wait too, even moves.
        if (std::find(waiting.begin(), waiting.end(), device) != waiting.end()) {
            deferred.push_back(e);
            continue;
        }
        if (Apply(e, now)) waiting.push_back(device);
    }
    // Held events go ahead of newer ones to keep their order.
    deferred.insert(deferred.end(), queue.begin(), queue.end());
    queue.swap(deferred);

    for (TouchSlot& s : slots) {
        // Touches made from the mouse are left to UpdateTouchFromMouse.
        if (s.settled || s.fromMouse) continue;
        bool moved = s.touch.deltaPosition != Vector2(0.f);
        s.touch.phase = moved ? TouchPhase::Moved : TouchPhase::Stationary;
        s.touch.deltaTime = static_cast<float>(now - s.lastChange);
        // Advances only on movement, so deltaTime grows while a finger rests: last moved at 10.0,
        // it reads 0.5 at 10.5.
        if (moved) s.lastChange = now;
    }
    UpdateTouchFromMouse(now);

    frameTouches.clear();
    for (const TouchSlot& s : slots) frameTouches.push_back(s.touch);
}

bool InputSystem::Apply(const RawEvent& e, double now) {
    switch (e.device) {
        case Device::Touch:
            return ApplyTouch(e, now);
        case Device::Mouse:
            if (e.code < 0) {
                mousePosition = e.position;
                // A move is not a state change, so later mouse events can still apply this frame.
                return false;
            }
            return ApplyMouseButton(e.code, e.pressed, e.position);
        case Device::Key:
            return ApplyKey(e.code, e.pressed);
    }
    return false;
}

// Both parts are needed, because a mouse-made touch also uses finger id 0.
InputSystem::TouchSlot* InputSystem::FindSlot(int fingerId, bool fromMouse) {
    for (TouchSlot& s : slots)
        if (s.touch.fingerId == fingerId && s.fromMouse == fromMouse) return &s;
    return nullptr;
}

bool InputSystem::ApplyTouch(const RawEvent& e, double now) {
    TouchSlot* slot = FindSlot(e.code, false);
    // The simulated mouse follows whichever finger reported last, not just the one holding the
    // button.
    if (simulateMouseWithTouches) mousePosition = e.position;
    const bool ending = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;
    if (!slot) {
        // A move without a begin means the backend lost the begin: start the touch here.
        if (ending) return false;
        TouchSlot fresh;
        fresh.touch.fingerId = e.code;
        fresh.touch.position = e.position;
        fresh.touch.phase = TouchPhase::Began;
        fresh.settled = true;
        fresh.lastChange = now;
        slots.push_back(fresh);
        // The first finger to find the left button free takes it; further fingers do not press it
        // again, and a button held by the real mouse is left alone.
        if (simulateMouseWithTouches && leftOwner == LeftOwner::None && !mouseHeld[0]) {
            mouseHeld[0] = mouseDown[0] = true;
            leftOwner = LeftOwner::Touch;
            mouseFinger = e.code;
        }
        return true;
    }
    if (!ending) {
        // Moves coalesce; a second begin for a finger that is down continues its touch.
        slot->touch.deltaPosition += e.position - slot->touch.position;
        // Stored after the delta is added, so steps sum up: from x 10, moves to 13 and 18 in one
        // frame give a delta of 8.
        slot->touch.position = e.position;
        return false;
    }
    SettleTouch(*slot, e.phase, e.position, now);
    // Lifting another finger leaves the button down.
    if (leftOwner == LeftOwner::Touch && mouseFinger == e.code) {
        mouseHeld[0] = false;
        mouseUp[0] = true;
        leftOwner = LeftOwner::None;
        mouseFinger = -1;
    }
    return true;
}

// Adds to the delta, so movement applied earlier in the frame is kept, and marks the slot settled
// so BeginFrame does not overwrite the phase.
void InputSystem::SettleTouch(TouchSlot& slot, TouchPhase phase, Vector2 position, double now) {
    slot.touch.deltaPosition += position - slot.touch.position;
    slot.touch.position = position;
    slot.touch.phase = phase;
    slot.touch.deltaTime = static_cast<float>(now - slot.lastChange);
    slot.lastChange = now;
    slot.settled = true;
}

bool InputSystem::ApplyMouseButton(int button, bool pressed, Vector2 position) {
    mousePosition = position;
    if (button == 0 && leftOwner == LeftOwner::Touch) return false;  // a finger holds it
    // A repeated state makes no edge and does not hold back later events.
    if (mouseHeld[button] == pressed) return false;
    mouseHeld[button] = pressed;
    (pressed ? mouseDown : mouseUp)[button] = true;
    // Ownership follows the left button alone; only a press owned by the mouse can start a
    // simulated touch.
    if (button == 0) leftOwner = pressed ? LeftOwner::Mouse : LeftOwner::None;
    return true;
}

bool InputSystem::ApplyKey(int code, bool pressed) {
    // Key repeats from the backend end here, so keyDown is set only on the change from up to down.
    if (keyHeld[code] == pressed) return false;
    keyHeld[code] = pressed;
    (pressed ? keyDown : keyUp)[code] = true;
    return true;
}

void InputSystem::UpdateTouchFromMouse(double now) {
    TouchSlot* slot = FindSlot(0, true);
    const bool mouseOwnsLeft = leftOwner == LeftOwner::Mouse;
    if (!slot) {
        // Needs the press edge, so switching simulation on during a hold starts nothing. A real
        // finger 0 also prevents it, as both would report the same id.
        if (simulateTouchWithMouse && mouseOwnsLeft && mouseDown[0] && !FindSlot(0, false)) {
            TouchSlot fresh;
            fresh.touch.fingerId = 0;
            fresh.touch.position = mousePosition;
            fresh.touch.phase = TouchPhase::Began;
            fresh.fromMouse = true;
            fresh.settled = true;
            fresh.lastChange = now;
            slots.push_back(fresh);
        }
        return;
    }
    // Checked before the setting, so a release ends the touch normally even if simulation has just
    // been turned off.
    if (mouseUp[0] || !mouseOwnsLeft) {
        SettleTouch(*slot, TouchPhase::Ended, mousePosition, now);
        return;
    }
    // Simulation turned off during a hold cancels the touch instead of leaving it down.
    if (!simulateTouchWithMouse) {
        SettleTouch(*slot, TouchPhase::Canceled, mousePosition, now);
        return;
    }
    // Assigned rather than added: this runs once per frame, after the events, and compares the
    // final mouse position with last frame's.
    slot->touch.deltaPosition = mousePosition - slot->touch.position;
    slot->touch.position = mousePosition;
    bool moved = slot->touch.deltaPosition != Vector2(0.f);
    slot->touch.phase = moved ? TouchPhase::Moved : TouchPhase::Stationary;
    slot->touch.deltaTime = static_cast<float>(now - slot->lastChange);
    if (moved) slot->lastChange = now;
}

// Points into the frame's list, which BeginFrame rebuilds, so the pointer must not be kept across
// frames.
const Touch* InputSystem::FindTouch(int fingerId) const {
    for (const Touch& t : frameTouches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

bool InputSystem::GetMouseButton(int button) const {
    // The range test comes first, so a bad button number reads as not pressed instead of indexing
    // outside the array.
    return button >= 0 && button < kMouseButtonCount && mouseHeld[button];
}
bool InputSystem::GetMouseButtonDown(int button) const {
    return button >= 0 && button < kMouseButtonCount && mouseDown[button];
}
bool InputSystem::GetMouseButtonUp(int button) const {
    return button >= 0 && button < kMouseButtonCount && mouseUp[button];
}

bool InputSystem::GetKey(KeyCode key) const {
    // QueueKey sends these codes to the mouse, so the key sets never hold them and the answer has
    // to come from the button state.
    if (key >= KeyCode::Mouse0 && key <= KeyCode::Mouse2)
        return GetMouseButton(static_cast<int>(key) - static_cast<int>(KeyCode::Mouse0));
    return ValidKey(key) && keyHeld[static_cast<int>(key)];
}
bool InputSystem::GetKeyDown(KeyCode key) const {
    if (key >= KeyCode::Mouse0 && key <= KeyCode::Mouse2)
        return GetMouseButtonDown(static_cast<int>(key) - static_cast<int>(KeyCode::Mouse0));
    return ValidKey(key) && keyDown[static_cast<int>(key)];
}
bool InputSystem::GetKeyUp(KeyCode key) const {
    if (key >= KeyCode::Mouse0 && key <= KeyCode::Mouse2)
        return GetMouseButtonUp(static_cast<int>(key) - static_cast<int>(KeyCode::Mouse0));
    return ValidKey(key) && keyUp[static_cast<int>(key)];
}

bool InputSystem::AnyKey() const {
    // Mouse buttons count as keys here, including a left button held by a finger.
    return keyHeld.any() || std::any_of(std::begin(mouseHeld), std::end(mouseHeld), [](bool b) { return b; });
}
bool InputSystem::AnyKeyDown() const {
    return keyDown.any() || std::any_of(std::begin(mouseDown), std::end(mouseDown), [](bool b) { return b; });
}

}  // namespace engine
