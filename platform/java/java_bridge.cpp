/*
 * Keeps a per-runtime table of classes by name and routes construction, static calls and static
 * field access to the matching entry. Every operation takes the registry lock and makes sure the
 * built-in classes are present before it looks at the table. Lookups leave with a shared pointer
 * to the entry, so constructors and methods run after the lock is released. Static fields have a
 * second lock in each entry, since they can change after registration.
 */
#include "platform/java/java_bridge.h"

#include <memory>
#include <mutex>

#include "engine/core/runtime_state.h"
#include "platform/java/java_collections.h"
#include "platform/java/java_io.h"

namespace platform::java {

namespace {

// Held by shared_ptr so that a call already under way keeps its entry alive when the class is
// replaced or unregistered meanwhile. Constructor and methods do not change after Store, so they
// are read without a lock.
struct ClassEntry {
    std::function<JavaObject(JavaArgs&)> constructor;
    std::map<std::string, JavaMethod> staticMethods;
    std::mutex fieldMutex;
    std::map<std::string, JavaValue> staticFields;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<ClassEntry>> classes;
    bool builtInsRegistered = false;
};

Registry& R() {
    return engine::RuntimeState<Registry>();
}

// The caller must hold r.mutex. The entry is filled before it enters the map, and assigning over
// an existing name drops the old entry together with its current static field values.
void Store(Registry& r, JavaClassDefinition definition) {
    auto entry = std::make_shared<ClassEntry>();
    entry->constructor = std::move(definition.constructor);
    entry->staticMethods = std::move(definition.staticMethods);
    entry->staticFields = std::move(definition.staticFields);
    r.classes[definition.name] = std::move(entry);
}

// Built-ins are registered on first use so that every caller sees them without a set-up call.
void EnsureBuiltIns(Registry& r) {
    if (r.builtInsRegistered) return;
    r.builtInsRegistered = true;
    for (auto& definition : CollectionClasses()) Store(r, std::move(definition));
    for (auto& definition : IoClasses()) Store(r, std::move(definition));
}

std::shared_ptr<ClassEntry> Find(const std::string& name) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    EnsureBuiltIns(r);
    auto it = r.classes.find(name);
    if (it == r.classes.end()) throw JavaException("java.lang.ClassNotFoundException: " + name);
    return it->second;
}

}  // namespace

void JavaBridge::RegisterClass(JavaClassDefinition definition) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    // Built-ins go in first; otherwise a later first use would store them over a class registered
    // here under the same name.
    EnsureBuiltIns(r);
    Store(r, std::move(definition));
}

void JavaBridge::UnregisterClass(const std::string& name) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    // Without this, removing a built-in before first use would erase nothing and the class would
    // appear later.
    EnsureBuiltIns(r);
    r.classes.erase(name);
}

bool JavaBridge::HasClass(const std::string& name) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    EnsureBuiltIns(r);
    return r.classes.contains(name);
}

JavaObject JavaBridge::NewObject(const std::string& className, JavaArgs args) {
    auto entry = Find(className);
    if (!entry->constructor)
        throw JavaException("java.lang.InstantiationException: " + className + " has no constructor");
    return entry->constructor(args);
}

JavaValue JavaBridge::CallStatic(const std::string& className, const std::string& method, JavaArgs args) {
    auto entry = Find(className);
    auto it = entry->staticMethods.find(method);
    if (it == entry->staticMethods.end())
        throw JavaException("java.lang.NoSuchMethodError: no static method \"" + method + "\" in class \"" +
                            className + "\"");
    // No lock is held here, so the method may itself register classes or touch static fields.
    return it->second(args);
}

JavaValue JavaBridge::GetStatic(const std::string& className, const std::string& field) {
    auto entry = Find(className);
    std::lock_guard lock(entry->fieldMutex);
    auto it = entry->staticFields.find(field);
    if (it == entry->staticFields.end())
        throw JavaException("java.lang.NoSuchFieldError: no static field \"" + field + "\" in class \"" +
                            className + "\"");
    return it->second;
}

void JavaBridge::SetStatic(const std::string& className, const std::string& field, JavaValue value) {
    auto entry = Find(className);
    std::lock_guard lock(entry->fieldMutex);
    auto it = entry->staticFields.find(field);
    // Assignment does not create fields: a name absent from the definition raises, so the set of
    // fields is fixed at registration.
    if (it == entry->staticFields.end())
        throw JavaException("java.lang.NoSuchFieldError: no static field \"" + field + "\" in class \"" +
                            className + "\"");
    it->second = std::move(value);
}

}  // namespace platform::java
