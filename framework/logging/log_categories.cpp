#include "framework/logging/log_categories.h"

#include <mutex>
#include <unordered_map>

namespace Veldane::FilteredLogger {
namespace {

enum class Kind { Scope, Function, Lambda };

struct Part {
    std::string name;
    Kind kind;
};

bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// The index of the bracket closing the one at `open`, or npos. Inside parentheses only
// parentheses count (a '>' there is an operator); inside angle brackets both do.
size_t FindClosing(std::string_view s, size_t open) {
    char opening = s[open];
    char closing = opening == '(' ? ')' : opening == '<' ? '>' : opening == '{' ? '}' : ']';
    int depth = 0;
    int parens = 0;
    for (size_t i = open; i < s.size(); ++i) {
        char c = s[i];
        if (opening != '(' && c == '(') {
            ++parens;
            continue;
        }
        if (opening != '(' && c == ')') {
            --parens;
            continue;
        }
        if (parens > 0) continue;
        if (c == opening)
            ++depth;
        else if (c == closing && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

// Reads an operator's name starting at "operator"; returns the index after it.
size_t ReadOperator(std::string_view s, size_t i, std::string& name) {
    size_t start = i;
    i += 8;
    if (s.substr(i, 2) == "()" || s.substr(i, 2) == "[]") {
        i += 2;
    } else if (i < s.size() && s[i] == ' ') {
        // A conversion or new/delete: the name runs to the parameter list.
        int angles = 0;
        while (i < s.size() && !(s[i] == '(' && angles == 0)) {
            if (s[i] == '<')
                ++angles;
            else if (s[i] == '>')
                --angles;
            ++i;
        }
    } else {
        while (i < s.size() && s[i] != '(') ++i;
    }
    name.assign(s.substr(start, i - start));
    return i;
}

std::vector<Part> Parse(std::string_view s) {
    std::vector<Part> parts;
    std::string current;
    size_t i = 0;
    auto flush = [&] {
        if (!current.empty()) parts.push_back({std::move(current), Kind::Scope});
        current.clear();
    };
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ') {
            // Whatever came before a space at this level was a return type or a specifier.
            parts.clear();
            current.clear();
            ++i;
            continue;
        }
        if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            flush();
            i += 2;
            continue;
        }
        if (c == '{') {  // "{anonymous}"
            size_t end = FindClosing(s, i);
            if (end == std::string_view::npos) break;
            i = end + 1;
            continue;
        }
        if (c == '<') {
            size_t end = FindClosing(s, i);
            if (end == std::string_view::npos) break;
            if (current.empty()) {
                if (s.substr(i, 7) == "<lambda") parts.push_back({{}, Kind::Lambda});
            }
            // Otherwise template arguments: a generic type keeps its plain name.
            i = end + 1;
            if (current.empty() && !(s.substr(i, 2) == "::")) break;
            continue;
        }
        if (c == '(') {
            if (current.empty()) {
                if (s.substr(i, 21) == "(anonymous namespace)") {
                    i += 21;
                } else {
                    ++i;  // the declarator parenthesis of a returned function pointer
                }
                continue;
            }
            size_t end = FindClosing(s, i);
            if (end == std::string_view::npos) break;
            if (current == "decltype" || current == "__decltype") {
                i = end + 1;
                continue;
            }
            parts.push_back({std::move(current), Kind::Function});
            current.clear();
            i = end + 1;
            if (s.substr(i, 2) == "::") continue;
            return parts;  // what follows are qualifiers and "[with ...]"
        }
        if (current.empty() && s.substr(i, 8) == "operator" &&
            (i + 8 >= s.size() || !IsIdentifierChar(s[i + 8]))) {
            i = ReadOperator(s, i, current);
            continue;
        }
        current += c;
        ++i;
    }
    flush();
    return parts;
}

}  // namespace

std::vector<std::string> LogCategories::ParseFunctionName(std::string_view functionName) {
    std::vector<Part> parts = Parse(functionName);
    size_t function = parts.size();
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].kind == Kind::Function) function = i;
    std::vector<std::string> names;
    for (size_t i = 0; i < parts.size() && i <= function; ++i) {
        // Functions enclosing a local class or lambda are not scopes of their own.
        if (parts[i].kind == Kind::Scope || i == function) names.push_back(parts[i].name);
    }
    return names;
}

std::vector<std::string> LogCategories::FromFunctionName(std::string_view functionName) {
    std::vector<std::string> names = ParseFunctionName(functionName);
    std::vector<std::string> categories;
    if (names.empty()) return categories;
    if (names.size() <= 2) {
        // A method of a type outside any namespace, or a global function.
        categories.push_back(names.front());
        return categories;
    }
    std::string prefix;
    for (const std::string& name : names) {
        if (!prefix.empty()) prefix += '.';
        prefix += name;
        categories.push_back(prefix);
    }
    return categories;
}

std::shared_ptr<const std::vector<std::string>> LogCategories::ForCallSite(const char* functionName) {
    if (!functionName) return std::make_shared<const std::vector<std::string>>();
    // Call sites are finite, so the cache is bounded by the program's size.
    static std::mutex mutex;
    static std::unordered_map<const char*, std::shared_ptr<const std::vector<std::string>>> cache;
    {
        std::lock_guard lock(mutex);
        auto it = cache.find(functionName);
        if (it != cache.end()) return it->second;
    }
    auto categories = std::make_shared<const std::vector<std::string>>(FromFunctionName(functionName));
    std::lock_guard lock(mutex);
    return cache.emplace(functionName, std::move(categories)).first->second;
}

std::span<const std::string> MessageCategories::Resolve(bool autogenerate) const {
    if (hasGiven) return given;
    if (!autogenerate || !functionName) return {};
    if (!generated) generated = LogCategories::ForCallSite(functionName);
    return *generated;
}

}  // namespace Veldane::FilteredLogger
