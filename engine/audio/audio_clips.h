#pragma once
// The game's sound library: clips by name from content/sounds/<name>.wav, each decoded once
// and shared. A name that fails (missing, corrupt, or not a plain name) is remembered too, so
// its error is logged once and later asks are cheap nulls.
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace engine {

class AudioClips {
public:
    // `name` may hold '/' for sub-folders; absolute paths, '\\' and ".." are refused.
    static AudioClipPtr Get(std::string_view name);
    // Forgets every clip (voices that play one keep it); for tests and content reloads.
    static void Clear();
};

}  // namespace engine
