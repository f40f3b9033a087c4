/*
 * Implements key/value containers and object arrays as Java objects whose methods are lambdas. The
 * lambdas of one container share its storage through a shared pointer, so the data lives as long
 * as any of them does, and they lock its mutex around each access. Bundles add typed accessors and
 * hash maps an untyped put, on top of operations common to both. To list the keys, a caller goes
 * from keySet to toArray and then reads the resulting array object through the static Array
 * methods.
 */
#include "platform/java/java_collections.h"

#include <memory>
#include <mutex>

namespace platform::java {

namespace {

struct Entries {
    std::mutex mutex;
    std::map<std::string, JavaValue> values;
};

using EntriesPtr = std::shared_ptr<Entries>;

// Handlers that take a fixed number of arguments call this before they index args.
void Arity(const JavaArgs& args, size_t count, const std::string& method) {
    if (args.size() != count)
        throw JavaException("java.lang.IllegalArgumentException: " + method + " takes " +
                            std::to_string(count) + " arguments, " + std::to_string(args.size()) + " given");
}

// A typed Bundle accessor pair: put<Type>(key, value) and get<Type>(key[, default]).
template <typename T>
void AddTyped(std::map<std::string, JavaMethod>& methods, const EntriesPtr& entries, const std::string& type,
              JavaValue fallback) {
    // The captured entries pointer keeps the storage alive after NewBundle returns. type is
    // captured by value because the parameter refers to a temporary that is gone by the time the
    // method is called.
    methods["put" + type] = [entries, type](JavaArgs& args) -> JavaValue {
        Arity(args, 2, "put" + type);
        const std::string& key = args[0].AsString();
        // Null gets an exemption only for String and ByteArray, which are reference types in Java;
        // the primitive types have no null.
        if (!args[1].Is<T>() && !(args[1].IsNull() && (type == "String" || type == "ByteArray")))
            throw JavaException("java.lang.ClassCastException: " + args[1].TypeName() + " passed to put" +
                                type);
        std::lock_guard lock(entries->mutex);
        entries->values[key] = args[1];
        return {};
    };
    methods["get" + type] = [entries, type, fallback](JavaArgs& args) -> JavaValue {
        // Arity runs here only when the count is 0 or above 2, so it is certain to raise. The
        // message asks for one argument because the default is optional.
        if (args.empty() || args.size() > 2) Arity(args, 1, "get" + type);
        const JavaValue def = args.size() == 2 ? args[1] : fallback;
        std::lock_guard lock(entries->mutex);
        auto it = entries->values.find(args[0].AsString());
        // A missing key and a value of another type take the same path: after putString("k", "5"),
        // getInt("k") gives 0 and getInt("k", 7) gives 7.
        if (it == entries->values.end() || !it->second.Is<T>()) return def;
        return it->second;
    };
}

// An Object[] as the bridge hands it out: read through java.lang.reflect.Array.
JavaObject NewObjectArray(std::vector<JavaValue> values) {
    // Shared and const: the elements do not change after this, so length and get need no lock.
    auto items = std::make_shared<const std::vector<JavaValue>>(std::move(values));
    std::map<std::string, JavaMethod> methods;
    methods["length"] = [items](JavaArgs&) -> JavaValue { return static_cast<int32_t>(items->size()); };
    methods["get"] = [items](JavaArgs& args) -> JavaValue {
        Arity(args, 1, "get");
        const int32_t index = args[0].AsInt();
        // Valid indexes run from 0 to size minus 1. The sign is tested before the cast because
        // size_t cannot hold a negative number.
        if (index < 0 || static_cast<size_t>(index) >= items->size())
            throw JavaException("java.lang.ArrayIndexOutOfBoundsException: " + std::to_string(index));
        return (*items)[static_cast<size_t>(index)];
    };
    return JavaObject("java.lang.Object[]", std::move(methods));
}

// Recognises an array by its class name alone, so the text here must match the name NewObjectArray
// gives. The kind and null tests come first because ClassName is asked of the object itself.
JavaObject ArrayArgument(const JavaArgs& args, const std::string& method) {
    if (args.empty() || !args[0].Is<JavaObject>() || args[0].IsNull() ||
        args[0].AsObject().ClassName() != "java.lang.Object[]")
        throw JavaException("java.lang.IllegalArgumentException: Array." + method + " takes an array");
    return args[0].AsObject();
}

// Adds the operations common to both containers. The untyped get sits beside a bundle's typed
// getters and answers whatever is stored, or an empty value for an absent key.
void AddCommon(std::map<std::string, JavaMethod>& methods, const EntriesPtr& entries) {
    methods["get"] = [entries](JavaArgs& args) -> JavaValue {
        Arity(args, 1, "get");
        std::lock_guard lock(entries->mutex);
        auto it = entries->values.find(args[0].AsString());
        return it == entries->values.end() ? JavaValue{} : it->second;
    };
    // A snapshot of the keys, in key order.
    methods["keySet"] = [entries](JavaArgs&) -> JavaValue {
        std::vector<JavaValue> keys;
        {
            // The lock covers only the copying of the keys; building the set needs no access to
            // the shared map. Later puts and removes do not show in a set already handed out.
            std::lock_guard lock(entries->mutex);
            for (const auto& entry : entries->values) keys.emplace_back(entry.first);
        }
        auto snapshot = std::make_shared<const std::vector<JavaValue>>(std::move(keys));
        std::map<std::string, JavaMethod> set;
        set["size"] = [snapshot](JavaArgs&) -> JavaValue { return static_cast<int32_t>(snapshot->size()); };
        set["toArray"] = [snapshot](JavaArgs&) -> JavaValue { return NewObjectArray(*snapshot); };
        return JavaObject("java.util.Set", std::move(set));
    };
    methods["containsKey"] = [entries](JavaArgs& args) -> JavaValue {
        Arity(args, 1, "containsKey");
        std::lock_guard lock(entries->mutex);
        return entries->values.contains(args[0].AsString());
    };
    methods["remove"] = [entries](JavaArgs& args) -> JavaValue {
        Arity(args, 1, "remove");
        std::lock_guard lock(entries->mutex);
        auto it = entries->values.find(args[0].AsString());
        if (it == entries->values.end()) return {};
        // Moved out first, because erase destroys the map node that holds the value.
        JavaValue old = std::move(it->second);
        entries->values.erase(it);
        return old;
    };
    methods["size"] = [entries](JavaArgs&) -> JavaValue {
        std::lock_guard lock(entries->mutex);
        return static_cast<int32_t>(entries->values.size());
    };
    methods["isEmpty"] = [entries](JavaArgs&) -> JavaValue {
        std::lock_guard lock(entries->mutex);
        return entries->values.empty();
    };
    methods["clear"] = [entries](JavaArgs&) -> JavaValue {
        std::lock_guard lock(entries->mutex);
        entries->values.clear();
        return {};
    };
}

JavaObject NewBundle(JavaArgs&) {
    auto entries = std::make_shared<Entries>();
    std::map<std::string, JavaMethod> methods;
    AddTyped<std::string>(methods, entries, "String", {});
    AddTyped<bool>(methods, entries, "Boolean", false);
    // The fallbacks are written with exact types, int32_t{0} here and int64_t{0} below, so that
    // the default has the same type as the values the getter returns.
    AddTyped<int32_t>(methods, entries, "Int", int32_t{0});
    AddTyped<int64_t>(methods, entries, "Long", int64_t{0});
    AddTyped<float>(methods, entries, "Float", 0.0f);
    AddTyped<double>(methods, entries, "Double", 0.0);
    AddTyped<JavaBytes>(methods, entries, "ByteArray", {});
    AddCommon(methods, entries);
    return JavaObject("android.os.Bundle", std::move(methods));
}

JavaObject NewHashMap(JavaArgs&) {
    auto entries = std::make_shared<Entries>();
    std::map<std::string, JavaMethod> methods;
    methods["put"] = [entries](JavaArgs& args) -> JavaValue {
        Arity(args, 2, "put");
        std::lock_guard lock(entries->mutex);
        // operator[] creates an empty slot for a new key, so the first put returns an empty value
        // and a later one returns what it replaced: put("k", 1) answers empty, then put("k", 2)
        // answers 1.
        JavaValue& slot = entries->values[args[0].AsString()];
        JavaValue old = std::move(slot);
        slot = args[1];
        return old;
    };
    AddCommon(methods, entries);
    return JavaObject("java.util.HashMap", std::move(methods));
}

}  // namespace

std::vector<JavaClassDefinition> CollectionClasses() {
    std::vector<JavaClassDefinition> classes;
    classes.push_back({"android.os.Bundle", &NewBundle, {}, {}});
    classes.push_back({"java.util.HashMap", &NewHashMap, {}, {}});
    // Array has no constructor, so NewObject raises for it; the class exists for its static
    // methods.
    JavaClassDefinition array{"java.lang.reflect.Array", {}, {}, {}};
    array.staticMethods["getLength"] = [](JavaArgs& args) -> JavaValue {
        return ArrayArgument(args, "getLength").Call("length");
    };
    array.staticMethods["get"] = [](JavaArgs& args) -> JavaValue {
        Arity(args, 2, "Array.get");
        // Only the index is forwarded: the array object's own get takes exactly one argument, and
        // args[0] is the array itself.
        JavaArgs index{args[1]};
        return ArrayArgument(args, "get").Call("get", index);
    };
    classes.push_back(std::move(array));
    return classes;
}

}  // namespace platform::java
