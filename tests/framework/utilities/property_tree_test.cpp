// Property trees: observable leaves, path lookup and its warning, the add/remove rules with their
// errors, and the merge that patches configuration.
#include <string>
#include <utility>
#include <vector>

#include "framework/utilities/property_tree.h"
#include "framework/utilities/smart_property.h"
#include "framework/utilities/work_counter.h"
#include "tests/framework/utilities/utilities_test_support.h"

namespace Veldane {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// The path asked for is b/b/c. Its first segment resolves, so the warning names what is left at
// the level where the search stopped.
constexpr const char* kUnresolved = "Requested path b/c cannot be resolved in property tree ";
constexpr const char* kToPropertyRefused =
    "The change from PropertyTree to Property is not supported for values other than 'null'!";

class PropertyTreeTest : public testing::UtilitiesTest {
protected:
    // {"a":"1","b":{"x":"2","y":{"z":"3"}}}
    PropertyTreeTest() {
        tree.AddProperty("a", "1");
        auto b = tree.AddPropertyTree("b");
        b->AddProperty("x", "2");
        b->AddPropertyTree("y")->AddProperty("z", "3");
    }

    // Lists the leaves first and then the subtrees, marked with a slash, so the fixture tree gives
    // "a", "b/". The order between a leaf and a subtree is not visible in the result.
    static std::vector<std::string> Keys(const PropertyTree& t) {
        std::vector<std::string> out;
        for (const auto& p : t.Properties()) out.push_back(p.key);
        for (const auto& s : t.PropertyTrees()) out.push_back(s.key + "/");
        return out;
    }

