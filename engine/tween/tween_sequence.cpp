/*
 * Lays out a sequence's items before it plays. Each public method asks CanChange first; a tween
 * then goes through Adopt, which hands it over to the sequence, and Place files it by start time
 * and updates the duration and lastInsert that later calls build on. A refused call leaves the
 * sequence as it was and still returns it, so a chain goes on.
 */
#include "engine/tween/tween_sequence.h"

#include <algorithm>
#include <string>

#include "engine/core/debug.h"

namespace engine {

namespace {
// Negative times and NaN become 0.
double Seconds(float s) {
    return s > 0.f ? static_cast<double>(s) : 0.0;
}
}  // namespace

bool TweenSequence::CanChange(const char* what) const {
    if (!record || !record->active) return false;
    if (record->nested) {
        Debug::LogWarning(std::string(what) + ": a sequence inside another sequence can no longer change");
        return false;
    }
    // Time above 0 also rules out a sequence that is still in its delay.
    if (record->started || record->time > 0.0 || record->depth > 0) {
        Debug::LogWarning(std::string(what) + ": a sequence that has started can no longer change");
        return false;
    }
    return true;
}

bool TweenSequence::Adopt(const Tween& tween, double& extent) {
    const auto& child = tween.Record();
    const char* refusal = nullptr;
    if (!child || !child->active)
        refusal = "the tween is empty or was killed";
    else if (child.get() == record.get())
        refusal = "a sequence cannot contain itself";
    else if (child->nested)
        refusal = "the tween is in a sequence already";
    else if (child->started || child->time > 0.0)
        refusal = "the tween has already started";
    if (refusal) {
        Debug::LogWarning(std::string("Sequence: ") + refusal);
        return false;
    }
    // Must come before Total is read: an infinite extent would make the sequence's duration
    // infinite, leaving no time at which to append anything more.
    if (child->loops < 0) {
        Debug::LogWarning("Sequence: a tween with infinite loops plays them once inside a sequence");
        child->loops = 1;
    }
    child->nested = true;
    child->parent = record;
    child->playing = true;
    extent = child->Total();
    return true;
}

// Items stay sorted by start. A new one goes after those with the same time, so they run in the
// order they were added; first puts it ahead of them. The duration grows only if the item ends
// later: at 3, an item from 1 to 2 leaves it, one from 1 to 5 makes it 5.
void TweenSequence::Place(double at, detail::SequenceItem item, bool first) {
    item.at = at;
    auto& items = record->items;
    auto byTime = [](double t, const detail::SequenceItem& i) { return t < i.at; };
    auto pos = first ? std::lower_bound(items.begin(), items.end(), at,
                                        [](const detail::SequenceItem& i, double t) { return i.at < t; })
                     : std::upper_bound(items.begin(), items.end(), at, byTime);
    const double end = at + item.extent;
    items.insert(pos, std::move(item));
    record->duration = std::max(record->duration, end);
    record->lastInsert = at;
}

TweenSequence& TweenSequence::Append(const Tween& tween) {
    double extent = 0.0;
    if (!CanChange("Append") || !Adopt(tween, extent)) return *this;
    Place(record->duration, {0.0, extent, tween.Record(), nullptr});
    return *this;
}

TweenSequence& TweenSequence::Prepend(const Tween& tween) {
    double extent = 0.0;
    if (!CanChange("Prepend") || !Adopt(tween, extent)) return *this;
    // The shift makes room at the front: with an extent of 2, an item at 1 moves to 3 and a
    // duration of 4 becomes 6. Place then sets lastInsert to 0, so a Join runs alongside the new
    // tween.
    for (auto& item : record->items) item.at += extent;
    record->duration += extent;
    Place(0.0, {0.0, extent, tween.Record(), nullptr}, true);
    return *this;
}

TweenSequence& TweenSequence::Join(const Tween& tween) {
    double extent = 0.0;
    if (!CanChange("Join") || !Adopt(tween, extent)) return *this;
    Place(record->lastInsert, {0.0, extent, tween.Record(), nullptr});
    return *this;
}

TweenSequence& TweenSequence::Insert(float atPosition, const Tween& tween) {
    double extent = 0.0;
    if (!CanChange("Insert") || !Adopt(tween, extent)) return *this;
    Place(Seconds(atPosition), {0.0, extent, tween.Record(), nullptr});
    return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
    if (!CanChange("AppendInterval")) return *this;
    // An interval is no item, only added duration. Its start becomes lastInsert, so a following
    // Join begins together with the pause.
    record->lastInsert = record->duration;
    record->duration += Seconds(seconds);
    return *this;
}

TweenSequence& TweenSequence::PrependInterval(float seconds) {
    if (!CanChange("PrependInterval")) return *this;
    const double s = Seconds(seconds);
    for (auto& item : record->items) item.at += s;
    record->duration += s;
    record->lastInsert = 0.0;
    return *this;
}

// The callback has no length, so a tween appended next starts at the same time but comes after it
// in the list: the callback fires first.
TweenSequence& TweenSequence::AppendCallback(std::function<void()> callback) {
    if (!CanChange("AppendCallback")) return *this;
    Place(record->duration, {0.0, 0.0, nullptr, std::move(callback)});
    return *this;
}

TweenSequence& TweenSequence::PrependCallback(std::function<void()> callback) {
    if (!CanChange("PrependCallback")) return *this;
    Place(0.0, {0.0, 0.0, nullptr, std::move(callback)}, true);
    return *this;
}

TweenSequence& TweenSequence::JoinCallback(std::function<void()> callback) {
    if (!CanChange("JoinCallback")) return *this;
    Place(record->lastInsert, {0.0, 0.0, nullptr, std::move(callback)});
    return *this;
}

// A time past the end lengthens the sequence, so the callback is still reached.
TweenSequence& TweenSequence::InsertCallback(float atPosition, std::function<void()> callback) {
    if (!CanChange("InsertCallback")) return *this;
    Place(Seconds(atPosition), {0.0, 0.0, nullptr, std::move(callback)});
    return *this;
}

}  // namespace engine
