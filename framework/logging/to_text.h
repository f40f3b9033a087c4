#pragma once
// How log arguments become text: the overload set used by deferred formatting. Numbers are
// written in the invariant culture (a '.' decimal point, no grouping); bool reads "True" or
// "False"; a null pointer or null string is empty; an engine object is its name. Other types
// take part by declaring a `ToText(const T&)` that argument-dependent lookup finds.
#include <concepts>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/object.h"

namespace Veldane {

std::string ToText(std::string_view text);
inline std::string ToText(const std::string& text) {
    return text;
}
std::string ToText(const char* text);
std::string ToText(char c);
std::string ToText(bool value);
std::string ToText(double value);
std::string ToText(float value);
inline std::string ToText(long double value) {
    return ToText(static_cast<double>(value));
}
std::string ToText(long long value);
std::string ToText(unsigned long long value);
std::string ToText(const engine::Object* object);
inline std::string ToText(std::nullptr_t) {
    return {};
}
inline std::string ToText(const std::filesystem::path& path) {
    return path.string();
}
// A scene handle reads as its object's name, or empty once the object is gone.
template <typename T>
requires std::is_base_of_v<engine::Object, T> std::string ToText(const engine::Ref<T>& ref) {
    return ToText(static_cast<const engine::Object*>(ref.Get()));
}

template <std::integral I>
requires(!std::same_as<I, bool> && !std::same_as<I, char>) std::string ToText(I value) {
    if constexpr (std::is_signed_v<I>)
        return ToText(static_cast<long long>(value));
    else
        return ToText(static_cast<unsigned long long>(value));
}

// A pointer to anything but an engine object has no text; refuse it rather than print "True".
template <typename T>
requires(!std::is_base_of_v<engine::Object, std::remove_cv_t<T>> &&
         !std::same_as<std::remove_cv_t<T>, char>) std::string ToText(T*)
= delete;

}  // namespace Veldane
