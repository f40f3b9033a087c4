#pragma once
// Analytics and native parameters: a map from text to a value of one of the kinds the Android
// side carries. `std::monostate` stands for an absent value, which every consumer leaves out.
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace Quorvel::HyperCasual {

using ParameterValue = std::variant<std::monostate, std::string, bool, int32_t, int64_t, float, double>;
using Parameters = std::map<std::string, ParameterValue>;

}  // namespace Quorvel::HyperCasual
