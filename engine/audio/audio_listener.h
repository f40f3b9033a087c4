#pragma once
// The ears of the scene. Mixing is 2D, so where the listener stands does not matter; the
// component exists so a camera can carry one, and the statics set what every source shares:
// the global volume and the global pause (a paused source keeps its place and goes on when
// the pause lifts; sources that ignore listener pause, such as interface sounds, play on).
#include "engine/core/component.h"

namespace engine {

class AudioListener : public Component {
public:
    static void SetPause(bool paused);
    static bool Pause();
    // 0..1, multiplies every source.
    static void SetVolume(float volume);
    static float Volume();
};

}  // namespace engine
