#pragma once
// Objects that write and read their own JSON. A registered type opts in with
// `.Implements<ICustomJsonSerialization>()`; the serializer then uses these in place of the
// type's fields, wherever the object appears (top level, field, element).
#include <string>

namespace Veldane {
class PropertyTree;
}

namespace Veldane::Serialization::Json {

class ICustomJsonSerialization {
public:
    virtual ~ICustomJsonSerialization() = default;
    // One complete JSON value. Text that is not JSON is refused by the writer (logged, written as
    // null) so one faulty object cannot spoil the document around it.
    virtual std::string Serialize() const = 0;
    virtual void Deserialize(const PropertyTree& tree) = 0;
};

}  // namespace Veldane::Serialization::Json
