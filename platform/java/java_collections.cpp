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

void Arity(const JavaArgs& args, size_t count, const std::string& method) {
    if (args.size() != count)
        throw JavaException("java.lang.IllegalArgumentException: " + method + " takes " + std::to_string(count) +
                            " arguments, " + std::to_string(args.size()) + " given");
}

// A typed Bundle accessor pair: put<Type>(key, value) and get<Type>(key[, default]).
template <typename T>
void AddTyped(std::map<std::string, JavaMethod>& methods, const EntriesPtr& entries, const std::string& type,
              JavaValue fallback) {
    methods["put" + type] = [entries, type](JavaArgs& args) -> JavaValue {
        Arity(args, 2, "put" + type);
        const std::string& key = args[0].AsString();
        if (!args[1].Is<T>() && !(args[1].IsNull() && (type == "String" || type == "ByteArray")))
            throw JavaException("java.lang.ClassCastException: " + args[1].TypeName() + " passed to put" + type);
        std::lock_guard lock(entries->mutex);
        entries->values[key] = args[1];
        return {};
    };
    methods["get" + type] = [entries, type, fallback](JavaArgs& args) -> JavaValue {
        if (args.empty() || args.size() > 2) Arity(args, 1, "get" + type);
        const JavaValue def = args.size() == 2 ? args[1] : fallback;
        std::lock_guard lock(entries->mutex);
        auto it = entries->values.find(args[0].AsString());
        if (it == entries->values.end() || !it->second.Is<T>()) return def;
        return it->second;
    };
}

void AddCommon(std::map<std::string, JavaMethod>& methods, const EntriesPtr& entries) {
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
        JavaValue& slot = entries->values[args[0].AsString()];
        JavaValue old = std::move(slot);
        slot = args[1];
        return old;
    };
    methods["get"] = [entries](JavaArgs& args) -> JavaValue {
        Arity(args, 1, "get");
        std::lock_guard lock(entries->mutex);
        auto it = entries->values.find(args[0].AsString());
        return it == entries->values.end() ? JavaValue{} : it->second;
    };
    AddCommon(methods, entries);
    return JavaObject("java.util.HashMap", std::move(methods));
}

}  // namespace

std::vector<JavaClassDefinition> CollectionClasses() {
    std::vector<JavaClassDefinition> classes;
    classes.push_back({"android.os.Bundle", &NewBundle, {}, {}});
    classes.push_back({"java.util.HashMap", &NewHashMap, {}, {}});
    return classes;
}

}  // namespace platform::java
