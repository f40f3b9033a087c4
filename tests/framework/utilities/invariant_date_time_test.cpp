/*
 * Turns date and time text into a Timestamp and a Timestamp back into sortable text, comparing
 * both directions with fixed calendar values; text that cannot be read gives an empty optional,
 * not an error.
 */
#include "framework/utilities/invariant_date_time.h"

#include <gtest/gtest.h>

namespace Veldane {
namespace {

using namespace std::chrono;

TEST(InvariantDateTimeTest, ReadsTheInvariantFormsAndRefusesTheRest) {
    const Timestamp noon = sys_days{2024y / February / 29} + hours{12};
    struct Case {
        const char* text;
        std::optional<Timestamp> expected;
    };
    // An offset is taken off to reach UTC: 13:30 at +01:30 and 10:00 at -0200 are both 12:00. 2023
    // is no leap year, so its February 29 is refused.
    const Case cases[] = {
        {"2024-02-29T12:00:00", noon},
        {" 2024-02-29 12:00:00 ", noon},
        {"2024-02-29T12:00:00Z", noon},
        {"2024-02-29T13:30:00+01:30", noon},
        {"2024-02-29T10:00:00-0200", noon},
        {"02/29/2024 12:00:00", noon},
        {"2/29/2024 12:00", noon},
        {"2024-02-29T12:00:00.000001", noon + microseconds{1}},
        {"2024-02-29", Timestamp{sys_days{2024y / February / 29}}},
        {"0001-01-01T00:00:00", Timestamp{sys_days{1y / January / 1}}},
        {"2023-02-29T12:00:00", std::nullopt},
        {"2024-02-29T24:00:00", std::nullopt},
        {"2024-02-29T12:00:00 trailing", std::nullopt},
        {"2024-2-29", std::nullopt},
        {"29.02.2024", std::nullopt},
        {"0000-01-01", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseInvariantDateTime(c.text), c.expected) << c.text;
    }
}

TEST(InvariantDateTimeTest, WritesTheSortableFormWithoutFraction) {
    // The 999 milliseconds are cut off and not rounded, so the seconds stay at 07.
    EXPECT_EQ(FormatSortableDateTime(sys_days{2024y / March / 5} + hours{9} + minutes{8} + seconds{7} +
                                     milliseconds{999}),
              "2024-03-05T09:08:07");
    EXPECT_EQ(FormatSortableDateTime(Timestamp{sys_days{1y / January / 1}}), "0001-01-01T00:00:00");
    // This instant lies one hour before the epoch and its count is negative, so the day must be
    // rounded down, not towards zero.
    EXPECT_EQ(FormatSortableDateTime(sys_days{1969y / December / 31} + hours{23}), "1969-12-31T23:00:00");
}

}  // namespace
}  // namespace Veldane
