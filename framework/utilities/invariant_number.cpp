/*
 * Converts floating-point numbers to text and back without consulting the locale. FormatInvariant
 * takes the shortest digits from std::to_chars in scientific form, splits them into digits and
 * exponent, and lays them out again in fixed or exponent notation. ParseInvariant handles the
 * special names and the plus sign itself, filters the characters, and leaves the conversion to
 * std::from_chars.
 */
#include "framework/utilities/invariant_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace Veldane {

std::string FormatInvariant(double value, bool singlePrecision) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";

    char buffer[64];
    // Scientific form gives one layout to take apart, whatever the size of the value. The cast to
    // float matters: 0.1f held in a double would otherwise print as 0.10000000149011612 instead of
    // 0.1.
    std::to_chars_result result =
        singlePrecision ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value),
                                        std::chars_format::scientific)
                        : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));

    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    // from_chars accepts a minus sign but no plus, so the plus has to go first.
    if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    // Zero is settled here, and negative zero keeps its sign.
    if (digits == "0") return negative ? "-0" : "0";

    // Fixed notation while the decimal point lies within the digits shown (at least the type's
    // precision of them) and at most three zeros follow it.
    const int digitCount = static_cast<int>(digits.size());
    // Number of digits before the decimal point: 1234.5 arrives as 1.2345e+03, so the digits are
    // "12345" and the point position is 4. Zero or less means that the value is below 1.
    const int pointPosition = exponent + 1;
    const int precision = std::max(digitCount, singlePrecision ? 7 : 15);
    std::string out = negative ? "-" : "";
    // For a double, 1e14 has position 15 and is written out, while 1e15 has 16 and becomes
    // "1E+15". At the small end 0.0001 has position -3 and stays fixed, while 0.00001 has -4 and
    // becomes "1E-05".
    if (pointPosition > precision || pointPosition < -3) {
        out.append(digits, 0, 1);
        if (digitCount > 1) out.append(".").append(digits, 1);
        const int magnitude = exponent < 0 ? -exponent : exponent;
        out.append(exponent < 0 ? "E-" : "E+");
        // The exponent has at least two digits; a three-digit one is written as it is.
        if (magnitude < 10) out.push_back('0');
        return out.append(std::to_string(magnitude));
    }
    if (pointPosition <= 0)
        return out.append("0.").append(static_cast<size_t>(-pointPosition), '0').append(digits);
    // A whole number with fewer digits than places: 1200 has digits "12" and position 4, so two
    // zeros are added.
    if (pointPosition >= digitCount)
        return out.append(digits).append(static_cast<size_t>(pointPosition - digitCount), '0');
    const auto point = static_cast<size_t>(pointPosition);
    return out.append(digits, 0, point).append(".").append(digits, point);
}

std::optional<double> ParseInvariant(std::string_view text) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);

    // The names are matched exactly, case included, and before the character filter below, which
    // refuses their letters.
    if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity" || text == "+Infinity") return std::numeric_limits<double>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<double>::infinity();

    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this test "+-5" would lose its plus and then be read as -5.
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    // from_chars would also take "inf", "nan" and hexadecimal forms; the invariant culture does not.
    bool anyDigit = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            anyDigit = true;
        else if (c != '.' && c != 'e' && c != 'E' && c != '-' && c != '+')
            return std::nullopt;
    }
    // Refuses empty text and lone signs, so the text has a first character when its sign is
    // examined below.
    if (!anyDigit) return std::nullopt;

    double value = 0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The whole text has to be used: "1.2.3" stops after "1.2" and "1e" after "1", so both are
    // refused.
    if (end != text.data() + text.size()) return std::nullopt;
    // from_chars reports overflow and underflow with the same code and leaves `value` unchanged,
    // so the exponent's sign tells them apart. "1e400" is refused, "1e-400" gives 0 and "-1e-400"
    // gives -0.0.
    if (error == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is refused.
        const bool tiny =
            text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
        if (!tiny) return std::nullopt;
        return text.front() == '-' ? -0.0 : 0.0;
    }
    if (error != std::errc()) return std::nullopt;
    return value;
}

}  // namespace Veldane
