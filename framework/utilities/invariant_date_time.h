#pragma once
// Dates and times as text in the invariant culture. Written in the sortable form
// "yyyy-MM-ddTHH:mm:ss" (no fraction, no zone); read from that form (with an optional fraction of
// a second and an optional "Z" or numeric offset, which is applied), from "yyyy-MM-dd HH:mm:ss",
// from a bare date, and from the invariant culture's general form "MM/dd/yyyy HH:mm:ss".
// Times carry no zone of their own: they are read and written as UTC.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace Veldane {

// Microseconds, so that the full calendar range (years 1 to 9999) fits.
using Timestamp = std::chrono::sys_time<std::chrono::microseconds>;

std::string FormatSortableDateTime(Timestamp value);
std::optional<Timestamp> ParseInvariantDateTime(std::string_view text);

}  // namespace Veldane
