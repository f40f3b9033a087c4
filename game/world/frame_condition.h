#pragma once
// A condition a task waits for, tested once per frame on the main thread (a task awaits
// anything with IsDone()).
#include <functional>
#include <utility>

struct FrameCondition {
    std::function<bool()> done;
    explicit FrameCondition(std::function<bool()> condition) : done(std::move(condition)) {}
    bool IsDone() const { return done(); }
};
