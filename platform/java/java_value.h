#pragma once
// Values crossing the simulated Java bridge: a small variant of the types the bridge carries,
// object handles with instance methods, and interface proxies implemented on the C++ side.
//
// Java arrays are references, so a byte array travels as a shared buffer: `read(byte[])` fills
// the caller's array in place. Every misuse (a wrong type, an unknown method) raises
// `JavaException` carrying the Java exception's text, the way the real bridge reports it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace platform::java {

class JavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JavaValue;
class JavaProxy;
using JavaArgs = std::vector<JavaValue>;
using JavaBytes = std::shared_ptr<std::vector<uint8_t>>;
using JavaMethod = std::function<JavaValue(JavaArgs& args)>;

// A handle to a Java object; copies share the object. A default handle is Java's null.
// Instance fields (e.g. DisplayMetrics.xdpi) are declared when the object is made; reading or
// writing one is safe from any thread.
class JavaObject {
public:
    JavaObject() = default;
    JavaObject(std::string className, std::map<std::string, JavaMethod> methods);
    JavaObject(std::string className, std::map<std::string, JavaMethod> methods,
               std::map<std::string, JavaValue> fields);

    bool IsNull() const { return !impl; }
    const std::string& ClassName() const;
    bool HasMethod(const std::string& method) const;
    // Raises JavaException on a null handle or a method the class lacks.
    JavaValue Call(const std::string& method, JavaArgs args = {}) const;
    // Raise JavaException on a null handle or a field the class lacks.
    JavaValue GetField(const std::string& field) const;
    void SetField(const std::string& field, JavaValue value) const;

    bool operator==(const JavaObject& other) const { return impl == other.impl; }

private:
    struct Impl;
    std::shared_ptr<const Impl> impl;
};

class JavaValue {
public:
    using Data = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, JavaBytes,
                              JavaObject, std::shared_ptr<JavaProxy>>;

    JavaValue() = default;
    JavaValue(std::nullptr_t) {}
    JavaValue(bool v) : data(v) {}
    JavaValue(int32_t v) : data(v) {}
    JavaValue(int64_t v) : data(v) {}
    JavaValue(float v) : data(v) {}
    JavaValue(double v) : data(v) {}
    JavaValue(std::string v) : data(std::move(v)) {}
    JavaValue(const char* v) : data(std::string(v)) {}
    JavaValue(JavaBytes v);
    JavaValue(JavaObject v);
    JavaValue(std::shared_ptr<JavaProxy> v);

    // Null, or a null object, proxy or array reference.
    bool IsNull() const;
    template <typename T>
    bool Is() const {
        return std::holds_alternative<T>(data);
    }
    // The value as T; a different type raises "java.lang.ClassCastException: ...". An int widens
    // to a long and a float to a double, as Java's calls do.
    bool AsBool() const;
    int32_t AsInt() const;
    int64_t AsLong() const;
    float AsFloat() const;
    double AsDouble() const;
    const std::string& AsString() const;
    const JavaBytes& AsBytes() const;
    const JavaObject& AsObject() const;
    const std::shared_ptr<JavaProxy>& AsProxy() const;
    // The Java type's name, for messages.
    std::string TypeName() const;

    const Data& Raw() const { return data; }
    bool operator==(const JavaValue& other) const = default;

private:
    Data data;
};

// A C++ object implementing a Java interface; the simulated plugin calls its methods, possibly on
// its own thread, so handlers must be thread-safe. Handlers are set before the proxy is handed out.
class JavaProxy {
public:
    explicit JavaProxy(std::string interfaceName);
    virtual ~JavaProxy() = default;

    const std::string& InterfaceName() const { return interfaceName; }
    void On(const std::string& method, JavaMethod handler);
    // An unimplemented method raises JavaException, like an AbstractMethodError on the phone.
    virtual JavaValue Invoke(const std::string& method, JavaArgs args);

private:
    std::string interfaceName;
    std::mutex mutex;
    std::map<std::string, JavaMethod> handlers;
};

}  // namespace platform::java
