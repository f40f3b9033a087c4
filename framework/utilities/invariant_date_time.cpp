/*
 * Writes timestamps as sortable text and reads date text back with a hand-written scan that does
 * not depend on the locale. ParseInvariantDateTime picks one of two date layouts and moves a
 * single Cursor over the text through Digits, Take and ReadTime. Compose then checks the calendar
 * and builds the time, from which the zone offset is subtracted. Failure at a step refuses the
 * whole input. Writing stops at whole seconds, so a fraction does not survive a round trip.
 */
#include "framework/utilities/invariant_date_time.h"

#include <cstdio>

namespace Veldane {

namespace {

using namespace std::chrono;

// Holds a view, not a copy, so the parsed text has to outlive it.
struct Cursor {
    std::string_view text;
    size_t pos = 0;

    bool AtEnd() const { return pos >= text.size(); }
    bool Take(char c) {
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // Exactly `min`..`max` digits.
    std::optional<int> Digits(size_t min, size_t max) {
        // Stops at `max`, leaving further digits for the next step to refuse: Digits(2, 2) on
        // "123" gives 12 and leaves "3". A failure does not restore `pos`, so callers give up
        // instead of trying another form. Callers ask for at most four digits, so the int cannot
        // overflow.
        size_t start = pos;
        int value = 0;
        while (pos < text.size() && pos - start < max && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + (text[pos] - '0');
            ++pos;
        }
        if (pos - start < min) return std::nullopt;
        return value;
    }
};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::optional<Timestamp> Compose(int y, int mo, int d, int h, int mi, int s, microseconds fraction) {
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // The calendar check has to precede the conversion to days: it refuses 2023-02-29 and month
    // 13. Hour 24 and second 60 are refused as well. Negative parts need no test, as Digits reads
    // no sign.
    if (y < 1 || !date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return Timestamp{sys_days{date} + hours{h} + minutes{mi} + seconds{s} + fraction};
}

// "HH:mm[:ss[.fffffff]]"
bool ReadTime(Cursor& c, int& h, int& mi, int& s, microseconds& fraction) {
    // The hour may have one digit, as in "9:05"; minutes and seconds need two.
    auto hh = c.Digits(1, 2);
    if (!hh || !c.Take(':')) return false;
    auto mm = c.Digits(2, 2);
    if (!mm) return false;
    h = *hh;
    mi = *mm;
    s = 0;
    fraction = microseconds{0};
    if (c.Take(':')) {
        auto ss = c.Digits(2, 2);
        if (!ss) return false;
        s = *ss;
        if (c.Take('.')) {
            size_t start = c.pos;
            int64_t value = 0;
            size_t digits = 0;
            while (!c.AtEnd() && c.text[c.pos] >= '0' && c.text[c.pos] <= '9') {
                // Digits past the sixth are consumed but dropped without rounding, so ".1234567"
                // gives 123456 microseconds. The limit also keeps `value` small however long the
                // fraction is.
                if (digits < 6) {
                    value = value * 10 + (c.text[c.pos] - '0');
                    ++digits;
                }
                ++c.pos;
            }
            // A point with no digit after it is refused.
            if (c.pos == start) return false;
            // Pads to microseconds: ".5" reads as 5 and grows to 500000.
            while (digits < 6) {
                value *= 10;
                ++digits;
            }
            fraction = microseconds{value};
        }
    }
    return true;
}

}  // namespace

std::string FormatSortableDateTime(Timestamp value) {
    // floor rounds towards the past, which matters before 1970: half a second before the epoch
    // becomes 1969-12-31T23:59:59, where truncation would give midnight of 1970-01-01. It also
    // keeps the time of day below from being negative.
    const auto secondsPoint = floor<seconds>(value);
    const auto days = floor<std::chrono::days>(secondsPoint);
    const year_month_day date{days};
    const hh_mm_ss time{secondsPoint - days};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buffer;
}

std::optional<Timestamp> ParseInvariantDateTime(std::string_view input) {
    Cursor c{Trim(input)};
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    microseconds fraction{0};
    // A dash in fifth place marks the year-first form, as in "2024-05-06". Slash dates have a
    // digit or slash there.
    if (c.text.size() >= 5 && c.text[4] == '-') {
        auto yy = c.Digits(4, 4);
        if (!yy || !c.Take('-')) return std::nullopt;
        auto mm = c.Digits(2, 2);
        if (!mm || !c.Take('-')) return std::nullopt;
        auto dd = c.Digits(2, 2);
        if (!dd) return std::nullopt;
        y = *yy;
        mo = *mm;
        d = *dd;
        // With a bare date the time stays at midnight.
        if (c.Take('T') || c.Take(' ')) {
            if (!ReadTime(c, h, mi, s, fraction)) return std::nullopt;
        }
    } else {
        // Month first: "3/4/2024" is 4 March. One-digit months and days are accepted here, unlike
        // in the year-first form.
        auto mm = c.Digits(1, 2);
        if (!mm || !c.Take('/')) return std::nullopt;
        auto dd = c.Digits(1, 2);
        if (!dd || !c.Take('/')) return std::nullopt;
        auto yy = c.Digits(4, 4);
        if (!yy) return std::nullopt;
        y = *yy;
        mo = *mm;
        d = *dd;
        if (c.Take(' ')) {
            if (!ReadTime(c, h, mi, s, fraction)) return std::nullopt;
        }
    }
    minutes offset{0};
    if (c.Take('Z')) {
    } else if (!c.AtEnd() && (c.text[c.pos] == '+' || c.text[c.pos] == '-')) {
        const bool negative = c.text[c.pos] == '-';
        ++c.pos;
        auto oh = c.Digits(2, 2);
        if (!oh) return std::nullopt;
        // The colon is optional, so "+05:30" and "+0530" both give 330 minutes.
        c.Take(':');
        auto om = c.Digits(2, 2);
        if (!om || *oh > 14 || *om > 59) return std::nullopt;
        offset = minutes{*oh * 60 + *om};
        if (negative) offset = -offset;
    }
    // Leftover characters refuse the input, including a time that was not introduced by an
    // accepted separator.
    if (!c.AtEnd()) return std::nullopt;
    auto local = Compose(y, mo, d, h, mi, s, fraction);
    if (!local) return std::nullopt;
    // The offset says how far local time is ahead of UTC, so it is subtracted:
    // 2024-01-01T01:30:00+02:00 becomes 2023-12-31T23:30:00.
    return *local - offset;
}

}  // namespace Veldane
