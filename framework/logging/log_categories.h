#pragma once
// A message's categories, derived from the function that wrote it as `std::source_location`
// names it (GCC's pretty function, e.g. "void Veldane::Assets::AssetsService::Initialize(int)").
// A method M of type T in namespace A::B yields "A", "A.B", "A.B.T", "A.B.T.M"; a method of a type
// outside any namespace yields only "T"; a free function yields its namespaces' prefixes and its
// own qualified name. Template arguments, parameters, return types and anonymous namespaces are
// dropped; a lambda counts as the function it is written in.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Veldane::FilteredLogger {

class LogCategories {
public:
    // The scope names of the function, outermost first: {"Veldane", "Assets", "AssetsService",
    // "Initialize"}; empty when nothing could be read.
    static std::vector<std::string> ParseFunctionName(std::string_view functionName);
    static std::vector<std::string> FromFunctionName(std::string_view functionName);
    // The same, remembered per call site: `functionName` must be a source_location's static text.
    static std::shared_ptr<const std::vector<std::string>> ForCallSite(const char* functionName);
};

// The categories one message is filtered with: given by the caller, or generated from the
// calling function the first time a filter needs them and then kept for the other outputs.
class MessageCategories {
public:
    MessageCategories() = default;
    static MessageCategories FromCaller(const char* functionName) {
        MessageCategories categories;
        categories.functionName = functionName;
        return categories;
    }
    static MessageCategories Given(std::span<const std::string> categories) {
        MessageCategories result;
        result.given = categories;
        result.hasGiven = true;
        return result;
    }

    std::span<const std::string> Resolve(bool autogenerate) const;

private:
    const char* functionName = nullptr;
    std::span<const std::string> given;
    bool hasGiven = false;
    mutable std::shared_ptr<const std::vector<std::string>> generated;
};

}  // namespace Veldane::FilteredLogger