    PropertyTree tree;
};

TEST_F(PropertyTreeTest, SmartPropertyRaisesItsThreeEventsInOrderOnlyOnChange) {
    SmartProperty<int> p(1);
    std::vector<std::string> seen;
    auto a = p.ValueChanged.Subscribe([&](const int& v) { seen.push_back("changed " + std::to_string(v)); });
    auto b = p.ValueChangedFrom.Subscribe([&](const int& o, const int& n) {
        seen.push_back("from " + std::to_string(o) + " " + std::to_string(n));
    });
    auto c = p.SmartPropertyValueChanged.Subscribe(
        [&](SmartProperty<int>& s) { seen.push_back("property " + std::to_string(s.Value())); });

    // Writing the value already held is no change, so no event is raised.
    p.SetValue(1);
    EXPECT_TRUE(seen.empty());
    p.SetValue(2);
    EXPECT_THAT(seen, ElementsAre("changed 2", "from 1 2", "property 2"));

    seen.clear();
    // Update stores the value silently and returns whether it differed. SendUpdateEvent later
    // raises the three events with the old value it is handed and the current one, here 2 and 5.
    // This split allows several values to be stored before anyone is told.
    EXPECT_TRUE(p.Update(5));
    EXPECT_FALSE(p.Update(5));
    EXPECT_TRUE(seen.empty());
    p.SendUpdateEvent(2);
    EXPECT_THAT(seen, ElementsAre("changed 5", "from 2 5", "property 5"));
    EXPECT_EQ(static_cast<const int&>(p), 5);
}

TEST_F(PropertyTreeTest, PathsResolveThroughSubtreesAndALiteralKeyWins) {
    EXPECT_EQ(tree.GetProperty("a")->Value(), "1");
    EXPECT_EQ(tree.GetProperty("b/y/z")->Value(), "3");
    EXPECT_EQ(tree.GetPropertyTree("b/y")->GetProperty("z")->Value(), "3");
    EXPECT_TRUE(tree.ContainsPropertyKey("b/x"));
    EXPECT_TRUE(tree.ContainsPropertyTreeKey("b/y"));
    EXPECT_FALSE(tree.ContainsPropertyKey("b/y"));  // a subtree is not a property
    EXPECT_FALSE(tree.ContainsKey("b/x"));          // ContainsKey looks at this level only

    // Until now "b/x" was a path to the leaf holding "2". Once a key with that exact text exists
    // at this level, it is found first and the path is not followed.
    tree.AddProperty("b/x", "literal");
    EXPECT_EQ(tree.GetProperty("b/x")->Value(), "literal");
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(PropertyTreeTest, AMissingFirstSegmentWarnsWithTheRemainingPathAndAMissingKeyIsSilent) {
    EXPECT_EQ(tree.GetProperty("missing"), nullptr);
    EXPECT_EQ(tree.GetPropertyTree("missing"), nullptr);
    EXPECT_EQ(tree.GetProperty("b/nothing"), nullptr);  // the last segment is a single key
    EXPECT_EQ(Warnings(), 0);

    // The first "b" resolves, but inside it there is no subtree "b" to carry the path on to "c".
    // That is a broken path and warns, unlike a missing last key.
    EXPECT_EQ(tree.GetProperty("b/b/c"), nullptr);
    EXPECT_TRUE(log.Contains(kUnresolved));
    EXPECT_FALSE(tree.ContainsPropertyTreeKey("a/x"));  // "a" is a leaf, not a subtree
    EXPECT_TRUE(log.Contains("Requested path a/x cannot be resolved in property tree "));
    // One warning for b/b/c and one for a/x.
    EXPECT_EQ(Warnings(), 2);
}

TEST_F(PropertyTreeTest, GetPropertyWithCreateBuildsTheMissingPath) {
    // "b" exists and is reused, "new" and "deep" are added as subtrees, and the leaf starts out
    // empty.
    auto leaf = tree.GetProperty("b/new/deep/leaf", true);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->Value(), "");
    EXPECT_EQ(tree.GetProperty("b/new/deep/leaf"), leaf);
    EXPECT_EQ(tree.GetProperty("b/x", true)->Value(), "2");  // existing leaves are returned
    // A leaf in the way of a subtree refuses the path (logged, not thrown, in log-only mode).
    EXPECT_EQ(tree.GetProperty("a/inside", true), nullptr);
    EXPECT_EQ(Errors(), 1);
    // Building a path is not a failed lookup, so the missing segments gave no warning.
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(PropertyTreeTest, ALeafAndASubtreeNeverShareAKey) {
    ThrowErrors();
    EXPECT_THROW(tree.AddProperty("b", "x"), ArgumentException);
    EXPECT_THROW(tree.AddPropertyTree("a"), ArgumentException);
    // Updating does not reach across the two kinds: a subtree under the key refuses the value and
    // is not replaced by it.
    EXPECT_THROW(tree.AddOrUpdateProperty("b", "x"), ArgumentException);
    // The refused calls must leave the tree exactly as it was.
    EXPECT_THAT(Keys(tree), ElementsAre("a", "b/"));
}

TEST_F(PropertyTreeTest, DuplicateAddsRaiseTheExactErrors) {
    ThrowErrors();
    try {
        tree.AddProperty("a", "again");
        FAIL() << "no error";
    } catch (const ArgumentException& e) {
        EXPECT_EQ(e.Message(),
                  "A property with the same key 'a' already exists in the property tree. Consider using "
                  "AddOrUpdateProperty method if you want different behaviour.");
    }
    try {
        tree.AddPropertyTree("b");
        FAIL() << "no error";
    } catch (const ArgumentException& e) {
        EXPECT_EQ(e.Message(), "A property tree with the same key 'b' already exists in the property tree.");
    }
    // A null subtree is refused when it is added, so later walks over the tree need not expect
    // one.
    EXPECT_THROW(tree.AddPropertyTree("n", nullptr), ArgumentNullException);
}

TEST_F(PropertyTreeTest, RefusedAddsOnlyLogWhenDiagnosticsAreOff) {
    // In log-only mode the raiser returns, so the add goes on to give back null and leaves the old
    // value alone. Callers that use the result have to allow for that.
    EXPECT_EQ(tree.AddProperty("a", "again"), nullptr);
    EXPECT_EQ(tree.GetProperty("a")->Value(), "1");
    EXPECT_TRUE(
        log.ContainsSubstring("Exception has not been thrown! A property with the same key 'a' already "
                              "exists in the property tree."));
}

TEST_F(PropertyTreeTest, AddOrUpdateSetsTheValueWithEventsAndRemoveDropsTheKey) {
    auto leaf = tree.GetProperty("a");
    std::vector<std::pair<std::string, std::string>> changes;
    auto s = leaf->ValueChangedFrom.Subscribe(
        [&](const std::string& o, const std::string& n) { changes.emplace_back(o, n); });
    // The existing leaf is changed in place and returned, so those who subscribed to it stay
    // connected.
    EXPECT_EQ(tree.AddOrUpdateProperty("a", "7"), leaf);
    EXPECT_THAT(changes, ElementsAre(Pair("1", "7")));
    tree.AddOrUpdateProperty("c", "new");

    EXPECT_TRUE(tree.RemoveProperty("a"));
    // Removing a key that is not there reports false and is not an error.
    EXPECT_FALSE(tree.RemoveProperty("a"));
    EXPECT_TRUE(tree.RemovePropertyTree("b"));
    EXPECT_FALSE(tree.RemovePropertyTree("b"));
    EXPECT_THAT(Keys(tree), ElementsAre("c"));
    // Keys stay findable after removals shift the order.
    EXPECT_EQ(tree.GetProperty("c")->Value(), "new");
}

TEST_F(PropertyTreeTest, KeysKeepInsertionOrder) {
    PropertyTree t;
    for (const char* k : {"zeta", "alpha", "mid"}) t.AddProperty(k, k);
    t.AddPropertyTree("tree2");
    t.AddPropertyTree("tree1");
    t.RemoveProperty("alpha");
    // A key added again after its removal goes to the end of the leaves and does not regain its
    // old place.
    t.AddProperty("alpha", "back");
    EXPECT_THAT(Keys(t), ElementsAre("zeta", "mid", "alpha", "tree2/", "tree1/"));
}

TEST_F(PropertyTreeTest, ObjectChangedFollowsMembershipAndLeafValuesUpTheTree) {
    int changed = 0;
    auto s = tree.ObjectChanged.Subscribe([&] { ++changed; });
    // The leaf tells "y", which tells "b", which tells the root, and the root raises its event
    // once.
    tree.GetProperty("b/y/z")->SetValue("4");  // two levels down
    EXPECT_EQ(changed, 1);
    tree.AddProperty("n", "1");
    tree.RemoveProperty("n");
    // The add and the removal count one each on top of the leaf change, 1 + 1 + 1.
    EXPECT_EQ(changed, 3);
    // With events disabled the tree still accepts the new member but announces nothing, so the
    // count stays at 3.
    tree.SetEventsDisabled(true);
    tree.AddProperty("quiet", "1");
    EXPECT_EQ(changed, 3);
}

TEST_F(PropertyTreeTest, CopiesAreDeepAndTreesCannotContainThemselves) {
    // The copy gets leaves of its own, so writing through it may not show in the original.
    PropertyTree copy = tree;
    copy.GetProperty("b/y/z")->SetValue("changed");
    EXPECT_EQ(tree.GetProperty("b/y/z")->Value(), "3");

    ThrowErrors();
    auto b = tree.GetPropertyTree("b");
    // "y" lies inside "b", so hanging "b" below it would close a ring in which a walk down, or a
    // change passed upwards, would never end.
    EXPECT_THROW(b->GetPropertyTree("y")->AddPropertyTree("loop", b), ArgumentException);
}

TEST_F(PropertyTreeTest, TheRemovedContainerMembersAreNotSupported) {
    ThrowErrors();
    EXPECT_THROW(tree.Containers(), NotSupportedException);
    EXPECT_THROW(tree.GetContainer("a"), NotSupportedException);
    EXPECT_THROW(tree.ContainsContainerKey("a"), NotSupportedException);
    EXPECT_THROW(tree.RemoveContainer("a"), NotSupportedException);
}

TEST_F(PropertyTreeTest, ALeafInTwoTreesTellsBothAfterItsOwnEventsInTheOrderTheyAttached) {
    // One leaf object is shared by three holders, so a single write must reach each of them.
    auto leaf = std::make_shared<PropertyLeaf>("1");
    // "second" is built before "first" but gets the leaf after it. The expected order is therefore
    // that of attachment and not of construction.
    PropertyTree second;
    PropertyTree first;
    first.AddProperty("a", leaf);
    second.AddProperty("b", leaf);
    std::vector<std::string> seen;
    auto s1 = leaf->ValueChanged.Subscribe([&](const std::string&) { seen.push_back("changed"); });
    auto s2 = leaf->ValueChangedFrom.Subscribe(
        [&](const std::string&, const std::string&) { seen.push_back("from"); });
    auto s3 = leaf->SmartPropertyValueChanged.Subscribe([&](PropertyLeaf&) { seen.push_back("property"); });
    auto s4 = first.ObjectChanged.Subscribe([&] { seen.push_back("first"); });
    auto s5 = second.ObjectChanged.Subscribe([&] { seen.push_back("second"); });
    auto s6 = tree.ObjectChanged.Subscribe([&] { seen.push_back("root"); });
    // The third holder sits below the fixture tree, so its news climbs to the root. Adding it
    // already raises events, which is why the list is cleared before the write.
    tree.AddPropertyTree("holder")->AddProperty("c", leaf);
    seen.clear();

    leaf->SetValue("2");
    // The holders are told between the leaf's second and third event, so a "property" subscriber
    // runs after the trees have reacted.
    EXPECT_THAT(seen, ElementsAre("changed", "from", "first", "second", "root", "property"));

    // Once removed, a tree hears nothing more of the leaf.
    seen.clear();
    first.RemoveProperty("a");
    // The removal itself announces a change on "first", and that entry is dropped before the write
    // that matters.
    seen.clear();
    leaf->SetValue("3");
    EXPECT_THAT(seen, ElementsAre("changed", "from", "second", "root", "property"));
}

TEST_F(PropertyTreeTest, ATreeDestroyedByItsOwnHandlerStopsAndTheOtherHoldersStillHear) {
    auto leaf = std::make_shared<PropertyLeaf>("1");
    // This tree attaches first and so is told first. Its handler releases the last pointer to it,
    // which destroys the tree and its event while that event is being raised. The leaf must then
    // still go on to "inner".
    auto doomed = std::make_shared<PropertyTree>();
    auto outer = std::make_shared<PropertyTree>();
    auto inner = outer->AddPropertyTree("inner");
    doomed->AddProperty("a", leaf);
    inner->AddProperty("a", leaf);
    int outerChanged = 0;
    auto s1 = doomed->ObjectChanged.Subscribe([&] { doomed.reset(); });
    auto s2 = outer->ObjectChanged.Subscribe([&] { ++outerChanged; });

    leaf->SetValue("2");  // under the sanitizer, any use of the destroyed tree fails here
    EXPECT_EQ(doomed, nullptr);
    // The change reached the other holder and climbed to its parent exactly once.
    EXPECT_EQ(outerChanged, 1);

    // A subtree whose parent drops it from a handler.
    auto sub = outer->GetPropertyTree("inner");
    // The counter was 1. The write makes it 2, then this handler removes "inner", which announces
    // a change in turn and makes it 3. In that nested round the key is already gone, so the
    // removal does nothing and the recursion ends. The pointer taken above keeps the subtree alive
    // meanwhile.
    auto s3 = outer->ObjectChanged.Subscribe([&] { outer->RemovePropertyTree("inner"); });
    leaf->SetValue("3");
    EXPECT_FALSE(outer->ContainsKey("inner"));
    EXPECT_EQ(outerChanged, 3);  // the change, then the removal
}

TEST_F(PropertyTreeTest, MovesAndCopiesKeepTheLinksOfTheirOwnMembers) {
    // Members report to the tree that holds them, so a move has to point those links at the new
    // object. Otherwise the change below would go to the emptied one.
    PropertyTree moved(std::move(tree));
    int changed = 0;
    auto s = moved.ObjectChanged.Subscribe([&] { ++changed; });
    moved.GetProperty("b/y/z")->SetValue("4");
    EXPECT_EQ(changed, 1);

    PropertyTree copy = moved;
    // The copy's leaves report to the copy, so neither the counter nor the value of the tree it
    // came from may change.
    copy.GetProperty("b/y/z")->SetValue("5");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(moved.GetProperty("b/y/z")->Value(), "4");

    // The subscription stays with the object assigned to, while its members come from the source.
    // The handler therefore hears the assignment itself, and then changes in the leaves it has
    // just received.
    moved = std::move(copy);
    EXPECT_EQ(changed, 2);  // the assignment itself
    moved.GetProperty("b/y/z")->SetValue("6");
    EXPECT_EQ(changed, 3);
}

// Keys of up to 15 bytes are held in place, longer ones apart: both kinds find their members by
// key and by path, and keep their bytes through copies, moves, merges and removals.
TEST_F(PropertyTreeTest, KeysOnBothSidesOfTheInPlaceBoundWorkAlike) {
    // 15 and 16 bytes lie directly on either side of the bound, and 300 is far beyond it.
    const std::string shortKey(15, 's');
    const std::string longKey(16, 'l');
    const std::string hugeKey(300, 'h');
    PropertyTree t;
    t.AddProperty(shortKey, "1");
    t.AddProperty(longKey, "2");
    t.AddPropertyTree(hugeKey)->AddProperty(longKey, "3");
    EXPECT_EQ(t.GetProperty(longKey)->Value(), "2");
    EXPECT_EQ(t.GetProperty(hugeKey + "/" + longKey)->Value(), "3");
    EXPECT_THAT(Keys(t), ElementsAre(shortKey, longKey, hugeKey + "/"));

    // The copy is made first, because the move on the next line takes the members out of the
    // source.
    PropertyTree copy(t);
    PropertyTree moved(std::move(t));
    for (const PropertyTree* each : {&copy, &moved}) {
        EXPECT_THAT(Keys(*each), ElementsAre(shortKey, longKey, hugeKey + "/"));
        EXPECT_EQ(each->GetProperty(hugeKey + "/" + longKey)->Value(), "3");
    }

    PropertyTree patch;
    // The subtree already exists in the copy, so the merge must find it by its long key and add a
    // leaf inside it, not build a second subtree.
    patch.AddPropertyTree(hugeKey)->AddProperty(hugeKey, "4");
    patch.AddProperty(longKey, "5");
    copy.Update(patch);
    EXPECT_EQ(copy.GetProperty(hugeKey + "/" + hugeKey)->Value(), "4");
    EXPECT_EQ(copy.GetProperty(longKey)->Value(), "5");
    EXPECT_TRUE(copy.RemoveProperty(longKey));
    EXPECT_FALSE(copy.ContainsKey(longKey));
    EXPECT_THAT(Keys(copy), ElementsAre(shortKey, hugeKey + "/"));
}

// Lookups in a large object go through its index, and removals keep it right; the work of adding
// and finding every key stays linear.
TEST_F(PropertyTreeTest, LargeObjectsFindEveryKeyInLinearWork) {
    // Returns the work counted while n keys were added and then looked up, together with the
    // filled tree. The counter keeps running between calls, so the difference is taken.
    auto fill = [](size_t n) {
        PropertyTree big;
        const size_t before = WorkCounter::Steps();
        for (size_t i = 0; i < n; ++i) big.AddProperty("key" + std::to_string(i), std::to_string(i));
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(big.GetProperty("key" + std::to_string(i))->Value(), std::to_string(i));
        return std::make_pair(WorkCounter::Steps() - before, std::move(big));
    };
    auto [full, big] = fill(20000);
    const size_t half = fill(10000).first;
    // Doubling the keys from 10000 to 20000 should double linear work, a ratio near 2, while
    // quadratic work would give about 4. Counted steps, unlike measured time, do not depend on the
    // speed of the machine.
    const double ratio = static_cast<double>(full) / static_cast<double>(half);
    EXPECT_GT(ratio, 1.6);
    EXPECT_LT(ratio, 2.5);

    // Every key after this one moves up a place, so the index has to follow, or the lookup of the
    // last key would miss.
    EXPECT_TRUE(big.RemoveProperty("key5"));
    EXPECT_EQ(big.GetProperty("key5"), nullptr);
    EXPECT_EQ(big.GetProperty("key19999")->Value(), "19999");
    // The freed key can be used again, even for the other kind of member.
    big.AddPropertyTree("key5")->AddProperty("x", "1");
    EXPECT_EQ(big.GetProperty("key5/x")->Value(), "1");
    EXPECT_EQ(big.Properties().back().key, "key19999");
}

TEST_F(PropertyTreeTest, ArraysFindMembersByPositionAndByScanWhenMixed) {
    // The flag makes the tree an array whose keys are positions. Every third member is a subtree,
    // so a key is not its place among the leaves: "19" is the 13th leaf. Lookup by position alone
    // would miss it.
    PropertyTree array(true);
    for (int i = 0; i < 20; ++i) {
        if (i % 3 == 0) {
            array.AddPropertyTree(std::to_string(i))->AddProperty("v", std::to_string(i));
        } else {
            array.AddProperty(std::to_string(i), std::to_string(i));
        }
    }
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(array.ContainsKey(std::to_string(i))) << i;
    EXPECT_EQ(array.GetProperty("19")->Value(), "19");
    EXPECT_EQ(array.GetProperty("18/v")->Value(), "18");
    EXPECT_FALSE(array.ContainsKey("20"));
    // Keys are compared as text, so "01" is not member 1.
    EXPECT_FALSE(array.ContainsKey("01"));
}

class PropertyTreeMergeTest : public PropertyTreeTest {
protected:
    // Builds a patch from full paths. Asking for each leaf with creation turned on makes the
    // subtrees on the way, so "b/y/z" needs no setup of "b" or "y".
    static PropertyTree Patch(std::initializer_list<std::pair<const char*, const char*>> leaves) {
        PropertyTree patch;
        for (auto [path, value] : leaves) patch.GetProperty(path, true)->SetValue(value);
        return patch;
    }
};

TEST_F(PropertyTreeMergeTest, MergesSubtreesRecursivelyAndAddsWhatIsNew) {
    // "z" is replaced two levels down, "w" joins the existing "b", and "c" is built new. What the
    // patch does not name, such as "b/x", stays as it is.
    tree.Update(Patch({{"b/y/z", "30"}, {"b/w", "new"}, {"c/d", "deep"}}));
    EXPECT_EQ(tree.GetProperty("b/y/z")->Value(), "30");
    EXPECT_EQ(tree.GetProperty("b/w")->Value(), "new");
    EXPECT_EQ(tree.GetProperty("b/x")->Value(), "2");
    EXPECT_EQ(tree.GetProperty("c/d")->Value(), "deep");
    // Merged subtrees keep their place and new ones go to the end.
    EXPECT_THAT(Keys(tree), ElementsAre("a", "b/", "c/"));
}

TEST_F(PropertyTreeMergeTest, NullOverASubtreeReplacesItAndOtherScalarsAreRefused) {
    // The text "null" is the one scalar that may take the place of a subtree. The leaf then holds
    // that text as its value.
    tree.Update(Patch({{"b", "null"}}));
    ASSERT_NE(tree.GetProperty("b"), nullptr);
    EXPECT_EQ(tree.GetProperty("b")->Value(), "null");
    EXPECT_EQ(tree.GetPropertyTree("b"), nullptr);

    PropertyTree other;
    other.AddPropertyTree("s")->AddProperty("k", "v");
    // Any other scalar is refused with a logged error, and the subtree stays with its content.
    other.Update(Patch({{"s", "5"}}));
    EXPECT_TRUE(log.Contains(kToPropertyRefused));
    EXPECT_EQ(other.GetProperty("s/k")->Value(), "v");
    EXPECT_EQ(other.GetProperty("s"), nullptr);
}

TEST_F(PropertyTreeMergeTest, ASubtreeOverALeafReplacesTheLeaf) {
    // The patch wins in this direction: the leaf "a" is removed first, since a leaf and a subtree
    // may not share a key.
    PropertyTree patch;
    patch.AddPropertyTree("a")->AddProperty("inner", "1");
    tree.Update(patch);
    EXPECT_EQ(tree.GetProperty("a/inner")->Value(), "1");
    EXPECT_FALSE(tree.ContainsPropertyKey("a"));
    // The merged-in subtree is a copy: changing the patch afterwards leaves the tree alone.
    patch.GetProperty("a/inner")->SetValue("2");
    EXPECT_EQ(tree.GetProperty("a/inner")->Value(), "1");
}

TEST_F(PropertyTreeMergeTest, ChangeEventsComeAfterTheWholeMergeWithOldValues) {
    auto x = tree.GetProperty("b/x");
    auto z = tree.GetProperty("b/y/z");
    std::vector<std::string> seen;
    // The name is captured by copy because the parameter is gone once this helper returns, while
    // the list and the tree outlive the subscriptions.
    auto watch = [&](const std::shared_ptr<PropertyLeaf>& leaf, std::string name) {
        return leaf->ValueChangedFrom.Subscribe(
            [&, name, leaf = leaf.get()](const std::string& o, const std::string& n) {
                // By the time any event is out, every value of the patch is in place.
                seen.push_back(name + ":" + o + "->" + n + " a=" + tree.GetProperty("a")->Value() +
                               " z=" + tree.GetProperty("b/y/z")->Value());
                (void)leaf;
            });
    };
    auto sx = watch(x, "x");
    auto sz = watch(z, "z");
    int objectChanged = 0;
    auto so = tree.ObjectChanged.Subscribe([&] { ++objectChanged; });

    tree.Update(Patch({{"b/x", "20"}, {"b/y/z", "30"}, {"a", "10"}}));
    // The patch names "b/x" first, yet "z" reports first, because events from a subtree come
    // before those of the leaves beside it. Both lines show a=10 although "a" comes last in the
    // patch, which proves that the values were stored before anyone was told.
    EXPECT_THAT(seen, ElementsAre("z:3->30 a=10 z=30", "x:2->20 a=10 z=30"));
    EXPECT_GT(objectChanged, 0);
    // Events must be enabled again after a merge, in the subtrees it went through as well as at
    // the root, or later changes would pass unnoticed.
    EXPECT_FALSE(tree.EventsDisabled());
    EXPECT_FALSE(tree.GetPropertyTree("b")->EventsDisabled());

    seen.clear();
    tree.Update(Patch({{"b/x", "20"}}));  // no change, no event
    EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace Veldane
