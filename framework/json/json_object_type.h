#pragma once
// The JSON kind of a parsed leaf. The numbers are fixed: they travel as the leaf's kind tag.
#include <cstdint>

namespace Veldane::Serialization::Json {

enum class JsonObjectType : uint8_t {
    String = 0,
    Object = 1,
    Number = 2,
    Boolean = 3,
    Array = 4,
    Null = 5,
};

}  // namespace Veldane::Serialization::Json
