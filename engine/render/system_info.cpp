/*
 * Keeps one process-wide record of device abilities, which starts with the null backend's values
 * and reports whatever the setters stored last.
 */
#include "engine/render/system_info.h"

namespace engine {

namespace {
struct Facts {
    bool instancing = true;
    bool compute = true;
    std::string device = "Null";
};
Facts& F() {
    static Facts facts;
    return facts;
}
}  // namespace

bool SystemInfo::SupportsInstancing() {
    return F().instancing;
}
bool SystemInfo::SupportsComputeShaders() {
    return F().compute;
}
// Refers to the stored string, so a later SetGraphicsDeviceName changes what the caller sees; copy
// it to keep the old name.
const std::string& SystemInfo::GraphicsDeviceName() {
    return F().device;
}
void SystemInfo::SetSupportsInstancing(bool value) {
    F().instancing = value;
}
void SystemInfo::SetSupportsComputeShaders(bool value) {
    F().compute = value;
}
void SystemInfo::SetGraphicsDeviceName(std::string name) {
    F().device = std::move(name);
}

}  // namespace engine
