#pragma once
// SDL's events into the engine: the mouse and keys into the current runtime's InputSystem
// (which turns the left button into finger 0, as the desktop game plays with a mouse), and the
// window's life into the application callbacks of every component.
//
//   mouse      positions in screen pixels from the bottom-left: window points times the
//              window's pixel scale, y flipped; buttons left, right, middle are 0, 1, 2.
//              Touch screens arrive as SDL's mouse events from touches; its finger events are
//              not used, so one touch is not seen twice.
//   keys       by their engine KeyCode (MapKey); repeats are not new presses.
//   focus      gained/lost -> OnApplicationFocus(true/false); on losing it, held buttons are
//              released, so a finger is not left down while the player is elsewhere.
//   pause      minimised, hidden or sent to the background -> OnApplicationPause(true);
//              restored, shown or back in the foreground -> OnApplicationPause(false); each
//              change once.
//   quit       the window closed or the system ending the app -> Runtime::SendApplicationQuit,
//              once, which also asks the frame loop to stop.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/input/key_code.h"

union SDL_Event;

namespace engine::backend {

class SdlEventTranslator {
public:
    // The screen's height in pixels and the pixels per window point; from the window, again
    // after each resize.
    void SetScreen(int heightPixels, glm::vec2 pointScale);
    void Handle(const SDL_Event& event);

    // KeyCode::None for keys the engine has no code for.
    static KeyCode MapKey(int32_t sdlKeycode);

    bool Paused() const { return paused; }
    bool Focused() const { return focused; }
    bool QuitSent() const { return quitSent; }

private:
    glm::vec2 ToScreen(float x, float y) const;
    void SetPaused(bool value);
    void SetFocused(bool value);

    int screenHeight = 0;
    glm::vec2 scale{1.f};
    glm::vec2 lastMouse{0.f};
    bool held[3] = {false, false, false};
    bool paused = false;
    bool focused = true;
    bool quitSent = false;
};

}  // namespace engine::backend
