#pragma once
// Steps taken by tree building and key lookups on this thread: each member placed, moved,
// compared or walked counts one. Tests compare the count for an input and for its half to show
// that the work grows linearly, without timing anything.
#include <cstddef>

namespace Veldane {

class WorkCounter {
public:
    static size_t Steps() { return steps; }
    static void Add(size_t n) { steps += n; }

private:
    static inline thread_local size_t steps = 0;
};

}  // namespace Veldane
