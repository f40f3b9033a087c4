// The type registry and ReflectionUtility: assignability through bases and interfaces, safe casts
// of created instances, names (assembly-qualified, former, generic), creation by name with the
// expected-base check, attributes, and typed field access by name for every value kind.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/utilities/json_attributes.h"
#include "framework/utilities/reflection_utility.h"
#include "framework/utilities/service_attributes.h"
#include "framework/utilities/type_registry.h"
#include "tests/framework/utilities/utilities_test_support.h"

namespace regtest {

// A service hierarchy shaped like the framework's: interfaces as virtual bases, a class with two
// interfaces so that casting must adjust the pointer.
struct ICoreServiceBase {
    virtual ~ICoreServiceBase() = default;
    virtual bool IsInitialized() const = 0;
};
// Virtual inheritance leaves AssetsService with a single ICoreServiceBase, reached through both
// CoreService and IAssetsService. That is why CoreService's IsInitialized() also satisfies the
// asset interface; with plain inheritance that side would keep its own pure function and
// AssetsService would be abstract.
struct ICoreService : virtual ICoreServiceBase {};
struct IAssetsService : virtual ICoreService {
    virtual int Count() const = 0;
};
struct IOther {
    virtual ~IOther() = default;
    virtual int Other() const = 0;
};
// Initialize() stays pure, so this class is abstract. The creation and listing tests use it as the
// abstract class between the interfaces and AssetsService.
class CoreService : public virtual ICoreService {
public:
    bool IsInitialized() const override { return initialized; }
    virtual void Initialize() = 0;
    bool initialized = false;
};
class AssetsService : public CoreService, public virtual IAssetsService, public IOther {
public:
    void Initialize() override { initialized = true; }
    int Count() const override { return 42; }
    int Other() const override { return 7; }
    int cacheSize = 10;
};
// Registered, but related to none of the services or shapes, which makes it the type that casts,
// assignments and expected-base checks must refuse.
struct Unrelated {
    int value = 1;
};

// The gap between 1 and 5 matters: 3 fits the underlying type but has no name, and the text tests
// expect it to be rejected.
enum class Color { Red = 0, Green = 1, Blue = 5 };
// The values are single bits, so they combine: 3 is A with B and 5 is A with C. Bit 8 belongs to
// no name.
enum class Mask : uint8_t { None = 0, A = 1, B = 2, C = 4 };

struct Inner {
    int value = 0;
    std::string label;
};
// The virtual destructor makes Shape polymorphic, so the dynamic type behind a shared_ptr<Shape>
// can be found at run time and dynamic_cast works on it.
struct Shape {
    virtual ~Shape() = default;
    std::string name = "shape";
};
struct Circle : Shape {
    float radius = 1.f;
};
// Only the instantiation Pool<Inner> is registered, under a generic name that spells out its
// argument.
template <typename T>
struct Pool {
    std::vector<T> items;
};

// Gathers scalars, enumerations, nested objects, pointers, lists, maps and property trees in one
// object, so that a single instance serves all the field access tests.
struct AllKinds {
    bool b = false;
    char c = 'x';
    int8_t i8 = 0;
    int16_t i16 = 0;
    int32_t i32 = 0;
    int64_t i64 = 0;
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    std::string s;
    Color color = Color::Red;
    Mask mask = Mask::None;
    Inner inner;
    std::shared_ptr<Shape> shape;
    std::vector<int> ints;
    // std::vector<bool> packs its elements into bits and has no bool in memory to point at, so
    // element access has to go through a proxy, unlike the other lists.
    std::vector<bool> bools;
    std::array<float, 3> fixed{};
    std::vector<Inner> inners;
    std::vector<std::shared_ptr<Shape>> shapes;
    std::vector<std::vector<int>> nested;
    std::map<std::string, int> byName;
    std::map<Color, std::string> byColor;
    std::map<int, double> byNumber;
    Veldane::PropertyTree tree;
    std::shared_ptr<Veldane::PropertyTree> sharedTree;
    bool initialize = false;
    int skipped = 0;

