#pragma once
// The input state of the frame, fed by a backend (the desktop window, the --input replay,
// tests) and read through the `Input` facade.
//
// Backends queue raw events from the main thread at any time; they are applied in one go at
// the start of the next frame (BeginFrame runs before anything else), so every reader in a
// frame sees the same state and an edge ("down", "up", Began, Ended) lasts exactly one frame.
// Events that arrive faster than frames are spread over frames rather than lost: once a device
// has changed state in a frame (a finger began or ended, a button or key went down or up),
// its later events wait for the next frame. So a tap that began and ended between two frames
// shows Began in one frame and Ended in the next, and a click shows the button down and then
// up. Moves coalesce: several moves of a finger between frames become one Moved with their
// summed delta; a finger without a move in a frame is Stationary.
//
// Two switches join the mouse and the touches, as on a phone:
//  - simulateTouchWithMouse: the left mouse button drives finger 0 (on by default on mobile
//    platforms, which the desktop program simulates, so a mouse plays the game);
//  - simulateMouseWithTouches: the first finger down presses the left mouse button, and the
//    mouse position follows the last touch (on by default), so code written against the mouse
//    works with touches. A touch made from the mouse never feeds back into the mouse.
//
// Positions are screen pixels, origin bottom-left, y up (see touch.h).
#include <bitset>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/runtime.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"

namespace engine {

class InputSystem : public RuntimeSystem {
public:
    static constexpr int kMouseButtonCount = 3;  // left, right, middle

    InputSystem();

    // The current runtime's input system, added on first use; null when there is no runtime.
    // Backends and setup code call this; adding a system reorders the runtime's systems, so
    // code that may run inside a system's phase uses Find.
    static InputSystem* Get();
    static InputSystem* Find();  // never adds

    // Raw events, applied at the next frame's start. Bad arguments are logged and dropped.
    void QueueTouch(int fingerId, TouchPhase phase, Vector2 position);
    void QueueMouseMove(Vector2 position);
    void QueueMouseButton(int button, bool pressed, Vector2 position);
    void QueueKey(KeyCode key, bool pressed);
    size_t QueuedEventCount() const { return queue.size(); }

    bool SimulateTouchWithMouse() const { return simulateTouchWithMouse; }
    void SetSimulateTouchWithMouse(bool value) { simulateTouchWithMouse = value; }
    bool SimulateMouseWithTouches() const { return simulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool value) { simulateMouseWithTouches = value; }

    // The frame's state. Touches are listed in the order they began.
    const std::vector<Touch>& Touches() const { return frameTouches; }
    int TouchCount() const { return static_cast<int>(frameTouches.size()); }
    const Touch* FindTouch(int fingerId) const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vector2 MousePosition() const { return mousePosition; }
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    bool AnyKey() const;      // a key or a mouse button is held
    bool AnyKeyDown() const;  // a key or a mouse button went down this frame

    void BeginFrame() override;
    int Order() const override { return -1000; }

private:
    enum class Device { Touch, Mouse, Key };
    struct RawEvent {
        Device device;
        int code;  // finger, button or key
        TouchPhase phase;
        bool pressed;
        Vector2 position;
    };
    struct TouchSlot {
        Touch touch;
        bool fromMouse = false;
        bool settled = false;  // began or ended this frame: its phase is fixed
        double lastChange = 0.0;
    };
    enum class LeftOwner { None, Mouse, Touch };

    // Applies one event; returns true when its device changed state and must wait a frame.
    bool Apply(const RawEvent& e, double now);
    bool ApplyTouch(const RawEvent& e, double now);
    bool ApplyMouseButton(int button, bool pressed, Vector2 position);
    bool ApplyKey(int code, bool pressed);
    void SettleTouch(TouchSlot& slot, TouchPhase phase, Vector2 position, double now);
    void UpdateTouchFromMouse(double now);
    TouchSlot* FindSlot(int fingerId, bool fromMouse);
    static bool ValidKey(KeyCode key);

    std::vector<RawEvent> queue;
    std::vector<TouchSlot> slots;
    std::vector<Touch> frameTouches;

    bool mouseHeld[kMouseButtonCount] = {};
    bool mouseDown[kMouseButtonCount] = {};
    bool mouseUp[kMouseButtonCount] = {};
    Vector2 mousePosition{0.f};
    LeftOwner leftOwner = LeftOwner::None;
    int mouseFinger = -1;  // the finger pressing the left button when a touch owns it

    std::bitset<kKeyCodeLimit> keyHeld, keyDown, keyUp;

    bool simulateTouchWithMouse;
    bool simulateMouseWithTouches = true;
};

}  // namespace engine
