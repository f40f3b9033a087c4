#pragma once
// The one formatter of money shown to the player: up to three digits as they are, larger
// amounts as their leading one to three digits, a few more cut (never rounded) after a point,
// and a suffix per three digits ("K", "M", "B", "T", "Q", "X" for six groups and more).
// 1000 gives 1.00K, 12345 gives 12.34K, 1234567 gives 1.23M.
#include <string>
#include <string_view>

class MoneyConverter {
public:
    static constexpr int kDefaultDecimals = 2;
    static constexpr const char* kCashString = "$";

    // A text of decimal digits.
    static std::string ReturnIdleMoneyString(std::string_view moneyString,
                                             int decimalLength = kDefaultDecimals,
                                             std::string_view cashString = kCashString);
    static std::string ReturnIdleMoneyString(int moneyValue, int decimalLength = kDefaultDecimals,
                                             std::string_view cashString = kCashString);
    // Rounded down to a whole number, written in plain digits at single precision (seven
    // significant digits, the rest zeros).
    static std::string ReturnIdleMoneyString(float moneyValue, int decimalLength = kDefaultDecimals,
                                             std::string_view cashString = kCashString);
};
