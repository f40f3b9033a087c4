/*
 * Parses property-list XML with pugixml into a flat map of texts. ReadDictionary finds the root
 * dictionary, then walks its direct children, pairing each key with the element after it and
 * turning that element into text through TextOf. A document that cannot be used gives no map at
 * all, while a bad entry costs only itself and a warning.
 */
#include "sdk/property_list.h"

#include <pugixml.hpp>

#include <cstring>

#include "engine/core/debug.h"
#include "engine/core/log_text.h"

namespace Quorvel::HyperCasual {

namespace {

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Blank text has no first character to cut from and gives an empty result. Otherwise both ends
    // exist: " 12\n" has first 1 and last 2, and the cut of 2 - 1 + 1 characters is "12".
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// The value's text form, or nothing for kinds without one.
std::optional<std::string> TextOf(const pugi::xml_node& value) {
    const char* kind = value.name();
    // Unlike the other kinds, a string keeps its outer blanks, since they may be part of the
    // value.
    if (std::strcmp(kind, "string") == 0) return std::string(value.child_value());
    if (std::strcmp(kind, "integer") == 0 || std::strcmp(kind, "real") == 0 ||
        std::strcmp(kind, "date") == 0 || std::strcmp(kind, "data") == 0)
        return Trim(value.child_value());
    if (std::strcmp(kind, "true") == 0) return std::string("True");
    if (std::strcmp(kind, "false") == 0) return std::string("False");
    return std::nullopt;
}

}  // namespace

std::optional<PropertyList::Dictionary> PropertyList::ReadDictionary(std::string_view xml,
                                                                     std::string_view origin) {
    pugi::xml_document document;
    // load_buffer works on its own copy, so the text needs no terminating zero.
    const auto parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        engine::Debug::LogError("Property list " + std::string(origin) +
                                " cannot be read: " + parsed.description());
        return std::nullopt;
    }
    pugi::xml_node root = document.child("plist");
    // A document without the plist wrapper is accepted too, as long as its first element is the
    // dictionary.
    pugi::xml_node dict = root ? root.first_child() : document.first_child();
    while (dict && dict.type() != pugi::node_element) dict = dict.next_sibling();
    if (!dict || std::strcmp(dict.name(), "dict") != 0) {
        engine::Debug::LogError("Property list " + std::string(origin) + " has no dictionary at its root");
        return std::nullopt;
    }
    Dictionary out;
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        pugi::xml_node value = key.next_sibling();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        const std::string name = key.child_value();
        // A key followed directly by another key has no value. In key A, key B, string x, the
        // entry A is warned about and B still gets x, because the loop steps from key to key.
        if (!value || std::strcmp(value.name(), "key") == 0) {
            engine::Debug::LogWarning("Property list " + std::string(origin) + ": key \"" + name +
                                      "\" has no value");
            continue;
        }
        if (auto text = TextOf(value))
            out[name] = std::move(*text);
        else
            engine::Debug::LogWarning("Property list " + std::string(origin) + ": value of " +
                                      engine::LogText::Quote(name) + " (" + value.name() +
                                      ") has no text form and is left out");
    }
    // An empty dictionary gives an empty map, which callers can tell from the missing result of a
    // failed read.
    return out;
}

}  // namespace Quorvel::HyperCasual
