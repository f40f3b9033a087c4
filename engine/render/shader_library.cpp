/*
 * Keeps a process-wide map from shader name to program source. Register checks its input, builds a
 * new source with a fresh serial and puts it in the map; Find shares ownership, so a source a
 * caller still holds outlives its replacement or removal.
 */
#include "engine/render/shader_library.h"

#include <map>

#include "engine/core/debug.h"

namespace engine {

namespace {
std::map<std::string, std::shared_ptr<const ShaderProgramSource>, std::less<>>& Programs() {
    static std::map<std::string, std::shared_ptr<const ShaderProgramSource>, std::less<>> programs;
    return programs;
}
}  // namespace

// List order decides, not the highest version: with variants 43 then 33, a context of 46 gets the
// first and one of 40 the second. Listed the other way round, both would get 33, so the most
// demanding variant goes first.
const ShaderVariant* ShaderProgramSource::Pick(int glVersion) const {
    for (const ShaderVariant& v : variants)
        if (v.minimumGlVersion <= glVersion) return &v;
    return nullptr;
}

bool ShaderLibrary::Register(std::string shaderName, std::vector<ShaderVariant> variants) {
    if (shaderName.empty() || variants.empty()) {
        Debug::LogError("ShaderLibrary.Register: a program needs a shader name and at least one variant");
        return false;
    }
    // All variants are checked before the map is touched, so a refused call keeps the earlier
    // program.
    for (const ShaderVariant& v : variants) {
        if (v.vertex.empty() || v.fragment.empty()) {
            Debug::LogError("ShaderLibrary.Register: shader " + shaderName +
                            " has a variant without a vertex or a fragment stage");
            return false;
        }
    }
    static uint64_t nextSerial = 1;
    auto source = std::make_shared<ShaderProgramSource>();
    // Copied, because the same string is moved into the map as the key below.
    source->shaderName = shaderName;
    source->variants = std::move(variants);
    // Starts at 1, so no registered source has the default serial 0.
    source->serial = nextSerial++;
    Programs()[std::move(shaderName)] = std::move(source);
    return true;
}

bool ShaderLibrary::Register(std::string shaderName, std::string vertex, std::string fragment) {
    return Register(std::move(shaderName), {ShaderVariant{33, std::move(vertex), std::move(fragment)}});
}

void ShaderLibrary::Unregister(std::string_view shaderName) {
    auto& programs = Programs();
    if (auto it = programs.find(shaderName); it != programs.end()) programs.erase(it);
}

std::shared_ptr<const ShaderProgramSource> ShaderLibrary::Find(std::string_view shaderName) {
    auto& programs = Programs();
    auto it = programs.find(shaderName);
    return it == programs.end() ? nullptr : it->second;
}

}  // namespace engine
