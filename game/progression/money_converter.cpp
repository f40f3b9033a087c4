#include "game/progression/money_converter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string MoneyConverter::ReturnIdleMoneyString(std::string_view digits, int decimalLength,
                                                  std::string_view cashString) {
    static constexpr const char* kSuffixes[] = {"", "K", "M", "B", "T", "Q", "X"};
    const int length = static_cast<int>(digits.size());
    std::string out(cashString);
    if (length <= 3) return out.append(digits);
    const int groups = (length - 1) / 3;
    const int leading = (length - 1) % 3 + 1;
    out.append(digits.substr(0, static_cast<size_t>(leading)));
    const int decimals = std::min(std::max(decimalLength, 0), length - 1 - leading);
    if (decimalLength > 0) out.append(".").append(digits.substr(static_cast<size_t>(leading), static_cast<size_t>(decimals)));
    return out.append(kSuffixes[std::min(groups, 6)]);
}

std::string MoneyConverter::ReturnIdleMoneyString(int moneyValue, int decimalLength, std::string_view cashString) {
    return ReturnIdleMoneyString(std::string_view(std::to_string(moneyValue)), decimalLength, cashString);
}

std::string MoneyConverter::ReturnIdleMoneyString(float moneyValue, int decimalLength, std::string_view cashString) {
    const double whole = std::floor(static_cast<double>(moneyValue));
    if (!std::isfinite(whole) || whole < 0.0) return std::string(cashString) + "0";
    // Seven significant digits, as single precision prints them; the rest of the integer digits
    // are zeros.
    char text[64];
    std::snprintf(text, sizeof text, "%.6e", whole);
    const std::string_view printed(text);
    const size_t e = printed.find('e');
    const int exponent = std::atoi(text + e + 1);
    std::string digits;
    for (char c : printed.substr(0, e))
        if (c >= '0' && c <= '9') digits.push_back(c);
    if (exponent + 1 < static_cast<int>(digits.size()))
        digits.resize(static_cast<size_t>(std::max(exponent + 1, 1)));
    else
        digits.append(static_cast<size_t>(exponent + 1) - digits.size(), '0');
    return ReturnIdleMoneyString(std::string_view(digits), decimalLength, cashString);
}
