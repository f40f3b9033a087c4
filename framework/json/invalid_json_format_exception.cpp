/*
 * Passes the message by move to the FormatException base, which does the rest.
 */
#include "framework/json/invalid_json_format_exception.h"

#include <utility>

namespace Veldane::Serialization::Json {

InvalidJsonFormatException::InvalidJsonFormatException(std::string message)
    : FormatException(std::move(message)) {}

}  // namespace Veldane::Serialization::Json
