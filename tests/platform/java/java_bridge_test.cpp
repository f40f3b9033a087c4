/*
 * Exercises a simulated Java side that C++ reaches by name: classes are registered under their
 * Java names, and calls, fields and objects then go through JavaBridge, with JavaValue carrying
 * arguments and results. Failures arrive as a JavaException whose text is worded like the Java
 * error. Registrations belong to the current runtime, so one has to be up before a class is
 * registered, while built-ins such as Bundle and HashMap need no registration. Calls can also go
 * the other way, from a plugin to its caller, through a JavaProxy.
 */
#include "platform/java/java_bridge.h"
#include "engine/core/runtime.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform::java {
namespace {

class JavaBridgeTest : public ::testing::Test {
protected:
    engine::Runtime runtime;  // the registry is the runtime's
};

TEST_F(JavaBridgeTest, RegisteredClassAnswersStaticCallsAndFields) {
    // The handler reads its arguments by position and its plain int result is wrapped in a
    // JavaValue, so {2, 3} comes back as 5.
    JavaBridge::RegisterClass(
        {"com.example.Plugin",
         {},
         {{"add", [](JavaArgs& a) -> JavaValue { return a[0].AsInt() + a[1].AsInt(); }}},
         {{"VERSION", JavaValue("1.2")}}});
    EXPECT_EQ(JavaBridge::CallStatic("com.example.Plugin", "add", {2, 3}).AsInt(), 5);
    EXPECT_EQ(JavaBridge::GetStatic("com.example.Plugin", "VERSION").AsString(), "1.2");
    JavaBridge::SetStatic("com.example.Plugin", "VERSION", "2.0");
    EXPECT_EQ(JavaBridge::GetStatic("com.example.Plugin", "VERSION").AsString(), "2.0");
}

TEST_F(JavaBridgeTest, UnknownNamesRaiseJavaExceptions) {
    JavaBridge::RegisterClass({"com.example.Plugin", {}, {}, {}});
    // Turns a raised exception into its text so that messages can be compared exactly. The
    // fallback text stands for a call that returned normally, and the EXPECT_NE checks below
    // compare against it.
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const JavaException& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    EXPECT_EQ(message([] { JavaBridge::CallStatic("com.missing.Thing", "run"); }),
              "java.lang.ClassNotFoundException: com.missing.Thing");
    EXPECT_EQ(message([] { JavaBridge::CallStatic("com.example.Plugin", "run"); }),
              "java.lang.NoSuchMethodError: no static method \"run\" in class \"com.example.Plugin\"");
    EXPECT_EQ(message([] { JavaBridge::GetStatic("com.example.Plugin", "X"); }),
              "java.lang.NoSuchFieldError: no static field \"X\" in class \"com.example.Plugin\"");
    // From here on only the raising matters, not the wording: constructing a class registered
    // without any members, calling a null object, calling an unknown method on a built-in, and
    // reading a string as an int.
    EXPECT_NE(message([] { JavaBridge::NewObject("com.example.Plugin"); }), "no exception");
    EXPECT_NE(message([] { JavaObject().Call("toString"); }), "no exception");
    EXPECT_NE(message([] { JavaBridge::NewObject("java.util.HashMap").Call("nope"); }), "no exception");
    EXPECT_NE(message([] { JavaValue("text").AsInt(); }), "no exception");
}

TEST_F(JavaBridgeTest, AFreshRuntimeHasTheBuiltInsButNoRegisteredClass) {
    JavaBridge::RegisterClass({"com.example.Plugin", {}, {}, {}});
    {
        // While this inner runtime lives it is the current one and has its own registry. When it
        // goes, the fixture's runtime is current again with its registration intact.
        engine::Runtime fresh;
        EXPECT_FALSE(JavaBridge::HasClass("com.example.Plugin"));
        EXPECT_TRUE(JavaBridge::HasClass("java.net.URL"));
        EXPECT_TRUE(JavaBridge::HasClass("android.os.Bundle"));
    }
    EXPECT_TRUE(JavaBridge::HasClass("com.example.Plugin"));
}

TEST_F(JavaBridgeTest, ValuesWidenLikeJavaCallsButNeverNarrow) {
    EXPECT_EQ(JavaValue(7).AsLong(), 7);
    EXPECT_DOUBLE_EQ(JavaValue(0.5f).AsDouble(), 0.5);
    // The check is on the type, not the value: 7 would fit an int, but a long is still refused.
    EXPECT_THROW(JavaValue(int64_t{7}).AsInt(), JavaException);
    EXPECT_TRUE(JavaValue().IsNull());
    // A wrapped empty object counts as null, and null read as an object gives an empty object
    // instead of raising.
    EXPECT_TRUE(JavaValue(JavaObject()).IsNull());
    EXPECT_TRUE(JavaValue().AsObject().IsNull());
}

TEST_F(JavaBridgeTest, BundleKeepsTypesAndAnswersDefaultsForOtherTypes) {
    JavaObject bundle = JavaBridge::NewObject("android.os.Bundle");
    bundle.Call("putString", {"name", "mower"});
    bundle.Call("putInt", {"level", 4});
    bundle.Call("putBoolean", {"on", true});
    EXPECT_EQ(bundle.Call("getString", {"name"}).AsString(), "mower");
    EXPECT_EQ(bundle.Call("getInt", {"level"}).AsInt(), 4);
    EXPECT_TRUE(bundle.Call("getBoolean", {"on"}).AsBool());
    // A getter of another type, or a missing key, answers the default rather than failing.
    EXPECT_EQ(bundle.Call("getInt", {"name"}).AsInt(), 0);
    // The second argument is the default to answer. Without one, a failed int lookup gives 0 and a
    // failed string lookup gives null.
    EXPECT_EQ(bundle.Call("getInt", {"missing", 9}).AsInt(), 9);
    EXPECT_TRUE(bundle.Call("getString", {"missing"}).IsNull());
    // Putting is strict where getting is lenient: a value of the wrong type raises.
    EXPECT_THROW(bundle.Call("putInt", {"level", "four"}), JavaException);
    // Three successful puts give three keys, so looking up a missing key does not add it.
    EXPECT_EQ(bundle.Call("size").AsInt(), 3);
    EXPECT_TRUE(bundle.Call("containsKey", {"on"}).AsBool());
}

TEST_F(JavaBridgeTest, HashMapPutReturnsThePreviousValue) {
    JavaObject map = JavaBridge::NewObject("java.util.HashMap");
    // Null means the key was new. The second put answers the 1 it displaced, and the new value may
    // have another type.
    EXPECT_TRUE(map.Call("put", {"k", 1}).IsNull());
    EXPECT_EQ(map.Call("put", {"k", "two"}).AsInt(), 1);
    EXPECT_EQ(map.Call("get", {"k"}).AsString(), "two");
    EXPECT_TRUE(map.Call("get", {"other"}).IsNull());
    EXPECT_EQ(map.Call("remove", {"k"}).AsString(), "two");
    EXPECT_TRUE(map.Call("isEmpty").AsBool());
}

TEST_F(JavaBridgeTest, BundleKeysAreASnapshotReadThroughReflectArray) {
    JavaObject bundle = JavaBridge::NewObject("android.os.Bundle");
    bundle.Call("putString", {"b", "x"});
    bundle.Call("putInt", {"a", 1});
    // The key array is taken before "c" is put, so its length stays 2. The keys come out sorted:
    // "b" was put first, yet "a" is at index 0.
    JavaValue keys = bundle.Call("keySet").AsObject().Call("toArray");
    bundle.Call("putInt", {"c", 2});
    ASSERT_EQ(JavaBridge::CallStatic("java.lang.reflect.Array", "getLength", {keys}).AsInt(), 2);
    EXPECT_EQ(JavaBridge::CallStatic("java.lang.reflect.Array", "get", {keys, 0}).AsString(), "a");
    EXPECT_EQ(JavaBridge::CallStatic("java.lang.reflect.Array", "get", {keys, 1}).AsString(), "b");
    EXPECT_EQ(bundle.Call("get", {"b"}).AsString(), "x");
    // With two keys the valid indexes are 0 and 1, so 2 is the first one out of range.
    EXPECT_THROW(JavaBridge::CallStatic("java.lang.reflect.Array", "get", {keys, 2}), JavaException);
    EXPECT_THROW(JavaBridge::CallStatic("java.lang.reflect.Array", "getLength", {bundle}), JavaException);
}

TEST_F(JavaBridgeTest, PluginCallsProxyFromItsOwnThread) {
    auto listener = std::make_shared<JavaProxy>("com.example.Listener");
    std::string received;
    // Runs on the plugin's thread and writes to a local of the test. No lock is needed because the
    // plugin joins that thread before the static call returns.
    listener->On("onResult", [&](JavaArgs& a) -> JavaValue {
        received = a[0].AsString();
        return true;
    });
    JavaBridge::RegisterClass({"com.example.Plugin",
                               {},
                               {{"start",
                                 [](JavaArgs& a) -> JavaValue {
                                     auto proxy = a[0].AsProxy();
                                     // The thread captures its own copy of the shared pointer, so
                                     // the proxy stays alive for as long as the thread uses it.
                                     std::thread([proxy] { proxy->Invoke("onResult", {"done"}); }).join();
                                     return {};
                                 }}},
                               {}});
    JavaBridge::CallStatic("com.example.Plugin", "start", {listener});
    EXPECT_EQ(received, "done");
    // A method without a handler raises in the caller instead of being ignored.
    EXPECT_THROW(listener->Invoke("onOther", {}), JavaException);
}

}  // namespace
}  // namespace platform::java
