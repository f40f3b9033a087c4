#pragma once
// The static input facade game code reads, over the current runtime's InputSystem. Queries never
// add the system (they may run inside another system's phase); with no system or no runtime
// they answer "nothing pressed". The setters add it.
//
// Positions are screen pixels with the origin at the bottom-left and y up (see touch.h).
#include <vector>

#include "engine/core/math.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"

namespace engine {

class Input {
public:
    static int TouchCount();
    // The touch at `index` in this frame (in the order the fingers began); an index out of range
    // logs an error and gives a Canceled touch of finger -1.
    static Touch GetTouch(int index);
    static std::vector<Touch> Touches();
    static bool TouchSupported();  // true on mobile platforms

    // Buttons: 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // z is always 0, as in a component engine, so it passes straight to a screen-point ray.
    static Vector3 MousePosition();

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool AnyKey();
    static bool AnyKeyDown();

    static bool SimulateMouseWithTouches();
    static void SetSimulateMouseWithTouches(bool value);
    static bool SimulateTouchWithMouse();
    static void SetSimulateTouchWithMouse(bool value);
};

}  // namespace engine
