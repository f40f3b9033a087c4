/*
 * Decides whether a URL may be used, with character tests that know ASCII only and ignore the
 * locale. UrlRefusal runs its checks from cheap to specific and returns the first reason found, so
 * an empty string means acceptance. It relies on SchemeOf for the lower-case scheme.
 */
#include "engine/net/url_check.h"

#include "engine/core/log_text.h"

#include <algorithm>
#include <cstdio>

namespace engine::net {
namespace {

constexpr std::size_t kMaxUrlLength = 8192;

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string SchemeOf(std::string_view url) {
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." )
    if (url.empty() || !IsAlpha(url[0])) return {};
    std::string scheme;
    for (char c : url) {
        if (c == ':') return scheme;
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return {};
        scheme += Lower(c);
    }
    // The text ended without a ':', so "localhost" has no scheme even though its letters are valid
    // ones.
    return {};
}

bool HasSpaceOrControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Plain char may be signed. Without the cast, UTF-8 bytes from 0x80 up could turn negative
        // and count as control characters.
        auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

std::string UrlRefusal(std::string_view url, std::initializer_list<std::string_view> allowedSchemes) {
    if (url.empty()) return "the URL is empty";
    if (url.size() > kMaxUrlLength)
        return "the URL is longer than " + std::to_string(kMaxUrlLength) + " characters";
    if (HasSpaceOrControl(url)) return "the URL contains a space or a control character";
    std::string scheme = SchemeOf(url);
    if (scheme.empty()) return "the URL has no scheme";
    if (std::find(allowedSchemes.begin(), allowedSchemes.end(), scheme) == allowedSchemes.end())
        return "the scheme '" + scheme + "' is not allowed";
    std::string_view rest = url.substr(scheme.size() + 1);
    if (rest.substr(0, 2) != "//") return "the URL does not continue with '//' after its scheme";
    if (rest.size() == 2 || rest[2] == '/' || rest[2] == '?' || rest[2] == '#')
        return "the URL names no host after its scheme";
    return {};
}

std::string QuoteForLog(std::string_view text) {
    return "'" + LogText::Cut(text) + "'";
}

}  // namespace engine::net