    int Hidden() const { return hidden; }
    // Registration is a member because only the class itself can name &AllKinds::hidden, which is
    // private.
    static void Register();

private:
    int hidden = 3;
};

struct Clash {};

// Pairs a field of a registered type with one of a type that is not registered, so that Validate()
// has to tell them apart.
struct Broken {
    Unrelated registered;
    struct Unregistered {
        int x = 0;
    } missing;
};

using namespace Veldane;
using namespace Veldane::Reflection;
using namespace Veldane::Serialization::Json;

void AllKinds::Register() {
    // The order of these calls is the order in which DeclaredFields() returns the fields, and a
    // test expects "b" first and "hidden" last. The last three carry marks: "initialize" gets the
    // alias "init", "skipped" is kept out of JSON, and "hidden" is let into JSON although it is
    // not public.
    TypeRegistry::Register<AllKinds>("Test.AllKinds")
        .Field("b", &AllKinds::b)
        .Field("c", &AllKinds::c)
        .Field("i8", &AllKinds::i8)
        .Field("i16", &AllKinds::i16)
        .Field("i32", &AllKinds::i32)
        .Field("i64", &AllKinds::i64)
        .Field("u8", &AllKinds::u8)
        .Field("u16", &AllKinds::u16)
        .Field("u32", &AllKinds::u32)
        .Field("u64", &AllKinds::u64)
        .Field("f", &AllKinds::f)
        .Field("d", &AllKinds::d)
        .Field("s", &AllKinds::s)
        .Field("color", &AllKinds::color)
        .Field("mask", &AllKinds::mask)
        .Field("inner", &AllKinds::inner)
        .Field("shape", &AllKinds::shape)
        .Field("ints", &AllKinds::ints)
        .Field("bools", &AllKinds::bools)
        .Field("fixed", &AllKinds::fixed)
        .Field("inners", &AllKinds::inners)
        .Field("shapes", &AllKinds::shapes)
        .Field("nested", &AllKinds::nested)
        .Field("byName", &AllKinds::byName)
        .Field("byColor", &AllKinds::byColor)
        .Field("byNumber", &AllKinds::byNumber)
        .Field("tree", &AllKinds::tree)
        .Field("sharedTree", &AllKinds::sharedTree)
        .Field("initialize", &AllKinds::initialize, SerializeToJsonAsAttribute{"init"})
        .Field("skipped", &AllKinds::skipped, DontSerializeToJsonAttribute{})
        .NonPublicField("hidden", &AllKinds::hidden, SerializeFieldAttribute{});
}

// Runs before each test of the fixtures below, so types are usually registered already when it is
// called; repeating a registration changes nothing. The order of the calls shows in the results of
// GetInheritingTypes(), so moving or adding a service type changes what that test must expect.
void RegisterTestTypes() {
    TypeRegistry::Register<ICoreServiceBase>("Veldane.ICoreServiceBase").Interface();
    TypeRegistry::Register<ICoreService>("Veldane.ICoreService").Interface().Implements<ICoreServiceBase>();
    // The two attributes belong to the interface and not to the class that implements it; the
    // attribute test relies on that difference.
    TypeRegistry::Register<IAssetsService>("Veldane.Assets.IAssetsService")
        .Interface()
        .Implements<ICoreService>()
        .Attribute(ServiceTypeKeyAttribute{"servicesFacade/servicesConfig/assetsServiceType",
                                           "Veldane.Assets.AssetsService"})
        .Attribute(ServiceInitializationConfigurationAttribute{true});
    TypeRegistry::Register<IOther>("Test.IOther").Interface();
    TypeRegistry::Register<CoreService>("Veldane.CoreService").Implements<ICoreService>();
    // Direct interfaces are reported in the order of these Implements() calls, so IAssetsService
    // comes before IOther in AllInterfaces(). The former name is found only by lookups that
    // include former names.
    TypeRegistry::Register<AssetsService>("Veldane.Assets.AssetsService")
        .Base<CoreService>()
        .Implements<IAssetsService>()
        .Implements<IOther>()
        .FormerlyKnownAs("Veldane.Old.AssetsService")
        .Attribute(RequiredServicesAttribute(TypesOf<IOther, Unrelated>()))
        .Field("cacheSize", &AssetsService::cacheSize);
    TypeRegistry::Register<Unrelated>("Test.Unrelated").Field("value", &Unrelated::value);
    TypeRegistry::RegisterEnum<Color>("Test.Color")
        .Value("Red", Color::Red)
        .Value("Green", Color::Green)
        .Value("Blue", Color::Blue);
    // Flags() is what lets combined values through: "A, C" is accepted as 5 here, whereas the
    // unnamed value 3 is refused for Color.
    TypeRegistry::RegisterEnum<Mask>("Test.Mask")
        .Flags()
        .Value("None", Mask::None)
        .Value("A", Mask::A)
        .Value("B", Mask::B)
        .Value("C", Mask::C);
    // ValueType() is what gives Inner a default value in GetDefaultValue(), which AssetsService
    // does not have. The former name serves as a generic argument in a later test.
    TypeRegistry::Register<Inner>("Test.Inner")
        .ValueType()
        .FormerlyKnownAs("Test.OldInner")
        .Field("value", &Inner::value)
        .Field("label", &Inner::label);
    TypeRegistry::Register<Shape>("Test.Shape").Field("name", &Shape::name);
    // Only the field that Circle adds is registered here; "name" is reached through Base<Shape>().
    TypeRegistry::Register<Circle>("Test.Circle").Base<Shape>().Field("radius", &Circle::radius);
    // The name follows the .NET form: a backtick with the number of type arguments, then the
    // arguments in double brackets. It is stored without assembly names, so lookups must remove
    // those from inside the brackets too.
    TypeRegistry::Register<Pool<Inner>>("Test.Pool`1[[Test.Inner]]").Field("items", &Pool<Inner>::items);
    AllKinds::Register();
}

}  // namespace regtest

namespace Veldane {
namespace {

using namespace regtest;
using Reflection::Instance;
using Reflection::ObjectRef;
using Reflection::Scalar;
using Reflection::TypeInfo;
using Reflection::TypeRegistry;
using Reflection::ValueKind;
using Reflection::ValueRef;
using ::testing::ElementsAre;
using Utility::ReflectionUtility;

class TypeRegistryTest : public testing::UtilitiesTest {
protected:
    TypeRegistryTest() { RegisterTestTypes(); }

