#pragma once
// The simulated Java bridge's class registry: classes registered under their Java names with
// constructors, static methods and static fields. Simulated plugins register here; the system
// calls them by name, and a name nobody registered raises JavaException the way a class missing
// from the phone does.
//
// Safe from any thread: handlers run outside the registry's lock, so they may call the bridge.
// The registry is the current runtime's: a fresh runtime knows only the built-in classes.
#include <map>
#include <string>

#include "platform/java/java_value.h"

namespace platform::java {

struct JavaClassDefinition {
    std::string name;  // e.g. "java.net.URL"
    // Empty: the class cannot be instantiated.
    std::function<JavaObject(JavaArgs& args)> constructor;
    std::map<std::string, JavaMethod> staticMethods;
    std::map<std::string, JavaValue> staticFields;
};

class JavaBridge {
public:
    // Replaces a class of the same name.
    static void RegisterClass(JavaClassDefinition definition);
    static void UnregisterClass(const std::string& name);
    static bool HasClass(const std::string& name);

    static JavaObject NewObject(const std::string& className, JavaArgs args = {});
    static JavaValue CallStatic(const std::string& className, const std::string& method, JavaArgs args = {});
    static JavaValue GetStatic(const std::string& className, const std::string& field);
    static void SetStatic(const std::string& className, const std::string& field, JavaValue value);
};

}  // namespace platform::java
