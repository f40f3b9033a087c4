#pragma once
// What the graphics device can do. The null backend can do everything; a backend states its
// own abilities when it is installed, and tests may change them to take the fallback paths.
#include <string>

namespace engine {

class SystemInfo {
public:
    static bool SupportsInstancing();
    static bool SupportsComputeShaders();
    static const std::string& GraphicsDeviceName();

    static void SetSupportsInstancing(bool value);
    static void SetSupportsComputeShaders(bool value);
    static void SetGraphicsDeviceName(std::string name);
};

}  // namespace engine
