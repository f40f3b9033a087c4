/*
 * Plain enums and structs, plus the registration calls that make them known to TypeRegistry, so
 * that tests can write, read and describe them by type. The structs carry no markers themselves:
 * field names, aliases, visibility and attributes exist only in RegisterTypes, which ties each
 * registered name to a member pointer. A new field therefore needs both a member and a
 * registration line. RegisterTypes has to run before a test looks up one of these types.
 */
#pragma once
// Registered types the object tests write and read.
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/json/custom_json_serialization.h"
#include "framework/json/json_attributes.h"
#include "framework/utilities/invariant_date_time.h"
#include "framework/utilities/property_tree.h"
#include "framework/utilities/reflection_attributes.h"
#include "framework/utilities/type_registry.h"

namespace json_test {

// Values start at 1, so a value-initialized Color (0) matches no registered name. Members of this
// type need an explicit initial value, as Sample::color has.
enum class Color { Red = 1, Green = 2, Blue = 3 };
// Written by name: the type is marked SerializeToJsonAsString.
enum class Mode { Off = 0, On = 1 };

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// Abstract and registered as an interface: a pointer to it holds either null or an implementing
// type such as Circle or Square, so the declared field type alone can't tell a reader what to
// create.
struct IShape {
    virtual ~IShape() = default;
    virtual double Area() const = 0;
};
struct Circle : IShape {
    double radius = 0;
    // The factor is exactly 3.0, so small whole radii give exact results that can be compared with
    // ==: radius 2 gives 12.
    double Area() const override { return 3.0 * radius * radius; }
};
struct Square : IShape {
    double side = 0;
    double Area() const override { return side * side; }
};

// The virtual destructor makes the type polymorphic, so the real type behind a Base pointer can be
// found at run time. Unlike IShape it can also be created itself.
struct Base {
    virtual ~Base() = default;
    int baseValue = 0;
};
// Registration lists only extra here and names Base as the base type; baseValue is registered on
// Base alone.
struct Derived : Base {
    std::string extra;
};
// Shares no base or interface with the other types, so it can't be assigned to a Base or IShape
// pointer.
struct Unrelated {
    int z = 0;
};

// Always names its type.
struct Tagged {
    int id = 0;
};

// Writes itself as {"v":"major.minor"}.
struct Version : Veldane::Serialization::Json::ICustomJsonSerialization {
    int major = 0;
    int minor = 0;
    bool broken = false;  // writes text that is not JSON
    std::string Serialize() const override {
        if (broken) return "{not json";
        // Joined without escaping, which is enough because two integers yield only digits and
        // minus signs. major 1 and minor 2 give {"v":"1.2"}.
        return "{\"v\":\"" + std::to_string(major) + "." + std::to_string(minor) + "\"}";
    }
    void Deserialize(const Veldane::PropertyTree& tree) override {
        auto v = tree.GetProperty("v");
        // Without "v" both numbers keep the values they had before the call.
        if (!v) return;
        const std::string& text = v->Value();
        // For "12.3" the dot is at 2, so the first two characters give major 12 and the rest from
        // position 3 gives minor 3. std::stoi throws if a part doesn't start with a number, as
        // with "1.".
        const size_t dot = text.find('.');
        major = std::stoi(text.substr(0, dot));
        minor = std::stoi(text.substr(dot + 1));
    }
};

struct Sample {
    int count = 0;
    int64_t big = 0;
    uint64_t ubig = 0;
    int8_t small = 0;
    uint8_t byte = 0;
    int16_t shortValue = 0;
    uint32_t unsignedValue = 0;
    float ratio = 0;
    double precise = 0;
    bool flag = false;
    char letter = 'a';
    std::string text;
    std::string renamed;   // alias "alias_name"
    // From hidden to asText the defaults run from 7 to 13, each different, so a number in the
    // output points to one of these fields and an untouched field still shows its own default.
    int hidden = 7;        // DontSerializeToJson
    int transient = 8;     // NonSerialized
    // In C++ this member is public so that its address can be taken outside the struct. What makes
    // it non-public to the registry is NonPublicField in RegisterTypes.
    int secret = 9;        // non-public, unmarked
    int included = 10;     // non-public, SerializeToJson
    int engineField = 11;  // non-public, SerializeField
    int excluded = 12;     // non-public, SerializeToJson and DontSerializeToJson
    int asText = 13;       // SerializeToJsonAsString
    Color color = Color::Red;
    Mode mode = Mode::Off;
    std::vector<int> numbers;
    std::array<int, 3> triple{};
    // std::vector<bool> hands out proxy objects instead of bool references, so element access
    // written for the other vectors doesn't fit it unchanged.
    std::vector<bool> bits;
    std::vector<std::string> words;
    std::vector<std::vector<int>> grid;
    std::map<std::string, int> scores;
    // JSON object keys are strings, so the enum keys here and the int keys of byNumber have to be
    // turned into text and back.
    std::map<Color, std::string> byColor;
    std::map<int, double> byNumber;
    Point point;
    std::vector<Point> points;
    std::shared_ptr<IShape> shape;
    std::vector<std::shared_ptr<IShape>> shapes;
    std::map<std::string, std::shared_ptr<IShape>> namedShapes;
    std::shared_ptr<Base> base;
    std::shared_ptr<Tagged> tagged;
    // Can be null, whereas settings below is held by value and is always present, if only as an
    // empty tree.
    std::shared_ptr<Veldane::PropertyTree> extraData;
    Veldane::PropertyTree settings;
    Version version;
};

struct GenericHolder {
    std::shared_ptr<IShape> payload;
    std::vector<std::shared_ptr<IShape>> payloads;
    std::map<std::string, int> table;
    int number = 0;
    std::shared_ptr<IShape> plain;  // not generic, for contrast
};

// after is registered behind both timestamp fields, so a test can see whether the fields that
// follow them are still handled.
struct Stamped {
    Veldane::Timestamp at;
    std::vector<Veldane::Timestamp> history;
    int after = 0;
};

// Shared objects can form a cycle.
struct Link {
    int id = 0;
    // A closed cycle of shared pointers keeps itself alive. A test that builds one must reset a
    // next pointer before it ends, or the objects leak.
    std::shared_ptr<Link> next;
};

// Being inline, the function has one once_flag for the whole program, so every suite that includes
// this header can call it and the registrations still run once.
inline void RegisterTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        using namespace Veldane::Reflection;
        using namespace Veldane::Serialization::Json;
        TypeRegistry::RegisterEnum<Color>("Tests.Json.Color")
            .Value("Red", Color::Red)
            .Value("Green", Color::Green)
            .Value("Blue", Color::Blue);
        // The string marker sits on the enum type and so concerns every Mode field; Sample::asText
        // instead carries it on a single field.
        TypeRegistry::RegisterEnum<Mode>("Tests.Json.Mode")
            .Value("Off", Mode::Off)
            .Value("On", Mode::On)
            .Attribute(SerializeToJsonAsStringAttribute{});
        TypeRegistry::Register<Point>("Tests.Json.Point")
            .ValueType()
            .Field("x", &Point::x)
            .Field("y", &Point::y);
        TypeRegistry::Register<IShape>("Tests.Json.IShape").Interface();
        // The older name is registered beside the current one, so tests can read data that still
        // says Tests.Json.OldCircle.
        TypeRegistry::Register<Circle>("Tests.Json.Circle")
            .Implements<IShape>()
            .FormerlyKnownAs("Tests.Json.OldCircle")
            .Field("radius", &Circle::radius);
        TypeRegistry::Register<Square>("Tests.Json.Square").Implements<IShape>().Field("side", &Square::side);
        TypeRegistry::Register<Base>("Tests.Json.Base").Field("baseValue", &Base::baseValue);
        TypeRegistry::Register<Derived>("Tests.Json.Derived").Base<Base>().Field("extra", &Derived::extra);
        TypeRegistry::Register<Unrelated>("Tests.Json.Unrelated").Field("z", &Unrelated::z);
        TypeRegistry::Register<Tagged>("Tests.Json.Tagged")
            .Attribute(EncodeInstanceTypeToJsonAttribute{})
            .Field("id", &Tagged::id);
        // minor is not registered, so handling this type field by field would lose it; Serialize
        // and Deserialize carry both numbers.
        TypeRegistry::Register<Version>("Tests.Json.Version")
            .Implements<ICustomJsonSerialization>()
            .Field("major", &Version::major);
        TypeRegistry::Register<Sample>("Tests.Json.Sample")
            .Field("count", &Sample::count)
            .Field("big", &Sample::big)
            .Field("ubig", &Sample::ubig)
            .Field("small", &Sample::small)
            .Field("byte", &Sample::byte)
            .Field("shortValue", &Sample::shortValue)
            .Field("unsignedValue", &Sample::unsignedValue)
            .Field("ratio", &Sample::ratio)
            .Field("precise", &Sample::precise)
            .Field("flag", &Sample::flag)
            .Field("letter", &Sample::letter)
            .Field("text", &Sample::text)
            .Field("renamed", &Sample::renamed, SerializeToJsonAsAttribute{"alias_name"})
            .Field("hidden", &Sample::hidden, DontSerializeToJsonAttribute{})
            .Field("transient", &Sample::transient, NonSerializedAttribute{})
            .NonPublicField("secret", &Sample::secret)
            .NonPublicField("included", &Sample::included, SerializeToJsonAttribute{})
            .NonPublicField("engineField", &Sample::engineField, SerializeFieldAttribute{})
            .NonPublicField("excluded", &Sample::excluded, SerializeToJsonAttribute{},
                            DontSerializeToJsonAttribute{})
            .Field("asText", &Sample::asText, SerializeToJsonAsStringAttribute{})
            .Field("color", &Sample::color)
            .Field("mode", &Sample::mode)
            .Field("numbers", &Sample::numbers)
            .Field("triple", &Sample::triple)
            .Field("bits", &Sample::bits)
            .Field("words", &Sample::words)
            .Field("grid", &Sample::grid)
            .Field("scores", &Sample::scores)
            .Field("byColor", &Sample::byColor)
            .Field("byNumber", &Sample::byNumber)
            .Field("point", &Sample::point)
            .Field("points", &Sample::points)
            .Field("shape", &Sample::shape)
            .Field("shapes", &Sample::shapes)
            .Field("namedShapes", &Sample::namedShapes)
            .Field("base", &Sample::base)
            .Field("tagged", &Sample::tagged)
            .Field("extraData", &Sample::extraData)
            .Field("settings", &Sample::settings)
            .Field("version", &Sample::version);
        // The generic marker is also put on a map and an int, so it is exercised beyond interface
        // pointers.
        TypeRegistry::Register<GenericHolder>("Tests.Json.GenericHolder")
            .Field("payload", &GenericHolder::payload, GenericObjectAttribute{})
            .Field("payloads", &GenericHolder::payloads, GenericObjectAttribute{})
            .Field("table", &GenericHolder::table, GenericObjectAttribute{})
            .Field("number", &GenericHolder::number, GenericObjectAttribute{})
            .Field("plain", &GenericHolder::plain);
        TypeRegistry::Register<Stamped>("Tests.Json.Stamped")
            .Field("at", &Stamped::at)
            .Field("history", &Stamped::history)
            .Field("after", &Stamped::after);
        TypeRegistry::Register<Link>("Tests.Json.Link").Field("id", &Link::id).Field("next", &Link::next);
    });
}

}  // namespace json_test
