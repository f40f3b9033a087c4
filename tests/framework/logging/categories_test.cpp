/*
 * Checks how the printed name of a function becomes a list of logging categories, dotted prefixes
 * that run from the outermost namespace down to the method. One table feeds the parser fixed
 * spellings as different compilers write them, so those rows do not depend on which compiler
 * builds the test. Small probe types then supply names from the compiler in use: their methods
 * return their own source_location name, which the parser receives as it stands. On top of the
 * parser sits a lookup by call site, which hands out one shared list for repeated calls.
 */
#include <gtest/gtest.h>

#include <source_location>
#include <string>
#include <vector>

#include "framework/logging/log_categories.h"

using Categories = std::vector<std::string>;
using Veldane::FilteredLogger::LogCategories;

namespace Veldane::Assets {
struct CacheProbe {
    // Compilers put template arguments into the printed name of such a member, and the categories
    // must come out without them: Generic<std::string>::Where ends in Generic.Where.
    template <typename T>
    struct Generic {
        static const char* Where() { return std::source_location::current().function_name(); }
    };
    const char* Method() const { return std::source_location::current().function_name(); }
    const char* FromLambda() const {
        // The name is taken inside the lambda's body, so it describes the lambda's call operator.
        // The parser has to cut that part off and end at FromLambda.
        return [] { return std::source_location::current().function_name(); }();
    }
};
namespace {
// An unnamed namespace adds its own component to the printed name, which must not turn up in the
// categories.
struct Hidden {
    const char* Method() const { return std::source_location::current().function_name(); }
};
}  // namespace
}  // namespace Veldane::Assets

struct GlobalProbe {
    const char* Method() const { return std::source_location::current().function_name(); }
};

