/*
 * Draws all randomness from one process-wide state that NextBits advances. Value scales those bits
 * to a float, and the ranges, shapes and rotations are built on top, so the number and order of
 * calls decide what later calls return. The rejection loops use a varying number of draws. The
 * state has no lock, so callers must not overlap.
 */
#include "engine/core/random.h"

#include <cmath>

namespace engine {

namespace {
// xoshiro256**: small, fast, and its output is fixed by its definition.
struct State {
    uint64_t s[4];
};
State& S() {
    // Seeded on first use, so without InitState the sequence equals that of InitState(0x5eed).
    static State state = [] {
        State st{};
        uint64_t seed = 0x5eed;
        for (auto& v : st.s) {
            seed += 0x9e3779b97f4a7c15ull;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            v = z ^ (z >> 31);
        }
        return st;
    }();
    return state;
}
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::InitState(uint64_t seed) {
    State& st = S();
    for (auto& v : st.s) {
        // Stepping and mixing turns even seed 0 into four different words; an all-zero state would
        // yield 0 forever.
        seed += 0x9e3779b97f4a7c15ull;
        uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        v = z ^ (z >> 31);
    }
}

uint64_t Random::NextBits() {
    uint64_t* s = S().s;
    uint64_t result = Rotl(s[1] * 5, 7) * 9;
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 so both ends can come up.
    return static_cast<float>(NextBits() >> 40) / 16777215.f;
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened to 64 bits first, because max - min can exceed the int range. Range(-2, 3) has span
    // 5 and gives -2 to 2.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(NextBits() % span));
}

Vector3 Random::InsideUnitSphere() {
    for (;;) {
        // Braces evaluate left to right, fixing which draw becomes x, y and z; parentheses would
        // leave that order to the compiler.
        Vector3 p{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

Vector2 Random::InsideUnitCircle() {
    for (;;) {
        Vector2 p{Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

Vector3 Random::OnUnitSphere() {
    for (;;) {
        Vector3 p = InsideUnitSphere();
        float m = std::sqrt(glm::dot(p, p));
        // Points too near the centre are redrawn so the division stays well conditioned.
        if (m > 1e-4f) return p / m;
    }
}

Quaternion Random::RotationUniform() {
    float u1 = Value(), u2 = Value() * 2.f * Mathf::PI, u3 = Value() * 2.f * Mathf::PI;
    // a² + b² = 1, so the quaternion already has unit length apart from rounding.
    float a = std::sqrt(1.f - u1), b = std::sqrt(u1);
    return glm::normalize(Quaternion(a * std::cos(u2), a * std::sin(u2), b * std::sin(u3), b * std::cos(u3)));
}

}  // namespace engine
