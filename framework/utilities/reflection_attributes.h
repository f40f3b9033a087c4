#pragma once
// General declarations on registered types and fields.
#include <string>

namespace Veldane::Reflection {

// On a type: a full name it had before, so configuration and saved JSON that still use it resolve.
struct FormerlyKnownAsAttribute {
    std::string PreviousName;
};

// On a public field: not to be serialized.
struct NonSerializedAttribute {};

// On a non-public field: to be serialized (the engine's serialize-field mark).
struct SerializeFieldAttribute {};

}  // namespace Veldane::Reflection
