#pragma once
// MD5 digests as 32 lower-case hexadecimal digits (configuration digests, patch identifiers).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Veldane::Utility {

class CryptographyUtility {
public:
    // Of the text's UTF-8 bytes.
    static std::string MD5(std::string_view text);
    static std::string MD5(std::span<const uint8_t> bytes);
};

}  // namespace Veldane::Utility
