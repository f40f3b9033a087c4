#pragma once
// Small helpers shared by the game's interface: the pointer-over-interface test that keeps a
// tap on a button from also steering the mower, and an in-place shuffle.
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

class MiscUtility {
public:
    // Whether the mouse (or the touch it follows) lies over any interface element that takes
    // pointers; false when there is no event system.
    static bool IsPointerOverUIObject();

    // Shuffles in place with the process's generator: every order equally likely.
    template <typename T>
    static void Shuffle(std::vector<T>& list) {
        auto n = list.size();
        while (n > 1) {
            const auto k = RandomIndex(n);
            --n;
            std::swap(list[k], list[n]);
        }
    }

    // An index in [0, n) from the generator; 0 when n is 0.
    static std::size_t RandomIndex(std::size_t n);
    // The generator, created once per process and seeded from the engine's random sequence, so
    // a seeded run shuffles the same way every time; the level flow's reseeding of the engine's
    // generator does not touch it.
    static std::mt19937_64& rng();
};
