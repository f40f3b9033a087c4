// Sequence helpers: the topological sort that orders services, and the seeded random picks.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "framework/utilities/extension_methods.h"
#include "framework/utilities/performance.h"
#include "tests/framework/utilities/utilities_test_support.h"

namespace Veldane::Utility {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;

class ExtensionMethodsTest : public testing::UtilitiesTest {
protected:
    using Graph = std::map<std::string, std::vector<std::string>>;
    // The returned function refers to the graph and does not copy it, so the graph must outlive
    // the sort. A temporary such as {} lasts until the end of the full expression, which is long
    // enough. Items without an entry have no dependencies.
    static auto DependenciesIn(const Graph& graph) {
        return [&graph](const std::string& item) {
            auto it = graph.find(item);
            return it == graph.end() ? std::vector<std::string>() : it->second;
        };
    }
};

TEST_F(ExtensionMethodsTest, TopologicalSortPutsDependenciesFirstAndKeepsListOrderOtherwise) {
    const std::vector<std::string> items{"consent", "metadata", "logger", "crosspromo", "adverts"};
    // "consent" pulls "metadata" out ahead of itself, and "metadata" is then skipped at its own
    // turn. "logger" follows unchanged, and "crosspromo" brings out "adverts" before itself, since
    // its other two dependencies are already placed.
    const Graph graph{{"consent", {"metadata"}}, {"crosspromo", {"consent", "adverts", "metadata"}}};
    EXPECT_THAT(ExtensionMethods::TopologicalSort(items, DependenciesIn(graph)),
                ElementsAre("metadata", "consent", "logger", "adverts", "crosspromo"));
    // No dependencies: the list as it is.
    EXPECT_THAT(ExtensionMethods::TopologicalSort(items, DependenciesIn({})),
                ElementsAre("consent", "metadata", "logger", "crosspromo", "adverts"));
}

TEST_F(ExtensionMethodsTest, ACycleNamesTheItemMetAgain) {
    const std::vector<std::string> items{"a", "b", "c"};
    // The walk goes a, b, c and meets "a" again while it is still being visited, so "a" is the
    // name in the error. With the error turned off the edge from c to a is skipped, and the walk
    // unwinds as c, b, a.
    const Graph graph{{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}};
    try {
        ExtensionMethods::TopologicalSort(items, DependenciesIn(graph));
        FAIL() << "no cycle error";
    } catch (const InvalidOperationException& e) {
        EXPECT_EQ(e.Message(), "Cyclic dependency found on item 'a'");
    }
    // The shortest cycle, an item that depends on itself, must be caught too.
    const Graph selfLoop{{"b", {"b"}}};
    EXPECT_THROW(ExtensionMethods::TopologicalSort(items, DependenciesIn(selfLoop)),
                 InvalidOperationException);
    // Without the error the closing edge is ignored and every item still comes out once.
    EXPECT_THAT(ExtensionMethods::TopologicalSort(items, DependenciesIn(graph), false),
                ElementsAre("c", "b", "a"));
}

TEST_F(ExtensionMethodsTest, DistinctByKeepsTheFirstOfEachKey) {
    const std::vector<std::string> words{"apple", "avocado", "banana", "blueberry", "cherry"};
    // The key is the first letter, so "avocado" loses to "apple" and "blueberry" to "banana".
    EXPECT_THAT(ExtensionMethods::DistinctBy(words, [](const std::string& w) { return w[0]; }),
                ElementsAre("apple", "banana", "cherry"));
}

TEST_F(ExtensionMethodsTest, ShuffleAndPicksAreSeededPermutations) {
    const std::vector<int> source{1, 2, 3, 4, 5, 6, 7, 8};
    engine::Random::InitState(42);
    std::vector<int> first = source;
    ExtensionMethods::Shuffle(first);
    // Shuffling advances the generator, so the seed is set again to start the second shuffle from
    // the same state as the first.
    engine::Random::InitState(42);
    std::vector<int> second = source;
    ExtensionMethods::Shuffle(second);
    EXPECT_EQ(first, second);
    // Equal results would not reveal an element lost or doubled in both runs, so the content is
    // compared with the source as well.
    EXPECT_THAT(first, UnorderedElementsAreArray(source));

    const auto picked = ExtensionMethods::PickRandom(source, 3);
    EXPECT_EQ(picked.size(), 3u);
    // The source values are distinct, so a set of three proves that no element was picked twice.
    EXPECT_EQ(std::set<int>(picked.begin(), picked.end()).size(), 3u);
    // A count above the size is cut to the size, here from 20 to 8.
    EXPECT_EQ(ExtensionMethods::PickRandom(source, 20).size(), source.size());
    EXPECT_FALSE(ExtensionMethods::PickRandom(std::vector<int>{}));
    EXPECT_EQ(ExtensionMethods::PickRandom(std::vector<int>{9}), 9);

    std::vector<int> swapped{1, 2};
    ExtensionMethods::Swap(swapped, 0, 1);
    EXPECT_THAT(swapped, ElementsAre(2, 1));
    // Index 2 is one past the end of a two-element list.
    EXPECT_THROW(ExtensionMethods::Swap(swapped, 0, 2), ArgumentOutOfRangeException);
    EXPECT_THAT(ExtensionMethods::Yield(5), ElementsAre(5));
}

TEST_F(ExtensionMethodsTest, PerformanceProbesLogTheirMeasurements) {
    double now = 10.0;
    // The clock reads a local variable by reference, so it must be removed by the last line of the
    // test before that variable goes away.
    Performance::SetClock([&now] { return now; });
    Performance::StartExecution("load");
    Performance::StartExecution("load");
    EXPECT_TRUE(log.Contains("The key load already is measured. ignoring"));
    now = 10.5;
    Performance::EndExecution("load");
    // Frames are seconds over 1/60 s as 32-bit floats, with their rounding.
    EXPECT_THAT(Texts(), ::testing::Contains(
                             "Execution of load ended. Measured time: 0.5. Approx: 29.999998 60FPS frames"));
    // The first end has dropped the key, so a second one finds no measurement to close.
    Performance::EndExecution("load");
    EXPECT_TRUE(log.Contains("The key load already not being currently measured. ignoring"));
    Performance::SetClock({});
}

}  // namespace
}  // namespace Veldane::Utility