    // T must already be registered, because the result is a reference and there is no null to hand
    // back.
    template <typename T>
    static const TypeInfo& Info() {
        const TypeInfo* info = TypeRegistry::Find<T>();
        EXPECT_NE(info, nullptr);
        return *info;
    }
    // Comparing names instead of pointers makes a failed expectation readable and shows the order
    // of the types.
    static std::vector<std::string> Names(const std::vector<const TypeInfo*>& types) {
        std::vector<std::string> out;
        for (const TypeInfo* t : types) out.push_back(t->FullName());
        return out;
    }
};

TEST_F(TypeRegistryTest, AssignabilityRunsThroughBaseClassesAndInterfaces) {
    const TypeInfo& service = Info<AssetsService>();
    // The receiver is the target: X.IsAssignableFrom(Y) asks whether a Y can be used where an X is
    // expected. Swapping the two sides gives false unless both are the same type, as the
    // CoreService case below shows.
    EXPECT_TRUE(Info<ICoreServiceBase>().IsAssignableFrom(service));  // interface of an interface
    EXPECT_TRUE(Info<ICoreService>().IsAssignableFrom(service));
    EXPECT_TRUE(Info<CoreService>().IsAssignableFrom(service));
    EXPECT_TRUE(Info<IOther>().IsAssignableFrom(service));
    EXPECT_TRUE(service.IsAssignableFrom(service));
    EXPECT_FALSE(service.IsAssignableFrom(Info<CoreService>()));
    EXPECT_FALSE(Info<Unrelated>().IsAssignableFrom(service));
    EXPECT_TRUE(service.IsSubclassOf(Info<CoreService>()));
    // IsSubclassOf() follows base classes only, so an interface gives false here although
    // IsAssignableFrom() accepted the same pair.
    EXPECT_FALSE(service.IsSubclassOf(Info<IOther>()));

    EXPECT_EQ(service.BaseType(), &Info<CoreService>());
    // Interfaces are listed level by level: first the two that the class declares, then
    // ICoreService and after it ICoreServiceBase. ICoreService is reached through both CoreService
    // and IAssetsService but appears once.
    EXPECT_EQ(Names(service.AllInterfaces()),
              (std::vector<std::string>{"Veldane.Assets.IAssetsService", "Test.IOther",
                                        "Veldane.ICoreService", "Veldane.ICoreServiceBase"}));
    // The registration never says that CoreService is abstract; it follows from the pure
    // Initialize().
    EXPECT_TRUE(Info<CoreService>().IsAbstract());
    EXPECT_TRUE(Info<IAssetsService>().IsInterface());
    // The full name is split at its last dot, so the namespace itself may contain dots.
    EXPECT_EQ(service.Name(), "AssetsService");
    EXPECT_EQ(service.Namespace(), "Veldane.Assets");
}

TEST_F(TypeRegistryTest, ACreatedInstanceCastsToItsInterfacesAndToNothingElse) {
    Instance instance = ReflectionUtility::CreateInstance("Veldane.Assets.AssetsService");
    ASSERT_TRUE(instance);
    auto concrete = instance.As<AssetsService>();
    ASSERT_NE(concrete, nullptr);

    auto assets = instance.As<IAssetsService>();
    auto other = instance.As<IOther>();
    auto base = instance.As<ICoreServiceBase>();
    ASSERT_NE(assets, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(base, nullptr);
    // The static_cast lets the language work out where the interface lies inside the object. The
    // registry must arrive at the same address, since calling through an unadjusted pointer would
    // use the wrong virtual table.
    EXPECT_EQ(assets.get(), static_cast<IAssetsService*>(concrete.get()));
    EXPECT_EQ(other.get(), static_cast<IOther*>(concrete.get()));
    EXPECT_EQ(assets->Count(), 42);
    EXPECT_EQ(other->Other(), 7);
    // The call goes through the virtual base. Creating the instance does not call Initialize(), so
    // the flag is still false.
    EXPECT_FALSE(base->IsInitialized());
    // A cast to an unrelated type gives null without an error, both by C++ type and by TypeInfo.
    EXPECT_EQ(instance.As<Unrelated>(), nullptr);
    EXPECT_EQ(instance.AsType(Info<Unrelated>()), nullptr);

    // An instance made from a pointer to an interface finds its dynamic type.
    Instance again = Instance::From(std::shared_ptr<IOther>(other));
    EXPECT_EQ(again.Type(), &Info<AssetsService>());
    // The cast back must reach the start of the original object. Its temporary pointer is gone
    // after this statement, which leaves six owners for the count below: instance, concrete,
    // assets, other, base and again.
    EXPECT_EQ(again.As<AssetsService>(), concrete);
    // Ownership is shared across the casts.
    EXPECT_EQ(concrete.use_count(), 6);
}

TEST_F(TypeRegistryTest, NamesResolveWithAssemblyQualificationAndFormerNames) {
    const TypeInfo& service = Info<AssetsService>();
    EXPECT_EQ(ReflectionUtility::GetType("Veldane.Assets.AssetsService"), &service);
    // The assembly after the comma does not stop the match; the registered name has none.
    EXPECT_EQ(ReflectionUtility::GetType("Veldane.Assets.AssetsService, Veldane.Assets"), &service);
    // GetType() knows current names only. Stored data that may hold an old name has to go through
    // GetTypeIncludingFormerNames().
    EXPECT_EQ(ReflectionUtility::GetType("Veldane.Old.AssetsService"), nullptr);
    EXPECT_EQ(ReflectionUtility::GetType("Nothing.Here"), nullptr);
    const TypeInfo* found = nullptr;
    EXPECT_TRUE(ReflectionUtility::TryGetType("Test.Unrelated", found));
    EXPECT_EQ(found, &Info<Unrelated>());

    // The assembly name stays and only the version, culture and key token are cut off.
    EXPECT_EQ(ReflectionUtility::StripAssemblyFullyQualifiedTypeName(
                  "A.B, Asm, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"),
              "A.B, Asm");
    // The old name resolves although the text also carries a full assembly qualification, so the
    // qualification is dropped before former names are compared.
    EXPECT_EQ(
        ReflectionUtility::GetTypeIncludingFormerNames(
            "Veldane.Old.AssetsService, Veldane.Core, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null"),
        &service);
    EXPECT_EQ(service.FormerNames(), std::vector<std::string>{"Veldane.Old.AssetsService"});

    // A former name can also be added after registration, by naming the current type as text
    // instead of using the registration chain.
    ReflectionUtility::AddFormerTypeName("Legacy.Unrelated", "Test.Unrelated");
    EXPECT_EQ(ReflectionUtility::GetTypeIncludingFormerNames("Legacy.Unrelated"), &Info<Unrelated>());
}

TEST_F(TypeRegistryTest, GenericNamesMapTheirArgumentsAndNeedTheirAssemblies) {
    const TypeInfo& pool = Info<Pool<Inner>>();
    // Assembly names appear both inside the brackets and after them, and both must be removed
    // before the text equals the registered "Test.Pool`1[[Test.Inner]]".
    EXPECT_EQ(ReflectionUtility::GetType("Test.Pool`1[[Test.Inner, Tests, Version=1.0.0.0]], Tests"), &pool);
    // The argument is mapped on its own: Test.OldInner becomes Test.Inner inside the brackets, and
    // only then does the whole name match. Pool itself was never renamed.
    EXPECT_EQ(ReflectionUtility::GetTypeIncludingFormerNames("Test.Pool`1[[Test.OldInner, Tests]], Tests"),
              &pool);

    // With single brackets the argument has no assembly name, which counts as an argument error:
    // it is logged with a null result, or thrown once ThrowErrors() is active.
    EXPECT_EQ(ReflectionUtility::GetTypeIncludingFormerNames("Test.Pool`1[Test.OldInner]"), nullptr);
    EXPECT_TRUE(
        log.ContainsSubstring("Invalid type name exception for type 'Test.Pool`1[Test.OldInner]'. Generic "
                              "types names are required to have assembly name specified"));
    ThrowErrors();
    EXPECT_THROW(ReflectionUtility::GetTypeIncludingFormerNames("Test.Pool`1[Test.OldInner]"),
                 ArgumentException);
    // An unclosed bracket is treated as an unknown name and not as a missing assembly, so the
    // result is null even while errors throw.
    EXPECT_EQ(ReflectionUtility::GetTypeIncludingFormerNames("Test.Pool`1[[Broken"), nullptr);
}

TEST_F(TypeRegistryTest, ANameFromOutsideMustBeAssignableToTheExpectedBase) {
    const TypeInfo& expected = Info<ICoreService>();
    EXPECT_EQ(ReflectionUtility::ResolveType("Veldane.Assets.AssetsService", expected),
              &Info<AssetsService>());
    // The type exists, but it is no ICoreService. The result is null, as for an unknown name, and
    // the log message names both types.
    EXPECT_EQ(ReflectionUtility::ResolveType("Test.Unrelated", expected), nullptr);
    EXPECT_TRUE(
        log.Contains("Type 'Test.Unrelated' is not assignable to 'Veldane.ICoreService' and is not used."));
    EXPECT_EQ(ReflectionUtility::CreateInstanceAs<ICoreService>("Test.Unrelated"), nullptr);
    EXPECT_EQ(ReflectionUtility::CreateInstanceAs<ICoreService>("No.Such.Type"), nullptr);

    // Creation by name accepts former names as well, so a configuration written before a rename
    // still yields the service.
    auto service = ReflectionUtility::CreateInstanceAs<ICoreService>("Veldane.Old.AssetsService");
    ASSERT_NE(service, nullptr);
    // ICoreService is a virtual base, and static_cast cannot go down from a virtual base, so
    // dynamic_cast is needed.
    EXPECT_NE(dynamic_cast<AssetsService*>(service.get()), nullptr);
}

TEST_F(TypeRegistryTest, AbstractTypesAreNeverCreated) {
    // Asking for a known type that cannot be created is an error, one for the abstract class and
    // one for the interface.
    EXPECT_FALSE(ReflectionUtility::CreateInstance(Info<CoreService>()));
    EXPECT_FALSE(ReflectionUtility::CreateInstance(Info<ICoreService>()));
    EXPECT_EQ(Errors(), 2);
    EXPECT_FALSE(ReflectionUtility::CreateInstance("No.Such.Type"));
    EXPECT_EQ(Errors(), 2);  // an unknown name is nothing, silently
}

TEST_F(TypeRegistryTest, InheritingTypesFollowRegistrationOrderWithTheOptions) {
    const TypeInfo& base = Info<ICoreService>();
    // Without options only concrete classes are listed. The first flag adds abstract classes,
    // which brings in CoreService, and the second adds interfaces, which brings in IAssetsService.
    // The base itself is left out in all three calls.
    EXPECT_THAT(Names(ReflectionUtility::GetInheritingTypes(base)),
                ElementsAre("Veldane.Assets.AssetsService"));
    EXPECT_THAT(Names(ReflectionUtility::GetInheritingTypes(base, true)),
                ElementsAre("Veldane.CoreService", "Veldane.Assets.AssetsService"));
    EXPECT_THAT(
        Names(ReflectionUtility::GetInheritingTypes<ICoreService>(true, true)),
        ElementsAre("Veldane.Assets.IAssetsService", "Veldane.CoreService", "Veldane.Assets.AssetsService"));
    // Shape could be created too, but a type does not count as inheriting from itself.
    EXPECT_THAT(Names(ReflectionUtility::GetInheritingTypes(Info<Shape>())), ElementsAre("Test.Circle"));
}

TEST_F(TypeRegistryTest, AttributesAreTypedRecords) {
    const auto* key = Info<IAssetsService>().GetAttribute<ServiceTypeKeyAttribute>();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->TypeKey, "servicesFacade/servicesConfig/assetsServiceType");
    EXPECT_EQ(key->DefaultType, "Veldane.Assets.AssetsService");
    EXPECT_TRUE(Info<IAssetsService>()
                    .GetAttribute<ServiceInitializationConfigurationAttribute>()
                    ->FailCoreInitializationOnServiceInitializationFail);
    // Attributes are not inherited: the class implements IAssetsService, yet the key must be read
    // from the interface.
    EXPECT_EQ(Info<AssetsService>().GetAttribute<ServiceTypeKeyAttribute>(), nullptr);

    const auto* required = Info<AssetsService>().GetAttribute<RequiredServicesAttribute>();
    ASSERT_NE(required, nullptr);
    // The names follow the order of the template arguments given to TypesOf.
    EXPECT_THAT(required->RequiredServicesTypeNames(), ElementsAre("Test.IOther", "Test.Unrelated"));
}

TEST_F(TypeRegistryTest, RegisteringAgainIsIgnoredAndClashesAreLogged) {
    // The count is taken before the second registration, which names the same field again; a
    // registry that appended it would report one more.
    const size_t fields = Info<Unrelated>().DeclaredFields().size();
    TypeRegistry::Register<Unrelated>("Test.Unrelated").Field("value", &Unrelated::value);
    EXPECT_EQ(Info<Unrelated>().DeclaredFields().size(), fields);
    EXPECT_EQ(Errors(), 0);

    // A type keeps its first name, so the second name is refused and cannot be looked up
    // afterwards.
    TypeRegistry::Register<Unrelated>("Test.Renamed");
    EXPECT_EQ(TypeRegistry::Find("Test.Renamed"), nullptr);
    // A name keeps its first type, so Clash is not registered at all. Together with the refused
    // rename this makes two errors.
    TypeRegistry::Register<Clash>("Test.Unrelated");
    EXPECT_EQ(TypeRegistry::Find<Clash>(), nullptr);
    EXPECT_EQ(Errors(), 2);
}

TEST_F(TypeRegistryTest, ValidateListsWhatWasNeverRegistered) {
    TypeRegistry::Register<Broken>("Test.Broken")
        .Field("registered", &Broken::registered)
        .Field("missing", &Broken::missing);
    // ElementsAre admits exactly one entry, so the field "registered" must not be listed, and
    // neither may a field of the types from RegisterTestTypes(). A new test type with an
    // unregistered field type would break this expectation.
    EXPECT_THAT(TypeRegistry::Validate(),
                ElementsAre(::testing::StartsWith("Field 'Test.Broken.missing' holds an unregistered type")));
}

TEST_F(TypeRegistryTest, DefaultValuesExistForValueTypesOnly) {
    Instance color = ReflectionUtility::GetDefaultValue(Info<Color>());
    ASSERT_TRUE(color);
    // The default of an enumeration is its zero value, which is Red here.
    EXPECT_EQ(*color.As<Color>(), Color::Red);
    EXPECT_TRUE(ReflectionUtility::GetDefaultValue(Info<Inner>()));
    // A class that is not marked as a value type has no default, and the result is an empty
    // instance even though AssetsService could be created.
    EXPECT_FALSE(ReflectionUtility::GetDefaultValue(Info<AssetsService>()));
}

// Each test gets a fresh AllKinds, so values written by one test are not seen by the next.
class FieldAccessTest : public TypeRegistryTest {
protected:
    // The returned reference points into the fixture's own object, so a write through it can be
    // checked directly on the C++ member. It looks up the registered name, not the alias.
    ValueRef Field(const char* name) {
        ValueRef field = ObjectRef::Of(value).Field(name);
        EXPECT_TRUE(field) << name;
        return field;
    }

