#include "game/progression/misc_utility.h"

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"

bool MiscUtility::IsPointerOverUIObject() {
    const engine::ui::EventSystem* events = engine::ui::EventSystem::Current();
    if (!events) return false;
    const engine::Vector3 pointer = engine::Input::MousePosition();
    return !events->RaycastAll({pointer.x, pointer.y}).empty();
}

std::mt19937_64& MiscUtility::rng() {
    static std::mt19937_64 generator(engine::Random::NextBits());
    return generator;
}

std::size_t MiscUtility::RandomIndex(std::size_t n) {
    if (n == 0) return 0;
    // Multiply-shift over the generator's raw bits: the same on every standard library, which
    // the library's distributions are not.
    const unsigned __int128 wide = static_cast<unsigned __int128>(rng()()) * n;
    return static_cast<std::size_t>(wide >> 64);
}
