#pragma once
// Where the game calls up into a screen. The screens declare nothing to the game: the game
// declares a small interface, the screens register its one implementation when they are
// created, and with none registered (the game without its interface, as in its own tests) a
// null implementation does what the game does without a screen. A registration lasts as long
// as the object that made it, so it ends with that object's scene and runtime and no test
// inherits another's screens.
#include "engine/core/object.h"

template <typename Interface, typename Null>
class ScreenHook {
public:
    static Interface& Get() { return owner ? *implementation : null; }
    static bool IsRegistered() { return static_cast<bool>(owner); }

    // `implementation` answers for as long as `by` lives (or until another registers).
    static void Register(engine::Object& by, Interface& registered) {
        owner = engine::Ref<engine::Object>(&by);
        implementation = &registered;
    }
    static void Unregister(const engine::Object& by) {
        if (owner.Get() == &by || !owner) {
            owner.Reset();
            implementation = nullptr;
        }
    }

private:
    static inline engine::Ref<engine::Object> owner;
    static inline Interface* implementation = nullptr;
    static inline Null null;
};
