#pragma once
// Checks shared by the HTTP client and the URL opener. A link from a server or a config file
// is never trusted: it must name its scheme and carry no spaces or control characters, so it
// cannot smuggle a second argument, a header line or a terminal escape.
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine::net {

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// The scheme in lower case ("https" for "HTTPS://x"); empty when the text does not start with
// a well-formed scheme followed by ':'.
std::string SchemeOf(std::string_view url);

// Spaces, ASCII control characters (NUL included) and DEL.
bool HasSpaceOrControl(std::string_view text);

// Why `url` may not be used with one of `allowedSchemes` (lower case), or empty when it may:
// the scheme is one of them, "://" and a host follow it, and the text is clean.
std::string UrlRefusal(std::string_view url, std::initializer_list<std::string_view> allowedSchemes);

// `text` made safe to print (engine::LogText::Cut) in single quotes.
std::string QuoteForLog(std::string_view text);

}  // namespace engine::net
