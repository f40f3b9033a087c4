#pragma once
// Reads one plugin's section of the simulated phone's settings (content/platform.json). An absent
// section or key keeps the plugin's default; a value of the wrong kind or out of range is logged
// as an error naming the section and key, and the default stays.
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/simulation/answer_mode.h"

namespace platform::simulation {

class SettingsReader {
public:
    // `section` may be null (absent) or an object; anything else is logged and read as absent.
    SettingsReader(const nlohmann::json& section, std::string sectionName);

    void Read(std::string_view key, bool& value) const;
    void Read(std::string_view key, std::string& value) const;
    void Read(std::string_view key, AnswerMode& value) const;
    void Read(std::string_view key, int& value, int min, int max) const;
    void Read(std::string_view key, double& value, double min, double max) const;
    void Read(std::string_view key, std::vector<std::string>& value) const;            // a list of texts
    void Read(std::string_view key, std::map<std::string, std::string>& value) const;  // an object of texts
    // Seconds of latency: finite, from 0 up to a day.
    void ReadSeconds(std::string_view key, double& value) const;

    // The value under `key`, or null when the section or the key is absent.
    const nlohmann::json* Find(std::string_view key) const;
    void Error(std::string_view key, std::string_view what) const;

private:
    nlohmann::json section;  // a copy: a reader may outlive the text it was made from
    bool present = false;
    std::string name;
};

}  // namespace platform::simulation
