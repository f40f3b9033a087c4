#pragma once
// Raised (always thrown, never only logged) for text that is not JSON: callers such as the
// configuration loader catch it and report their own error.
#include <string>

#include "framework/utilities/errors.h"

namespace Veldane::Serialization::Json {

class InvalidJsonFormatException : public FormatException {
public:
    explicit InvalidJsonFormatException(std::string message);
    const char* TypeName() const override { return "InvalidJsonFormatException"; }
};

}  // namespace Veldane::Serialization::Json
