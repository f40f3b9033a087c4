/*
 * Holds the values, object handles and interface proxies of the simulated bridge and turns their
 * misuse into `JavaException`. A call on an object looks up the method by name in a table fixed at
 * construction and runs the function found there; fields change later, so they go through a mutex.
 * A value keeps its payload in one variant, and the As methods want the exact type, apart from two
 * widenings and an untyped null read as an object. Calls towards C++ go through a proxy, whose
 * handlers are stored by name and looked up when it is invoked.
 */
#include "platform/java/java_value.h"

namespace platform::java {

struct JavaObject::Impl {
    std::string className;
    std::map<std::string, JavaMethod> methods;
    // The handle is shared as const; fields stay writable, as Java's are.
    mutable std::mutex fieldMutex;
    // The set of names is fixed by the constructor: SetField replaces the value of a declared
    // field and does not add one.
    mutable std::map<std::string, JavaValue> fields;
};

JavaObject::JavaObject(std::string className, std::map<std::string, JavaMethod> methods)
    : JavaObject(std::move(className), std::move(methods), {}) {}

JavaObject::JavaObject(std::string className, std::map<std::string, JavaMethod> methods,
                       std::map<std::string, JavaValue> fields) {
    auto made = std::make_shared<Impl>();
    made->className = std::move(className);
    made->methods = std::move(methods);
    made->fields = std::move(fields);
    // The handle's pointer is to const, so the object is filled through `made` first; from here on
    // only the fields can change.
    impl = std::move(made);
}

const std::string& JavaObject::ClassName() const {
    // The method returns a reference, so a null handle needs an empty string that outlives the
    // call.
    static const std::string none;
    return impl ? impl->className : none;
}

bool JavaObject::HasMethod(const std::string& method) const {
    return impl && impl->methods.contains(method);
}

JavaValue JavaObject::Call(const std::string& method, JavaArgs args) const {
    if (!impl)
        throw JavaException("java.lang.NullPointerException: Attempt to invoke method '" + method +
                            "' on a null object reference");
    auto it = impl->methods.find(method);
    if (it == impl->methods.end())
        throw JavaException("java.lang.NoSuchMethodError: no method \"" + method + "\" in class \"" +
                            impl->className + "\"");
    // No lock is held here, so a method may read or write fields of its own object. It gets this
    // call's own copy of the arguments, yet a byte array among them is still the caller's, which
    // is how results can be written back.
    return it->second(args);
}

namespace {

[[noreturn]] void NoSuchField(const std::string& field, const std::string& className) {
    throw JavaException("java.lang.NoSuchFieldError: no field \"" + field + "\" in class \"" + className +
                        "\"");
}

}  // namespace

JavaValue JavaObject::GetField(const std::string& field) const {
    if (!impl)
        throw JavaException("java.lang.NullPointerException: Attempt to read field '" + field +
                            "' on a null object reference");
    std::lock_guard lock(impl->fieldMutex);
    auto it = impl->fields.find(field);
    if (it == impl->fields.end()) NoSuchField(field, impl->className);
    // The copy is made before the lock is released, so a concurrent SetField cannot change it
    // halfway.
    return it->second;
}

void JavaObject::SetField(const std::string& field, JavaValue value) const {
    if (!impl)
        throw JavaException("java.lang.NullPointerException: Attempt to write field '" + field +
                            "' on a null object reference");
    std::lock_guard lock(impl->fieldMutex);
    auto it = impl->fields.find(field);
    if (it == impl->fields.end()) NoSuchField(field, impl->className);
    // Only the name is checked; the new value may have another type than the old one.
    it->second = std::move(value);
}

JavaValue::JavaValue(JavaBytes v) : data(std::move(v)) {}
JavaValue::JavaValue(JavaObject v) : data(std::move(v)) {}
JavaValue::JavaValue(std::shared_ptr<JavaProxy> v) : data(std::move(v)) {}

bool JavaValue::IsNull() const {
    // Null has several forms: no payload at all, or an object, array or proxy payload whose
    // pointer is empty. An empty string, 0 and false are not null.
    if (Is<std::monostate>()) return true;
    if (auto* o = std::get_if<JavaObject>(&data)) return o->IsNull();
    if (auto* b = std::get_if<JavaBytes>(&data)) return !*b;
    if (auto* p = std::get_if<std::shared_ptr<JavaProxy>>(&data)) return !*p;
    return false;
}

std::string JavaValue::TypeName() const {
    // Has one overload for each alternative of `Data`; a type added to the variant needs its own
    // here.
    struct Name {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool) const { return "boolean"; }
        std::string operator()(int32_t) const { return "int"; }
        std::string operator()(int64_t) const { return "long"; }
        std::string operator()(float) const { return "float"; }
        std::string operator()(double) const { return "double"; }
        std::string operator()(const std::string&) const { return "java.lang.String"; }
        std::string operator()(const JavaBytes&) const { return "byte[]"; }
        std::string operator()(const JavaObject& o) const { return o.IsNull() ? "null" : o.ClassName(); }
        std::string operator()(const std::shared_ptr<JavaProxy>& p) const {
            return p ? p->InterfaceName() : "null";
        }
    };
    return std::visit(Name{}, data);
}

