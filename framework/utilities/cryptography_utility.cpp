/*
 * Computes MD5 in one OpenSSL call and spells the digest in hexadecimal. Both overloads hand their
 * pointer and byte count to the same helper, so equal bytes give equal text whichever is used; a
 * failed digest is logged and comes back as an empty string.
 */
#include "framework/utilities/cryptography_utility.h"

#include <openssl/evp.h>

#include "engine/core/debug.h"

namespace Veldane::Utility {

namespace {

std::string Digest(const void* data, size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr) != 1) {
        // Only a crypto library without MD5 gets here; an empty digest matches nothing.
        engine::Debug::LogError("MD5 digest could not be computed.");
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    // High nibble first: the byte 0x3A becomes "3" then "a".
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0x0F];
    }
    return out;
}

}  // namespace

std::string CryptographyUtility::MD5(std::string_view text) {
    return Digest(text.data(), text.size());
}

std::string CryptographyUtility::MD5(std::span<const uint8_t> bytes) {
    return Digest(bytes.data(), bytes.size());
}

}  // namespace Veldane::Utility
