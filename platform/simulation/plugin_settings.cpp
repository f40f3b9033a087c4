/*
 * Validates one section of platform.json value by value. The constructor keeps a copy of the
 * section if it is an object; each Read looks its key up through Find and writes to the caller's
 * variable only when the value passes its check. Callers therefore put the default in the variable
 * first, and a failed check goes to Error, which logs and leaves it untouched.
 */
#include "platform/simulation/plugin_settings.h"

#include <cmath>
#include <sstream>

#include "engine/core/debug.h"

namespace platform::simulation {

SettingsReader::SettingsReader(const nlohmann::json& s, std::string sectionName)
    : name(std::move(sectionName)) {
    if (s.is_object()) {
        section = s;
        present = true;
    } else if (!s.is_null())
        engine::Debug::LogError("platform.json: \"" + name + "\" must be an object; using its defaults");
}

const nlohmann::json* SettingsReader::Find(std::string_view key) const {
    if (!present) return nullptr;
    auto it = section.find(key);
    // The pointer leads into this reader's own copy, so it must not be used after the reader is
    // gone.
    return it == section.end() ? nullptr : &*it;
}

void SettingsReader::Error(std::string_view key, std::string_view what) const {
    engine::Debug::LogError("platform.json: \"" + name + "." + std::string(key) + "\" " + std::string(what) +
                            "; using its default");
}

void SettingsReader::Read(std::string_view key, bool& value) const {
    const auto* v = Find(key);
    if (!v) return;
    if (v->is_boolean())
        value = v->get<bool>();
    else
        Error(key, "must be true or false");
}

void SettingsReader::Read(std::string_view key, std::string& value) const {
    const auto* v = Find(key);
    if (!v) return;
    if (v->is_string())
        value = v->get<std::string>();
    else
        Error(key, "must be a text");
}

void SettingsReader::Read(std::string_view key, AnswerMode& value) const {
    const auto* v = Find(key);
    if (!v) return;
    std::optional<AnswerMode> mode;
    if (v->is_string()) mode = ParseAnswerMode(v->get<std::string>());
    if (mode)
        value = *mode;
    else
        Error(key, "must be \"succeed\", \"fail\" or \"silent\"");
}

void SettingsReader::Read(std::string_view key, int& value, int min, int max) const {
    const auto* v = Find(key);
    if (!v) return;
    if (v->is_number_integer()) {
        const auto n = v->get<long long>();
        // The range is checked on the long long, before narrowing: 3000000000 would not fit a
        // 32-bit int. A value written as 3.0 is parsed as a floating-point number and never gets
        // here.
        if (n >= min && n <= max) {
            value = static_cast<int>(n);
            return;
        }
    }
    Error(key, "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max));
}

void SettingsReader::Read(std::string_view key, double& value, double min, double max) const {
    const auto* v = Find(key);
    if (!v) return;
    // Whole numbers count too, so 1 is read as 1.0; both bounds are included.
    if (v->is_number()) {
        const double n = v->get<double>();
        if (std::isfinite(n) && n >= min && n <= max) {
            value = n;
            return;
        }
    }
    std::ostringstream range;
    range << "must be a number from " << min << " to " << max;
    Error(key, range.str());
}

void SettingsReader::Read(std::string_view key, std::vector<std::string>& value) const {
    const auto* v = Find(key);
    if (!v) return;
    std::vector<std::string> texts;
    if (v->is_array())
        for (const auto& item : *v) {
            if (!item.is_string()) break;
            texts.push_back(item.get<std::string>());
        }
    // The loop stops at the first item that is not a text, so ["a", 3, "b"] leaves one text
    // against a size of three and is refused whole. An empty list passes, as 0 equals 0.
    if (v->is_array() && texts.size() == v->size())
        value = std::move(texts);
    else
        Error(key, "must be a list of texts");
}

void SettingsReader::Read(std::string_view key, std::map<std::string, std::string>& value) const {
    const auto* v = Find(key);
    if (!v) return;
    std::map<std::string, std::string> texts;
    bool allTexts = v->is_object();
    if (allTexts)
        for (const auto& [name, item] : v->items()) {
            if (!item.is_string()) {
                allTexts = false;
                break;
            }
            texts[name] = item.get<std::string>();
        }
    // One entry that is not a text rejects the whole object; on success the caller's map is
    // replaced, not merged into.
    if (allTexts)
        value = std::move(texts);
    else
        Error(key, "must be an object of texts");
}

void SettingsReader::ReadSeconds(std::string_view key, double& value) const {
    Read(key, value, 0.0, 86400.0);
}

}  // namespace platform::simulation
