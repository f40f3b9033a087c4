/*
 * Converts log arguments to text. Both floating-point overloads share `InvariantText`, which takes
 * the shortest scientific form from `std::to_chars`, splits it into sign, digits and exponent, and
 * lays these out again; they differ only in where fixed notation ends. Null C strings and null
 * objects give empty text, so a log call can pass them unchecked.
 */
#include "framework/logging/to_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/object.h"

namespace Veldane {
namespace {

// The shortest text that reads back as the same value, laid out like the invariant culture's
// general format: fixed notation unless the decimal exponent reaches `maxFixedExponent` or falls
// below -4, then "d.dddE+XX" with a signed exponent of at least two digits.
template <typename F>
std::string InvariantText(F value, int maxFixedExponent) {
    // NaN and the infinities must leave first: their text has no 'e' and no digits to split below.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";

    char buffer[64];
    // This form has one digit before the point, so the exponent gives the point's place: 1234.5
    // becomes "1.2345e+03", digits "12345" and exponent 3.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view scientific(buffer, static_cast<size_t>(result.ptr - buffer));

    bool negative = !scientific.empty() && scientific.front() == '-';
    if (negative) scientific.remove_prefix(1);
    size_t e = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, e))
        if (c != '.') digits += c;
    int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    // With a limit of 15, 1e15 is written "1E+15", while 123456789012345 has exponent 14 and stays
    // fixed.
    if (exponent >= maxFixedExponent || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "E-" : "E+";
        std::string magnitude = std::to_string(std::abs(exponent));
        if (magnitude.size() < 2) magnitude.insert(0, "0");
        return out + magnitude;
    }
    if (exponent < 0) {
        out += "0.";
        // 0.00012 has digits "12" and exponent -4, so three zeros go between "0." and the digits.
        out.append(static_cast<size_t>(-exponent - 1), '0');
        return out + digits;
    }
    // Exponent 3 means four integer digits: "12345" splits into "1234.5", and "12" (for 1200) is
    // filled up with two zeros.
    size_t integerDigits = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) {
        out += digits;
        out.append(integerDigits - digits.size(), '0');
        return out;
    }
    return out + digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
}

}  // namespace

std::string ToText(std::string_view text) {
    return std::string(text);
}
std::string ToText(const char* text) {
    return text ? std::string(text) : std::string();
}
std::string ToText(char c) {
    return std::string(1, c);
}
std::string ToText(bool value) {
    return value ? "True" : "False";
}
std::string ToText(double value) {
    return InvariantText(value, 15);
}
std::string ToText(float value) {
    // A float leaves fixed notation earlier than a double: 1e7f reads "1E+07", the double 1e7
    // "10000000".
    return InvariantText(value, 7);
}
std::string ToText(long long value) {
    return std::to_string(value);
}
std::string ToText(unsigned long long value) {
    return std::to_string(value);
}
std::string ToText(const engine::Object* object) {
    return object ? object->GetName() : std::string();
}

}  // namespace Veldane
