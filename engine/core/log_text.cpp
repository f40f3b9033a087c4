/*
 * Makes text fit for a single log line by cutting it to a byte limit and escaping control
 * characters. Quote and Cut share Escape, which also tells them whether to append dots and the
 * original size.
 */
#include "engine/core/log_text.h"

#include <cstdio>

namespace engine {
namespace {

// Escapes and cuts; `cut` says whether anything was left out.
std::string Escape(std::string_view text, bool quoted, bool& cut) {
    // The limit applies to input bytes, so the result can be longer: 1000 newlines become 2000
    // characters.
    std::size_t keep = text.size();
    cut = keep > LogText::kMaxChars;
    if (cut) {
        keep = LogText::kMaxChars;
        // Never half a UTF-8 sequence: step back over continuation bytes.
        while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    }
    std::string out;
    out.reserve(keep + 16);
    for (std::size_t i = 0; i < keep; ++i) {
        // Unsigned, because a UTF-8 byte of 0x80 or above could be negative as a plain char and
        // pass the test for control characters.
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            // Backslashes and double quotes need escaping only inside a quoted result.
            case '\\':
                out += quoted ? "\\\\" : "\\";
                break;
            case '"':
                out += quoted ? "\\\"" : "\"";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    out += hex;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

std::string Length(std::size_t size) {
    return " (" + std::to_string(size) + " bytes)";
}

}  // namespace

std::string LogText::Quote(std::string_view text) {
    bool cut = false;
    std::string out = "\"" + Escape(text, true, cut);
    // A cut text of 1200 bytes ends with `..." (1200 bytes)`.
    out += cut ? "...\"" + Length(text.size()) : "\"";
    return out;
}

std::string LogText::Cut(std::string_view text) {
    bool cut = false;
    std::string out = Escape(text, false, cut);
    if (cut) out += "..." + Length(text.size());
    return out;
}

}  // namespace engine