namespace {

[[noreturn]] void CastError(const JavaValue& value, const char* wanted) {
    throw JavaException("java.lang.ClassCastException: " + value.TypeName() + " cannot be cast to " + wanted);
}

// Converts nothing and returns a reference into the variant, which is valid only while the value
// lives and is not reassigned.
template <typename T>
const T& Expect(const JavaValue::Data& data, const JavaValue& self, const char* wanted) {
    if (auto* v = std::get_if<T>(&data)) return *v;
    CastError(self, wanted);
}

}  // namespace

bool JavaValue::AsBool() const {
    return Expect<bool>(data, *this, "boolean");
}
int32_t JavaValue::AsInt() const {
    return Expect<int32_t>(data, *this, "int");
}
int64_t JavaValue::AsLong() const {
    // An int 5 reads as the long 5, but AsInt on a long 5 raises "long cannot be cast to int".
    if (auto* v = std::get_if<int32_t>(&data)) return *v;
    return Expect<int64_t>(data, *this, "long");
}
float JavaValue::AsFloat() const {
    return Expect<float>(data, *this, "float");
}
double JavaValue::AsDouble() const {
    // Only a float widens here; an int or a long raises.
    if (auto* v = std::get_if<float>(&data)) return *v;
    return Expect<double>(data, *this, "double");
}
const std::string& JavaValue::AsString() const {
    // A null value raises too, so callers that accept null test IsNull first.
    return Expect<std::string>(data, *this, "java.lang.String");
}
const JavaBytes& JavaValue::AsBytes() const {
    return Expect<JavaBytes>(data, *this, "byte[]");
}
const JavaObject& JavaValue::AsObject() const {
    // An untyped null has no object payload to refer to, so this shared null handle stands in for
    // it.
    static const JavaObject null;
    if (Is<std::monostate>()) return null;
    return Expect<JavaObject>(data, *this, "java.lang.Object");
}
const std::shared_ptr<JavaProxy>& JavaValue::AsProxy() const {
    return Expect<std::shared_ptr<JavaProxy>>(data, *this, "java.lang.reflect.Proxy");
}

JavaProxy::JavaProxy(std::string interfaceName) : interfaceName(std::move(interfaceName)) {}

void JavaProxy::On(const std::string& method, JavaMethod handler) {
    std::lock_guard lock(mutex);
    // A second handler for the same method replaces the first.
    handlers[method] = std::move(handler);
}

JavaValue JavaProxy::Invoke(const std::string& method, JavaArgs args) {
    JavaMethod handler;
    {
        std::lock_guard lock(mutex);
        auto it = handlers.find(method);
        // The handler is copied so that it can run after the lock is released; it may then call On
        // or Invoke on this same proxy without a deadlock.
        if (it != handlers.end()) handler = it->second;
    }
    if (!handler)
        throw JavaException("java.lang.AbstractMethodError: " + interfaceName + "." + method +
                            " is not implemented by the proxy");
    return handler(args);
}

}  // namespace platform::java
