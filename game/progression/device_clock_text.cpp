/*
 * Turns moments into local date text and back, with the preference store as the place they are
 * kept. Format and Parse build their pattern from the same helper and pass text through the same
 * blank replacement, so a change to either helper affects both directions. Parse tries its forms
 * from the current culture's outward and takes the first that reads the whole text. The store
 * methods are thin wrappers over these two and hold no state.
 */
#include "game/progression/device_clock_text.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "framework/utilities/invariant_date_time.h"

namespace {

using TimePoint = DeviceClockText::TimePoint;

// Longer than any date a culture writes; past it the text is not looked at.
constexpr size_t kMaxTextLength = 64;

// Recent ICU versions put narrow or no-break spaces in time patterns ("10:00:00\u202fAM"); the
// stored text keeps to plain blanks, so it reads the same however it was typed or copied.
icu::UnicodeString PlainBlanks(icu::UnicodeString text) {
    // Patterns, formatted output and text to be read all pass through here; if one side were left
    // out, a strict parse could fail on a space that looks the same.
    text.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x202F)), icu::UnicodeString(" "));
    text.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x00A0)), icu::UnicodeString(" "));
    return text;
}

// ICU dates are milliseconds since 1970 held in a double; the cast drops whatever is finer than
// the system clock's tick.
TimePoint FromUDate(UDate date) {
    return TimePoint(
        std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double, std::milli>(date)));
}

UDate ToUDate(TimePoint moment) {
    return std::chrono::duration<double, std::milli>(moment.time_since_epoch()).count();
}

// The culture's general date and time: its short date, a blank and its long time.
icu::UnicodeString GeneralPattern(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    // The fallback equals the first invariant pattern that Parse tries.
    if (U_FAILURE(status) || !generator) return icu::UnicodeString("MM/dd/yyyy HH:mm:ss");
    icu::UnicodeString date = generator->getBestPattern(icu::UnicodeString("yMd"), status);
    // The `j` asks for the locale's own hour cycle, so one request gives a 12-hour pattern with
    // AM/PM or a 24-hour one.
    icu::UnicodeString time = generator->getBestPattern(icu::UnicodeString("jms"), status);
    // One check covers both calls, since ICU functions return early when handed a status that
    // already failed.
    if (U_FAILURE(status)) return icu::UnicodeString("MM/dd/yyyy HH:mm:ss");
    return PlainBlanks(date + icu::UnicodeString(" ") + time);
}

// The whole text in `pattern`, strictly (no rolled-over fields), as local time.
std::optional<TimePoint> ParseWhole(const icu::UnicodeString& text, const icu::UnicodeString& pattern,
                                    const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status)) return std::nullopt;
    // With leniency on, 02/30/2026 would be read as March 2 instead of being refused.
    format.setLenient(false);
    icu::ParsePosition position(0);
    const UDate date = format.parse(text, position);
    // The length check matters for the order of patterns: "12/25/2026 10:00:00 PM" fits the
    // 24-hour pattern up to index 19 of 22 and would pass as ten in the morning. Refusing it lets
    // the AM/PM pattern read it as 22:00.
    if (position.getErrorIndex() >= 0 || position.getIndex() != text.length()) return std::nullopt;
    return FromUDate(date);
}

// Signs count only from the `T` or blank onwards, because the date has hyphens of its own:
// "2026-12-25T10:00:00" has no zone, "2026-12-25T10:00:00+02:00" has one.
bool HasZone(std::string_view text) {
    const size_t t = text.find_first_of("Tt ");
    if (t == std::string_view::npos) return false;
    if (text.back() == 'Z' || text.back() == 'z') return true;
    return text.find_first_of("+-", t) != std::string_view::npos;
}

// ISO 8601. Without a zone the civil time is the device's local time.
std::optional<TimePoint> ParseIso(std::string_view text) {
    const auto read = Veldane::ParseInvariantDateTime(text);
    if (!read) return std::nullopt;
    const auto moment = std::chrono::time_point_cast<TimePoint::duration>(*read);
    // With a zone the value read is used as a moment as it stands; without one its fields go
    // through the calendar below, which applies the device's time zone.
    if (HasZone(text)) return TimePoint(moment.time_since_epoch());
    const auto day = std::chrono::floor<std::chrono::days>(*read);
    const std::chrono::year_month_day ymd(day);
    const std::chrono::hh_mm_ss clock(*read - day);
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(status);
    if (U_FAILURE(status)) return std::nullopt;
    // A new calendar holds the current time; clearing it keeps today's milliseconds out of the
    // result.
    calendar.clear();
    // ICU counts months from 0, so December goes in as 11.
    calendar.set(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())) - 1,
                 static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(clock.hours().count()),
                 static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
    const UDate local = calendar.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    // The calendar was set in whole seconds, so the fraction is added afterwards.
    return FromUDate(local) + std::chrono::duration_cast<TimePoint::duration>(clock.subseconds());
}

}  // namespace

std::string DeviceClockText::Format(TimePoint moment) {
    const icu::Locale& locale = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(GeneralPattern(locale), locale, status);
    if (U_FAILURE(status))
        return Veldane::FormatSortableDateTime(
            std::chrono::time_point_cast<std::chrono::microseconds>(moment));
    icu::UnicodeString text;
    format.format(ToUDate(moment), text);
    std::string out;
    // The pattern is plain already, but locale names such as the day periods can bring no-break
    // spaces of their own.
    PlainBlanks(text).toUTF8String(out);
    return out;
}

std::optional<TimePoint> DeviceClockText::Parse(std::string_view text) {
    // The limit counts bytes, not characters, and keeps the size within the 32-bit length passed
    // below.
    if (text.empty() || text.size() > kMaxTextLength) return std::nullopt;
    const icu::UnicodeString unicode = PlainBlanks(
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))));
    const icu::Locale& current = icu::Locale::getDefault();
    // The order settles ambiguous dates: 03/04/2026 with a time is 3 April under a day-first
    // culture, and is tried month first only if that reading fails.
    if (auto read = ParseWhole(unicode, GeneralPattern(current), current)) return read;
    const icu::Locale invariant("en_US_POSIX");
    for (const char* pattern : {"MM/dd/yyyy HH:mm:ss", "M/d/yyyy h:mm:ss a"})
        if (auto read = ParseWhole(unicode, icu::UnicodeString(pattern), invariant)) return read;
    return ParseIso(text);
}

TimePoint DeviceClockText::StoreNow(std::string_view key) {
    // Rounding down first means the answer carries no fraction that the stored text would lose.
    const TimePoint now = std::chrono::floor<std::chrono::seconds>(engine::Time::DeviceNow());
    Store(key, now);
    return now;
}

void DeviceClockText::Store(std::string_view key, TimePoint moment) {
    engine::PlayerPrefs::SetString(key, Format(moment));
}

std::optional<TimePoint> DeviceClockText::Read(std::string_view key, bool* unreadable) {
    // Cleared first, so a flag left over from an earlier call cannot make an absent key look
    // unreadable.
    if (unreadable) *unreadable = false;
    if (!engine::PlayerPrefs::HasKey(key)) return std::nullopt;
    auto read = Parse(engine::PlayerPrefs::GetString(key));
    if (!read && unreadable) *unreadable = true;
    return read;
}

double DeviceClockText::SecondsBetween(TimePoint from, TimePoint to) {
    return std::chrono::duration<double>(to - from).count();
}
