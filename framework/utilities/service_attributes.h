#pragma once
// Declarations by which the framework's start-up finds, configures and orders its services. They
// are attached to registered types (`TypeBuilder::Attribute`) and read back by their C++ type.
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace Veldane {

// On a service interface: a '/'-separated configuration path whose value names the implementation,
// and the full type name used when that value is empty. Such an interface defines a keyed service.
struct ServiceTypeKeyAttribute {
    std::string TypeKey;
    std::string DefaultType;
};

// On an interface: the interface by which an unkeyed service class is identified.
struct ServiceIdentifyingTypeAttribute {};

// On a service interface or class.
struct ServiceInitializationConfigurationAttribute {
    bool FailCoreInitializationOnServiceInitializationFail = false;
};

// A list of services named by full type name, or by C++ type (resolved to the registered full name
// when read, so the named types may be registered later).
class ServiceTypeList {
public:
    ServiceTypeList() = default;
    explicit ServiceTypeList(std::vector<std::string> names) : names(std::move(names)) {}
    explicit ServiceTypeList(std::vector<std::type_index> types) : types(std::move(types)) {}

    // The names given, then those of the types given; an unregistered type is left out.
    std::vector<std::string> Names() const;

private:
    std::vector<std::string> names;
    std::vector<std::type_index> types;
};

// On a service class: services that must exist exactly once and start before it.
struct RequiredServicesAttribute : ServiceTypeList {
    using ServiceTypeList::ServiceTypeList;
    std::vector<std::string> RequiredServicesTypeNames() const { return Names(); }
};

// On a service class: services that start before it when they are present.
struct InitializeAfterServicesAttribute : ServiceTypeList {
    using ServiceTypeList::ServiceTypeList;
    std::vector<std::string> ServicesTypeNames() const { return Names(); }
};

template <typename... T>
std::vector<std::type_index> TypesOf() {
    return {std::type_index(typeid(T))...};
}

}  // namespace Veldane
