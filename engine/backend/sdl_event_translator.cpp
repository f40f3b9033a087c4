/*
 * Turns SDL events into engine input and application notices. Handle queues mouse and key events
 * on the current InputSystem and sends focus, pause and quit to the current Runtime; when either
 * is absent the notice is dropped, but the state kept here still moves on. That state filters
 * repeats, so the runtime hears of changes only. SetScreen has to be called with the current size
 * before mouse events are handled, since positions are converted as they arrive.
 */
#include "engine/backend/sdl_event_translator.h"

#include <SDL.h>

#include "engine/core/runtime.h"
#include "engine/input/input_system.h"

namespace engine::backend {

namespace {
// Maps to the engine's order of left 0, right 1, middle 2, which differs from SDL's, where middle
// comes before right. Other buttons give -1, which Handle drops.
int ButtonIndex(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// Every other key the engine has a code for.
struct KeyPair {
    // A keycode, not a scancode, so the match follows the user's keyboard layout rather than the
    // key's place on the board.
    SDL_Keycode sdl;
    KeyCode engine;
};
// Searched from the top by MapKey. Letters and digits are absent because MapKey converts them by
// value before it gets here.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, KeyCode::Backspace},
    {SDLK_TAB, KeyCode::Tab},
    {SDLK_RETURN, KeyCode::Return},
    {SDLK_PAUSE, KeyCode::Pause},
    {SDLK_ESCAPE, KeyCode::Escape},
    {SDLK_SPACE, KeyCode::Space},
    {SDLK_QUOTE, KeyCode::Quote},
    {SDLK_COMMA, KeyCode::Comma},
    {SDLK_MINUS, KeyCode::Minus},
    {SDLK_PERIOD, KeyCode::Period},
    {SDLK_SLASH, KeyCode::Slash},
    {SDLK_SEMICOLON, KeyCode::Semicolon},
    {SDLK_EQUALS, KeyCode::Equals},
    {SDLK_LEFTBRACKET, KeyCode::LeftBracket},
    {SDLK_BACKSLASH, KeyCode::Backslash},
    {SDLK_RIGHTBRACKET, KeyCode::RightBracket},
    {SDLK_BACKQUOTE, KeyCode::BackQuote},
    {SDLK_DELETE, KeyCode::Delete},
    {SDLK_KP_0, KeyCode::Keypad0},
    {SDLK_KP_1, KeyCode::Keypad1},
    {SDLK_KP_2, KeyCode::Keypad2},
    {SDLK_KP_3, KeyCode::Keypad3},
    {SDLK_KP_4, KeyCode::Keypad4},
    {SDLK_KP_5, KeyCode::Keypad5},
    {SDLK_KP_6, KeyCode::Keypad6},
    {SDLK_KP_7, KeyCode::Keypad7},
    {SDLK_KP_8, KeyCode::Keypad8},
    {SDLK_KP_9, KeyCode::Keypad9},
    {SDLK_KP_PERIOD, KeyCode::KeypadPeriod},
    {SDLK_KP_DIVIDE, KeyCode::KeypadDivide},
    {SDLK_KP_MULTIPLY, KeyCode::KeypadMultiply},
    {SDLK_KP_MINUS, KeyCode::KeypadMinus},
    {SDLK_KP_PLUS, KeyCode::KeypadPlus},
    {SDLK_KP_ENTER, KeyCode::KeypadEnter},
    {SDLK_KP_EQUALS, KeyCode::KeypadEquals},
    {SDLK_UP, KeyCode::UpArrow},
    {SDLK_DOWN, KeyCode::DownArrow},
    {SDLK_RIGHT, KeyCode::RightArrow},
    {SDLK_LEFT, KeyCode::LeftArrow},
    {SDLK_INSERT, KeyCode::Insert},
    {SDLK_HOME, KeyCode::Home},
    {SDLK_END, KeyCode::End},
    {SDLK_PAGEUP, KeyCode::PageUp},
    {SDLK_PAGEDOWN, KeyCode::PageDown},
    {SDLK_F1, KeyCode::F1},
    {SDLK_F2, KeyCode::F2},
    {SDLK_F3, KeyCode::F3},
    {SDLK_F4, KeyCode::F4},
    {SDLK_F5, KeyCode::F5},
    {SDLK_F6, KeyCode::F6},
    {SDLK_F7, KeyCode::F7},
    {SDLK_F8, KeyCode::F8},
    {SDLK_F9, KeyCode::F9},
    {SDLK_F10, KeyCode::F10},
    {SDLK_F11, KeyCode::F11},
    {SDLK_F12, KeyCode::F12},
    {SDLK_RSHIFT, KeyCode::RightShift},
    {SDLK_LSHIFT, KeyCode::LeftShift},
    {SDLK_RCTRL, KeyCode::RightControl},
    {SDLK_LCTRL, KeyCode::LeftControl},
    {SDLK_RALT, KeyCode::RightAlt},
    {SDLK_LALT, KeyCode::LeftAlt},
};
}  // namespace

void SdlEventTranslator::SetScreen(int heightPixels, glm::vec2 pointScale) {
    // Height is in pixels, while the scale is pixels per unit of SDL's mouse coordinates, so the
    // two must describe the same window state.
    screenHeight = heightPixels;
    scale = pointScale;
}

// Scales to pixels and flips y, as SDL counts down from the top and the engine up from the bottom.
// With height 1080 and scale 2, the point (50, 100) becomes (100, 880).
glm::vec2 SdlEventTranslator::ToScreen(float x, float y) const {
    return {x * scale.x, static_cast<float>(screenHeight) - y * scale.y};
}

KeyCode SdlEventTranslator::MapKey(int32_t key) {
    // Printable keys share their ASCII codes with the engine's (letters lower case).
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(key);
    // The range tests need the codes to be contiguous and equal in both enums; a KeyCode
    // renumbered away from ASCII would break the cast without any error.
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(key);
    for (const KeyPair& k : kKeys)
        if (k.sdl == key) return k.engine;
    // Keys outside the table, such as F13, end here and are ignored by Handle.
    return KeyCode::None;
}

// Several events can report the same change, such as a window being minimised and the application
// entering the background; comparing with the stored state turns them into one notice.
void SdlEventTranslator::SetPaused(bool value) {
    if (paused == value) return;
    paused = value;
    if (Runtime* runtime = Runtime::Current()) runtime->SendApplicationPause(value);
}

// On losing focus, releases are queued for the buttons still down before the runtime is told. The
// real release may go to another window, which would leave the button stuck down in the engine.
void SdlEventTranslator::SetFocused(bool value) {
    if (focused == value) return;
    focused = value;
    if (!value) {
        if (InputSystem* input = InputSystem::Get())
            for (int b = 0; b < 3; ++b)
                if (held[b]) input->QueueMouseButton(b, false, lastMouse);
        // Cleared even when there is no input system, so a later focus loss does not release these
        // buttons again.
        for (bool& h : held) h = false;
    }
    if (Runtime* runtime = Runtime::Current()) runtime->SendApplicationFocus(value);
}

void SdlEventTranslator::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEMOTION: {
            lastMouse = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            if (InputSystem* input = InputSystem::Get()) input->QueueMouseMove(lastMouse);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = ButtonIndex(e.button.button);
            // Also guards held, which has room for the three mapped buttons only.
            if (button < 0) break;
            bool pressed = e.type == SDL_MOUSEBUTTONDOWN;
            // The position comes from the button event itself, and storing it lets a release made
            // up on focus loss land where the pointer was last seen.
            lastMouse = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            held[button] = pressed;
            if (InputSystem* input = InputSystem::Get()) input->QueueMouseButton(button, pressed, lastMouse);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The system's auto-repeat is dropped, so holding a key gives one press and one
            // release.
            if (e.key.repeat) break;
            KeyCode key = MapKey(e.key.keysym.sym);
            if (key == KeyCode::None) break;
            if (InputSystem* input = InputSystem::Get()) input->QueueKey(key, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    SetFocused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    SetFocused(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    SetPaused(false);
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            SetPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            SetPaused(false);
            break;
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            // Closing can arrive both as a quit and as a termination event; the flag lets only the
            // first one through.
            if (!quitSent) {
                quitSent = true;
                if (Runtime* runtime = Runtime::Current()) runtime->SendApplicationQuit();
            }
            break;
        default:
            break;
    }
}

}  // namespace engine::backend
