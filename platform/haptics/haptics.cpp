/*
 * Stands in for a vibration motor: it checks requests against the settings and the loaded clips,
 * records them and writes the result to the debug log. Settings, clips and the call record live in
 * one per-runtime device, whose mutex guards the first two. Load and Play record the call first,
 * decide under the lock, then log after releasing it. A clip has to be loaded before Play accepts
 * its name, while presets need no loading.
 */
#include "platform/haptics/haptics.h"

#include <map>
#include <mutex>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/json_reader.h"
#include "engine/core/runtime_state.h"

namespace platform::haptics {

namespace {

struct Device {
    std::mutex mutex;
    HapticsSettings settings;
    // std::less<> lets find take a string_view directly, without building a std::string.
    std::map<std::string, HapticClip, std::less<>> clips;
    simulation::CallLog calls;
};

Device& D() {
    return engine::RuntimeState<Device>();
}

// What a call did, logged once the device's lock is released (console listeners may call back).
struct Outcome {
    bool ok = false;
    engine::LogType type = engine::LogType::Log;
    std::string message;

    // Must be called after the lock scope ends: a listener that calls back into this class while
    // d.mutex is held would block on it for good. An empty message means nothing is logged.
    bool Report() const {
        if (!message.empty()) engine::Debug::Write(type, message);
        return ok;
    }
};

}  // namespace

void Haptics::Configure(HapticsSettings settings) {
    Device& d = D();
    std::lock_guard lock(d.mutex);
    d.settings = std::move(settings);
}

HapticsSettings Haptics::Settings() {
    Device& d = D();
    std::lock_guard lock(d.mutex);
    return d.settings;
}

bool Haptics::IsSupported() {
    return Settings().supported;
}

bool Haptics::Load(const HapticClip& clip) {
    Device& d = D();
    d.calls.Record("Load", {clip.name});
    Outcome outcome;
    {
        std::lock_guard lock(d.mutex);
        if (!d.settings.supported) {
            outcome = {false, engine::LogType::Warning,
                       "Haptics: this device has no haptics; the clip '" + clip.name + "' was not loaded"};
        } else if (clip.name.empty()) {
            outcome = {false, engine::LogType::Error,
                       "Haptics: a haptic clip without a name cannot be loaded"};
        } else if (d.settings.failingClips.contains(clip.name)) {
            outcome = {false, engine::LogType::Error,
                       "Haptics: the haptic clip '" + clip.name + "' could not be loaded"};
        } else {
            // Oversized data is swapped for a null value instead of being parsed, so it fails the
            // object test below and gets the same error as malformed JSON.
            const auto parsed = clip.data.size() > HapticClip::kMaxBytes
                                    ? nlohmann::json(nullptr)
                                    : engine::JsonReader::Parse(clip.data);
            if (parsed.is_discarded() || !parsed.is_object()) {
                outcome = {
                    false, engine::LogType::Error,
                    "Haptics: the haptic clip '" + clip.name + "' is not a haptic pattern (a JSON object)"};
            } else {
                d.clips.insert_or_assign(clip.name, clip);
                outcome.ok = true;
            }
        }
    }
    return outcome.Report();
}

bool Haptics::IsLoaded(std::string_view clipName) {
    Device& d = D();
    std::lock_guard lock(d.mutex);
    return d.clips.find(clipName) != d.clips.end();
}

bool Haptics::Play(std::string_view clipName, HapticPreset preset) {
    Device& d = D();
    d.calls.Record("Play", {std::string(clipName), std::string(HapticPresetName(preset))});
    Outcome outcome;
    {
        std::lock_guard lock(d.mutex);
        // Leaves the outcome at its defaults, false with an empty message, so Report logs nothing.
        if (!d.settings.supported) {
            // A phone without a motor ignores plays silently.
        } else if (d.clips.find(clipName) == d.clips.end()) {
            outcome = {false, engine::LogType::Warning,
                       "Haptics: the haptic clip '" + std::string(clipName) + "' was not loaded"};
        } else {
            outcome = {true, engine::LogType::Log,
                       "Haptics: playing " + std::string(HapticPresetName(preset)) + " (clip " +
                           std::string(clipName) + ")"};
        }
    }
    return outcome.Report();
}

bool Haptics::PlayPreset(HapticPreset preset) {
    Device& d = D();
    d.calls.Record("PlayPreset", {std::string(HapticPresetName(preset))});
    // IsSupported takes the device's mutex itself, and std::mutex is not recursive, so this must
    // run without holding the lock.
    if (!IsSupported()) return false;
    engine::Debug::Log("Haptics: playing " + std::string(HapticPresetName(preset)));
    return true;
}

simulation::CallLog& Haptics::Calls() {
    return D().calls;
}

}  // namespace platform::haptics
