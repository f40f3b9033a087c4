/*
 * Gives each property name a small integer id and keeps the one process-wide sheet of global
 * values. The by-name setters in the header get their id from PropertyToID and then call the by-id
 * ones here, so both write the same sheet. The mutex covers the id table only, not the sheet.
 */
#include "engine/render/shader.h"

#include <map>
#include <mutex>
#include <vector>

namespace engine {

namespace {
struct Ids {
    std::mutex mutex;  // ids may be asked for from loader threads
    std::map<std::string, int, std::less<>> byName;
    // The empty name takes index 0, so real ids start at 1 and index names directly.
    std::vector<std::string> names{""};
};
Ids& TheIds() {
    static Ids ids;
    return ids;
}
PropertySheet& MutableGlobals() {
    static PropertySheet globals;
    return globals;
}
}  // namespace

int Shader::PropertyToID(std::string_view name) {
    Ids& ids = TheIds();
    std::lock_guard lock(ids.mutex);
    auto it = ids.byName.find(name);
    if (it != ids.byName.end()) return it->second;
    // The next id is the current length: 1 for the first name, 2 for the second. Entries are never
    // removed, which keeps ids stable.
    int id = static_cast<int>(ids.names.size());
    ids.names.emplace_back(name);
    ids.byName.emplace(std::string(name), id);
    return id;
}

std::string Shader::PropertyName(int id) {
    Ids& ids = TheIds();
    std::lock_guard lock(ids.mutex);
    // Returns a copy made under the lock, because a later name may grow the vector and move its
    // strings.
    return id > 0 && id < static_cast<int>(ids.names.size()) ? ids.names[id] : std::string();
}

void Shader::SetGlobalFloat(int id, float v) {
    MutableGlobals().SetFloat(id, v);
}
void Shader::SetGlobalInt(int id, int v) {
    MutableGlobals().SetInt(id, v);
}
void Shader::SetGlobalVector(int id, const Vector4& v) {
    MutableGlobals().SetVector(id, v);
}
void Shader::SetGlobalColor(int id, const Color& v) {
    MutableGlobals().SetColor(id, v);
}
void Shader::SetGlobalMatrix(int id, const Matrix4x4& v) {
    MutableGlobals().SetMatrix(id, v);
}
void Shader::SetGlobalTexture(int id, std::shared_ptr<Texture> t) {
    MutableGlobals().SetTexture(id, std::move(t));
}
void Shader::SetGlobalBuffer(int id, std::shared_ptr<ComputeBuffer> b) {
    MutableGlobals().SetBuffer(id, std::move(b));
}

const PropertySheet& Shader::Globals() {
    return MutableGlobals();
}
void Shader::ClearGlobals() {
    MutableGlobals().Clear();
}

}  // namespace engine
