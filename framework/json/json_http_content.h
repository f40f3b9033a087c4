#pragma once
// Request bodies that carry JSON: the UTF-8 bytes of a value's JSON text with the media type
// "application/json". `JsonHttpContent` is a body; `JsonPayload` is a whole request payload with
// its method ("POST" unless told otherwise). The HTTP layer sends the bytes as they are.
#include <string>
#include <string_view>
#include <utility>

#include "framework/json/json.h"

namespace Veldane::Serialization::Json {

inline constexpr std::string_view kJsonMediaType = "application/json";

class JsonHttpContent {
public:
    // The JSON of any value the serializer writes.
    template <typename T>
    explicit JsonHttpContent(const T& value) : bytes(Json::SerializeToString(value)) {}
    // Text that already is JSON.
    static JsonHttpContent FromJsonText(std::string json);

    std::string_view MediaType() const { return kJsonMediaType; }
    const std::string& Bytes() const { return bytes; }

private:
    struct Raw {};
    JsonHttpContent(Raw, std::string json) : bytes(std::move(json)) {}
    std::string bytes;
};

class JsonPayload {
public:
    static constexpr std::string_view DefaultMethod = "POST";

    template <typename T>
    explicit JsonPayload(const T& value, std::string method = std::string(DefaultMethod))
        : method(std::move(method)), bytes(Json::SerializeToString(value)) {}
    static JsonPayload FromJsonText(std::string json, std::string method = std::string(DefaultMethod));

    std::string_view ContentType() const { return kJsonMediaType; }
    const std::string& Method() const { return method; }
    const std::string& Bytes() const { return bytes; }

private:
    struct Raw {};
    JsonPayload(Raw, std::string json, std::string method)
        : method(std::move(method)), bytes(std::move(json)) {}
    std::string method;
    std::string bytes;
};

}  // namespace Veldane::Serialization::Json
