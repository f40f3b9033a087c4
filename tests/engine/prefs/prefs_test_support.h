#pragma once
// Helpers shared by the preference store tests.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "tests/support/temp_dir.h"

namespace engine::testing {

// prefix followed by n; written out because GCC 12 warns falsely (-Wrestrict) on "text" + std::to_string(n)
// at -O2.
inline std::string Numbered(std::string_view prefix, long long n) {
    std::string out(prefix);
    out += std::to_string(n);
    return out;
}

}  // namespace engine::testing
