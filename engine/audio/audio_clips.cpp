/*
 * Serves clips by name from one process-wide map behind a mutex. Get answers from the map when it
 * can; otherwise it checks the name, loads the file and stores the outcome. The lock is held
 * through the load, so two threads asking for the same new name decode it once, while other
 * callers wait.
 */
#include "engine/audio/audio_clips.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/log_text.h"
#include "engine/core/resources.h"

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

}  // namespace

AudioClipPtr AudioClips::Get(std::string_view name) {
    Library& library = L();
    std::lock_guard lock(library.mutex);
    if (auto it = library.clips.find(name); it != library.clips.end()) return it->second;
    AudioClipPtr clip;
    // Checked before the name becomes part of a path, so a refused name never reaches the file
    // system.
    if (!Resources::IsContentName(name)) {
        Debug::LogError("AudioClips: '" + LogText::Cut(name) + "' is not a sound name");
    } else {
        const auto path = Application::ContentPath() / "sounds" / (std::string(name) + ".wav");
        std::error_code ec;
        // The error_code overload returns false on failure instead of throwing, so a path that
        // cannot be examined also ends as a stored null.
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
