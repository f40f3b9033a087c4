/*
 * Shortens an amount to its leading digits, optional decimals and a suffix for the thousands. The
 * int and float forms only prepare a digit string, and the text form does the shortening by
 * position, cutting rather than rounding.
 */
#include "game/progression/money_converter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string MoneyConverter::ReturnIdleMoneyString(std::string_view digits, int decimalLength,
                                                  std::string_view cashString) {
    static constexpr const char* kSuffixes[] = {"", "K", "M", "B", "T", "Q", "X"};
    const int length = static_cast<int>(digits.size());
    std::string out(cashString);
    // Up to three digits are shown whole, without decimals or suffix.
    if (length <= 3) return out.append(digits);
    // For "1234567" this gives 2 groups and 1 leading digit, so "1" and "M"; "123456" gives 1
    // group and 3 leading digits, so "123" and "K".
    const int groups = (length - 1) / 3;
    const int leading = (length - 1) % 3 + 1;
    out.append(digits.substr(0, static_cast<size_t>(leading)));
    // The last digit is never shown: "1234" with 5 decimals asked for has 2 to give and reads
    // "1.23K".
    const int decimals = std::min(std::max(decimalLength, 0), length - 1 - leading);
    if (decimalLength > 0)
        out.append(".").append(digits.substr(static_cast<size_t>(leading), static_cast<size_t>(decimals)));
    return out.append(kSuffixes[std::min(groups, 6)]);
}

std::string MoneyConverter::ReturnIdleMoneyString(int moneyValue, int decimalLength,
                                                  std::string_view cashString) {
    return ReturnIdleMoneyString(std::string_view(std::to_string(moneyValue)), decimalLength, cashString);
}

std::string MoneyConverter::ReturnIdleMoneyString(float moneyValue, int decimalLength,
                                                  std::string_view cashString) {
    const double whole = std::floor(static_cast<double>(moneyValue));
    if (!std::isfinite(whole) || whole < 0.0) return std::string(cashString) + "0";
    // The exact integer digits (a float's value is exact in a double), then single precision's
    // seven significant digits, rounded half up, with zeros for the rest.
    char text[64];
    // The largest float has 39 integer digits, so the buffer holds any value that gets here.
    const int written = std::snprintf(text, sizeof text, "%.0f", whole);
    std::string digits(text, static_cast<size_t>(std::max(written, 0)));
    constexpr size_t kSignificant = 7;
    if (digits.size() > kSignificant) {
        // The eighth digit decides: 16777216 becomes 16777220.
        const bool up = digits[kSignificant] >= '5';
        std::fill(digits.begin() + kSignificant, digits.end(), '0');
        // Carries leftwards through nines: 12999996 turns five nines into zeros, raises the 2 and
        // ends as 13000000.
        for (size_t i = kSignificant; up && i-- > 0;) {
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
            if (i == 0) digits.insert(digits.begin(), '1');  // 9999999x rounds up to a new digit
        }
    }
    return ReturnIdleMoneyString(std::string_view(digits), decimalLength, cashString);
}
