/*
 * Turns a textual type name into a registry entry, and from there into an instance. Lookup goes
 * from cheap to costly: the exact string, then the name parsed into a tree and rewritten in the
 * registry's spelling, then the same tree with former names replaced. The parsing helpers are pure
 * functions over that tree, so the lookups here keep no state of their own. Creation by name with
 * an expected base passes through `ResolveType`, which refuses a wrong type before its factory
 * runs.
 */
#include "framework/utilities/reflection_utility.h"

#include <cctype>

#include "framework/logging/log.h"
#include "framework/utilities/exceptions.h"

namespace Veldane::Utility {

using Reflection::TypeRegistry;

namespace {

// A type name split into its parts: "Ns.Gen`1[[Ns.Arg, ArgAssembly]], GenAssembly".
struct ParsedName {
    std::string name;
    std::vector<ParsedName> arguments;
    bool argumentsQualified = true;  // every argument, at this level, named its assembly
    std::string assembly;
};

// Strips spaces only; tabs and other blanks stay part of the name.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Reads a name at `pos`, up to a ',' or ']' that is not part of it. Array suffixes stay in the name.
bool ParseName(std::string_view s, size_t& pos, ParsedName& out, int depth) {
    // Names can come from configuration, so the depth limit bounds this recursion, and with it the
    // recursive helpers that later walk the parsed tree.
    if (depth > 16) return false;  // nesting this deep is no type name
    const size_t start = pos;
    while (pos < s.size() && s[pos] != '[' && s[pos] != ',' && s[pos] != ']') ++pos;
    out.name = std::string(Trim(s.substr(start, pos - start)));
    if (out.name.empty()) return false;
    while (pos < s.size() && s[pos] == '[') {
        // "[]" or "[,]" is an array suffix and joins the name, and the loop goes on, so
        // "Ns.T[,][]" keeps both. Any other character after '[' opens an argument list.
        if (pos + 1 < s.size() && (s[pos + 1] == ']' || s[pos + 1] == ',')) {
            const size_t close = s.find(']', pos);
            if (close == std::string_view::npos) return false;
            out.name += s.substr(pos, close + 1 - pos);
            pos = close + 1;
            continue;
        }
        // A name has one argument list at most; a second would append its arguments to the first.
        if (!out.arguments.empty()) return false;
        ++pos;
        while (true) {
            ParsedName argument;
            // The brackets decide what a comma means. Inside "[Ns.Arg, Asm]" it starts the
            // assembly; in the bare form "[Ns.A,Ns.B]" it separates two arguments, so a bare
            // argument can never name an assembly.
            if (pos < s.size() && s[pos] == '[') {
                ++pos;
                if (!ParseName(s, pos, argument, depth + 1)) return false;
                if (pos < s.size() && s[pos] == ',') {
                    const size_t assemblyStart = ++pos;
                    while (pos < s.size() && s[pos] != ']') ++pos;
                    argument.assembly = std::string(Trim(s.substr(assemblyStart, pos - assemblyStart)));
                }
                if (pos >= s.size() || s[pos] != ']') return false;
                ++pos;
                // An assembly of nothing but spaces is trimmed to empty and counts as not given.
                if (argument.assembly.empty()) out.argumentsQualified = false;
            } else {
                if (!ParseName(s, pos, argument, depth + 1)) return false;
                out.argumentsQualified = false;
            }
            out.arguments.push_back(std::move(argument));
            while (pos < s.size() && s[pos] == ' ') ++pos;
            // Spaces after the comma are skipped because the next round looks for '[' exactly at
            // `pos`; otherwise the second argument of "[[A], [B]]" would be read as bare.
            if (pos < s.size() && s[pos] == ',') {
                ++pos;
                while (pos < s.size() && s[pos] == ' ') ++pos;
                continue;
            }
            if (pos < s.size() && s[pos] == ']') {
                ++pos;
                break;
            }
            return false;
        }
    }
    return true;
}

std::optional<ParsedName> Parse(std::string_view s) {
    ParsedName parsed;
    size_t pos = 0;
    if (!ParseName(s, pos, parsed, 0)) return std::nullopt;
    if (pos < s.size()) {
        // `ParseName` also stops at ']', so a stray one, as in "Ns.Type]", is refused here. After
        // a comma, all remaining text is taken as the assembly.
        if (s[pos] != ',') return std::nullopt;
        parsed.assembly = std::string(Trim(s.substr(pos + 1)));
    }
    return parsed;
}

// The registry's spelling: no assemblies, arguments as "[[A],[B]]".
std::string Canonical(const ParsedName& p) {
    // Bare and bracketed arguments come out alike: "Ns.Gen`1[Ns.Arg]" and "Ns.Gen`1[[Ns.Arg,
    // Asm]]" both give "Ns.Gen`1[[Ns.Arg]]", so one registered name serves both.
    std::string out = p.name;
    if (p.arguments.empty()) return out;
    out += "[[";
    for (size_t i = 0; i < p.arguments.size(); ++i) {
        if (i) out += "],[";
        out += Canonical(p.arguments[i]);
    }
    return out + "]]";
}

// The flag covers a single level, hence the recursion: in "Ns.Gen`1[[Ns.In`1[[Ns.Arg]], Asm]]" the
// outer argument is qualified but the inner one is not, so the result is false. A name without
// arguments passes.
bool AllArgumentsQualified(const ParsedName& p) {
    if (!p.argumentsQualified) return false;
    for (const auto& a : p.arguments)
        if (!AllArgumentsQualified(a)) return false;
    return true;
}

// Each name is looked up without its arguments, so a renamed generic type is found under a former
// name such as "Ns.Old`1", whatever it is applied to.
ParsedName MapFormerNames(const ParsedName& p) {
    ParsedName out = p;
    if (auto current = TypeRegistry::CurrentName(p.name)) out.name = *current;
    for (auto& a : out.arguments) a = MapFormerNames(a);
    return out;
}

}  // namespace

const ReflectionUtility::TypeInfo* ReflectionUtility::GetType(std::string_view name) {
    if (const TypeInfo* exact = TypeRegistry::Find(name)) return exact;
    auto parsed = Parse(name);
    if (!parsed) return nullptr;
    std::string canonical = Canonical(*parsed);
    // When rewriting changed nothing, the first lookup has already failed for this same string.
    return canonical == name ? nullptr : TypeRegistry::Find(canonical);
}

bool ReflectionUtility::TryGetType(std::string_view name, const TypeInfo*& type) {
    type = GetType(name);
    return type != nullptr;
}

const ReflectionUtility::TypeInfo* ReflectionUtility::GetTypeIncludingFormerNames(std::string_view name) {
    const std::string stripped = StripAssemblyFullyQualifiedTypeName(name);
    // Current names go first, so a registered type wins over a former name spelled the same, and a
    // generic name that resolves here is not held to the assembly rule below.
    if (const TypeInfo* type = GetType(stripped)) return type;
    auto parsed = Parse(stripped);
    if (!parsed) return nullptr;
    if (!parsed->arguments.empty() && !AllArgumentsQualified(*parsed)) {
        Exceptions::Throw(
            ArgumentException("Invalid type name exception for type '" + std::string(name) +
                                  "'. Generic types names are required to have assembly name specified",
                              "typeName"));
        // `Exceptions::Throw` may only log and return, so the null result is needed as well.
        return nullptr;
    }
    return TypeRegistry::Find(Canonical(MapFormerNames(*parsed)));
}

ReflectionUtility::Instance ReflectionUtility::CreateInstance(const TypeInfo& type) {
    if (!type.CanCreate()) {
        Log::ErrorFormat(
            "Cannot create an instance of type '{0}': it is abstract or has no parameterless constructor.",
            type.FullName());
        return {};
    }
    return type.CreateInstance();
}

// Resolves through `GetType`, so former names are not tried here, unlike in the overload that
// takes an expected base.
ReflectionUtility::Instance ReflectionUtility::CreateInstance(std::string_view typeName) {
    const TypeInfo* type = GetType(typeName);
    return type ? CreateInstance(*type) : Instance();
}

const ReflectionUtility::TypeInfo* ReflectionUtility::ResolveType(std::string_view name,
                                                                  const TypeInfo& expectedBase) {
    const TypeInfo* type = GetTypeIncludingFormerNames(name);
    if (!type) return nullptr;
    // Checked on the type description alone, so no object of an unwanted type is ever constructed.
    if (!expectedBase.IsAssignableFrom(*type)) {
        Log::ErrorFormat("Type '{0}' is not assignable to '{1}' and is not used.", type->FullName(),
                         expectedBase.FullName());
        return nullptr;
    }
    return type;
}

ReflectionUtility::Instance ReflectionUtility::CreateInstance(std::string_view typeName,
                                                              const TypeInfo& expectedBase) {
    const TypeInfo* type = ResolveType(typeName, expectedBase);
    return type ? CreateInstance(*type) : Instance();
}

void ReflectionUtility::ReportUnregisteredBase(std::string_view typeName) {
    const std::string name(typeName);
    Log::ErrorFormat("Cannot create '{0}': the expected base type is not registered.", name);
}

std::vector<const ReflectionUtility::TypeInfo*> ReflectionUtility::GetInheritingTypes(
    const TypeInfo& baseType, bool includeAbstract, bool includeInterfaces) {
    std::vector<const TypeInfo*> out;
    for (const TypeInfo* type : TypeRegistry::All()) {
        if (type == &baseType || !baseType.IsAssignableFrom(*type)) continue;
        // Interfaces are decided by their own flag first, so `includeAbstract` has no say over
        // them.
        if (type->IsInterface()) {
            if (!includeInterfaces) continue;
        } else if (type->IsAbstract() && !includeAbstract) {
            continue;
        }
        out.push_back(type);
    }
    return out;
}

std::vector<const ReflectionUtility::TypeInfo*> ReflectionUtility::GetAllTypes() {
    return TypeRegistry::All();
}

std::string ReflectionUtility::StripAssemblyFullyQualifiedTypeName(std::string_view name) {
    // The pattern ", ((Culture|PublicKeyToken)=\w*)|(, Version=\d+.\d+.\d+.\d+)" replaced by nothing,
    // matched by hand ('.' in it stands for any character).
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The end of "\d+.\d+.\d+.\d+" starting at `pos`, greedy with backtracking; npos when none.
    auto version = [&](auto& self, size_t pos, int group) -> size_t {
        size_t end = pos;
        while (end < name.size() && digit(name[end])) ++end;
        // Gives back one digit at a time so that a digit can serve as separator: "1234567" matches
        // as 1, 3, 5, 7 with 2, 4 and 6 between them.
        for (; end > pos; --end) {
            if (group == 3) return end;
            if (end < name.size()) {
                size_t rest = self(self, end + 1, group + 1);
                if (rest != std::string_view::npos) return rest;
            }
        }
        return std::string_view::npos;
    };
    std::string out;
    size_t i = 0;
    while (i < name.size()) {
        std::string_view rest = name.substr(i);
        size_t skip = 0;
        for (std::string_view key : {std::string_view(", Culture="), std::string_view(", PublicKeyToken=")}) {
            if (rest.substr(0, key.size()) != key) continue;
            size_t end = i + key.size();
            while (end < name.size() && word(name[end])) ++end;
            skip = end - i;
            break;
        }
        // The prefix is 10 characters long. An incomplete version such as ", Version=1.2" gives
        // npos, leaves `skip` at 0 and is copied through unchanged.
        if (!skip && rest.substr(0, 10) == ", Version=") {
            size_t end = version(version, i + 10, 0);
            if (end != std::string_view::npos) skip = end - i;
        }
        if (skip) {
            i += skip;
        } else {
            out += name[i++];
        }
    }
    return out;
}

void ReflectionUtility::AddFormerTypeName(std::string oldName, std::string currentName) {
    TypeRegistry::AddFormerName(std::move(oldName), std::move(currentName));
}

ReflectionUtility::Instance ReflectionUtility::GetDefaultValue(const TypeInfo& type) {
    if (!type.IsValueType()) return {};
    return type.CreateInstance();
}

bool ReflectionUtility::IsListOrArray(const ValueType& type) {
    return type.Kind() == Reflection::ValueKind::List;
}

bool ReflectionUtility::IsDictionary(const ValueType& type) {
    return type.Kind() == Reflection::ValueKind::Map;
}

const ReflectionUtility::ValueType* ReflectionUtility::GetArrayTypeElementType(const ValueType& type) {
    // A map yields null here, so callers need not check the kind first.
    return IsListOrArray(type) ? type.ElementType() : nullptr;
}

}  // namespace Veldane::Utility
