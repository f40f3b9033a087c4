// Named proxy objects under the persistent "NativeProxyParent", and the engine messages that
// native plugins send to them by name.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "framework/utilities/native_proxy_utility.h"
#include "tests/framework/utilities/utilities_test_support.h"

namespace Veldane::Native {
namespace {

// Records what happens to a proxy: whether it was set up before it woke, and which messages
// arrived.
class Receiver : public engine::Component {
public:
    void Awake() override {
        // The flag is copied at the moment of waking, so a setup that ran later would leave it
        // false even though the proxy ends up configured.
        awokeAfterSetup = configured;
        AddMessageHandler("OnAnswer", [this](const std::string& argument) { answers.push_back(argument); });
    }
    bool configured = false;
    bool awokeAfterSetup = false;
    std::vector<std::string> answers;
};

// Never attached to a proxy here, so a lookup by this type must fail although the name exists.
class Other : public engine::Component {};

class NativeProxyUtilityTest : public testing::UtilitiesTest {
protected:
    NativeProxyUtilityTest() : runtime(std::make_unique<engine::Runtime>()) {}
    // The frame loop is taken down here, before the base fixture is destroyed.
    ~NativeProxyUtilityTest() override { runtime.reset(); }

    std::unique_ptr<engine::Runtime> runtime;
};

TEST_F(NativeProxyUtilityTest, AProxyIsANamedActiveChildOfThePersistentParentSetUpBeforeItWakes) {
    Receiver* proxy = NativeProxyUtility::GetOrAddNativeProxy<Receiver>(
        "core_test_proxy", [](Receiver& r) { r.configured = true; });
    ASSERT_NE(proxy, nullptr);
    EXPECT_TRUE(proxy->awokeAfterSetup);

    engine::GameObject& object = proxy->gameObject();
    EXPECT_EQ(object.GetName(), "core_test_proxy");
    EXPECT_TRUE(object.ActiveInHierarchy());
    ASSERT_NE(object.transform().Parent(), nullptr);
    engine::GameObject& parent = object.transform().Parent()->gameObject();
    EXPECT_EQ(parent.GetName(), "NativeProxyParent");
    EXPECT_EQ(parent.scene(), &runtime->Scenes().PersistentScene());
    EXPECT_EQ(object.transform().LocalPosition(), engine::Vec3::zero);

    // Asking again under the same name returns the same component, so callers may repeat the call
    // without making duplicates.
    EXPECT_EQ(NativeProxyUtility::GetOrAddNativeProxy<Receiver>("core_test_proxy"), proxy);
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<Receiver>("core_test_proxy"), proxy);
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<Other>("core_test_proxy"), nullptr);
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<Receiver>("unknown"), nullptr);
}

TEST_F(NativeProxyUtilityTest, MessagesByNameReachTheProxy) {
    Receiver* proxy = NativeProxyUtility::GetOrAddNativeProxy<Receiver>("core_test_messages");
    engine::SendMessage("core_test_messages", "OnAnswer", "{\"ok\":true}");
    // One step is run before the answers are checked, so delivery may wait for the frame.
    runtime->Step(0.02f);
    EXPECT_EQ(proxy->answers, std::vector<std::string>{"{\"ok\":true}"});
}

TEST_F(NativeProxyUtilityTest, RemovingAProxyDestroysItsObject) {
    Receiver* proxy = NativeProxyUtility::GetOrAddNativeProxy<Receiver>("core_test_removed");
    // The reference is taken before the removal, because it can tell afterwards that the object is
    // gone, while the plain pointer must not be used any more.
    engine::Ref<engine::GameObject> object(&proxy->gameObject());
    // The name is forgotten at once, so a second removal reports false. The object itself is
    // checked for destruction only after the next step.
    EXPECT_TRUE(NativeProxyUtility::RemoveNativeProxy<Receiver>("core_test_removed"));
    EXPECT_FALSE(NativeProxyUtility::RemoveNativeProxy<Receiver>("core_test_removed"));
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<Receiver>("core_test_removed"), nullptr);
    runtime->Step(0.02f);
    EXPECT_FALSE(object);

    // A new one under the same name is a new object.
    Receiver* again = NativeProxyUtility::GetOrAddNativeProxy<Receiver>("core_test_removed");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->gameObject().ActiveInHierarchy());
}

TEST_F(NativeProxyUtilityTest, ANewFrameLoopGetsANewParent) {
    NativeProxyUtility::GetOrAddNativeProxy<Receiver>("core_test_first");
    // The old loop is destroyed before the new one is built. A plain assignment would construct
    // the second while the first was still alive.
    runtime.reset();
    runtime = std::make_unique<engine::Runtime>();
    // Names do not carry over to a new loop, so the lookup finds nothing and the call below builds
    // a fresh proxy in the new persistent scene.
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<Receiver>("core_test_first"), nullptr);
    Receiver* proxy = NativeProxyUtility::GetOrAddNativeProxy<Receiver>("core_test_first");
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->gameObject().scene(), &runtime->Scenes().PersistentScene());
}

}  // namespace
}  // namespace Veldane::Native
