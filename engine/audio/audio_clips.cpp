#include "engine/audio/audio_clips.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "engine/core/application.h"
#include "engine/core/debug.h"

namespace engine {

namespace {

struct Library {
    std::mutex mutex;
    std::map<std::string, AudioClipPtr, std::less<>> clips;
};

Library& L() {
    static Library library;
    return library;
}

bool IsPlainName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    for (const auto& part : std::filesystem::path(std::string(name)))
        if (part == "..") return false;
    return true;
}

}  // namespace

AudioClipPtr AudioClips::Get(std::string_view name) {
    Library& library = L();
    std::lock_guard lock(library.mutex);
    if (auto it = library.clips.find(name); it != library.clips.end()) return it->second;
    AudioClipPtr clip;
    if (!IsPlainName(name)) {
        Debug::LogError("AudioClips: '" + std::string(name) + "' is not a sound name");
    } else {
        const auto path = Application::ContentPath() / "sounds" / (std::string(name) + ".wav");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            Debug::LogError("AudioClips: no sound named '" + std::string(name) + "' (" + path.string() + ")");
        else
            clip = AudioClip::LoadWav(path);
    }
    library.clips.emplace(std::string(name), clip);
    return clip;
}

void AudioClips::Clear() {
    Library& library = L();
    std::lock_guard lock(library.mutex);
    library.clips.clear();
}

}  // namespace engine