    AllKinds value;
};

TEST_F(FieldAccessTest, FieldsAreListedInDeclarationOrderWithTheirKindsAndMarks) {
    const TypeInfo& type = Info<AllKinds>();
    std::vector<std::string> names;
    for (const auto* f : type.DeclaredFields()) names.push_back(f->Name());
    EXPECT_EQ(names.front(), "b");
    EXPECT_EQ(names.back(), "hidden");

    EXPECT_EQ(type.FindField("shape")->Kind(), ValueKind::ObjectPtr);
    EXPECT_EQ(type.FindField("inner")->Kind(), ValueKind::Object);
    EXPECT_EQ(type.FindField("byColor")->Kind(), ValueKind::Map);
    EXPECT_EQ(type.FindField("fixed")->Kind(), ValueKind::List);
    EXPECT_EQ(type.FindField("sharedTree")->Kind(), ValueKind::PropertyTree);
    // Type names follow .NET: std::array<float, 3> is shown as an array of Single, and its length
    // is not part of the name.
    EXPECT_EQ(type.FindField("fixed")->Type().Name(), "Single[]");
    EXPECT_EQ(type.FindField("byName")->Type().Name(), "Dictionary<String,Int32>");

    const auto* hidden = type.FindField("hidden");
    // Public fields are serialized unless marked otherwise, as "b" and "skipped" show. A
    // non-public field needs the attribute that "hidden" carries.
    EXPECT_FALSE(hidden->IsPublic());
    EXPECT_TRUE(hidden->IsJsonSerializable());
    EXPECT_FALSE(type.FindField("skipped")->IsJsonSerializable());
    EXPECT_TRUE(type.FindField("b")->IsJsonSerializable());
    // Key() returns the alias when one was given, while Name() stays "initialize".
    EXPECT_EQ(type.FindField("initialize")->Key(), "init");
}

TEST_F(FieldAccessTest, AnAliasFindsTheFieldAndTheNameStillDoes) {
    ObjectRef object = ObjectRef::Of(value);
    ASSERT_TRUE(object.FindField("init"));
    // The lookup by alias gives a reference to the real member, so the write arrives in
    // value.initialize.
    EXPECT_TRUE(object.FindField("init").FromText("true"));
    EXPECT_TRUE(value.initialize);
    EXPECT_TRUE(object.FindField("initialize"));
    EXPECT_FALSE(object.Field("init"));  // by name only
    EXPECT_FALSE(object.Field("nothing"));
}

TEST_F(FieldAccessTest, ScalarsReadAndWriteAsInvariantText) {
    struct Case {
        const char* field;
        const char* input;
        bool accepted;
        const char* text;  // the field's text afterwards
    };
    // The rows run in order on one object, so the text of a rejected row is what the last accepted
    // row left: "256" does not fit c, which keeps 66 from "B". Digits for c are a number, so "65"
    // stores 65. Large and small numbers switch to exponents: a double of 1e15 reads "1E+15" while
    // fifteen digits stay plain, and 0.0001 stays plain while 0.00001 reads "1E-05". A float does
    // so at 1e7.
    const Case cases[] = {
        {"b", "TRUE", true, "true"},
        {"b", " false ", true, "false"},
        {"b", "1", false, "false"},
        {"c", "65", true, "65"},
        {"c", "B", true, "66"},
        {"c", "256", false, "66"},
        {"i8", "-128", true, "-128"},
        {"i8", "128", false, "-128"},
        {"i16", "+300", true, "300"},
        {"i32", " 42 ", true, "42"},
        {"i32", "4.5", false, "42"},
        {"i64", "-9223372036854775808", true, "-9223372036854775808"},
        {"u8", "255", true, "255"},
        {"u8", "-1", false, "255"},
        {"u16", "65535", true, "65535"},
        {"u32", "4294967295", true, "4294967295"},
        {"u64", "18446744073709551615", true, "18446744073709551615"},
        {"f", "1.5", true, "1.5"},
        {"f", "0.1", true, "0.1"},
        {"f", "1e7", true, "1E+07"},
        {"f", "1e40", false, "1E+07"},
        {"d", "0.1", true, "0.1"},
        {"d", "1e15", true, "1E+15"},
        {"d", "123456789012345", true, "123456789012345"},
        {"d", "0.0001", true, "0.0001"},
        {"d", "0.00001", true, "1E-05"},
        {"d", "-2.5E+3", true, "-2500"},
        {"d", "-0.000123", true, "-0.000123"},
        {"d", "1.5e-7", true, "1.5E-07"},
        {"d", "1e400", false, "1.5E-07"},
        {"d", "NaN", true, "NaN"},
        {"d", "-Infinity", true, "-Infinity"},
        {"d", "inf", false, "-Infinity"},
        {"d", "0x10", false, "-Infinity"},
        {"s", "any text", true, "any text"},
        {"color", "5", true, "5"},
        {"color", "Green", true, "1"},
        {"color", "3", false, "1"},
        {"color", "Purple", false, "1"},
        {"mask", "3", true, "3"},
        {"mask", "A, C", true, "5"},
        {"mask", "8", false, "5"},
    };
    for (const Case& c : cases) {
        ValueRef field = Field(c.field);
        // A refused input must leave the field untouched. Checking the result alone would miss a
        // parser that writes first and finds the error later.
        EXPECT_EQ(field.FromText(c.input), c.accepted) << c.field << " <- " << c.input;
        EXPECT_EQ(field.ToText(), c.text) << c.field << " <- " << c.input;
    }
    // These members hold what the last accepted rows stored, which shows that the text above came
    // from the real fields.
    EXPECT_EQ(value.c, 'B');
    EXPECT_EQ(value.u64, UINT64_MAX);
    EXPECT_EQ(value.color, Color::Green);
    // The field holds 5, which is 1 plus 4, so the names of both bits are joined in value order.
    EXPECT_EQ(Field("mask").EnumName(), "A, C");
    EXPECT_EQ(Field("color").EnumName(), "Green");
}

TEST_F(FieldAccessTest, ScalarsConvertBetweenNumbersOnlyWhenExact) {
    // The type of the number does not matter as long as its value fits without loss: 5 as unsigned
    // and 7.0 as floating point both pass, while 7.5 would lose its fraction.
    EXPECT_TRUE(Field("i32").Set(Scalar(uint64_t{5})));
    EXPECT_TRUE(Field("i32").Set(Scalar(7.0)));
    EXPECT_FALSE(Field("i32").Set(Scalar(7.5)));
    // Set() does not parse text for numeric fields; that is the job of FromText().
    EXPECT_FALSE(Field("i32").Set(Scalar(std::string("8"))));
    EXPECT_EQ(value.i32, 7);
    EXPECT_TRUE(Field("d").Set(Scalar(int64_t{-3})));
    EXPECT_EQ(value.d, -3.0);
    EXPECT_FALSE(Field("b").Set(Scalar(int64_t{1})));
    // An enumeration is read as its number in an int64_t, so a caller that wants the name uses
    // EnumName().
    EXPECT_EQ(std::get<int64_t>(Field("color").Get()), 0);
    // Enumerations are the exception to the rule for text: a string is taken as a name.
    EXPECT_TRUE(Field("color").Set(Scalar(std::string("Blue"))));
    EXPECT_EQ(value.color, Color::Blue);
    // Typed access when the C++ type is known.
    ASSERT_NE(Field("s").As<std::string>(), nullptr);
    // As<T>() needs the exact type of the field and gives null otherwise; it converts nothing.
    EXPECT_EQ(Field("s").As<int>(), nullptr);
}

TEST_F(FieldAccessTest, NestedObjectsByValueAndByPolymorphicPointer) {
    // The reference is to the member itself and not to a copy, so the label written through it
    // appears in value.inner.
    ObjectRef inner = Field("inner").AsObject();
    ASSERT_TRUE(inner);
    EXPECT_TRUE(inner.Field("label").FromText("in"));
    EXPECT_EQ(value.inner.label, "in");

    ValueRef shape = Field("shape");
    EXPECT_FALSE(shape.GetInstance());
    // The pointer is still null here, so the declared type has to come from the registration and
    // not from an object.
    EXPECT_EQ(shape.DeclaredType(), &Info<Shape>());
    Instance circle = Info<Circle>().CreateInstance();
    // A Circle is accepted because it is assignable to the declared Shape. The pointer keeps the
    // dynamic type, which the next two lines confirm.
    ASSERT_TRUE(shape.SetInstance(circle));
    ASSERT_NE(dynamic_cast<Circle*>(value.shape.get()), nullptr);
    EXPECT_EQ(shape.GetInstance().Type(), &Info<Circle>());
    // Fields of the dynamic type, the base's included, through the pointer.
    EXPECT_TRUE(shape.AsObject().Field("radius").FromText("2.5"));
    EXPECT_TRUE(shape.AsObject().Field("name").FromText("round"));
    EXPECT_EQ(static_cast<Circle&>(*value.shape).radius, 2.5f);
    EXPECT_EQ(value.shape->name, "round");

    // An object of the wrong type is refused and the Circle stays in place. An empty instance is a
    // valid value and clears the pointer.
    EXPECT_FALSE(shape.SetInstance(Info<Unrelated>().CreateInstance()));
    EXPECT_NE(value.shape, nullptr);
    EXPECT_TRUE(shape.SetInstance(Instance()));
    EXPECT_EQ(value.shape, nullptr);

    std::vector<std::string> order;
    for (const auto* f : Info<Circle>().AllFields()) order.push_back(f->Name());
    // By default the fields of the base come before those of the derived class; DerivedFirst
    // reverses the levels.
    EXPECT_THAT(order, ElementsAre("name", "radius"));
    order.clear();
    for (const auto* f : Info<Circle>().AllFields(Reflection::FieldOrder::DerivedFirst))
        order.push_back(f->Name());
    EXPECT_THAT(order, ElementsAre("radius", "name"));
}

TEST_F(FieldAccessTest, ListsResizeAndReachTheirElements) {
    ValueRef ints = Field("ints");
    EXPECT_TRUE(ReflectionUtility::IsListOrArray(ints.Type()));
    EXPECT_EQ(ReflectionUtility::GetArrayTypeElementType(ints.Type())->Kind(), ValueKind::Int32);
    // New elements start at zero, so after writing 7 to the last one the list is 0, 0, 7.
    ASSERT_TRUE(ints.Resize(3));
    EXPECT_TRUE(ints.Element(2).FromText("7"));
    // Index 3 is one past the end and gives an empty reference; reading does not grow the list.
    EXPECT_FALSE(ints.Element(3));
    EXPECT_EQ(value.ints, (std::vector<int>{0, 0, 7}));

    ValueRef bools = Field("bools");
    ASSERT_TRUE(bools.Resize(2));
    // The element has no address of its own, yet Set(), Kind() and ToText() must behave as for a
    // normal bool, and the write must reach the packed vector.
    EXPECT_TRUE(bools.Element(1).Set(true));
    EXPECT_EQ(bools.Element(1).Kind(), ValueKind::Bool);
    EXPECT_EQ(bools.Element(1).ToText(), "true");
    EXPECT_EQ(value.bools, (std::vector<bool>{false, true}));

    ValueRef fixed = Field("fixed");
    EXPECT_TRUE(fixed.FixedSize());
    // An array refuses another length but accepts its own, so code that resizes before filling
    // works for both kinds of list when the count matches.
    EXPECT_FALSE(fixed.Resize(4));
    EXPECT_TRUE(fixed.Resize(3));
    EXPECT_TRUE(fixed.Element(0).FromText("0.5"));
    EXPECT_EQ(value.fixed[0], 0.5f);

    ValueRef inners = Field("inners");
    inners.Resize(1);
    EXPECT_TRUE(inners.Element(0).AsObject().Field("value").FromText("9"));
    EXPECT_EQ(value.inners[0].value, 9);

    ValueRef shapes = Field("shapes");
    shapes.Resize(2);
    EXPECT_TRUE(shapes.Element(1).SetInstance(Info<Circle>().CreateInstance()));
    // New pointer elements start as null, and setting element 1 leaves element 0 alone.
    EXPECT_EQ(value.shapes[0], nullptr);
    EXPECT_NE(dynamic_cast<Circle*>(value.shapes[1].get()), nullptr);

    ValueRef nested = Field("nested");
    nested.Resize(1);
    // The element of the outer list is itself a list reference, so resizing it changes the inner
    // vector in place.
    nested.Element(0).Resize(2);
    EXPECT_TRUE(nested.Element(0).Element(1).FromText("-4"));
    EXPECT_EQ(value.nested[0][1], -4);
    EXPECT_TRUE(nested.Clear());
    EXPECT_TRUE(value.nested.empty());
}

TEST_F(FieldAccessTest, MapsAreKeyedByTextEnumerationOrInteger) {
    ValueRef byName = Field("byName");
    EXPECT_TRUE(ReflectionUtility::IsDictionary(byName.Type()));
    // The entry is created first and then filled through the returned reference, so a missing key
    // needs no separate step.
    EXPECT_TRUE(byName.GetOrAddByText("one").FromText("1"));
    EXPECT_TRUE(byName.GetOrAdd(Scalar(std::string("two"))).Set(Scalar(int64_t{2})));
    EXPECT_EQ(value.byName, (std::map<std::string, int>{{"one", 1}, {"two", 2}}));

    ValueRef byColor = Field("byColor");
    EXPECT_TRUE(byColor.GetOrAddByText("Blue").FromText("sky"));
    // Text keys for an enumeration may be a name or a number: "1" is Green. "Purple" matches
    // neither, so no entry is added, as the two keys below confirm.
    EXPECT_TRUE(byColor.GetOrAddByText("1").FromText("grass"));
    EXPECT_FALSE(byColor.GetOrAddByText("Purple"));
    std::vector<std::string> keys;
    for (const auto& entry : byColor.Entries()) keys.push_back(entry.keyText + "=" + entry.value.ToText());
    // Entries come in the order of the std::map, by enumeration value: Green is 1 and precedes
    // Blue at 5 although Blue was added first.
    EXPECT_THAT(keys, ElementsAre("Green=grass", "Blue=sky"));

    ValueRef byNumber = Field("byNumber");
    EXPECT_TRUE(byNumber.GetOrAddByText("-4").FromText("0.5"));
    EXPECT_FALSE(byNumber.GetOrAddByText("x"));
    EXPECT_EQ(value.byNumber.at(-4), 0.5);
    // Remove() takes the key as a scalar, so the integer key is passed as int64_t and not as the
    // text "-4".
    EXPECT_TRUE(byNumber.Remove(Scalar(int64_t{-4})));
    EXPECT_TRUE(value.byNumber.empty());
}

TEST_F(FieldAccessTest, PropertyTreesAreCopiedByValueOrShared) {
    auto tree = std::make_shared<PropertyTree>();
    tree->AddProperty("k", "v");

    // The field holds its tree by value, so SetTree() copies the content. Changing the source
    // afterwards must leave "v" in the field.
    ASSERT_TRUE(Field("tree").SetTree(tree));
    tree->GetProperty("k")->SetValue("changed");
    EXPECT_EQ(value.tree.GetProperty("k")->Value(), "v");
    EXPECT_EQ(Field("tree").GetTree(), &value.tree);

    // Here the field is a shared pointer and takes the tree itself, so later changes to either are
    // changes to the same object.
    ASSERT_TRUE(Field("sharedTree").SetTree(tree));
    EXPECT_EQ(value.sharedTree, tree);
    EXPECT_EQ(Field("sharedTree").GetTree(), tree.get());
}

TEST_F(FieldAccessTest, ANonPublicFieldIsReachableThroughTheRegistry) {
    // Access goes through the member pointer that AllKinds::Register() stored, so the registry can
    // write where this test could not name the field. The result is read back through Hidden() for
    // the same reason.
    EXPECT_TRUE(Field("hidden").FromText("11"));
    EXPECT_EQ(value.Hidden(), 11);
}

}  // namespace
}  // namespace Veldane
