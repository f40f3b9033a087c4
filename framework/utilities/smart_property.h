#pragma once
// An observable value holder. Setting a different value stores it and then raises, in order,
// `ValueChanged` (new), `ValueChangedFrom` (old, new), then tells the trees that hold it, then
// `SmartPropertyValueChanged` (the property); setting an equal value does nothing. `Update` stores silently
// so a caller can change many values first and announce them afterwards with `SendUpdateEvent`.
//
// Leaves of a `PropertyTree` are `SmartProperty<std::string>`. A leaf that came from a typed source
// (the JSON reader) may carry a kind tag; this layer keeps and copies it without reading it.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "engine/core/event.h"
#include "framework/utilities/change_sinks.h"

namespace Veldane {

template <typename T>
class SmartProperty {
public:
    SmartProperty() = default;
    explicit SmartProperty(T value) : storedValue(std::move(value)) {}
    SmartProperty(T value, std::optional<uint8_t> kind) : storedValue(std::move(value)), kindTag(kind) {}
    virtual ~SmartProperty() = default;
    // Events are not copied: a copy is a fresh property with the same value and kind.
    SmartProperty(const SmartProperty&) = delete;
    SmartProperty& operator=(const SmartProperty&) = delete;

    const T& Value() const { return storedValue; }
    void SetValue(T value) {
        if (storedValue == value) return;
        T old = std::exchange(storedValue, std::move(value));
        SendUpdateEvent(old);
    }
    operator const T&() const { return storedValue; }  // NOLINT: reads as its value, like the original

    // Stores without raising events; answers whether the value changed.
    bool Update(T value) {
        if (storedValue == value) return false;
        storedValue = std::move(value);
        return true;
    }
    // Raises the three events for a change from `old` to the current value.
    void SendUpdateEvent(const T& old) {
        // Handlers may set the value again; each event gets the values of this change.
        const T current = storedValue;
        ValueChanged.Invoke(current);
        ValueChangedFrom.Invoke(old, current);
        sinks.Notify();
        SmartPropertyValueChanged.Invoke(*this);
    }

    std::optional<uint8_t> Kind() const { return kindTag; }
    void SetKind(std::optional<uint8_t> kind) { kindTag = kind; }

    // A fresh property with the same value and kind; subclasses that add state override it.
    virtual std::shared_ptr<SmartProperty> Clone() const {
        return std::make_shared<SmartProperty>(storedValue, kindTag);
    }

    // The trees holding this value; they attach and detach themselves.
    ChangeSinks& Sinks() { return sinks; }

    engine::Event<const T&> ValueChanged;
    engine::Event<const T&, const T&> ValueChangedFrom;
    engine::Event<SmartProperty&> SmartPropertyValueChanged;

private:
    T storedValue{};
    std::optional<uint8_t> kindTag;
    ChangeSinks sinks;
};

}  // namespace Veldane