namespace {

TEST(LogCategoriesTest, FunctionNamesAsTheCompilerWritesThem) {
    struct Case {
        const char* functionName;
        Categories categories;
    };
    // Shared by the rows whose return type, parameters, template arguments, lambda suffix or
    // unnamed namespace must leave no trace. Each entry extends the one before it by one
    // component, so the order is general to specific.
    const Categories initialize{"Veldane", "Veldane.Assets", "Veldane.Assets.AssetsService",
                                "Veldane.Assets.AssetsService.Initialize"};
    // Spaces and "::" also occur outside the wanted name, as in a std::map return type or a "[with
    // T = ...]" tail, so splitting at the first space or the last "::" would fail. Operators are
    // the opposite case: their symbols, parentheses or space belong to the last component.
    const Case cases[] = {
        {"void Veldane::Assets::AssetsService::Initialize(int)", initialize},
        {"static void Veldane::Assets::AssetsService::Initialize(int, const std::vector<int>&)", initialize},
        {"virtual const char* Veldane::Assets::AssetsService::Initialize() const", initialize},
        {"static std::map<int, std::__cxx11::basic_string<char> > "
         "Veldane::Assets::AssetsService::Initialize()",
         initialize},
        {"Veldane::Assets::AssetsService::Initialize(int)::<lambda(int)>", initialize},
        {"Veldane::Assets::AssetsService::Initialize(int)::<lambda(T)> [with T = int]", initialize},
        {"Veldane::Assets::AssetsService::Initialize(int)::<lambda()>::<lambda()>", initialize},
        {"T Veldane::Assets::AssetsService::Initialize(T) [with T = int]", initialize},
        {"void Veldane::Assets::AssetsService<T>::Initialize() [with T = std::__cxx11::basic_string<char>]",
         initialize},
        {"void (* Veldane::Assets::AssetsService::Initialize())(int)", initialize},
        {"decltype(auto) Veldane::Assets::AssetsService::Initialize()", initialize},
        {"void Veldane::Assets::{anonymous}::AssetsService::Initialize()", initialize},
        {"void Veldane::Assets::(anonymous namespace)::AssetsService::Initialize()", initialize},
        {"Veldane::Assets::AssetsService::AssetsService()",
         {"Veldane", "Veldane.Assets", "Veldane.Assets.AssetsService",
          "Veldane.Assets.AssetsService.AssetsService"}},
        {"Veldane::Assets::AssetsService::~AssetsService()",
         {"Veldane", "Veldane.Assets", "Veldane.Assets.AssetsService",
          "Veldane.Assets.AssetsService.~AssetsService"}},
        {"bool Veldane::Assets::AssetsService::operator==(const Veldane::Assets::AssetsService&) const",
         {"Veldane", "Veldane.Assets", "Veldane.Assets.AssetsService",
          "Veldane.Assets.AssetsService.operator=="}},
        {"bool Veldane::Assets::AssetsService::operator<(const Veldane::Assets::AssetsService&) const",
         {"Veldane", "Veldane.Assets", "Veldane.Assets.AssetsService",
          "Veldane.Assets.AssetsService.operator<"}},
        {"void Veldane::Assets::AssetsService::operator()(int)",
         {"Veldane", "Veldane.Assets", "Veldane.Assets.AssetsService",
          "Veldane.Assets.AssetsService.operator()"}},
        {"Veldane::Assets::AssetsService::operator bool() const",
         {"Veldane", "Veldane.Assets", "Veldane.Assets.AssetsService",
          "Veldane.Assets.AssetsService.operator bool"}},
        {"void Veldane::Assets::AssetsService::Inner::Run()",
         {"Veldane", "Veldane.Assets", "Veldane.Assets.AssetsService", "Veldane.Assets.AssetsService.Inner",
          "Veldane.Assets.AssetsService.Inner.Run"}},
        {"void Veldane::Assets::Free(int)", {"Veldane", "Veldane.Assets", "Veldane.Assets.Free"}},
        // Outside any namespace a method gives only its type, a function only itself.
        {"void GameManager::WinGame()", {"GameManager"}},
        {"void GameManager<T>::WinGame() [with T = int]", {"GameManager"}},
        {"void WinGame()", {"WinGame"}},
        {"int main()", {"main"}},
        // Nothing to read.
        {"<lambda()>", {}},
        {"", {}},
        {"((((", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogCategories::FromFunctionName(c.functionName), c.categories) << c.functionName;
}

TEST(LogCategoriesTest, TheCompilersOwnNamesParseToTheirScopes) {
    const Categories method{"Veldane", "Veldane.Assets", "Veldane.Assets.CacheProbe",
                            "Veldane.Assets.CacheProbe.Method"};
    EXPECT_EQ(LogCategories::FromFunctionName(Veldane::Assets::CacheProbe{}.Method()), method);
    EXPECT_EQ(LogCategories::FromFunctionName(Veldane::Assets::CacheProbe{}.FromLambda()),
              (Categories{"Veldane", "Veldane.Assets", "Veldane.Assets.CacheProbe",
                          "Veldane.Assets.CacheProbe.FromLambda"}));
    EXPECT_EQ(LogCategories::FromFunctionName(Veldane::Assets::CacheProbe::Generic<std::string>::Where()),
              (Categories{"Veldane", "Veldane.Assets", "Veldane.Assets.CacheProbe",
                          "Veldane.Assets.CacheProbe.Generic", "Veldane.Assets.CacheProbe.Generic.Where"}));
    EXPECT_EQ(
        LogCategories::FromFunctionName(Veldane::Assets::Hidden{}.Method()),
        (Categories{"Veldane", "Veldane.Assets", "Veldane.Assets.Hidden", "Veldane.Assets.Hidden.Method"}));
    // Without a namespace the method name is dropped, so GlobalProbe::Method gives the single
    // category GlobalProbe.
    EXPECT_EQ(LogCategories::FromFunctionName(GlobalProbe{}.Method()), Categories{"GlobalProbe"});
}

TEST(LogCategoriesTest, CallSitesAreParsedOnce) {
    // One pointer is kept and passed twice, so both lookups stand for the same call site.
    const char* site = Veldane::Assets::CacheProbe{}.Method();
    auto first = LogCategories::ForCallSite(site);
    auto second = LogCategories::ForCallSite(site);
    // Comparing the addresses, not the contents, shows that the second lookup returned the first
    // one's list; an equal list parsed anew would fail here.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first->back(), "Veldane.Assets.CacheProbe.Method");
    // A null name still gives a list that can be dereferenced, only an empty one.
    EXPECT_TRUE(LogCategories::ForCallSite(nullptr)->empty());
}

}  // namespace
