// The error raiser: thrown or only logged as the "diagnostics" setting says, and re-read when a
// patch changes it.
#include <memory>
#include <string>
#include <vector>

#include "framework/utilities/exceptions.h"
#include "tests/framework/utilities/utilities_test_support.h"

namespace Veldane {
namespace {

// The outcome helper turns the two modes of the raiser into a word, so each test can compare a
// setting with what a caller of Throw would meet.
class ExceptionsTest : public testing::UtilitiesTest {
protected:
    // A null argument leaves the key out, which is not the same as an empty value: a missing key
    // means errors are thrown, while "" means they are logged.
    static std::shared_ptr<PropertyTree> Diagnostics(const char* throwExceptions) {
        auto tree = std::make_shared<PropertyTree>();
        if (throwExceptions) tree->AddProperty("throwExceptions", throwExceptions);
        return tree;
    }

    // "thrown", "logged" or "other".
    static std::string Outcome() {
        // Throw comes back to its caller when it only logs, so reaching the next statement is the
        // proof of "logged". The catch-all keeps an error of another type apart from the expected
        // one.
        try {
            Exceptions::Throw(InvalidOperationException("broken"));
            return "logged";
        } catch (const InvalidOperationException&) {
            return "thrown";
        } catch (...) {
            return "other";
        }
    }
};

// The test calls no Initialize, so it needs a raiser that is not initialized when it starts.
TEST_F(ExceptionsTest, BeforeInitializeErrorsAreOnlyLoggedAndAnnounced) {
    std::vector<std::string> announced;
    auto s =
        Exceptions::WouldThrow().Subscribe([&](const Exception& e) { announced.push_back(e.Message()); });
    EXPECT_EQ(Outcome(), "logged");
    EXPECT_TRUE(log.Contains("Exception has not been thrown! broken"));
    EXPECT_EQ(announced, std::vector<std::string>{"broken"});
}

TEST_F(ExceptionsTest, TheDiagnosticsValueDecidesLowerCased) {
    struct Case {
        const char* value;  // null: the key is missing
        const char* outcome;
    };
    // Only a value that lower-cases to "true", or a missing key, leads to a throw. "yes" and ""
    // are present but not "true", so they log.
    const Case cases[] = {{"true", "thrown"},  {"TRUE", "thrown"}, {"True", "thrown"}, {nullptr, "thrown"},
                          {"false", "logged"}, {"yes", "logged"},  {"", "logged"}};
    for (const Case& c : cases) {
        // Initialize is repeated with no Deinitialize between, so the newest tree must take over
        // from the one before.
        Exceptions::Initialize(Diagnostics(c.value));
        EXPECT_EQ(Outcome(), c.outcome) << (c.value ? c.value : "(missing)");
    }
    Exceptions::Initialize(nullptr);  // no diagnostics node at all
    EXPECT_EQ(Outcome(), "thrown");
}

TEST_F(ExceptionsTest, AChangedSettingIsSeenAtOnceAndDeinitializeReturnsToLogging) {
    auto diagnostics = Diagnostics("false");
    Exceptions::Initialize(diagnostics);
    EXPECT_EQ(Outcome(), "logged");

    PropertyTree patch;
    patch.AddProperty("throwExceptions", "true");
    // The patch is merged into the very tree that Initialize was given, so no second Initialize is
    // needed.
    diagnostics->Update(patch);
    EXPECT_EQ(Outcome(), "thrown");

    Exceptions::Deinitialize();
    EXPECT_EQ(Outcome(), "logged");
    // The setting is already "true" from the patch, and writing an equal value raises no event.
    // Going through "false" first makes both writes real changes that a leftover subscription
    // would notice.
    diagnostics->GetProperty("throwExceptions")->SetValue("false");
    diagnostics->GetProperty("throwExceptions")->SetValue("true");
    EXPECT_EQ(Outcome(), "logged");  // no longer watched
}

TEST_F(ExceptionsTest, AMissingKeyIsAddedSoALaterPatchIsWatched) {
    auto diagnostics = Diagnostics(nullptr);
    Exceptions::Initialize(diagnostics);
    // Initialize adds the leaf to the caller's own tree, because a change can be observed only on
    // a leaf that exists. The update below then changes that leaf.
    ASSERT_NE(diagnostics->GetProperty("throwExceptions"), nullptr);
    diagnostics->AddOrUpdateProperty("throwExceptions", "false");
    EXPECT_EQ(Outcome(), "logged");
}

TEST_F(ExceptionsTest, ThrowKeepsTheKindOfTheErrorGiven) {
    ThrowErrors();
    EXPECT_THROW(Exceptions::Throw(ArgumentNullException("key")), ArgumentNullException);
    try {
        // Catching by the base type and then asking for the derived name and parameter shows that
        // the error was not sliced to Exception on its way through Throw.
        Exceptions::Throw(ArgumentException("bad", "param"));
    } catch (const Exception& e) {
        EXPECT_STREQ(e.TypeName(), "ArgumentException");
        EXPECT_EQ(dynamic_cast<const ArgumentException&>(e).ParamName(), "param");
    }
}

}  // namespace
}  // namespace Veldane
