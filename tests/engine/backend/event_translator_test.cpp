/*
 * Feeds hand-made SDL events to the translator and checks what reaches the engine: input state,
 * key codes, application callbacks and the quit request. Input is read after a Step, which makes
 * the events visible for that frame, while callbacks are checked straight after Handle. Button,
 * Motion, Key and Window build and send one event per call; Lifecycle records callbacks in order,
 * so that duplicates show up.
 */
#include "engine/backend/sdl_event_translator.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"

namespace engine::backend {
namespace {

// Records the application callbacks a component gets.
class Lifecycle : public Component {
public:
    void OnApplicationPause(bool paused) override { log.push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { log.push_back(focused ? "focus" : "blur"); }
    void OnApplicationQuit() override { log.push_back("quit"); }
    std::vector<std::string> log;
};

// A 400 x 300 pixel screen in a window of half as many points (a high-DPI display).
class TranslatorTest : public ::testing::Test {
protected:
    TranslatorTest() {
        InputSystem::Get()->SetSimulateTouchWithMouse(true);
        // 300 is the screen height in pixels, needed to flip y, and the pair is pixels per window
        // point. Touch simulation is switched on above so that the left button also counts as a
        // finger.
        translator.SetScreen(300, {2.f, 2.f});
        lifecycle = GameObject::Create("App")->AddComponent<Lifecycle>();
        runtime.Step(1.f / 60.f);
    }

    void Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        translator.Handle(e);
    }
    void Motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        translator.Handle(e);
    }
    void Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        translator.Handle(e);
    }
    void Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        translator.Handle(e);
    }
    void Step() { runtime.Step(1.f / 60.f); }

    Runtime runtime;
    SdlEventTranslator translator;
    Lifecycle* lifecycle = nullptr;
};

// The left button is finger 0 and the mouse; positions become pixels from the bottom-left.
TEST_F(TranslatorTest, LeftButtonIsTheFingerAtScreenPixels) {
    Button(SDL_MOUSEBUTTONDOWN, 50, 25);
    Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    // x is 50 * 2 = 100; SDL counts y down from the top, so y is 300 - 25 * 2 = 250.
    EXPECT_EQ(t.position, Vector2(100.f, 250.f));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));

    // The button is still held, so the motion moves the finger; at 60 points x becomes 120.
    Motion(60, 25);
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::MousePosition(), Vector3(120.f, 250.f, 0.f));

    Button(SDL_MOUSEBUTTONUP, 60, 25);
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    // The right button is a mouse button only; the fourth is nothing.
    Button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT);
    Button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_X1);
    Step();
    // SDL numbers the right button 3; the engine's index for it is 1.
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(TranslatorTest, KeysByTheirEngineCodesWithoutRepeats) {
    struct Case {
        SDL_Keycode sdl;
        KeyCode engine;
    };
    const Case cases[] = {{SDLK_a, KeyCode::A},           {SDLK_z, KeyCode::Z},
                          {SDLK_0, KeyCode::Alpha0},      {SDLK_9, KeyCode::Alpha9},
                          {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_SPACE, KeyCode::Space},
                          {SDLK_RETURN, KeyCode::Return}, {SDLK_LEFT, KeyCode::LeftArrow},
                          {SDLK_UP, KeyCode::UpArrow},    {SDLK_F12, KeyCode::F12},
                          {SDLK_KP_5, KeyCode::Keypad5},  {SDLK_LSHIFT, KeyCode::LeftShift},
                          {SDLK_DELETE, KeyCode::Delete}, {SDLK_CAPSLOCK, KeyCode::None}};
    for (const Case& c : cases)
        EXPECT_EQ(SdlEventTranslator::MapKey(c.sdl), c.engine) << SDL_GetKeyName(c.sdl);

    Key(SDL_KEYDOWN, SDLK_ESCAPE);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    // The system's key repeat must not count as a new press: GetKeyDown stays false while GetKey
    // still reports the key as held.
    Key(SDL_KEYDOWN, SDLK_ESCAPE, true);
    Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Key(SDL_KEYUP, SDLK_ESCAPE);
    Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
}

// Minimising pauses and restoring resumes, once each; losing focus also lets go of the finger.
TEST_F(TranslatorTest, WindowLifeReachesTheApplicationCallbacks) {
    Button(SDL_MOUSEBUTTONDOWN, 50, 25);
    Step();
    // The finger went down a frame earlier and no button-up follows, so the Ended phase below has
    // to come from these window events; otherwise the touch would stay held.
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_MINIMIZED);
    // Minimising can bring both events, and restoring likewise; the second of a pair finds the
    // state already changed and must not call back again.
    Window(SDL_WINDOWEVENT_HIDDEN);
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(translator.Paused());
    Window(SDL_WINDOWEVENT_RESTORED);
    Window(SDL_WINDOWEVENT_SHOWN);
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(lifecycle->log, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));

    // The application events drive pause and resume just as the window ones do, so the log grows
    // by one of each after the four entries above.
    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    translator.Handle(background);
    background.type = SDL_APP_DIDENTERFOREGROUND;
    translator.Handle(background);
    EXPECT_EQ(lifecycle->log.size(), 6u);
    EXPECT_EQ(lifecycle->log[4], "pause");
    EXPECT_EQ(lifecycle->log[5], "resume");
}

TEST_F(TranslatorTest, ClosingTheWindowQuitsOnce) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    translator.Handle(quit);
    // A second quit signal of another kind must not repeat the callback. Both are handled without
    // a Step, so the quit goes out from Handle itself.
    quit.type = SDL_APP_TERMINATING;
    translator.Handle(quit);
    EXPECT_TRUE(runtime.QuitRequested());
    EXPECT_EQ(lifecycle->log, std::vector<std::string>{"quit"});
}

}  // namespace
}  // namespace engine::backend
