/*
 * Builds a layer mask from layer numbers: {0, 3} gives 1 | 8 = 9, and an empty list gives 0.
 */
#include "engine/physics/physics_types.h"

#include <string>

#include "engine/core/debug.h"

namespace engine {

int LayerMask::GetMask(std::initializer_list<int> layers) {
    int mask = 0;
    for (int layer : layers) {
        if (layer < 0 || layer > 31) {
            Debug::LogError("LayerMask::GetMask: layer " + std::to_string(layer) + " is outside 0-31");
            continue;
        }
        mask |= Of(layer);
    }
    return mask;
}

}  // namespace engine
